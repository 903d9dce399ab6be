// Keys, painting and printing with one very long line (20 and 100 MB, generated) among
// short ones, each beside its limit measured in the same run: the same key on a short line,
// a paint of a window of short lines, the print of a page of short lines. Counters per key:
// the bytes allocated and the bytes its undo record keeps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "editor/kxCustomEdit.h"
#include "editor/uTextDrawer.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/TextBlock.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessPrinter.h"
#include "support/AllocationCount.h"
#include "support/SampleCode.h"

namespace {

constexpr int LongLine = 5;
constexpr size_t MB = 1000 * 1000;

// The text of a run: short lines, and in place of line Line (1-based) one of Bytes bytes (0:
// a short line there too), After short lines after it.
std::string TextWithLongLine(size_t Bytes, int Line = LongLine, int After = 200) {
    std::string text = SampleCode(Line - 1);
    text +=
        Bytes > 0 ? LongCodeLine(Bytes) : "if (Spawned[i] != None) { Spawned[i].Health += 10; }";
    text += "\r\n";
    text += SampleCode(After);
    return text;
}

struct TEditor {
    THeadlessBackend Backend;
    TUnrealScriptParser2 Parser{nullptr};
    std::unique_ptr<TkxCustomEdit> Edit;
    THeadlessWindow* Window = nullptr;
    // Block: the text loaded as a file's (one block the lines are read from in place).
    explicit TEditor(size_t Bytes, int Line = LongLine, int After = 200, bool Block = false) {
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->SetHighLighter(&Parser);
        Edit->SetTabWidth(4);
        Edit->SetMaxUndo(255);
        if (Block)
            Edit->SetText(TTextBlock(TextWithLongLine(Bytes, Line, After)));
        else
            Edit->SetText(TextWithLongLine(Bytes, Line, After));
        Edit->SetBounds(0, 0, 1600, 1000);
        Edit->HandleNeeded();
        Window = THeadlessBackend::WindowOf(Edit.get());
        Window->Focus(true);
    }
    ~TEditor() {
        Edit.reset();
        FinalizeFontsInfoManager();
    }
    void RepaintInvalidated() {
        TRect area;
        for (const auto& i : Window->Invalidations)
            area = area.IsEmpty() ? i.R : UnionRect(area, i.R);
        Window->ClearRecord();
        if (!area.IsEmpty())
            Window->Paint(area, false);
    }
    void Run(TkxEditorCommand Command) { Edit->ProcessCommand(Command, 'x', nullptr); }
};

size_t RecordBytes(const TUndoList* List) {
    if (List->Count() == 0)
        return 0;
    const TUndoItem& item = List->Items(List->Count() - 1);
    size_t bytes = sizeof(TUndoItem) + item.SavedText.size();
    if (item.Image)
        for (const TImageLine& line : item.Image->Lines)
            bytes += sizeof(TImageLine) + line.Text.size() + line.Blanks.size();
    return bytes;
}

// One key in the long line's middle or at its end, with the repaint of what it invalidated;
// Restore (not timed) takes it back. Arg 0: the line's size in MB (0: a short line), arg 1:
// at the end.
template <typename TKey, typename TRestore>
void MeasureKey(benchmark::State& State, TKey&& Key, TRestore&& Restore) {
    TEditor e(size_t(State.range(0)) * MB);
    bool atEnd = State.range(1) != 0;
    int length = int(e.Edit->Lines()->LineView(LongLine - 1).size());
    TPoint caret = Point(atEnd ? length + 1 : length / 2, LongLine);
    uint64_t allocated = 0, record = 0;
    // Once untimed: the first key gives a loaded line a string of its own and the
    // highlighter a buffer that long.
    e.Edit->SetCaretPoint(caret);
    Key(e);
    Restore(e);
    e.RepaintInvalidated();
    for (auto _ : State) {
        e.Edit->SetCaretPoint(caret);
        e.RepaintInvalidated();
        uint64_t bytes = AllocatedBytes();
        auto start = std::chrono::steady_clock::now();
        if constexpr (std::is_void_v<decltype(Key(e))>)
            Key(e);
        else
            start = Key(e);
        e.RepaintInvalidated();
        auto stop = std::chrono::steady_clock::now();
        allocated += AllocatedBytes() - bytes;
        record += RecordBytes(e.Edit->UndoList());
        State.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        Restore(e);
    }
    double n = double(std::max<int64_t>(State.iterations(), 1));
    State.counters["allocated"] = double(allocated) / n;
    State.counters["record"] = double(record) / n;
}

void KeyArgs(benchmark::internal::Benchmark* B) {
    B->ArgNames({"MB", "end"});
    for (int mb : {0, 20, 100})
        for (int end : {0, 1})
            B->Args({mb, end});
    B->UseManualTime()->Unit(benchmark::kMicrosecond);
}

void BM_LongLine_Type(benchmark::State& State) {
    MeasureKey(
        State, [](TEditor& E) { E.Run(ecChar); }, [](TEditor& E) { E.Edit->Undo(); });
}
BENCHMARK(BM_LongLine_Type)->Apply(KeyArgs);

void BM_LongLine_Backspace(benchmark::State& State) {
    MeasureKey(
        State, [](TEditor& E) { E.Run(ecDeleteLastChar); }, [](TEditor& E) { E.Edit->Undo(); });
}
BENCHMARK(BM_LongLine_Backspace)->Apply(KeyArgs);

void BM_LongLine_Delete(benchmark::State& State) {
    MeasureKey(
        State,
        [](TEditor& E) {
            E.Edit->SetCaretX(E.Edit->CaretX() - 1);
            E.Run(ecDeleteChar);
        },
        [](TEditor& E) { E.Edit->Undo(); });
}
BENCHMARK(BM_LongLine_Delete)->Apply(KeyArgs);

// An undo and a redo of a typed character.
void BM_LongLine_UndoRedo(benchmark::State& State) {
    MeasureKey(
        State,
        [](TEditor& E) {
            E.Run(ecChar);
            E.RepaintInvalidated();
            auto start = std::chrono::steady_clock::now();
            E.Edit->Undo();
            E.Edit->Redo();
            return start;
        },
        [](TEditor& E) { E.Edit->Undo(); });
}
BENCHMARK(BM_LongLine_UndoRedo)->Apply(KeyArgs);

// Full paints of the window, after the first one, which a caret blink or a key leads to; with
// AtEnd the view is first taken to the long line's end as End leaves it.
void PaintRepeatedly(benchmark::State& State, TEditor& E, bool AtEnd) {
    if (AtEnd) {
        E.Edit->SetCaretPoint(Point(1, LongLine));
        E.Run(ecLineEnd);
    }
    TRect all = Rect(0, 0, E.Edit->ClientWidth(), E.Edit->ClientHeight());
    E.Window->Paint(all, false);
    for (auto _ : State)
        E.Window->Paint(all, false);
}

// A full paint of the window with the long line on it: from its start, and scrolled to its
// end as End leaves it. Arg 0: MB (0: short lines only), arg 1: at the end.
void BM_LongLine_Paint(benchmark::State& State) {
    TEditor e(size_t(State.range(0)) * MB);
    PaintRepeatedly(State, e, State.range(1) != 0);
}
BENCHMARK(BM_LongLine_Paint)
    ->ArgNames({"MB", "end"})
    ->Args({0, 0})
    ->Args({20, 0})
    ->Args({100, 0})
    ->Args({20, 1})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

// The End key on the long line, with its repaint; first_us: the first time, when no place of
// the line is known yet.
void BM_LongLine_EndKey(benchmark::State& State) {
    TEditor e(size_t(State.range(0)) * MB);
    double first = -1;
    for (auto _ : State) {
        e.Edit->SetCaretPoint(Point(1, LongLine));
        e.Edit->SetLeftColumn(1);
        e.RepaintInvalidated();
        auto start = std::chrono::steady_clock::now();
        e.Run(ecLineEnd);
        e.RepaintInvalidated();
        auto stop = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(stop - start).count();
        if (first < 0)
            first = seconds;
        State.SetIterationTime(seconds);
    }
    State.counters["first_us"] = first * 1e6;
}
BENCHMARK(BM_LongLine_EndKey)
    ->ArgName("MB")
    ->Arg(0)
    ->Arg(20)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The first End on the long line after the text is loaded as a file's, with its repaint: in
// the small text, and in one of 200,000 short lines, whose load scans the ranges in parts on
// several threads (the long line in a part after the first). Arg 0: MB (0: a short line),
// arg 1: lines.
void BM_LongLine_FirstEnd(benchmark::State& State) {
    const bool large = State.range(1) > 1000;
    const int line = large ? 120000 : LongLine;
    const int after = int(State.range(1)) - line;
    for (auto _ : State) {
        State.PauseTiming();
        auto e = std::make_unique<TEditor>(size_t(State.range(0)) * MB, line, after, true);
        e->Edit->SetCaretPoint(Point(1, line));
        e->RepaintInvalidated();
        auto start = std::chrono::steady_clock::now();
        e->Run(ecLineEnd);
        e->RepaintInvalidated();
        auto stop = std::chrono::steady_clock::now();
        State.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        e.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_LongLine_FirstEnd)
    ->ArgNames({"MB", "lines"})
    ->Args({0, 205})
    ->Args({20, 205})
    ->Args({0, 200000})
    ->Args({20, 200000})
    ->Iterations(12)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A paint with the view at the end of a long line that is one token from near its start, as a
// caret blink there leads to; arg 0: MB (0: short lines only), arg 1: what the line is after
// a few bytes of code (0 a line comment, 1 a block comment, 2 a string).
void BM_LongLine_OneTokenPaint(benchmark::State& State) {
    static const char* const openers[] = {"// ", "/* ", "\""};
    size_t bytes = size_t(State.range(0)) * MB;
    std::string text = SampleCode(LongLine - 1);
    if (bytes > 0) {
        std::string line = std::string("x = 1; ") + openers[State.range(1)];
        line.reserve(bytes + 64);
        while (line.size() < bytes)
            line += "Spawned[i].Health += 10; and some words of it ";
        text += line;
    } else {
        text += "if (Spawned[i] != None) { Spawned[i].Health += 10; }";
    }
    text += "\r\n" + SampleCode(200);
    TEditor e(0);
    e.Edit->SetText(text);
    PaintRepeatedly(State, e, bytes > 0);
}
BENCHMARK(BM_LongLine_OneTokenPaint)
    ->ArgNames({"MB", "token"})
    ->Args({0, 0})
    ->Args({14, 0})
    ->Args({14, 1})
    ->Args({14, 2})
    ->Args({100, 0})
    ->Unit(benchmark::kMicrosecond);

// The text above with highlighting on the headless printer (four pages; 0: short lines only).
void BM_LongLine_Print(benchmark::State& State) {
    TEditor e(size_t(State.range(0)) * MB);
    THeadlessPrinter printer;
    printer.Recording = false;
    TkxPrintOptions options{};
    options.WithHighlighting = true;
    options.Copies = 1;
    options.MarginScale = msMillimetres;
    options.Margins = Rect(20, 20, 20, 20);
    for (auto _ : State)
        e.Edit->Print(nullptr, options);
}
BENCHMARK(BM_LongLine_Print)
    ->ArgName("MB")
    ->Arg(0)
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
