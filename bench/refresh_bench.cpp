// The main window's refresh of caption and Edit menu, which its timer runs twice a second
// while the program is idle: with no selection and with all of the 50 MB sample selected.
#include <benchmark/benchmark.h>

#include <string>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/SampleSource.h"

namespace {

struct TWindow {
    THeadlessBackend Backend;
    TfrmMain* Form;
    TWindow() {
        Application->Title = "Tarvo";
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
        Form->LoadDocument(Sample().Name());
    }
};

TWindow& Window() {
    static TWindow* window = new TWindow;
    return *window;
}

void BM_IdleRefresh50MB(benchmark::State& State) {
    TWindow& w = Window();
    bool selected = State.range(0) != 0;
    if (selected)
        w.Form->Editor->SelectAll();
    else
        w.Form->Editor->SetSelectionStart(Point(1, 1));
    for (auto _ : State)
        w.Form->MenuUpdateTimerTimer(nullptr);
    if (w.Form->Cut1->Enabled != selected)
        State.SkipWithError("Cut does not follow the selection");
    State.counters["MB"] = double(Sample().Bytes()) / 1e6;
}
BENCHMARK(BM_IdleRefresh50MB)->ArgName("selected")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
