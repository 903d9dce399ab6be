// The selection over the 50 MB sample (a million lines, highlighted, in a window): building
// its text in each mode against joining the whole text, and replacing blocks of ten thousand
// lines in each mode (inserted and taken out again in one step).
#include <benchmark/benchmark.h>

#include <string>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/SampleSource.h"

namespace {

struct TSelectionEditor {
    THeadlessBackend Backend;
    TUnrealScriptParser2 Parser{nullptr};
    TkxCustomEdit Edit{nullptr};
    TSelectionEditor() {
        Edit.SetHighLighter(&Parser);
        Edit.Lines()->LoadFromFile(Sample().Name());
        Edit.SetBounds(0, 0, 1600, 1000);
        Edit.HandleNeeded();
    }
    void Select(TPoint Anchor, TPoint Active, TSelectionMode Mode) {
        Edit.SetSelectionMode(Mode);
        Edit.SetSelectionStart(Anchor);
        Edit.SetSelectionEnd(Active);
    }
};

TSelectionEditor& Editor() {
    static TSelectionEditor* editor = new TSelectionEditor;
    return *editor;
}

// Joining every line: the bound the selected text of the whole text is measured against.
void BM_TextOfAllLines(benchmark::State& State) {
    TSelectionEditor& e = Editor();
    for (auto _ : State)
        benchmark::DoNotOptimize(e.Edit.GetText());
    State.SetBytesProcessed(State.iterations() * Sample().Bytes());
}
BENCHMARK(BM_TextOfAllLines)->Unit(benchmark::kMillisecond);

void BM_SelTextOfAllLines(benchmark::State& State) {
    TSelectionEditor& e = Editor();
    int count = e.Edit.LineCount();
    e.Select(Point(1, 1), Point(1, count), TSelectionMode(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(e.Edit.GetSelText());
    State.SetBytesProcessed(State.iterations() * Sample().Bytes());
    State.SetLabel(State.range(0) == smNormal ? "normal" : "line");
}
BENCHMARK(BM_SelTextOfAllLines)->Arg(smNormal)->Arg(smLine)->Unit(benchmark::kMillisecond);

void BM_ColumnSelTextOfAllLines(benchmark::State& State) {
    TSelectionEditor& e = Editor();
    e.Select(Point(5, 1), Point(25, e.Edit.LineCount()), smColumn);
    for (auto _ : State)
        benchmark::DoNotOptimize(e.Edit.GetSelText());
    State.counters["lines"] = double(e.Edit.LineCount());
}
BENCHMARK(BM_ColumnSelTextOfAllLines)->Unit(benchmark::kMillisecond);

// Ten thousand lines of the sample from its middle, as the clipboard would hold them.
std::string Block(TSelectionEditor& E, TSelectionMode Mode) {
    int middle = E.Edit.LineCount() / 2;
    E.Select(Point(1, middle), Point(Mode == smColumn ? 30 : 1, middle + 10000), Mode);
    std::string text = E.Edit.GetSelText();
    E.Edit.SetSelectionStart(Point(1, middle));
    return text;
}

// Inserting the block at a tenth of the text in its mode, then deleting it as selected.
void BM_ReplaceTenThousandLines(benchmark::State& State) {
    TSelectionEditor& e = Editor();
    auto mode = TSelectionMode(State.range(0));
    std::string block = Block(e, mode);
    int at = e.Edit.LineCount() / 10;
    int before = e.Edit.LineCount();
    for (auto _ : State) {
        e.Edit.SetCaretPoint(Point(1, at));
        e.Edit.SetSelectionStart(Point(1, at));
        e.Edit.ReplaceSelection(mode, block.c_str(), nullptr);
        e.Select(Point(1, at), Point(mode == smColumn ? 30 : 1, at + 10000), mode);
        e.Edit.ReplaceSelection(smNormal, nullptr, nullptr);
    }
    if (e.Edit.LineCount() != before)
        State.SkipWithError("the text did not come back to its length");
    const char* names[] = {"normal", "column", "line"};
    State.SetLabel(names[mode]);
}
BENCHMARK(BM_ReplaceTenThousandLines)
    ->Arg(smNormal)
    ->Arg(smColumn)
    ->Arg(smLine)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
