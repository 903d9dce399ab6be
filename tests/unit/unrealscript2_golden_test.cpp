// Golden token files for the UnrealScript highlighter, and the token contract over test
// inputs, real sources, the fuzz seed corpus and random buffers.
//
// TARVO_UPDATE_GOLDEN=1 rewrites the golden files from the current scanner; review the
// difference by eye before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "highlighters/UnrealScriptParser2.h"
#include "support/HighlighterCheck.h"

namespace fs = std::filesystem;

namespace {

// The roots come from build-time macros, so the tests find their data whatever the working
// directory is, and an update writes the golden files into the source tree.
const fs::path DataDir = fs::path(TARVO_SOURCE_DIR) / "tests/data/highlighter";
const fs::path SeedDir = fs::path(TARVO_SOURCE_DIR) / "tests/fuzz/corpus";
// This directory may be absent: the golden test then skips, and the contract test runs on the test
// inputs alone.
const fs::path CorpusDir = fs::path(TARVO_CORPUS_DIR) / "uc";

// Real sources (ASCII, LF) whose tokens are kept as golden files without their text.
const char* const CorpusGoldens[] = {
    "InsultingPros_AcediaCore/sources/Chat/ChatAPI.uc",
    "InsultingPros_AcediaCore/sources/Commands/BuiltInCommands/ACommandTest.uc",
    "InsultingPros_AcediaCore/sources/AcediaReplicationInfo.uc",
    "shrimpza_monsterhunt/src/Classes/ClimbZone.uc",
    "tuokri_UnrealScript-FCrypto/Classes/FCryptoQWORD.uc",
};

// Binary mode keeps line ends and all other bytes as stored, so comparisons are exact. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Any non-empty value except "0" turns updating on, so "no" does too.
bool Updating() {
    const char* v = std::getenv("TARVO_UPDATE_GOLDEN");
    return v && *v && std::string(v) != "0";
}

// Compares Actual with the golden file (or rewrites it) and names the first differing line.
void CheckGolden(const fs::path& Golden, const std::string& Actual) {
    // An update compares nothing.
    if (Updating()) {
        fs::create_directories(Golden.parent_path());
        std::ofstream(Golden, std::ios::binary) << Actual;
        return;
    }
    // A failed ASSERT leaves this function but not its caller, so the remaining inputs are still
    // checked.
    ASSERT_TRUE(fs::exists(Golden)) << Golden.filename() << " is missing";
    std::string expected = ReadFile(Golden);
    if (expected == Actual)
        return;
    std::istringstream e(expected), a(Actual);
    std::string el, al;
    for (int line = 1;; ++line) {
        // The single | is needed: || would skip reading the second stream whenever the first gave
        // a line, and the two would fall out of step.
        bool more = bool(std::getline(e, el)) | bool(std::getline(a, al));
        if (!more)
            break;
        if (el != al) {
            ADD_FAILURE() << Golden.filename() << ":" << line << "\n  expected: " << el
                          << "\n  actual:   " << al;
            return;
        }
        el.clear();
        al.clear();
    }
}

// Looks at one level only; an empty extension takes every regular file. A missing directory gives
// an empty list, which callers guard against with a minimum count. Sorting is needed because
// directory order is unspecified.
std::vector<fs::path> FilesIn(const fs::path& Dir, const std::string& Extension) {
    std::vector<fs::path> files;
    if (fs::exists(Dir))
        for (const auto& entry : fs::directory_iterator(Dir))
            if (entry.is_regular_file() &&
                (Extension.empty() || entry.path().extension() == Extension))
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The range codes are integers carried in a pointer-like type, hence the double cast.
const std::vector<TkxRange> ValidRanges = {reinterpret_cast<TkxRange>(uintptr_t(rsComment)),
                                           reinterpret_cast<TkxRange>(uintptr_t(rsDocument)),
                                           reinterpret_cast<TkxRange>(uintptr_t(rsNormal))};

} // namespace

TEST(UnrealScript2Golden, TestInputs) {
    std::vector<fs::path> inputs = FilesIn(DataDir, ".uc");
    ASSERT_GE(inputs.size(), 6u);
    TUnrealScriptParser2 h(nullptr);
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        std::string dump = DumpTokens(h, SplitLines(ReadFile(input)), true);
        // replace_extension changes the path it is called on, so it works on a copy: x.uc is
        // compared with x.tokens beside it.
        CheckGolden(fs::path(input).replace_extension(".tokens"), dump);
    }
}

