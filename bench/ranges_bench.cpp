// Keeping the per-line highlighter ranges: the full scan after loading a 50 MB source, and
// the rescan after a block comment is opened at its top (every following line changes).
#include <benchmark/benchmark.h>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/SampleSource.h"

namespace {

struct TLoadedEditor {
    // The editor measures its font through a backend; the headless one serves.
    THeadlessBackend Backend;
    TUnrealScriptParser2 Parser{nullptr};
    TkxCustomEdit Edit{nullptr};
    TLoadedEditor() {
        Edit.SetHighLighter(&Parser);
        Edit.Lines()->LoadFromFile(Sample().Name());
    }
};

TLoadedEditor& Loaded() {
    static TLoadedEditor* editor = new TLoadedEditor;
    return *editor;
}

void BM_ScanAllRanges50MB(benchmark::State& State) {
    TLoadedEditor& e = Loaded();
    for (auto _ : State) {
        // Reattaching recomputes every stored range.
        e.Edit.SetHighLighter(nullptr);
        e.Edit.SetHighLighter(&e.Parser);
    }
    State.SetBytesProcessed(State.iterations() * Sample().Bytes());
    State.counters["lines"] = double(e.Edit.LineCount());
}
BENCHMARK(BM_ScanAllRanges50MB)->Unit(benchmark::kMillisecond);

void BM_RescanAfterOpeningACommentAtTheTop(benchmark::State& State) {
    TLoadedEditor& e = Loaded();
    std::string first = e.Edit.Lines()->Get(0);
    for (auto _ : State) {
        e.Edit.Lines()->Put(0, first + "/*");
        State.PauseTiming();
        e.Edit.Lines()->Put(0, first);
        State.ResumeTiming();
    }
    State.SetBytesProcessed(State.iterations() * Sample().Bytes());
}
BENCHMARK(BM_RescanAfterOpeningACommentAtTheTop)->Unit(benchmark::kMillisecond);

void BM_TypingInsideALine(benchmark::State& State) {
    TLoadedEditor& e = Loaded();
    int line = e.Edit.LineCount() / 2;
    std::string text = e.Edit.Lines()->Get(line);
    for (auto _ : State)
        e.Edit.Lines()->Put(line, text + "x");
}
BENCHMARK(BM_TypingInsideALine);

} // namespace

BENCHMARK_MAIN();
