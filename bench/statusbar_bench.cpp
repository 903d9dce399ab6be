// A typed character in the main window, without and with the status bar following the
// caret: the bar's texts are made again once per turn of the event loop and only a panel
// whose text changed reaches its window. On the headless backend (the work of the texts) and in the
// offscreen Qt window (with the labels' own updates).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/ComCtrls.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/qt/QtBackend.h"

namespace {

// A source of 2,000 lines of 60 characters, the caret in its middle.
std::string Source() {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "    local int Count" + std::to_string(i) + "; // a line of some length ...\r\n";
    return text;
}

template <typename TBackend> struct TWindow {
    TBackend Backend;
    TfrmMain* Form;
    TWindow() {
        Application->Title = "Tarvo";
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
        Form->Editor->SetText(Source());
        Form->Editor->SetCaretPoint(Point(20, 1000));
    }
};

// As the event loop does it after an event: the posted refreshes, paints, then the objects
// given up for deletion.
template <typename TBackend> void TurnTheLoop() {
    if constexpr (!std::is_same_v<TBackend, THeadlessBackend>) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A character typed and taken back with Backspace: the text stays as it was. Both keys in
// one turn of the event loop (keys that came faster than the window drew), or each in a
// turn of its own (range 1 = 1): the caret's text then changes at every turn.
template <typename TBackend> void TypeCharacter(benchmark::State& State, TWindow<TBackend>& W) {
    bool statusBar = State.range(0) != 0;
    bool turnPerKey = State.range(1) != 0;
    TStatusChangeEvent follow = W.Form->Editor->OnStatusChange;
    if (!statusBar)
        W.Form->Editor->OnStatusChange = {};
    for (auto _ : State) {
        W.Form->Editor->ProcessCommand(ecChar, 'x', nullptr);
        if (turnPerKey)
            TurnTheLoop<TBackend>();
        W.Form->Editor->ProcessCommand(ecDeleteLastChar, 0, nullptr);
        TurnTheLoop<TBackend>();
    }
    W.Form->Editor->OnStatusChange = follow;
    if (statusBar && W.Form->StatusBar1->PanelText(1) != "Ln 1000, Col 20")
        State.SkipWithError("the status bar does not follow the caret");
    State.SetItemsProcessed(State.iterations() * 2);
}

void BM_TypedCharacter_Headless(benchmark::State& State) {
    static auto* window = new TWindow<THeadlessBackend>;
    TypeCharacter(State, *window);
}
BENCHMARK(BM_TypedCharacter_Headless)
    ->ArgNames({"statusbar", "turnperkey"})
    ->Args({0, 0})
    ->Args({1, 0});

void BM_TypedCharacter_Qt(benchmark::State& State) {
    static auto* window = new TWindow<TQtBackend>;
    TypeCharacter(State, *window);
}
BENCHMARK(BM_TypedCharacter_Qt)
    ->ArgNames({"statusbar", "turnperkey"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1});

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and recovery copies of a folder of its own, never the user's.
    char home[] = "/tmp/tarvo-bench-XXXXXX";
    if (::mkdtemp(home)) {
        ::setenv("XDG_CONFIG_HOME", home, 1);
        ::setenv("XDG_STATE_HOME", home, 1);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
