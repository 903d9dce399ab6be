// Painting the editor: a full 1600 x 1000 window of highlighted UnrealScript, and scrolling by
// one line (which paints only the uncovered band), on the headless and the Qt raster backends.
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPaintEvent>
#include <memory>
#include <string>

#include "editor/kxCustomEdit.h"
#include "editor/kxSupportClasses.h"
#include "editor/uTextDrawer.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/Forms.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtWindows.h"
#include "support/QtBenchMain.h"
#include "support/SampleCode.h"

namespace {

// Both backends paint this same area, so their times can be compared. One full paint covers 1600 x
// 1000 = 1,600,000 pixels, the figure to hold the pixel counters of the scroll benchmarks against.
constexpr int WindowWidth = 1600;
constexpr int WindowHeight = 1000;

// The main window's colours and styles.
void StyleParser(TUnrealScriptParser2& Parser) {
    Parser.CommentAttri->SetForeground(clGray);
    Parser.CommentAttri->SetStyle({fsItalic});
    Parser.KeyAttri->SetForeground(clBlue);
    Parser.KeyAttri->SetStyle({fsBold});
    Parser.NumberAttri->SetForeground(clPurple);
    Parser.StringAttri->SetForeground(clRed);
    Parser.SymbolAttri->SetForeground(clNavy);
}

void SetUpEditor(TkxCustomEdit& Edit, TUnrealScriptParser2& Parser) {
    TFont font;
    font.SetName("Courier New");
    font.SetHeight(-13);
    font.SetPitch(fpFixed);
    Edit.SetFont(&font);
    Edit.Gutter()->SetShowLineNumbers(true);
    Edit.SetTabWidth(4);
    Edit.SetHighLighter(&Parser);
    // Some thousand lines, wider than the window here and there.
    Edit.SetText(SampleCode(1000));
    // A selection over a few lines, as while editing.
    Edit.SetSelectionStart(Point(10, 20));
    Edit.SetSelectionEnd(Point(30, 24));
}

// ---- headless -------------------------------------------------------------------------

struct THeadlessEditor {
    // Declared first, so the backend is there before the parser and the editor are built and is
    // destroyed after both.
    THeadlessBackend Backend;
    TUnrealScriptParser2 Parser{nullptr};
    std::unique_ptr<TkxCustomEdit> Edit;
    THeadlessWindow* Window = nullptr;
    THeadlessEditor() {
        StyleParser(Parser);
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        SetUpEditor(*Edit, Parser);
        Edit->SetBounds(0, 0, WindowWidth, WindowHeight);
        // Nothing shows this editor or gives it a parent, so its window has to be asked for before
        // WindowOf can return it.
        Edit->HandleNeeded();
        Window = THeadlessBackend::WindowOf(Edit.get());
    }
    ~THeadlessEditor() {
        // The editor goes first, then the font data, both while Backend still lives. Left to the
        // member's own destructor, the editor would outlive the font data.
        Edit.reset();
        FinalizeFontsInfoManager();
    }
};

void BM_PaintWindow_Headless(benchmark::State& State) {
    THeadlessEditor e;
    TRect all = Rect(0, 0, WindowWidth, WindowHeight);
    for (auto _ : State)
        e.Window->Paint(all, false);
    State.counters["lines"] = e.Edit->VisibleLineCount();
}
BENCHMARK(BM_PaintWindow_Headless)->Unit(benchmark::kMicrosecond);

// One line down or up, then the band the scroll left uncovered is painted.
void BM_ScrollOneLine_Headless(benchmark::State& State) {
    THeadlessEditor e;
    e.Edit->SetTopLine(100);
    // The sign flips after each scroll, so the top line swaps between 100 and 101 however many
    // iterations run, and no scroll is cut short by the end of the text.
    int step = 1;
    long bandPixels = 0;
    for (auto _ : State) {
        // Cleared before the scroll, so that the loop below paints and counts what this step
        // invalidated and not the bands of earlier steps.
        e.Window->ClearRecord();
        e.Edit->SetTopLine(e.Edit->TopLine() + step);
        step = -step;
        for (const auto& inv : e.Window->Invalidations) {
            e.Window->Paint(inv.R, false);
            bandPixels += long(inv.R.Width()) * inv.R.Height();
        }
    }
    // The sum is divided by the iterations: 100 scrolls that each uncover a band of 1600 x 15
    // report 24,000, not 2,400,000.
    State.counters["band_px"] =
        benchmark::Counter(double(bandPixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollOneLine_Headless)->Unit(benchmark::kMicrosecond);

// ---- Qt raster (offscreen) --------------------------------------------------------------------

class TBenchForm : public TForm {
public:
    explicit TBenchForm(TComponent* AOwner) : TForm(AOwner), Parser(this) {
        StyleParser(Parser);
        // The form owns the editor, so it is freed with the form and needs no delete here.
        Edit = new TkxCustomEdit(this);
        Edit->SetParent(this);
        Edit->Align = alClient;
        SetUpEditor(*Edit, Parser);
    }
    TUnrealScriptParser2 Parser;
    TkxCustomEdit* Edit;
};

struct TQtEditor {
    TQtBackend Backend;
    TBenchForm* Form;
    QWidget* Viewport;
    TQtEditor() {
        Form = new TBenchForm(Application);
        Form->SetClientSize(WindowWidth, WindowHeight);
        Form->Show();
        // Lets the events of showing the window run now, so that they don't fall into the first
        // timed iteration.
        QApplication::processEvents();
        // A scroll area draws its content on its viewport, a child widget, so repaints are asked
        // of that widget and paint events are watched there.
        Viewport = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(Form->Edit))->viewport();
    }
    ~TQtEditor() {
        Application->DestroyComponents();
        // Objects given to deleteLater wait for an event loop, and none runs here. Sending their
        // delete events by hand frees them before the font data and the backend go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FinalizeFontsInfoManager();
    }
};

void BM_PaintWindow_Qt(benchmark::State& State) {
    TQtEditor e;
    // repaint() paints before it returns; update() would only queue a paint, and the loop would
    // time the queueing.
    for (auto _ : State)
        e.Viewport->repaint();
    State.counters["lines"] = e.Form->Edit->VisibleLineCount();
}
BENCHMARK(BM_PaintWindow_Qt)->Unit(benchmark::kMicrosecond);

// Adds up the area that paint events really cover. The rectangles of a region don't overlap, so
// the sum is exact, while the bounding box of two distant strips would count the gap between them
// too. Returning false passes the event on, so the viewport still paints.
class TPaintArea : public QObject {
public:
    long Pixels = 0;
    int Events = 0;
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::Paint) {
            ++Events;
            for (const QRect& r : static_cast<QPaintEvent*>(E)->region())
                Pixels += long(r.width()) * r.height();
        }
        return false;
    }
};

void BM_ScrollOneLine_Qt(benchmark::State& State) {
    TQtEditor e;
    TPaintArea probe;
    e.Viewport->installEventFilter(&probe);
    TkxCustomEdit* edit = e.Form->Edit;
    edit->SetTopLine(100);
    edit->Update();
    int step = 1;
    for (auto _ : State) {
        edit->SetTopLine(edit->TopLine() + step);
        step = -step;
        // Paints what the scroll left invalid, at once.
        edit->Update();
        // Paints still queued after Update run here, within the iteration that caused them.
        QApplication::processEvents();
    }
    State.counters["painted_px"] =
        benchmark::Counter(double(probe.Pixels), benchmark::Counter::kAvgIterations);
    // Above 1 when a scroll is painted in several passes, which the pixel count alone would not
    // show.
    State.counters["paints"] =
        benchmark::Counter(double(probe.Events), benchmark::Counter::kAvgIterations);
    e.Viewport->removeEventFilter(&probe);
}
BENCHMARK(BM_ScrollOneLine_Qt)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks<QApplication>(argc, argv);
}
