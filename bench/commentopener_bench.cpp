// "/*" typed at the top of a 50 MB source without block comments, so that every line below
// changes colour, in a window of the headless backend: the key with its paint, and the time
// until every line's range is right (the rest rescanned in slices from the timer), against a
// character typed on a short line and a full rescan of every line in the same run.
//
// Counters: typed_ms, a character typed on a short line with its paint; full_rescan_ms,
// every line's range computed anew; complete_over_full_rescan, the time until every range is
// right over that.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/kxCustomEdit.h"
#include "editor/kxKeyCmds.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/SampleSource.h"

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point Start) {
    return std::chrono::duration<double>(TClock::now() - Start).count();
}

// The sample without the lines that open or close a block comment.
std::string TextWithoutBlockComments() {
    std::ifstream in(Sample().Name(), std::ios::binary);
    std::string line, text;
    while (std::getline(in, line))
        if (line.find("/*") == std::string::npos && line.find("*/") == std::string::npos)
            text += line + "\n";
    return text;
}

struct TWindowEditor {
    THeadlessBackend Backend;
    TUnrealScriptParser2 Parser{nullptr};
    TkxCustomEdit Edit{nullptr};
    THeadlessWindow* Window = nullptr;
    int64_t Bytes = 0;
    TWindowEditor() {
        Edit.SetHighLighter(&Parser);
        std::string text = TextWithoutBlockComments();
        Bytes = int64_t(text.size());
        Edit.SetText(TTextBlock(text));
        Edit.SetMaxUndo(255);
        Edit.SetBounds(0, 0, 1600, 1000);
        Edit.HandleNeeded();
        Window = THeadlessBackend::WindowOf(&Edit);
        Window->Focus(true);
    }
    // What the window system does next: paints the invalidated area.
    void RepaintInvalidated() {
        TRect area;
        for (const auto& i : Window->Invalidations)
            area = area.IsEmpty() ? i.R : UnionRect(area, i.R);
        Window->ClearRecord();
        if (!area.IsEmpty())
            Window->Paint(area, false);
    }
    void Key(TkxEditorCommand Command, char C = 0) {
        Edit.ProcessCommand(Command, C, nullptr);
        RepaintInvalidated();
    }
    // The caret after the "/" at the top, every range right.
    void SlashAtTheTop() {
        Edit.SetTopLine(1);
        Edit.SetCaretPoint(Point(1, 1));
        Key(ecChar, '/');
        Edit.CompleteRanges();
        RepaintInvalidated();
    }
    // The slices of the rescan until every range is right, each followed by its paint.
    void RunSlices() {
        while (!Edit.RangesComplete()) {
            Backend.FireTimers();
            RepaintInvalidated();
        }
    }
    double TypedCharacterSeconds() {
        Edit.SetCaretPoint(Point(3, 3));
        auto start = TClock::now();
        Key(ecChar, 'x');
        double seconds = SecondsSince(start);
        Key(ecDeleteLastChar);
        return seconds;
    }
    double FullRescanSeconds() {
        auto start = TClock::now();
        Edit.SetHighLighter(nullptr);
        Edit.SetHighLighter(&Parser);
        return SecondsSince(start);
    }
};

TWindowEditor& Editor() {
    static TWindowEditor* editor = new TWindowEditor;
    return *editor;
}

// Arg 0: "*" typed after the "/" (every line goes into the comment); 1: that "*" deleted
// again (every line comes out of it).
void Measure(benchmark::State& State, bool UntilComplete) {
    TWindowEditor& e = Editor();
    const bool removing = State.range(0) != 0;
    double typed = 0, full = 0, measured = 0;
    int pending = 0;
    for (auto _ : State) {
        e.SlashAtTheTop();
        e.Edit.SetCaretPoint(Point(2, 1));
        if (removing) {
            e.Key(ecChar, '*');
            e.Edit.CompleteRanges();
            e.RepaintInvalidated();
        }
        typed += e.TypedCharacterSeconds();
        full += e.FullRescanSeconds();
        e.Edit.SetCaretPoint(Point(removing ? 3 : 2, 1));

        auto start = TClock::now();
        e.Key(removing ? ecDeleteLastChar : ecChar, '*');
        pending += e.Edit.RangesComplete() ? 0 : 1;
        if (UntilComplete)
            e.RunSlices();
        double seconds = SecondsSince(start);
        State.SetIterationTime(seconds);
        measured += seconds;

        // Back to the text without the opener.
        e.Edit.CompleteRanges();
        e.Edit.SetCaretPoint(Point(removing ? 2 : 3, 1));
        e.Key(ecDeleteLastChar);
        if (!removing)
            e.Key(ecDeleteLastChar);
        e.Edit.CompleteRanges();
    }
    double n = double(State.iterations());
    State.SetBytesProcessed(State.iterations() * e.Bytes);
    State.counters["lines"] = e.Edit.LineCount();
    State.counters["typed_ms"] = typed / n * 1e3;
    State.counters["full_rescan_ms"] = full / n * 1e3;
    State.counters["deferred"] = pending / n;
    if (UntilComplete)
        State.counters["complete_over_full_rescan"] = measured / full;
    State.SetLabel(removing ? "removing it" : "typing it");
}

void BM_CommentOpenerKeyAndPaint(benchmark::State& State) {
    Measure(State, false);
}
BENCHMARK(BM_CommentOpenerKeyAndPaint)
    ->ArgName("removing")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CommentOpenerUntilEveryLineIsRight(benchmark::State& State) {
    Measure(State, true);
}
BENCHMARK(BM_CommentOpenerUntilEveryLineIsRight)
    ->ArgName("removing")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
