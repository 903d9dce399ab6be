// The declarations of the 50 MB sample made of the corpus, read from the editor's lines,
// against File > Open of the same file measured in the same run (counter outline_over_open;
// the aim is 1.5 at most), and a character typed in the sample with and without the
// outline shown.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptDeclarations.h"
#include "platform/FilterList.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/BenchWindow.h"
#include "support/SampleSource.h"

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point Start) {
    return std::chrono::duration<double>(TClock::now() - Start).count();
}

void BM_OutlineOfTheSample(benchmark::State& State) {
    static TCorpusSampleFile sample(50 * 1000 * 1000);
    if (sample.Name().empty()) {
        State.SkipWithError("no corpus");
        return;
    }
    static TBenchWindow* window = new TBenchWindow;
    double open = 0, outline = 0;
    size_t count = 0;
    for (auto _ : State) {
        window->Form->NewDocument();
        auto start = TClock::now();
        window->Open(sample.Name());
        open += SecondsSince(start);
        start = TClock::now();
        TDeclarationList list =
            ReadDeclarations(TStringsDeclarationSource(*window->Form->Editor->Lines()));
        double seconds = SecondsSince(start);
        outline += seconds;
        State.SetIterationTime(seconds);
        count = list.size();
    }
    double n = double(State.iterations());
    State.SetBytesProcessed(State.iterations() * sample.Bytes());
    State.counters["declarations"] = double(count);
    State.counters["open_ms"] = open / n * 1e3;
    State.counters["outline_over_open"] = outline / open;
}
BENCHMARK(BM_OutlineOfTheSample)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The outline brought up to date after a character typed into a line in the middle of the
// sample, against the whole reading above.
void BM_OutlineAfterATypedCharacter(benchmark::State& State) {
    static TCorpusSampleFile sample(50 * 1000 * 1000);
    if (sample.Name().empty()) {
        State.SkipWithError("no corpus");
        return;
    }
    std::ifstream in(sample.Name(), std::ios::binary);
    std::vector<std::string> lines =
        SplitDeclarationLines(std::string(std::istreambuf_iterator<char>(in), {}));
    TVectorDeclarationSource source(lines);
    TOutline outline = ReadOutline(source);
    int line = int(lines.size() / 2);
    for (auto _ : State) {
        lines[size_t(line - 1)] += "x";
        UpdateOutline(outline, source, line, line, 0);
    }
    State.counters["declarations"] = double(outline.List.size());
}
BENCHMARK(BM_OutlineAfterATypedCharacter)->Unit(benchmark::kMicrosecond);

// A character typed into a line in the middle of the sample in the window and taken back
// with Backspace, each followed by what the outline's timer does a moment later; with the
// outline hidden (0) and shown (1).
void BM_TypedCharacterInTheSample(benchmark::State& State) {
    static TCorpusSampleFile sample(50 * 1000 * 1000);
    if (sample.Name().empty()) {
        State.SkipWithError("no corpus");
        return;
    }
    static TBenchWindow* window = [] {
        auto* w = new TBenchWindow;
        w->Open(sample.Name());
        return w;
    }();
    TfrmMain* form = window->Form;
    bool shown = State.range(0) != 0;
    if (form->OutlineList->Visible != shown)
        form->Outline1Click(nullptr);
    int line = form->Editor->LineCount() / 2;
    form->Editor->SetCaretPoint(Point(1, line));
    for (auto _ : State) {
        form->Editor->ProcessCommand(ecChar, 'x', nullptr);
        form->OutlineTimerTimer(nullptr);
        form->Editor->ProcessCommand(ecDeleteLastChar, 0, nullptr);
        form->OutlineTimerTimer(nullptr);
    }
    if (shown && form->OutlineList->Items().size() !=
                     ReadDeclarations(TStringsDeclarationSource(*form->Editor->Lines())).size())
        State.SkipWithError("the outline does not follow the text");
    State.SetItemsProcessed(State.iterations() * 2);
}
BENCHMARK(BM_TypedCharacterInTheSample)
    ->ArgName("outline")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
