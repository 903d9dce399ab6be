// Replace All as the main window runs it (the replace dialog's button, on the headless
// backend), its undo and its redo, against the search of the same pattern over the same
// text in the same run: every None (case matched) in a 50 MB text made of the corpus, and
// many matches on one long line.
//
//   replaceall_bench [FILE] [benchmark flags]      (or TARVO_BENCH_FILE=FILE replaceall_bench)
//
// Without a file it uses a 50 MB sample made of the corpus, or the generated sample when
// the corpus is missing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/SysUtils.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessDialogs.h"
#include "support/BenchFile.h"
#include "support/PlainCount.h"
#include "support/ReplaceAllTimes.h"
#include "support/Seconds.h"

namespace {

using TClock = std::chrono::steady_clock;

std::string BenchFile;

struct TWindow {
    THeadlessBackend Backend;
    THeadlessDialogs Dialogs;
    TfrmMain* Form;
    TWindow() {
        Application->Title = "Tarvo";
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
        Form->Editor->SetFocus();
    }
    TkxCustomEdit& Edit() { return *Form->Editor; }
    // Every match of Pattern in the text, found as Replace All must find them (case
    // matched, any word): the least a Replace All of it costs.
    int SearchAll(const std::string& Pattern) {
        TkxEditSearch engine;
        engine.SetPattern(Pattern);
        engine.SetCaseSensitive(true);
        int count = 0;
        const TkxEditList& lines = *Edit().Lines();
        for (int i = 0; i < lines.Count(); ++i)
            count += engine.CollectMatches(lines.LineView(i));
        return count;
    }
    // The replace dialog's Replace All; the window says how many it replaced.
    void ReplaceAll(const std::string& Pattern, const std::string& By, int Expected) {
        Form->Replace1Click(nullptr);
        Backend.ExpectMessageBox(std::to_string(Expected) + " occurrences replaced.", "Tarvo",
                                 MB_OK, IDOK);
        Dialogs.ReplaceAll(Pattern, By, {frMatchCase});
        Dialogs.CancelFindDialog();
    }
};

TWindow& Window() {
    static TWindow* window = new TWindow;
    return *window;
}

// Each iteration: memmem counting the pattern in the text as one block, the editor's engine
// finding every match line by line, Replace All, Undo and Redo from the Edit menu, each
// timed alone; an untimed undo puts the text back for the next one.
void Measure(benchmark::State& State, const std::string& Pattern, const std::string& By) {
    TWindow& w = Window();
    TkxCustomEdit& edit = w.Edit();
    const std::string before = edit.GetText();
    TReplaceAllTimes times;
    double search = 0;
    for (auto _ : State) {
        // The caret somewhere in the middle, as a user leaves it.
        edit.SetCaretPoint(Point(1, edit.LineCount() / 2));
        auto tp = TClock::now();
        benchmark::DoNotOptimize(CountPlain(before, Pattern));
        auto t0 = TClock::now();
        times.Matches = w.SearchAll(Pattern);
        auto t1 = TClock::now();
        w.ReplaceAll(Pattern, By, times.Matches);
        auto t2 = TClock::now();
        w.Form->Undo1Click(nullptr);
        auto t3 = TClock::now();
        w.Form->Redo1Click(nullptr);
        auto t4 = TClock::now();
        w.Form->Undo1Click(nullptr);
        times.Plain += Seconds(t0 - tp);
        search += Seconds(t1 - t0);
        times.Replace += Seconds(t2 - t1);
        times.Undo += Seconds(t3 - t2);
        times.Redo += Seconds(t4 - t3);
        State.SetIterationTime(Seconds(t2 - t1));
    }
    // Checked once, outside the timing: one undo gives back the text as it was.
    if (edit.GetText() != before)
        State.SkipWithError("one undo does not give back the text before Replace All");
    times.Report(State);
    State.counters["search_ms"] = times.PerIterationMs(search, State);
    State.counters["replace_over_search"] = times.Replace / search;
    State.counters["undo_over_memmem"] = times.Undo / times.Plain;
    State.counters["redo_over_memmem"] = times.Redo / times.Plain;
}

void BM_ReplaceAllInTheFile(benchmark::State& State) {
    TWindow& w = Window();
    if (w.Edit().GetText().size() < 1000)
        w.Form->LoadDocument(BenchFile);
    Measure(State, "None", "Nothing");
}

// One line of Count matches ("ab " over and over), as a generated or minified file has.
void BM_ReplaceAllOnOneLine(benchmark::State& State) {
    TWindow& w = Window();
    std::string line;
    for (int64_t i = 0; i < State.range(0); ++i)
        line += "ab ";
    w.Edit().SetText(line + "\r\n");
    w.Edit().ClearUndoHistory();
    Measure(State, "ab", "xyz");
    w.Edit().SetText("");
}

} // namespace

int main(int argc, char** argv) {
    TBenchFile file(argc, argv);
    if (!file.IsFile())
        return 1;
    BenchFile = file.Name();
    // One line first: the file's window is made then, and the file loaded after it.
    benchmark::RegisterBenchmark("BM_ReplaceAllOnOneLine", BM_ReplaceAllOnOneLine)
        ->ArgName("matches")
        ->Arg(10000)
        ->Arg(40000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ReplaceAllInTheFile", BM_ReplaceAllInTheFile)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
