/*
 * Makes source text for benchmarks in two ways: generated line by line from a fixed seed, or
 * joined from a folder of existing sources. A sample object creates its own temporary folder,
 * writes one file into it, and removes the folder when it is destroyed. Byte counts are summed
 * from the strings handed to the binary stream, not read back from disk. When the corpus gives no
 * usable source, its object makes no folder and keeps an empty path, which its destructor tests.
 */
#include "support/SampleSource.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path MakeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tarvo-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return buffer.data();
}

// The corpus's sources in a fixed order, each ending in a line break; the UTF-16 ones (a
// zero byte would end the text) are left out.
std::vector<std::string> CorpusSources() {
    std::vector<fs::path> paths;
    fs::path dir = fs::path(TARVO_CORPUS_DIR) / "uc";
    if (fs::exists(dir))
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().extension() == ".uc")
                paths.push_back(entry.path());
    // Directory iteration has no defined order; sorting keeps the joined file the same between
    // runs.
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> sources;
    for (const fs::path& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        if (text.empty() || text.find('\0') != std::string::npos)
            continue;
        // Without a closing break, the last line would run into the first line of the next source.
        if (text.back() != '\n' && text.back() != '\r')
            text += "\r\n";
        sources.push_back(std::move(text));
    }
    return sources;
}

// A small deterministic generator, so every run measures the same text.
class TRandom {
public:
    uint32_t Next() {
        // The product wraps modulo 2^64, which is intended. The low bits of such a generator
        // repeat after short periods, so only the upper 31 bits are returned.
        FState = FState * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(FState >> 33);
    }
    // The list must not be empty, as the remainder would divide by zero.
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
    // Both names are drawn before the kind of line is chosen, even for kinds that use neither.
    // Adding or removing a draw changes the text of the lines that follow.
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

} // namespace

TSampleFile::TSampleFile() : FDir(MakeTempFolder()) {
    FName = (FDir / "Generated.uc").string();
    Write();
}

TSampleFile::~TSampleFile() {
    std::error_code ignored;
    std::filesystem::remove_all(FDir, ignored);
}

void TSampleFile::Write() {
    std::ofstream out(FName, std::ios::binary);
    TRandom r;
    std::string chunk;
    // FBytes leaves out the chunk still being built, so the file can pass the byte target by about
    // one chunk. Both minimums must be met.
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

const TSampleFile& Sample() {
    // Built on the first call and destroyed at normal program exit, which also removes its folder.
    static TSampleFile sample;
    return sample;
}

TCorpusSampleFile::TCorpusSampleFile(int64_t TargetBytes) {
    std::vector<std::string> sources = CorpusSources();
    if (sources.empty())
        return;
    FDir = MakeTempFolder();
    FName = (FDir / "Corpus.uc").string();
    std::ofstream out(FName, std::ios::binary);
    // Whole sources are written, so the last one may overshoot the target. With three sources the
    // index runs 0, 1, 2, 0. No source is empty, so the loop makes progress.
    for (size_t i = 0; FBytes < TargetBytes; i = (i + 1) % sources.size()) {
        out << sources[i];
        FBytes += int64_t(sources[i].size());
    }
}

TCorpusSampleFile::~TCorpusSampleFile() {
    std::error_code ignored;
    if (!FDir.empty())
        fs::remove_all(FDir, ignored);
}
