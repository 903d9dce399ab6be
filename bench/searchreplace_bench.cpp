// The editor's search and replace over the 50 MB sample (a million lines, highlighted, in a
// window): a search from the top for patterns that do not occur, as Find runs it, against
// memmem over the same bytes held as one block and the engine over that block; and replacing
// every match of a name, each replacement recorded for undo.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/SampleSource.h"

namespace {

struct TSearchEditor {
    THeadlessBackend Backend;
    TUnrealScriptParser2 Parser{nullptr};
    TkxCustomEdit Edit{nullptr};
    int64_t LineBytes = 0;
    // The file's bytes as they are, line breaks included.
    std::string Block;
    TSearchEditor() {
        Edit.SetHighLighter(&Parser);
        Edit.Lines()->LoadFromFile(Sample().Name());
        Edit.SetBounds(0, 0, 1600, 1000);
        Edit.HandleNeeded();
        for (int i = 0; i < Edit.LineCount(); ++i)
            LineBytes += int64_t(Edit.Lines()->LineView(i).size());
        std::ifstream in(Sample().Name(), std::ios::binary);
        Block.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Find from the top: the caret home, no selection.
    int FindFromTheTop(const char* Pattern, TkxSearchFlags Flags) {
        Edit.SetSelectionStart(Point(1, 1));
        Edit.SetCaretPoint(Point(1, 1));
        return Edit.SearchReplace(Pattern, "", Flags);
    }
};

TSearchEditor& Editor() {
    static TSearchEditor* editor = new TSearchEditor;
    return *editor;
}

void BM_FindAbsent(benchmark::State& State, const char* Pattern, TkxSearchFlags Flags) {
    TSearchEditor& e = Editor();
    for (auto _ : State)
        if (e.FindFromTheTop(Pattern, Flags) != 0)
            State.SkipWithError("the pattern occurs in the sample");
    State.SetBytesProcessed(State.iterations() * e.LineBytes);
}

// Each iteration times three walks: Find from the top, the engine over the same bytes as
// one text, and memmem over that block. find_over_memmem compares Find with memmem;
// outside_scan_share is what Find costs beyond its bytes at the one-text rate (the walk over
// the list for runs of loaded lines, the lines searched one by one, the start and end of
// each scan).
void BM_FindAgainstOneBlock(benchmark::State& State, const char* Pattern, TkxSearchFlags Flags) {
    TSearchEditor& e = Editor();
    TkxEditSearch engine;
    engine.SetPattern(Pattern);
    engine.SetCaseSensitive(Flags.Contains(srfMatchCase));
    using TClock = std::chrono::steady_clock;
    auto seconds = [](TClock::duration D) { return std::chrono::duration<double>(D).count(); };
    double find = 0, block = 0, memmemOnly = 0;
    for (auto _ : State) {
        auto t0 = TClock::now();
        benchmark::DoNotOptimize(e.FindFromTheTop(Pattern, Flags));
        auto t1 = TClock::now();
        benchmark::DoNotOptimize(engine.CollectMatches(e.Block));
        auto t2 = TClock::now();
        benchmark::DoNotOptimize(
            ::memmem(e.Block.data(), e.Block.size(), Pattern, strlen(Pattern)));
        auto t3 = TClock::now();
        find += seconds(t1 - t0);
        block += seconds(t2 - t1);
        memmemOnly += seconds(t3 - t2);
    }
    double scanOnly = block * double(e.LineBytes) / double(e.Block.size());
    State.counters["find_over_memmem"] = find / memmemOnly;
    State.counters["outside_scan_share"] = (find - scanOnly) / find;
    State.counters["find_GBps"] = double(e.LineBytes) * double(State.iterations()) / find / 1e9;
}

// Find upwards from the end of the text.
void BM_FindAbsentUp(benchmark::State& State, const char* Pattern) {
    TSearchEditor& e = Editor();
    const int last = e.Edit.LineCount();
    const TPoint end = Point(int(e.Edit.Lines()->LineView(last - 1).size()) + 1, last);
    for (auto _ : State) {
        e.Edit.SetSelectionStart(end);
        e.Edit.SetCaretPoint(end);
        if (e.Edit.SearchReplace(Pattern, "", {srfMatchCase, srfBackward}) != 0)
            State.SkipWithError("the pattern occurs in the sample");
    }
    State.SetBytesProcessed(State.iterations() * e.LineBytes);
}

// Find from the top after every Spacing-th line has been given a string of its own, as a
// changed line has: the loaded lines come in short runs between them.
void BM_FindAbsentAmongChangedLines(benchmark::State& State, const char* Pattern) {
    TSearchEditor& e = Editor();
    const int spacing = int(State.range(0));
    for (int i = 0; i < e.Edit.LineCount(); i += spacing)
        e.Edit.Lines()->Ref(i);
    for (auto _ : State)
        if (e.FindFromTheTop(Pattern, {srfMatchCase}) != 0)
            State.SkipWithError("the pattern occurs in the sample");
    State.SetBytesProcessed(State.iterations() * e.LineBytes);
}

// Replacing every Velocity by a name of the same length and back again, each under one
// paint lock; the time is per replacement, its undo records included.
void BM_ReplaceAll(benchmark::State& State) {
    TSearchEditor& e = Editor();
    e.Edit.SetMaxUndo(0);
    int64_t replaced = 0;
    for (auto _ : State) {
        int there = e.Edit.SearchReplace("Velocity", "Velocitx",
                                         {srfReplaceAll, srfEntireText, srfMatchCase});
        int back = e.Edit.SearchReplace("Velocitx", "Velocity",
                                        {srfReplaceAll, srfEntireText, srfMatchCase});
        if (there == 0 || there != back)
            State.SkipWithError("the replacements do not match up");
        replaced += there + back;
    }
    State.counters["replacements"] = double(replaced) / double(State.iterations());
    State.counters["ns_per_replacement"] = benchmark::Counter(
        double(replaced), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// An 8-character identifier and a 16-character one, case-sensitive and not, and a single
// character; none of them in the sample.
BENCHMARK_CAPTURE(BM_FindAbsent, absent8_case, "MaxSpeed", TkxSearchFlags{srfMatchCase})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAbsent, absent8_nocase, "MaxSpeed", TkxSearchFlags{})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAbsent, absent16_case, "SetCollisionSize", TkxSearchFlags{srfMatchCase})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAbsent, absent1_case, "#", TkxSearchFlags{srfMatchCase})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAgainstOneBlock, absent8_case, "MaxSpeed", TkxSearchFlags{srfMatchCase})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAgainstOneBlock, absent8_nocase, "MaxSpeed", TkxSearchFlags{})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAgainstOneBlock, absent1_case, "#", TkxSearchFlags{srfMatchCase})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAbsentUp, absent8_case, "MaxSpeed")->Unit(benchmark::kMillisecond);
// Common in the sample, never as a whole word: nearly every line holds a place to look at.
BENCHMARK_CAPTURE(BM_FindAbsent, common_part_of_words, "tion",
                  TkxSearchFlags{srfMatchCase, srfWholeWord})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAbsent, common_part_of_words_nocase, "e", TkxSearchFlags{srfWholeWord})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond);
// Last, as they change how the lines are held; the lines of each spacing hold those of the
// one before it, so each runs with its own spacing. The lines that replacing everything
// changed before them hold strings of their own too.
BENCHMARK_CAPTURE(BM_FindAbsentAmongChangedLines, absent8_case, "MaxSpeed")
    ->Arg(1000)
    ->Arg(50)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
