// Searching the 50 MB sample for patterns that do not occur, from the top: line by line
// through the engine as the editor's search does, the same engine over the file held as one
// text, and memmem over that one block.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/kxEditList.h"
#include "editor/kxEditSearch.h"
#include "support/SampleSource.h"

namespace {

struct TSearchData {
    TkxEditList Lines;
    int64_t LineBytes = 0;
    int LongestLine = 0;
    // The file's bytes as they are, line breaks included.
    std::string Block;
};

void Load(TSearchData& Data) {
    Data.Lines.LoadFromFile(Sample().Name());
    for (int i = 0; i < Data.Lines.Count(); ++i) {
        int length = int(Data.Lines.Ref(i).size());
        Data.LineBytes += length;
        Data.LongestLine = std::max(Data.LongestLine, length);
    }
    std::ifstream in(Sample().Name(), std::ios::binary);
    Data.Block.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const TSearchData& Data() {
    static TSearchData data;
    if (data.Block.empty())
        Load(data);
    return data;
}

void Prepare(TkxEditSearch& Engine, const char* Pattern, bool MatchCase) {
    Engine.SetPattern(Pattern);
    Engine.SetCaseSensitive(MatchCase);
}

// What the editor's search does for each line of its scope.
int SearchLines(TkxEditSearch& Engine, const TkxEditList& Lines) {
    int found = 0;
    const int count = Lines.Count();
    for (int i = 0; i < count; ++i)
        found += Engine.CollectMatches(Lines.Ref(i));
    return found;
}

void BM_SearchLines(benchmark::State& State, const char* Pattern, bool MatchCase) {
    const TSearchData& data = Data();
    TkxEditSearch engine;
    Prepare(engine, Pattern, MatchCase);
    for (auto _ : State)
        if (SearchLines(engine, data.Lines) != 0)
            State.SkipWithError("the pattern occurs in the sample");
    State.SetBytesProcessed(State.iterations() * data.LineBytes);
}

void BM_SearchBlock(benchmark::State& State, const char* Pattern, bool MatchCase) {
    const TSearchData& data = Data();
    TkxEditSearch engine;
    Prepare(engine, Pattern, MatchCase);
    for (auto _ : State)
        if (engine.CollectMatches(data.Block) != 0)
            State.SkipWithError("the pattern occurs in the sample");
    State.SetBytesProcessed(State.iterations() * int64_t(data.Block.size()));
}

void BM_Memmem(benchmark::State& State, const char* Pattern) {
    const TSearchData& data = Data();
    for (auto _ : State) {
        const void* hit = ::memmem(data.Block.data(), data.Block.size(), Pattern, strlen(Pattern));
        benchmark::DoNotOptimize(hit);
        if (hit)
            State.SkipWithError("the pattern occurs in the sample");
    }
    State.SetBytesProcessed(State.iterations() * int64_t(data.Block.size()));
}

// Where the line-by-line time goes. Each iteration times four walks: the lines, the same
// bytes as one text, the lines with a pattern longer than any of them (the per-line calls
// and list access alone, no scan), and memmem over the one block. outside_scan_share is what
// the lines cost beyond their bytes at the one-text rate (calls, list access, and the start
// and end of a scan on every line); calls_share is the part of it that is the calls alone;
// lines_over_memmem compares the line-by-line search with memmem.
void BM_TimeOutsideTheScan(benchmark::State& State, const char* Pattern, bool MatchCase) {
    const TSearchData& data = Data();
    TkxEditSearch engine, calls;
    Prepare(engine, Pattern, MatchCase);
    Prepare(calls, std::string(size_t(data.LongestLine) + 1, 'x').c_str(), MatchCase);
    using TClock = std::chrono::steady_clock;
    auto seconds = [](TClock::duration D) { return std::chrono::duration<double>(D).count(); };
    double lines = 0, block = 0, callsOnly = 0, memmemOnly = 0;
    for (auto _ : State) {
        auto t0 = TClock::now();
        benchmark::DoNotOptimize(SearchLines(engine, data.Lines));
        auto t1 = TClock::now();
        benchmark::DoNotOptimize(engine.CollectMatches(data.Block));
        auto t2 = TClock::now();
        benchmark::DoNotOptimize(SearchLines(calls, data.Lines));
        auto t3 = TClock::now();
        benchmark::DoNotOptimize(
            ::memmem(data.Block.data(), data.Block.size(), Pattern, strlen(Pattern)));
        auto t4 = TClock::now();
        lines += seconds(t1 - t0);
        block += seconds(t2 - t1);
        callsOnly += seconds(t3 - t2);
        memmemOnly += seconds(t4 - t3);
    }
    double scanOnly = block * double(data.LineBytes) / double(data.Block.size());
    State.counters["outside_scan_share"] = (lines - scanOnly) / lines;
    State.counters["calls_share"] = callsOnly / lines;
    State.counters["lines_over_memmem"] = lines / memmemOnly;
    State.counters["ns_per_line_outside_scan"] =
        (lines - scanOnly) * 1e9 / (double(State.iterations()) * double(data.Lines.Count()));
}

} // namespace

// An 8-character identifier, a 16-character one and a single character, none of them in the
// sample; the 8-character one also case-insensitively.
BENCHMARK_CAPTURE(BM_SearchLines, absent8_case, "MaxSpeed", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchLines, absent8_nocase, "MaxSpeed", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchLines, absent16_case, "SetCollisionSize", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchLines, absent1_case, "#", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchBlock, absent8_case, "MaxSpeed", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchBlock, absent8_nocase, "MaxSpeed", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchBlock, absent16_case, "SetCollisionSize", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchBlock, absent1_case, "#", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memmem, absent8, "MaxSpeed")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memmem, absent16, "SetCollisionSize")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memmem, absent1, "#")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TimeOutsideTheScan, absent8_case, "MaxSpeed", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TimeOutsideTheScan, absent8_nocase, "MaxSpeed", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TimeOutsideTheScan, absent1_case, "#", true)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
