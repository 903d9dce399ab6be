// The main window's Open (read, split, tab conversion, range scan) and Save (join, atomic
// write with flush) of the 50 MB sample, in time and in peak memory against the file size;
// also of the sample as UTF-16, which is decoded on load and encoded on save.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/ProcessMemory.h"
#include "support/SampleSource.h"

namespace fs = std::filesystem;

namespace {

// The sample, a copy whose four-space indents are tabs, so that Open has tabs to turn, and
// the sample as UTF-16 with its byte-order mark.
struct TFiles {
    fs::path Dir = fs::temp_directory_path() / ("tarvo-file-bench-" + std::to_string(::getpid()));
    std::string Spaces = Sample().Name();
    std::string Tabs;
    std::string Wide;
    std::string Saved;
    int64_t TabCount = 0;
    TFiles() {
        fs::create_directories(Dir);
        // The window that holds these files lives to the end of the process, past where a
        // destructor would run, so the folder goes when the process ends.
        static fs::path dir;
        dir = Dir;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(dir, ec);
        });
        Tabs = (Dir / "Tabs.uc").string();
        Wide = (Dir / "Wide.uc").string();
        Saved = (Dir / "Saved.uc").string();
        std::ifstream in(Spaces, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str(), out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text.compare(i, 4, "    ") == 0 &&
                (i == 0 || text[i - 1] == '\n' || text[i - 1] == '\t')) {
                out += '\t';
                ++TabCount;
                i += 3;
            } else {
                out += text[i];
            }
        }
        std::ofstream(Tabs, std::ios::binary) << out;
        // The sample is ASCII: each byte is one little-endian unit.
        std::string wide = "\xFF\xFE";
        wide.reserve(2 + text.size() * 2);
        for (char c : text) {
            wide += c;
            wide += '\0';
        }
        std::ofstream(Wide, std::ios::binary) << wide;
    }
    const std::string& Source(int64_t Kind) const {
        return Kind == 0 ? Spaces : Kind == 1 ? Tabs : Wide;
    }
};

struct TWindow {
    THeadlessBackend Backend;
    TfrmMain* Form;
    TFiles Files;
    TWindow() {
        Application->Title = "Tarvo";
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
    }
};

TWindow& Window() {
    static TWindow* window = new TWindow;
    return *window;
}

void BM_Open50MB(benchmark::State& State) {
    TWindow& w = Window();
    const std::string& name = w.Files.Source(State.range(0));
    int64_t size = int64_t(fs::file_size(name));
    double peak = 0;
    for (auto _ : State) {
        State.PauseTiming();
        w.Form->NewDocument();
        malloc_trim(0);
        bool reset = ResetPeak();
        int64_t before = StatusKiB("VmRSS");
        State.ResumeTiming();

        w.Form->LoadDocument(name);

        State.PauseTiming();
        if (reset)
            peak = std::max(peak, double(StatusKiB("VmHWM") - before) * 1024 / double(size));
        State.ResumeTiming();
    }
    State.SetBytesProcessed(State.iterations() * size);
    State.counters["MB"] = double(size) / 1e6;
    State.counters["lines"] = w.Form->Editor->LineCount();
    State.counters["tabs"] = State.range(0) == 1 ? double(w.Files.TabCount) : 0;
    State.counters["peak_over_file_size"] = peak;
}
// 0: the sample, 1: with tabs, 2: as UTF-16.
BENCHMARK(BM_Open50MB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Save50MB(benchmark::State& State) {
    TWindow& w = Window();
    // A copy of the sample is the document, saved over itself each time.
    fs::copy_file(State.range(0) ? w.Files.Wide : w.Files.Spaces, w.Files.Saved,
                  fs::copy_options::overwrite_existing);
    w.Form->LoadDocument(w.Files.Saved);
    double peak = 0;
    int64_t size = 0;
    for (auto _ : State) {
        State.PauseTiming();
        malloc_trim(0);
        bool reset = ResetPeak();
        int64_t before = StatusKiB("VmRSS");
        State.ResumeTiming();

        w.Form->SaveDocument();

        State.PauseTiming();
        if (reset)
            peak = std::max(peak, double(StatusKiB("VmHWM") - before) * 1024 /
                                      double(fs::file_size(w.Form->FileName())));
        size = int64_t(fs::file_size(w.Form->FileName()));
        State.ResumeTiming();
    }
    State.SetBytesProcessed(State.iterations() * size);
    State.counters["MB"] = double(size) / 1e6;
    State.counters["peak_over_file_size"] = peak;
}
// 0: the sample, 1: as UTF-16.
BENCHMARK(BM_Save50MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
