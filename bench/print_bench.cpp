// Printing 5000 lines of highlighted UnrealScript with the main window's options (10 points,
// 20 mm margins, the footer line): on the headless printer (the engine alone) and through
// the Qt printer into a PDF file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "editor/kxCustomEdit.h"
#include "editor/uTextDrawer.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/Printers.h"
#include "platform/StringList.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessPrinter.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtPrinter.h"
#include "support/QtBenchMain.h"
#include "support/SampleCode.h"

namespace {

// Both the size asked of SampleCode and the line count behind the lines/s figure, so the two stay
// in step.
constexpr int SampleLines = 5000;

// The editor and the job of the main window's Print command.
struct TPrintSetup {
    TUnrealScriptParser2 Parser{nullptr};
    std::unique_ptr<TkxCustomEdit> Edit;
    // Options keeps the address of this list, so it has to live as long as the jobs that print
    // with it.
    TStringList Footer;
    TkxPrintOptions Options{};
    int Pages = 0;

    TPrintSetup() {
        Parser.CommentAttri->SetForeground(clGray);
        Parser.CommentAttri->SetStyle({fsItalic});
        Parser.KeyAttri->SetForeground(clBlue);
        Parser.KeyAttri->SetStyle({fsBold});
        Parser.StringAttri->SetForeground(clRed);
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->Font()->SetName("Courier New");
        Edit->Font()->SetSize(10);
        Edit->SetHighLighter(&Parser);
        Edit->SetText(SampleCode(SampleLines));
        // The handler is bound to this object's address, so the setup must stay where it was
        // built.
        Edit->OnPrintStatus = TPrintStatusEvent::Bind<&TPrintSetup::CountPage>(this);
        Footer.Add("$title$ - Page $pagenum$ - $date$ @ $time$");
        Options.WithHighlighting = true;
        Options.Copies = 1;
        Options.MarginScale = msMillimetres;
        Options.Margins = Rect(20, 20, 20, 20);
        Options.Title = "MonsterSpawner.uc";
        Options.FooterLines = &Footer;
    }
    ~TPrintSetup() {
        // The editor is destroyed before the font data. The backend, and the printer of the
        // headless run, are declared ahead of the setup in the benchmarks and so outlive both.
        Edit.reset();
        FinalizeFontsInfoManager();
    }
    // Each page overwrites the number of the one before, so a job of 80 pages leaves 80, and
    // repeated jobs don't add up. Other statuses are passed over, so their page number can't
    // replace it.
    void CountPage(TObject*, TkxPrintStatus Status, int PageNumber, bool&) {
        if (Status == prsPage)
            Pages = PageNumber;
    }
    void Run(benchmark::State& State) {
        for (auto _ : State)
            Edit->Print(nullptr, Options);
        State.counters["pages"] = Pages;
        // The line count is that of one iteration; the library multiplies it by the iterations and
        // divides by the time: 10 jobs in 2 seconds give 5000 x 10 / 2 = 25,000.
        State.counters["lines/s"] =
            benchmark::Counter(double(SampleLines), benchmark::Counter::kIsIterationInvariantRate);
    }
};

void BM_Print_Headless(benchmark::State& State) {
    THeadlessBackend backend;
    THeadlessPrinter printer;
    printer.Recording = false;
    TPrintSetup setup;
    setup.Run(State);
}
BENCHMARK(BM_Print_Headless)->Unit(benchmark::kMillisecond);

void BM_Print_QtPdf(benchmark::State& State) {
    TQtBackend backend;
    QTemporaryDir dir;
    // The .pdf ending makes QPrinter write PDF instead of going to a printer. Every iteration
    // writes the same file, and the folder is removed with dir, after the setup is gone.
    QtPrinter()->setOutputFileName(dir.filePath("bench.pdf"));
    TPrintSetup setup;
    setup.Run(State);
}
BENCHMARK(BM_Print_QtPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks<QApplication>(argc, argv);
}
