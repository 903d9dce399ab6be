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

namespace {

constexpr int64_t kTargetBytes = 50 * 1000 * 1000;
constexpr int kMinLines = 1000000;

// A small deterministic generator, so every run measures the same text.
class TRandom {
public:
    uint32_t Next() {
        FState = FState * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(FState >> 33);
    }
    const char* Pick(const std::vector<const char*>& Words) { return Words[Next() % Words.size()]; }

private:
    uint64_t FState = 0x2545F4914F6CDD1DULL;
};

// One line of script-like text: declarations, statements, comments and braces.
std::string ScriptLine(TRandom& R, int Number) {
    static const std::vector<const char*> types = {"int",    "float",   "bool",  "name", "string",
                                                   "vector", "rotator", "Actor", "Pawn"};
    static const std::vector<const char*> names = {
        "Health",  "Speed",    "bAlive", "Target",     "Instigator", "Location", "DamageType",
        "MaxAmmo", "FireRate", "Owner",  "Controller", "Velocity",   "NextState"};
    static const std::vector<const char*> calls = {"Log",       "SetTimer", "GotoState", "Spawn",
                                                   "PlaySound", "Destroy",  "TakeDamage"};
    const char* a = R.Pick(names);
    const char* b = R.Pick(names);
    switch (R.Next() % 12) {
    case 0:
        return std::string("var() ") + R.Pick(types) + " " + a + "_" + std::to_string(Number) + ";";
    case 1:
        return std::string("    local ") + R.Pick(types) + " " + a + ", " + b + ";";
    case 2:
        return std::string("    if (") + a + " > " + std::to_string(R.Next() % 1000) + " && " + b +
               " != None)";
    case 3:
        return "    {";
    case 4:
        return "    }";
    case 5:
        return std::string("        ") + a + " = " + b + " * " + std::to_string(R.Next() % 100) +
               "." + std::to_string(R.Next() % 10) + ";";
    case 6:
        return std::string("        ") + R.Pick(calls) + "(\"" + a + " reached " + b + "\" @ " + a +
               ");";
    case 7:
        return std::string("// ") + a + " is updated here before " + b + " is read again";
    case 8:
        return std::string("function ") + a + "Changed(" + R.Pick(types) + " New" + b + ")";
    case 9:
        return "";
    case 10:
        return std::string("    ") + a + "=" + std::to_string(R.Next() % 5000);
    default:
        return std::string("        for (i = 0; i < ") + a + ".Length; i++) " + b + "[i] = " + a +
               "[i];";
    }
}

// The generated file lives in a fresh temporary folder for the whole run.
class TSampleFile {
public:
    TSampleFile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvo-bench-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data()))
            throw std::runtime_error("cannot create a temporary folder");
        FDir = buffer.data();
        FName = (FDir / "Generated.uc").string();
        Write();
    }
    ~TSampleFile() {
        std::error_code ignored;
        std::filesystem::remove_all(FDir, ignored);
    }
    const std::string& Name() const { return FName; }
    int64_t Bytes() const { return FBytes; }
    int Lines() const { return FLines; }

private:
    void Write() {
        std::ofstream out(FName, std::ios::binary);
        TRandom r;
        std::string chunk;
        while (FBytes < kTargetBytes || FLines < kMinLines) {
            chunk += ScriptLine(r, FLines);
            chunk += "\r\n";
            ++FLines;
            if (chunk.size() > (1 << 20)) {
                out << chunk;
                FBytes += int64_t(chunk.size());
                chunk.clear();
            }
        }
        out << chunk;
        FBytes += int64_t(chunk.size());
    }

    std::filesystem::path FDir;
    std::string FName;
    int64_t FBytes = 0;
    int FLines = 0;
};

const TSampleFile& Sample() {
    static TSampleFile sample;
    return sample;
}

// What the editor attaches: all handlers present, so the load takes its rescan path.
struct TQuietEditor {
    int Rescans = 0;
    void Nothing(TObject*) {}
    void Rescan(TObject*) { ++Rescans; }
    void Attach(TkxEditList& List) {
        List.OnLineAdded = TNotifyEvent::Bind<&TQuietEditor::Nothing>(this);
        List.OnListCleared = TNotifyEvent::Bind<&TQuietEditor::Nothing>(this);
        List.OnTextReplaced = TNotifyEvent::Bind<&TQuietEditor::Nothing>(this);
        List.OnRescanAll = TNotifyEvent::Bind<&TQuietEditor::Rescan>(this);
    }
};

// Kilobytes of one field of this process's status ("VmHWM", "VmRSS").
int64_t StatusKiB(const std::string& Field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(Field + ":", 0) == 0) {
            std::istringstream in(line.substr(Field.size() + 1));
            int64_t kib = 0;
            in >> kib;
            return kib;
        }
    return -1;
}

// Lets the high-water mark start again from the current resident size.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

void BM_LoadPeakMemory(benchmark::State& State) {
    const TSampleFile& file = Sample();
    for (auto _ : State) {
        State.PauseTiming();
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
        State.counters["peak_over_file_size"] = double(peak - before) * 1024 / size;
        State.counters["resident_over_file_size"] = double(after - before) * 1024 / size;
        State.counters["peak_reset"] = reset ? 1 : 0;
        State.counters["lines"] = list->Count();
        for (int i = 0; i < 2; ++i) // the load leaves one spare slot: the second insert grows
            list->Insert(10, "    local int i;");
        State.counters["resident_after_insert_over_file_size"] =
            double(StatusKiB("VmRSS") - before) * 1024 / size;
        list.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_LoadPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadFromFile(benchmark::State& State) {
    const TSampleFile& file = Sample();
    for (auto _ : State) {
        State.PauseTiming();
        auto list = std::make_unique<TkxEditList>();
        TQuietEditor editor;
        editor.Attach(*list);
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
        bytes += int64_t(text.size());
        benchmark::DoNotOptimize(text.data());
    }
    State.SetBytesProcessed(bytes);
}
BENCHMARK(BM_GetTextStr)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
