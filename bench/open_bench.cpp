// File > Open and File > Save of any file, against a plain read and line count of the same
// file measured in the same run.
//
//   open_bench [FILE] [benchmark flags]      (or TARVO_BENCH_FILE=FILE open_bench)
//
// Without a file it measures two samples made of the corpus, of 50 MB and of 10 MB. The file
// is copied into a temporary folder first, so that the saves never touch it.
//
// Counters of BM_Open: read_ms, the plain read and line count; limit_ms, four times that;
// open_over_read, the open's time over it; peak_over_size and resident_over_size, the memory
// of the first open in a fresh process (see TMemoryProbe). BM_Save: the save of the opened
// document, flushed to disk, against a plain write and flush of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/BenchFile.h"
#include "support/BenchWindow.h"
#include "support/ProcessMemory.h"
#include "support/SampleSource.h"

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point Start) {
    return std::chrono::duration<double>(TClock::now() - Start).count();
}

// The yardstick: the whole file read into fresh memory, as a new process would get it (a
// buffer from the heap could reuse pages that an earlier open left resident), and its lines
// counted.
int64_t PlainReadAndCount(const std::string& Name) {
    size_t size = size_t(fs::file_size(Name));
    void* memory = ::mmap(nullptr, std::max<size_t>(size, 1), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return -1;
    char* bytes = static_cast<char*>(memory);
    std::ifstream in(Name, std::ios::binary);
    in.read(bytes, std::streamsize(size));
    int64_t lines = std::count(bytes, bytes + in.gcount(), '\n');
    ::munmap(memory, std::max<size_t>(size, 1));
    return lines;
}

TBenchWindow& Window() {
    static TBenchWindow* window = new TBenchWindow;
    return *window;
}

// One file to measure, as a copy of its own.
struct TSubject {
    std::string Label;
    fs::path Dir;
    std::string Name;
    int64_t Bytes = 0;
    TSubject(std::string ALabel, const std::string& Source) : Label(std::move(ALabel)) {
        Dir = fs::temp_directory_path() /
              ("tarvo-open-bench-" + std::to_string(::getpid()) + "-" + Label);
        fs::create_directories(Dir);
        Name = (Dir / fs::path(Source).filename()).string();
        try {
            fs::copy_file(Source, Name, fs::copy_options::overwrite_existing);
        } catch (...) {
            fs::remove_all(Dir);
            throw;
        }
        Bytes = int64_t(fs::file_size(Name));
    }
    ~TSubject() {
        std::error_code ignored;
        fs::remove_all(Dir, ignored);
    }
};

// The memory of the first open in a fresh process, as a user starting the editor meets it,
// over the file size: the highest resident growth during the open, and the growth that
// stays after it. Measured in a child process, so that no earlier open has left memory
// behind; -1 where the system does not tell.
struct TMemoryProbe {
    double Peak = -1;
    double Resident = -1;
};

TMemoryProbe ProbeOpen(const std::string& Name, int64_t Bytes) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        TBenchWindow& w = Window();
        malloc_trim(0);
        TMemoryProbe probe;
        bool reset = ResetPeak();
        int64_t idle = StatusKiB("VmRSS");
        w.Open(Name);
        if (reset)
            probe.Peak = double(StatusKiB("VmHWM") - idle) * 1024 / double(Bytes);
        probe.Resident = double(StatusKiB("VmRSS") - idle) * 1024 / double(Bytes);
        bool written = ::write(fds[1], &probe, sizeof probe) == ssize_t(sizeof probe);
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    TMemoryProbe probe;
    if (child < 0 || ::read(fds[0], &probe, sizeof probe) != ssize_t(sizeof probe))
        probe = {};
    ::close(fds[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return probe;
}

void BM_Open(benchmark::State& State, const TSubject* Subject, TMemoryProbe Memory) {
    TBenchWindow& w = Window();
    double read = 0, open = 0;
    for (auto _ : State) {
        // The old document goes first; then the yardstick, right before the open, so that
        // both find the file in the same state.
        w.Form->NewDocument();
        auto start = TClock::now();
        benchmark::DoNotOptimize(PlainReadAndCount(Subject->Name));
        read += SecondsSince(start);

        start = TClock::now();
        w.Open(Subject->Name);
        double seconds = SecondsSince(start);

        State.SetIterationTime(seconds);
        open += seconds;
    }
    double n = double(State.iterations());
    State.SetBytesProcessed(State.iterations() * Subject->Bytes);
    State.counters["MB"] = double(Subject->Bytes) / 1e6;
    State.counters["lines"] = w.Form->Editor->LineCount();
    State.counters["read_ms"] = read / n * 1e3;
    State.counters["limit_ms"] = 4 * read / n * 1e3;
    State.counters["open_over_read"] = open / read;
    State.counters["peak_over_size"] = Memory.Peak;
    State.counters["resident_over_size"] = Memory.Resident;
    if (!w.Dialogs.ExpectAllAnswered().empty())
        State.SkipWithError("the open dialog was not shown");
}

// The yardstick of a save: Bytes written into a new file beside the document in one call
// and flushed to the disk, as a plain program would write them.
double PlainWriteAndSync(const fs::path& Dir, const std::string& Bytes) {
    std::string name = (Dir / "plain-write.tmp").string();
    auto start = TClock::now();
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < Bytes.size();) {
        ssize_t n = ::write(fd, Bytes.data() + done, Bytes.size() - done);
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    double seconds = SecondsSince(start);
    ::unlink(name.c_str());
    return ok ? seconds : -1;
}

std::string ReadBytes(const std::string& Name) {
    std::ifstream in(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counters: limit_ms, the plain write and flush of the saved bytes, measured before each
// save; save_over_limit, the save's time over it.
void BM_Save(benchmark::State& State, const TSubject* Subject) {
    TBenchWindow& w = Window();
    w.Form->NewDocument();
    w.Open(Subject->Name);
    // What a save writes, as the yardstick's bytes.
    w.Form->SaveDocument();
    const std::string bytes = ReadBytes(Subject->Name);
    double limit = 0, save = 0;
    for (auto _ : State) {
        double plain = PlainWriteAndSync(Subject->Dir, bytes);
        if (plain < 0) {
            State.SkipWithError("the plain write failed");
            break;
        }
        limit += plain;
        auto start = TClock::now();
        w.Form->SaveDocument();
        double seconds = SecondsSince(start);
        State.SetIterationTime(seconds);
        save += seconds;
    }
    double n = double(std::max<int64_t>(State.iterations(), 1));
    State.SetBytesProcessed(State.iterations() * int64_t(bytes.size()));
    State.counters["MB"] = double(bytes.size()) / 1e6;
    State.counters["limit_ms"] = limit / n * 1e3;
    State.counters["save_over_limit"] = limit > 0 ? save / limit : -1;
}

void Register(const TSubject* Subject) {
    TMemoryProbe memory = ProbeOpen(Subject->Name, Subject->Bytes);
    benchmark::RegisterBenchmark(("BM_Open/" + Subject->Label).c_str(), BM_Open, Subject, memory)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(("BM_Save/" + Subject->Label).c_str(), BM_Save, Subject)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
}

} // namespace

int main(int argc, char** argv) {
    std::string file = FileArgument(argc, argv);
    std::vector<std::unique_ptr<TSubject>> subjects;
    std::vector<std::unique_ptr<TCorpusSampleFile>> samples;
    if (!file.empty() && !fs::is_regular_file(file)) {
        std::fprintf(stderr, "%s is no file to measure\n", file.c_str());
        return 1;
    }
    if (!file.empty()) {
        subjects.push_back(std::make_unique<TSubject>("file", file));
    } else {
        for (int64_t mb : {50, 10}) {
            samples.push_back(std::make_unique<TCorpusSampleFile>(mb * 1000 * 1000));
            if (samples.back()->Name().empty()) {
                std::fprintf(stderr, "no corpus: name a file to measure\n");
                return 1;
            }
            subjects.push_back(std::make_unique<TSubject>("corpus" + std::to_string(mb) + "MB",
                                                          samples.back()->Name()));
        }
    }
    for (const auto& subject : subjects)
        Register(subject.get());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