TEST(UnrealScript2Golden, RealSources) {
    if (!fs::exists(CorpusDir))
        GTEST_SKIP() << "no corpus";
    TUnrealScriptParser2 h(nullptr);
    for (const char* name : CorpusGoldens) {
        SCOPED_TRACE(name);
        fs::path input = CorpusDir / name;
        ASSERT_TRUE(fs::exists(input));
        std::string dump = DumpTokens(h, SplitLines(ReadFile(input)), false);
        // The source's directories are dropped, so Chat/ChatAPI.uc becomes corpus/ChatAPI.tokens.
        // Names in CorpusGoldens must therefore differ in their last part, or two sources would
        // share one golden file.
        CheckGolden(DataDir / "corpus" / fs::path(name).filename().replace_extension(".tokens"),
                    dump);
    }
}

TEST(UnrealScript2Contract, TestInputsAndEveryRealSource) {
    TUnrealScriptParser2 h(nullptr);
    std::vector<fs::path> inputs = FilesIn(DataDir, ".uc");
    if (fs::exists(CorpusDir))
        for (const auto& entry : fs::recursive_directory_iterator(CorpusDir))
            if (entry.is_regular_file() && entry.path().extension() == ".uc")
                inputs.push_back(entry.path());
    // The check returns an empty string on success and a description otherwise; EXPECT lets the
    // other files run after a failure.
    for (const fs::path& input : inputs)
        EXPECT_EQ(CheckHighlighterText(h, ReadFile(input), ValidRanges), "") << input.filename();
}

namespace {

// Reports every token after the first one character late: a gap.
class TGappyHighlighter : public TUnrealScriptParser2 {
public:
    TGappyHighlighter() : TUnrealScriptParser2(nullptr) {}
    int GetTokenPos() const override {
        int pos = TUnrealScriptParser2::GetTokenPos();
        // Position 0 and the end of the line stay correct, so the fault lies between tokens: in "a
        // b" the b at 2 is reported at 3.
        return pos > 0 && !GetEol() ? pos + 1 : pos;
    }
};

// Forgets the range it is given, so a line scanned alone starts from a stale state.
class TForgetfulHighlighter : public TUnrealScriptParser2 {
public:
    TForgetfulHighlighter() : TUnrealScriptParser2(nullptr) {}
    void SetRange(TkxRange) override {}
    void ResetRange() override {}
};

} // namespace

TEST(UnrealScript2Contract, TheCheckFindsBrokenScanners) {
    TGappyHighlighter gappy;
    EXPECT_NE(CheckHighlighterText(gappy, "a b\n", ValidRanges), "");
    TForgetfulHighlighter forgetful;
    // The third line starts inside a comment, so scanning it properly depends on the range handed
    // over, which this scanner ignores.
    EXPECT_NE(CheckHighlighterText(forgetful, "x\n/*\nx */ y\n", ValidRanges), "");
    // The same text passes with the real scanner, which shows that the failure above comes from
    // the planted fault and not from the input.
    TUnrealScriptParser2 sound(nullptr);
    EXPECT_EQ(CheckHighlighterText(sound, "x\n/*\nx */ y\n", ValidRanges), "");
}

TEST(UnrealScript2Contract, SeedCorpusAndRandomBuffers) {
    std::vector<fs::path> seeds = FilesIn(SeedDir, "");
    ASSERT_GE(seeds.size(), 5u);
    for (const fs::path& seed : seeds) {
        std::string bytes = ReadFile(seed);
        EXPECT_EQ(
            CheckUnrealScript2Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
            "")
            << seed.filename();
    }
    // Random buffers, weighted towards the characters that start or end tokens.
    const std::string alphabet = "/*\"'\\\n\r\t 0123456789.eExXlL-+$_aifsc<>=!&|^%#@,`\x7F\xFF";
    // A fixed seed gives the same buffers on each run, so a failing round number can be
    // reproduced.
    std::mt19937 random(20261221);
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 119, so empty buffers are tried too. About three characters in
        // four then come from the alphabet and the rest are arbitrary bytes.
        std::string buffer(random() % 120, ' ');
        for (char& c : buffer)
            c = random() % 4 ? alphabet[random() % alphabet.size()] : char(random() % 256);
        std::string error =
            CheckUnrealScript2Bytes(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size());
        ASSERT_EQ(error, "") << "round " << round;
    }
}
