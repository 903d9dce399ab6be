// The look at the document's file that the file watch and each activation of the window
// make, on the 50 MB sample, against a bare stat of it: while nothing changed it must cost
// no more than the stat. The look while the stamp is still within its tick (it reads and
// hashes the file) is there for comparison, as is the hash alone.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <utime.h>

#include "platform/FileStamp.h"
#include "support/SampleSource.h"

namespace {

// The sample with a time well in the past, as a file the user opened a while ago.
const std::string& SettledSample() {
    static const std::string name = [] {
        const std::string& file = Sample().Name();
        utimbuf past{time(nullptr) - 3600, time(nullptr) - 3600};
        ::utime(file.c_str(), &past);
        return file;
    }();
    return name;
}

void BM_Stat(benchmark::State& State) {
    const std::string& file = SettledSample();
    struct stat st;
    for (auto _ : State)
        benchmark::DoNotOptimize(::stat(file.c_str(), &st));
}
BENCHMARK(BM_Stat);

void BM_FileUnchanged(benchmark::State& State) {
    const std::string& file = SettledSample();
    TFileStamp stamp = StampFile(file);
    for (auto _ : State)
        benchmark::DoNotOptimize(FileUnchanged(file, stamp));
    State.counters["ambiguous"] = stamp.Ambiguous;
}
BENCHMARK(BM_FileUnchanged);

void BM_FileUnchangedWithinTheTick(benchmark::State& State) {
    const std::string& file = SettledSample();
    TFileStamp stamp = StampFile(file);
    for (auto _ : State) {
        stamp.Ambiguous = true;
        benchmark::DoNotOptimize(FileUnchanged(file, stamp));
    }
    State.SetBytesProcessed(State.iterations() * Sample().Bytes());
}
BENCHMARK(BM_FileUnchangedWithinTheTick)->Unit(benchmark::kMillisecond);

void BM_HashBytes(benchmark::State& State) {
    std::ifstream in(SettledSample(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    for (auto _ : State)
        benchmark::DoNotOptimize(HashBytes(bytes));
    State.SetBytesProcessed(State.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_HashBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
