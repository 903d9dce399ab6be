// The recovery copy of the 50 MB sample (a million lines) against a typed character: one
// slice of the idle loop's copy is all a keystroke can ever wait for, while the whole copy
// made at once (what a signal does) shows what would stall typing without the slices.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/RecoveryKeeper.h"
#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/SampleSource.h"

namespace {

struct TDocument {
    THeadlessBackend Backend;
    TUnrealScriptParser2 Parser{nullptr};
    TkxCustomEdit Edit{nullptr};
    TComponent Owner{nullptr};
    TRecoveryKeeper* Keeper = nullptr;
    THeadlessWindow* Window = nullptr;
    std::filesystem::path State;
    TDocument() {
        State = std::filesystem::temp_directory_path() / "tarvo-recovery-bench";
        std::filesystem::create_directories(State);
        ::setenv("XDG_STATE_HOME", State.c_str(), 1);
        Edit.SetHighLighter(&Parser);
        Edit.Lines()->LoadFromFile(Sample().Name());
        Edit.SetBounds(0, 0, 1600, 1000);
        Edit.HandleNeeded();
        Window = THeadlessBackend::WindowOf(&Edit);
        Window->Focus(true);
        Edit.SetCaretPoint(Point(6, Edit.LineCount() / 2));
        Keeper = new TRecoveryKeeper(&Owner, Edit.Lines());
    }
    ~TDocument() {
        Keeper->Discard();
        std::filesystem::remove_all(State);
    }
    // The delay after a change has passed: the idle loop's copy begins.
    void BeginCopy() {
        Keeper->Changed();
        Backend.Tick(TRecoveryKeeper::Delay);
    }
};

TDocument& Document() {
    static TDocument* document = new TDocument;
    return *document;
}

void BM_TypedCharacter(benchmark::State& State) {
    TDocument& d = Document();
    for (auto _ : State) {
        d.Window->TypeChar('x');
        State.PauseTiming();
        d.Window->PressKey(VK_BACK);
        State.ResumeTiming();
    }
}
BENCHMARK(BM_TypedCharacter)->Unit(benchmark::kMicrosecond);

// One step of the idle loop's copy; the step that hands the copy to the writer thread
// counts too, its wait for the disk does not.
void BM_RecoveryCopySlice(benchmark::State& State) {
    TDocument& d = Document();
    d.BeginCopy();
    int64_t slices = 0;
    for (auto _ : State) {
        bool more = d.Keeper->Step();
        ++slices;
        if (!more) {
            State.PauseTiming();
            d.Keeper->WaitForWrite();
            d.BeginCopy();
            State.ResumeTiming();
        }
    }
    State.counters["bytes"] = double(TRecoveryKeeper::SliceBytes);
}
BENCHMARK(BM_RecoveryCopySlice)->Unit(benchmark::kMicrosecond);

// The whole copy at once and on the disk, as the end of a session makes it.
void BM_RecoveryCopyAtOnce(benchmark::State& State) {
    TDocument& d = Document();
    for (auto _ : State)
        d.Keeper->SaveNow();
    State.SetBytesProcessed(State.iterations() * Sample().Bytes());
}
BENCHMARK(BM_RecoveryCopyAtOnce)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
