// Editing the 50 MB sample (a million lines, highlighted, in a window) one key at a time: a
// character typed inside a line, Backspace, Enter, and an undo and a redo step, each near the
// top of the text and near its end, with the repaint of what the key invalidated. Counters
// per key: the lines the highlighter tokenized to keep its ranges (rescanned) and to paint
// (painted), the lines invalidated, and the bytes allocated; the same figures at the top and
// at the end show that a key does no work that grows with the document. Backspace at the top
// leaves the caret beside a bracket whose partner lies far away (counter bracketwaits): its
// search is left to the idle loop, so the key costs what a key elsewhere costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/AllocationCount.h"
#include "support/SampleSource.h"

namespace {

// Counts the lines it is asked to tokenize.
class TCountingParser : public TUnrealScriptParser2 {
public:
    using TUnrealScriptParser2::TUnrealScriptParser2;
    void SetLine(const std::string& NewValue, int LineNumber) override {
        ++Lines;
        TUnrealScriptParser2::SetLine(NewValue, LineNumber);
    }
    void SkipLines(std::string_view Text, int FirstLine, int Count, TkxRange* Ends) override {
        Lines += uint64_t(Count);
        TUnrealScriptParser2::SkipLines(Text, FirstLine, Count, Ends);
    }
    uint64_t Lines = 0;
};

struct TEditor {
    THeadlessBackend Backend;
    TCountingParser Parser{nullptr};
    TkxCustomEdit Edit{nullptr};
    THeadlessWindow* Window = nullptr;
    TEditor() {
        Edit.SetHighLighter(&Parser);
        Edit.Lines()->LoadFromFile(Sample().Name());
        Edit.SetTabWidth(4);
        Edit.SetMaxUndo(255);
        Edit.SetBounds(0, 0, 1600, 1000);
        Edit.HandleNeeded();
        Window = THeadlessBackend::WindowOf(&Edit);
        Window->Focus(true);
    }
    // Lines of the same length near the top and near the end (with a window's worth of
    // lines after it), so that the two places differ in nothing but where they are.
    int LineNear(bool End) {
        int count = Edit.LineCount();
        int top = 2;
        while (Edit.Lines()->Ref(top - 1).size() < 12)
            ++top;
        if (!End)
            return top;
        size_t length = Edit.Lines()->Ref(top - 1).size();
        for (int line = count - 100; line > top; --line)
            if (Edit.Lines()->Ref(line - 1).size() == length)
                return line;
        return top;
    }
    // What the window system does next: paints the invalidated area; the lines it covers.
    int RepaintInvalidated() {
        TRect area;
        for (const auto& i : Window->Invalidations)
            area = area.IsEmpty() ? i.R : UnionRect(area, i.R);
        Window->ClearRecord();
        if (area.IsEmpty())
            return 0;
        Window->Paint(area, false);
        return (area.Bottom - area.Top + Edit.LineHeight() - 1) / Edit.LineHeight();
    }
};

TEditor& Editor() {
    static TEditor* editor = new TEditor;
    return *editor;
}

// Times Key after Prepare for each iteration; Restore (not timed) gives the text back.
template <typename TPrepare, typename TKey, typename TRestore>
void MeasureKeys(benchmark::State& State, TPrepare&& Prepare, TKey&& Key, TRestore&& Restore) {
    TEditor& e = Editor();
    bool end = State.range(0) != 0;
    int line = e.LineNear(end);
    uint64_t rescanned = 0, painted = 0, invalidated = 0, allocated = 0, bracketWaits = 0;
    for (auto _ : State) {
        Prepare(e, line);
        e.RepaintInvalidated();
        uint64_t lines = e.Parser.Lines;
        uint64_t bytes = AllocatedBytes();
        auto start = std::chrono::steady_clock::now();
        Key(e);
        uint64_t afterKey = e.Parser.Lines;
        invalidated += uint64_t(e.RepaintInvalidated());
        auto stop = std::chrono::steady_clock::now();
        rescanned += afterKey - lines;
        painted += e.Parser.Lines - afterKey;
        allocated += AllocatedBytes() - bytes;
        State.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        bracketWaits += e.Edit.BracketMatchKnown() ? 0 : 1;
        Restore(e);
    }
    double n = double(std::max<int64_t>(State.iterations(), 1));
    State.counters["rescanned"] = double(rescanned) / n;
    State.counters["painted"] = double(painted) / n;
    State.counters["invalidated"] = double(invalidated) / n;
    State.counters["allocated"] = double(allocated) / n;
    // Keys beside a bracket whose partner is further than a key searches.
    State.counters["bracketwaits"] = double(bracketWaits) / n;
    State.SetLabel(end ? "end" : "top");
}

// The caret in the sixth column, its line second in the window.
void CaretInLine(TEditor& E, int Line) {
    E.Edit.SetCaretPoint(Point(6, Line));
    E.Edit.SetTopLine(Line - 1);
}

void BM_TypeCharacter(benchmark::State& State) {
    MeasureKeys(
        State, CaretInLine, [](TEditor& E) { E.Edit.ProcessCommand(ecChar, 'x', nullptr); },
        [](TEditor& E) { E.Edit.ProcessCommand(ecDeleteLastChar, '\0', nullptr); });
}
BENCHMARK(BM_TypeCharacter)
    ->ArgName("end")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_Backspace(benchmark::State& State) {
    MeasureKeys(
        State, CaretInLine,
        [](TEditor& E) { E.Edit.ProcessCommand(ecDeleteLastChar, '\0', nullptr); },
        [](TEditor& E) { E.Edit.Undo(); });
}
BENCHMARK(BM_Backspace)
    ->ArgName("end")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_Enter(benchmark::State& State) {
    MeasureKeys(
        State, CaretInLine, [](TEditor& E) { E.Edit.ProcessCommand(ecLineBreak, '\0', nullptr); },
        [](TEditor& E) { E.Edit.Undo(); });
}
BENCHMARK(BM_Enter)->ArgName("end")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_UndoStep(benchmark::State& State) {
    MeasureKeys(
        State,
        [](TEditor& E, int Line) {
            CaretInLine(E, Line);
            E.Edit.ProcessCommand(ecChar, 'x', nullptr);
        },
        [](TEditor& E) { E.Edit.Undo(); }, [](TEditor&) {});
}
BENCHMARK(BM_UndoStep)
    ->ArgName("end")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_RedoStep(benchmark::State& State) {
    MeasureKeys(
        State,
        [](TEditor& E, int Line) {
            CaretInLine(E, Line);
            E.Edit.ProcessCommand(ecChar, 'x', nullptr);
            E.Edit.Undo();
        },
        [](TEditor& E) { E.Edit.Redo(); },
        [](TEditor& E) { E.Edit.ProcessCommand(ecDeleteLastChar, '\0', nullptr); });
}
BENCHMARK(BM_RedoStep)
    ->ArgName("end")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
