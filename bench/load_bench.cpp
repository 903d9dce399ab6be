// Loading a large generated source into the editor's line list, its memory cost, and edits
// near the top of a million-line list.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/kxEditList.h"
#include "support/ProcessMemory.h"
#include "support/SampleSource.h"

namespace {

// What the editor attaches: all handlers present, so the load takes its rescan path.
struct TQuietEditor {
    // BM_LoadFromFile expects exactly 1 here after a load.
    int Rescans = 0;
    void Nothing(TObject*) {}
    void Rescan(TObject*) { ++Rescans; }
    // The handlers are bound to this object, so it has to outlive the list's use of them.
    void Attach(TkxEditList& List) {
        List.OnLineAdded = TNotifyEvent::Bind<&TQuietEditor::Nothing>(this);
        List.OnListCleared = TNotifyEvent::Bind<&TQuietEditor::Nothing>(this);
        List.OnTextReplaced = TNotifyEvent::Bind<&TQuietEditor::Nothing>(this);
        List.OnRescanAll = TNotifyEvent::Bind<&TQuietEditor::Rescan>(this);
    }
};

void BM_LoadPeakMemory(benchmark::State& State) {
    // Fetched before the loop, so that making the sample falls outside the memory baseline.
    const TSampleFile& file = Sample();
    for (auto _ : State) {
        State.PauseTiming();
        // Free heap pages go back to the system first; otherwise the load could reuse pages
        // already counted in the baseline and look cheaper. The baseline is read last, after trim
        // and reset.
        malloc_trim(0);
        bool reset = ResetPeak();
        int64_t before = StatusKiB("VmRSS");
        auto list = std::make_unique<TkxEditList>();
        TQuietEditor editor;
        editor.Attach(*list);
        State.ResumeTiming();

        list->LoadFromFile(file.Name());

        State.PauseTiming();
        int64_t peak = StatusKiB("VmHWM");
        int64_t after = StatusKiB("VmRSS");
        double size = double(file.Bytes());
        // Status values are in KiB, the file size in bytes. Growth from 10,000 to 110,000 KiB for
        // a file of 51,200,000 bytes gives 102,400,000 / 51,200,000 = 2.0.
        State.counters["peak_over_file_size"] = double(peak - before) * 1024 / size;
        State.counters["resident_over_file_size"] = double(after - before) * 1024 / size;
        // 0 warns that the high-water mark was not reset, so the peak may date from before the
        // load.
        State.counters["peak_reset"] = reset ? 1 : 0;
        State.counters["lines"] = list->Count();
        for (int i = 0; i < 2; ++i) // the load leaves no spare slot: the first insert grows
            list->Insert(10, "    local int i;");
        State.counters["resident_after_insert_over_file_size"] =
            double(StatusKiB("VmRSS") - before) * 1024 / size;
        // The list is declared before the editor and would outlive it at the end of the scope.
        // Freeing it here keeps the handlers' target alive meanwhile, and the timer is still
        // paused.
        list.reset();
        State.ResumeTiming();
    }
}
// One pass only: the counters are overwritten by each pass, and a second would start from a heap
// the first had used.
BENCHMARK(BM_LoadPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadFromFile(benchmark::State& State) {
    const TSampleFile& file = Sample();
    for (auto _ : State) {
        State.PauseTiming();
        auto list = std::make_unique<TkxEditList>();
        TQuietEditor editor;
        editor.Attach(*list);
        // Gives the load an old line to replace. Were it kept, the count checked below would be
        // one too high.
        list->Add("");
        State.ResumeTiming();

        list->LoadFromFile(file.Name());

        State.PauseTiming();
        if (list->Count() != file.Lines() || editor.Rescans != 1)
            State.SkipWithError("the load lost lines or rescanned more than once");
        list.reset();
        State.ResumeTiming();
    }
    State.SetBytesProcessed(State.iterations() * file.Bytes());
    State.counters["lines"] = file.Lines();
    State.counters["MB"] = double(file.Bytes()) / 1e6;
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A loaded million-line list shared by the edit benchmarks.
TkxEditList& LoadedList() {
    // Made on first use and kept to the end of the process. As the benchmarks share it, each has
    // to leave the lines as it found them.
    static TkxEditList* list = [] {
        auto* l = new TkxEditList;
        l->LoadFromFile(Sample().Name());
        return l;
    }();
    return *list;
}

void BM_InsertDeleteAtLine10(benchmark::State& State) {
    TkxEditList& list = LoadedList();
    const std::string line = "        Velocity = vect(0,0,0); // typed here";
    for (auto _ : State) {
        list.Insert(10, line);
        // Takes out the line just inserted, so the list keeps its length however many iterations
        // run. Indexes count from 0: this is the eleventh line.
        list.Delete(10);
    }
    State.SetItemsProcessed(State.iterations() * 2);
    State.counters["lines"] = list.Count();
}
BENCHMARK(BM_InsertDeleteAtLine10);

void BM_PutAtLine10(benchmark::State& State) {
    TkxEditList& list = LoadedList();
    std::string line = list.Get(10);
    for (auto _ : State) {
        // Each Put stores a text that differs from the present one: "abc" becomes "abcx", then
        // "abc" again, which also restores the list.
        line += 'x';
        list.Put(10, line);
        line.pop_back();
        list.Put(10, line);
    }
    State.SetItemsProcessed(State.iterations() * 2);
}
BENCHMARK(BM_PutAtLine10);

// The worst case of the gap: every edit alternates between the top and the end of the list.
void BM_InsertAtLine10ThenAtEnd(benchmark::State& State) {
    TkxEditList& list = LoadedList();
    for (auto _ : State) {
        list.Insert(10, "a");
        list.Add("b");
        // The added line goes first, while it is still the last; then index 10 is the "a" again.
        // The edits run top, end, end, top, so the place of editing crosses the list twice per
        // iteration, and the rate averages these with two edits that stay near the one before.
        list.Delete(list.Count() - 1);
        list.Delete(10);
    }
    State.SetItemsProcessed(State.iterations() * 4);
}
BENCHMARK(BM_InsertAtLine10ThenAtEnd)->Unit(benchmark::kMicrosecond);

void BM_GetTextStr(benchmark::State& State) {
    TkxEditList& list = LoadedList();
    int64_t bytes = 0;
    for (auto _ : State) {
        std::string text = list.GetTextStr();
        // Counts the text actually returned, not the file's size. Building and freeing the string
        // both fall within the timing.
        bytes += int64_t(text.size());
        benchmark::DoNotOptimize(text.data());
    }
    State.SetBytesProcessed(bytes);
}
BENCHMARK(BM_GetTextStr)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
