// Replace All in the Qt main window, as a user runs it from the replace dialog: every None
// (case matched) of a 50 MB text made of the corpus, with the window's refresh and paint,
// then its undo and redo from the Edit menu, against memmem counting the pattern in the
// same text in the same run. Offscreen unless QT_QPA_PLATFORM says otherwise (under an X
// server: QT_QPA_PLATFORM=xcb).
//
//   replaceall_window_bench [FILE] [benchmark flags]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/qt/QtBackend.h"
#include "support/BenchFile.h"
#include "support/PlainCount.h"
#include "support/ReplaceAllTimes.h"
#include "support/Seconds.h"

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

std::string BenchFile;

struct TQtWindow {
    TQtBackend Backend;
    TfrmMain* Form;
    TQtWindow() {
        Application->Title = "Tarvo";
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
        QApplication::processEvents();
        Form->LoadDocument(BenchFile);
        QApplication::processEvents();
    }
};

// The message box Replace All ends with is answered as soon as it is up.
void AnswerTheNextBox() {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        box->button(QMessageBox::Ok)->click();
        timer->stop();
        timer->deleteLater();
    });
    timer->start(0);
}

void BM_ReplaceAllInTheWindow(benchmark::State& State) {
    TQtWindow w;
    TkxCustomEdit& edit = *w.Form->Editor;
    const std::string before = edit.GetText();
    const std::string pattern = "None";
    w.Form->ReplaceDialog->FindText = pattern;
    w.Form->ReplaceDialog->ReplaceText = "Nothing";
    w.Form->ReplaceDialog->Options = {frMatchCase, frReplaceAll};
    TReplaceAllTimes times;
    for (auto _ : State) {
        edit.SetCaretPoint(Point(1, edit.LineCount() / 2));
        QApplication::processEvents();
        auto t0 = TClock::now();
        times.Matches = CountPlain(before, pattern);
        auto t1 = TClock::now();
        AnswerTheNextBox();
        w.Form->ReplaceDialogReplace(nullptr);
        QApplication::processEvents();
        auto t2 = TClock::now();
        w.Form->Undo1Click(nullptr);
        QApplication::processEvents();
        auto t3 = TClock::now();
        w.Form->Redo1Click(nullptr);
        QApplication::processEvents();
        auto t4 = TClock::now();
        w.Form->Undo1Click(nullptr);
        times.Plain += Seconds(t1 - t0);
        times.Replace += Seconds(t2 - t1);
        times.Undo += Seconds(t3 - t2);
        times.Redo += Seconds(t4 - t3);
        State.SetIterationTime(Seconds(t2 - t1));
    }
    if (edit.GetText() != before)
        State.SkipWithError("one undo does not give back the text before Replace All");
    times.Report(State);
    Application->DestroyComponents();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A state folder of its own: recovery copies other runs left would be offered at start.
    const fs::path state =
        fs::temp_directory_path() / ("tarvo-window-bench-" + std::to_string(::getpid()));
    fs::create_directories(state);
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state.string()));
    QApplication app(argc, argv);
    TBenchFile file(argc, argv);
    if (!file.IsFile())
        return 1;
    BenchFile = file.Name();
    benchmark::RegisterBenchmark("BM_ReplaceAllInTheWindow", BM_ReplaceAllInTheWindow)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(state, ignored);
    return 0;
}
