// The clipboard over the 50 MB sample (a million lines, highlighted, in a window): copying
// and pasting blocks of ten thousand lines in each mode through the memory clipboard, and
// what offering the primary selection adds to a selection that grows line by line, to a
// selection of the whole text changed by keys, and to an edit after selecting it all.
#include <benchmark/benchmark.h>

#include <string>

#include "editor/kxCustomEdit.h"
#include "editor/kxKeyCmds.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/SampleSource.h"

namespace {

struct TClipboardEditor {
    THeadlessBackend Backend;
    TUnrealScriptParser2 Parser{nullptr};
    TkxCustomEdit Edit{nullptr};
    TClipboardEditor() {
        Edit.SetHighLighter(&Parser);
        Edit.Lines()->LoadFromFile(Sample().Name());
        Edit.SetBounds(0, 0, 1600, 1000);
        Edit.HandleNeeded();
        Edit.SetMaxUndo(0);
    }
    void Select(TPoint Anchor, TPoint Active, TSelectionMode Mode) {
        Edit.SetSelectionMode(Mode);
        Edit.SetSelectionStart(Anchor);
        Edit.SetSelectionEnd(Active);
    }
    int Middle() const { return Edit.LineCount() / 2; }
};

TClipboardEditor& Editor() {
    static TClipboardEditor* editor = new TClipboardEditor;
    return *editor;
}

const char* ModeName(int64_t Mode) {
    const char* names[] = {"normal", "column", "line"};
    return names[Mode];
}

void BM_CopyTenThousandLines(benchmark::State& State) {
    TClipboardEditor& e = Editor();
    auto mode = TSelectionMode(State.range(0));
    e.Select(Point(1, e.Middle()), Point(mode == smColumn ? 30 : 1, e.Middle() + 10000), mode);
    for (auto _ : State)
        e.Edit.CopyToClipboard();
    State.SetLabel(ModeName(mode));
}
BENCHMARK(BM_CopyTenThousandLines)
    ->Arg(smNormal)
    ->Arg(smColumn)
    ->Arg(smLine)
    ->Unit(benchmark::kMillisecond);

// Pasting the block at a tenth of the text, then taking it out again as selected.
void BM_PasteTenThousandLines(benchmark::State& State) {
    TClipboardEditor& e = Editor();
    auto mode = TSelectionMode(State.range(0));
    int width = mode == smColumn ? 30 : 1;
    e.Select(Point(1, e.Middle()), Point(width, e.Middle() + 10000), mode);
    e.Edit.CopyToClipboard();
    int at = e.Edit.LineCount() / 10;
    int before = e.Edit.LineCount();
    for (auto _ : State) {
        e.Select(Point(1, at), Point(1, at), smNormal);
        e.Edit.SetCaretPoint(Point(1, at));
        e.Edit.PasteFromClipboard();
        e.Select(Point(1, at), Point(width, at + 10000), mode);
        e.Edit.ReplaceSelection(smNormal, nullptr, nullptr);
    }
    if (e.Edit.LineCount() != before)
        State.SkipWithError("the text did not come back to its length");
    State.SetLabel(ModeName(mode));
}
BENCHMARK(BM_PasteTenThousandLines)
    ->Arg(smNormal)
    ->Arg(smColumn)
    ->Arg(smLine)
    ->Unit(benchmark::kMillisecond);

// A selection of the middle that grows by a line a step, a thousand steps, as Shift+Down
// makes it: with the primary selection offered at each step, and where the desktop has
// none.
void BM_GrowSelectionByLines(benchmark::State& State) {
    TClipboardEditor& e = Editor();
    bool primary = State.range(0) != 0;
    e.Backend.SetHasPrimarySelection(primary);
    int start = e.Middle();
    for (auto _ : State) {
        e.Select(Point(1, start), Point(1, start), smNormal);
        for (int line = 1; line <= 1000; ++line)
            e.Edit.SetSelectionEnd(Point(1, start + line));
    }
    e.Backend.SetHasPrimarySelection(true);
    State.SetLabel(primary ? "offered" : "no primary selection");
}
BENCHMARK(BM_GrowSelectionByLines)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Shift+Right and Shift+Left in turn at the end of a selection of the whole text, as a
// user extends a huge selection by keys: each step is a new selection to offer, and where
// the desktop has none.
void BM_ShiftArrowOverWholeText(benchmark::State& State) {
    TClipboardEditor& e = Editor();
    bool primary = State.range(0) != 0;
    e.Backend.SetHasPrimarySelection(primary);
    int last = e.Edit.LineCount();
    e.Edit.SetCaretPoint(Point(1, last - 1));
    e.Select(Point(1, 1), Point(1, last - 1), smNormal);
    bool right = true;
    for (auto _ : State) {
        e.Edit.ProcessCommand(right ? ecSelRight : ecSelLeft, 0, nullptr);
        right = !right;
    }
    if (e.Edit.SelectionStart() != Point(1, 1) || e.Edit.SelectionEnd().Y != last - 1)
        State.SkipWithError("the selection does not hold the text");
    e.Backend.SetHasPrimarySelection(true);
    State.SetLabel(primary ? "offered" : "no primary selection");
}
BENCHMARK(BM_ShiftArrowOverWholeText)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Selecting the whole text, then typing a letter in front of it and taking the letter out
// again: what was selected last is kept for other programs once, at the selection or at
// the first change of the text after it.
void BM_SelectAllThenType(benchmark::State& State) {
    TClipboardEditor& e = Editor();
    for (auto _ : State) {
        e.Edit.SelectAll();
        e.Edit.SetCaretPoint(Point(1, 1));
        e.Edit.SetSelectionStart(Point(1, 1));
        e.Edit.ProcessCommand(ecChar, 'x', nullptr);
        e.Edit.ProcessCommand(ecDeleteLastChar, 0, nullptr);
    }
    if (e.Backend.Selection.GetAsText().size() < size_t(Sample().Bytes()) / 2)
        State.SkipWithError("the whole text is not what other programs get");
}
BENCHMARK(BM_SelectAllThenType)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
