// Moving by keys through large texts: the matching bracket a million lines away, paging
// through the 50 MB sample, and word moves along a line of 3000 characters (in 1252 and in a
// double-byte code page, where the line's second bytes are found first).
#include <benchmark/benchmark.h>

#include <string>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/CodePage.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/SampleSource.h"

namespace {

// An editor in a window of 1600 x 1000 pixels with the UnrealScript highlighter.
struct TNavigationEditor {
    THeadlessBackend Backend;
    TUnrealScriptParser2 Parser{nullptr};
    TkxCustomEdit Edit{nullptr};
    TNavigationEditor() {
        Edit.SetHighLighter(&Parser);
        Edit.SetBounds(0, 0, 1600, 1000);
        Edit.HandleNeeded();
        THeadlessBackend::WindowOf(&Edit)->Focus(true);
    }
    void Run(TkxEditorCommand Command) { Edit.ProcessCommand(Command, '\0', nullptr); }
};

// A million lines, each with balanced brackets of all three kinds, between an opening brace
// on the first line and its partner on the last.
const std::string& BracketText() {
    static const std::string text = [] {
        const std::string line = "    Total += Values[i] * (Weight - 1); // { nested }\r\n";
        std::string s = "{\r\n";
        s.reserve(line.size() * 1000000 + 8);
        for (int i = 0; i < 1000000; ++i)
            s += line;
        return s + "}\r\n";
    }();
    return text;
}

void BM_MatchBracketAMillionLinesAway(benchmark::State& State) {
    TNavigationEditor e;
    e.Edit.SetText(BracketText());
    int last = e.Edit.LineCount();
    bool forward = State.range(0) != 0;
    TPoint from = forward ? Point(1, 1) : Point(1, last);
    TPoint to = forward ? Point(1, last) : Point(1, 1);
    for (auto _ : State) {
        e.Edit.SetCaretPoint(from);
        e.Run(ecMatchBracket);
        if (e.Edit.CaretPoint() != to)
            State.SkipWithError("the partner was not found");
    }
    State.SetBytesProcessed(State.iterations() * int64_t(BracketText().size()));
    State.SetLabel(forward ? "forwards" : "backwards");
}
BENCHMARK(BM_MatchBracketAMillionLinesAway)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The caret put at the brace whose partner is a million lines away, where the search for the
// pair to show gives up at its bound, and at a place without a bracket.
void BM_CaretToABracketWithAFarPartner(benchmark::State& State) {
    TNavigationEditor e;
    e.Edit.SetText(BracketText());
    bool atBracket = State.range(0) != 0;
    TPoint to = atBracket ? Point(1, 1) : Point(2, 2);
    for (auto _ : State) {
        e.Edit.SetCaretPoint(Point(3, 3));
        e.Edit.SetCaretPoint(to);
        benchmark::DoNotOptimize(e.Edit.BracketMatch().Shown);
    }
    State.SetLabel(atBracket ? "at the brace (search bounded)" : "no bracket");
}
BENCHMARK(BM_CaretToABracketWithAFarPartner)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// PgDn from the top of the sample to its end, then Ctrl+Home; one iteration is one PgDn.
void BM_PageDownThroughTheSample(benchmark::State& State) {
    TNavigationEditor e;
    e.Edit.Lines()->LoadFromFile(Sample().Name());
    int last = e.Edit.LineCount();
    for (auto _ : State) {
        if (e.Edit.CaretY() == last)
            e.Run(ecEditorTop);
        e.Run(State.range(0) ? ecSelPageDown : ecPageDown);
    }
    State.counters["lines per page"] = double(e.Edit.VisibleLineCount());
    State.SetLabel(State.range(0) ? "selecting" : "moving");
}
BENCHMARK(BM_PageDownThroughTheSample)->Arg(0)->Arg(1);

// Ctrl+Right from the start of a line of 600 words to its end; one iteration is one move.
void BM_WordRightAlongALongLine(benchmark::State& State) {
    int codePage = int(State.range(0));
    SetACP(codePage);
    TNavigationEditor e;
    std::string word = codePage == 1252 ? "word " : "word\xB0\xB0 ";
    std::string line;
    while (line.size() < 3000)
        line += word;
    e.Edit.SetText(line + "\r\n");
    for (auto _ : State) {
        if (e.Edit.CaretX() > int(line.size()))
            e.Edit.SetCaretX(1);
        e.Run(ecWordRight);
    }
    SetACP(1252);
    State.SetLabel("code page " + std::to_string(codePage));
}
BENCHMARK(BM_WordRightAlongALongLine)->Arg(1252)->Arg(936);

} // namespace

BENCHMARK_MAIN();
