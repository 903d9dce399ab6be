// Enter, its undo and its redo in the middle of the 50 MB sample made of the corpus, in the
// main window's editor on Qt's offscreen platform, each with the paint it leads to (the
// window below the caret moves a line down or up); beside them, in the same run, the limit:
// a character typed, with its paint. And a scroll by a line, which moves the window too.
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <chrono>
#include <memory>

#include "editor/kxCustomEdit.h"
#include "editor/uTextDrawer.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/Forms.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtWindows.h"
#include "support/QtBenchMain.h"
#include "support/SampleSource.h"

namespace {

class TBenchForm : public TForm {
public:
    explicit TBenchForm(TComponent* AOwner) : TForm(AOwner), Parser(this) {
        Edit = new TkxCustomEdit(this);
        Edit->SetParent(this);
        Edit->Align = alClient;
        Edit->SetHighLighter(&Parser);
        Edit->SetTabWidth(4);
        Edit->SetMaxUndo(255);
    }
    TUnrealScriptParser2 Parser;
    TkxCustomEdit* Edit;
};

struct TQtEditor {
    TQtBackend Backend;
    TCorpusSampleFile Sample{50 * 1000 * 1000};
    TBenchForm* Form = nullptr;
    TkxCustomEdit* Edit = nullptr;
    TQtEditor() {
        if (Sample.Name().empty())
            return;
        Form = new TBenchForm(Application);
        Edit = Form->Edit;
        Edit->Lines()->LoadFromFile(Sample.Name());
        Form->SetClientSize(1600, 1000);
        Form->Show();
        QApplication::processEvents();
        // The caret inside a line in the middle of the text, second in the window.
        int line = Edit->LineCount() / 2;
        while (Edit->Lines()->LineView(line - 1).size() < 12)
            ++line;
        Edit->SetTopLine(line - 1);
        Edit->SetCaretPoint(Point(6, line));
        Settle();
    }
    ~TQtEditor() {
        Application->DestroyComponents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FinalizeFontsInfoManager();
    }
    // The paint the last step asked for.
    void Settle() {
        Edit->Update();
        QApplication::processEvents();
    }
};

TQtEditor& Editor() {
    static TQtEditor* editor = new TQtEditor;
    return *editor;
}

template <typename TStep, typename TRestore>
void MeasureStep(benchmark::State& State, TStep&& Step, TRestore&& Restore) {
    TQtEditor& e = Editor();
    if (!e.Edit) {
        State.SkipWithError("no corpus");
        return;
    }
    TPoint caret = e.Edit->CaretPoint();
    for (auto _ : State) {
        auto start = std::chrono::steady_clock::now();
        Step(*e.Edit);
        e.Settle();
        auto stop = std::chrono::steady_clock::now();
        State.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        Restore(*e.Edit);
        e.Edit->SetCaretPoint(caret);
        e.Settle();
    }
}

void BM_TypedCharacter(benchmark::State& State) {
    MeasureStep(
        State, [](TkxCustomEdit& E) { E.ProcessCommand(ecChar, 'x', nullptr); },
        [](TkxCustomEdit& E) { E.Undo(); });
}
BENCHMARK(BM_TypedCharacter)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_EnterUndoRedo(benchmark::State& State) {
    MeasureStep(
        State,
        [](TkxCustomEdit& E) {
            E.ProcessCommand(ecLineBreak, '\0', nullptr);
            Editor().Settle();
            E.Undo();
            Editor().Settle();
            E.Redo();
        },
        [](TkxCustomEdit& E) { E.Undo(); });
}
BENCHMARK(BM_EnterUndoRedo)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The window scrolled by a line and painted: the pixels move, one line is painted, and the
// scroll bar, whose slider stays where it was in a text this long, is left alone.
void BM_ScrollOneLine(benchmark::State& State) {
    TQtEditor& e = Editor();
    if (!e.Edit) {
        State.SkipWithError("no corpus");
        return;
    }
    int step = 1;
    for (auto _ : State) {
        auto start = std::chrono::steady_clock::now();
        e.Edit->SetTopLine(e.Edit->TopLine() + step);
        e.Settle();
        auto stop = std::chrono::steady_clock::now();
        State.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        step = -step;
    }
}
BENCHMARK(BM_ScrollOneLine)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks<QApplication>(argc, argv);
}
