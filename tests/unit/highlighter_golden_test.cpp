// Golden token files for both UnrealScript highlighters, checked against the scanner and
// against the reference reading of the rules, and the token contract over test inputs, real
// sources, the fuzz seed corpus and random buffers.
//
// TARVO_UPDATE_GOLDEN=1 rewrites the golden files from the current scanner; the tests then
// still compare them with the reference reading, and the difference wants a review by eye
// before it is committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "highlighters/UnrealScriptParser.h"
#include "highlighters/UnrealScriptParser2.h"
#include "support/UnrealScriptChecks.h"

namespace fs = std::filesystem;

namespace {

const fs::path DataDir = fs::path(TARVO_SOURCE_DIR) / "tests/data/highlighter";
const fs::path SeedDir = fs::path(TARVO_SOURCE_DIR) / "tests/fuzz/corpus";
const fs::path CorpusDir = fs::path(TARVO_CORPUS_DIR) / "uc";

// Real sources (ASCII, LF) whose tokens are kept as golden files without their text.
const char* const CorpusGoldens[] = {
    "InsultingPros_AcediaCore/sources/Chat/ChatAPI.uc",
    "InsultingPros_AcediaCore/sources/Commands/BuiltInCommands/ACommandTest.uc",
    "InsultingPros_AcediaCore/sources/AcediaReplicationInfo.uc",
    "shrimpza_monsterhunt/src/Classes/ClimbZone.uc",
    "tuokri_UnrealScript-FCrypto/Classes/FCryptoQWORD.uc",
};

// One highlighter with where its golden files are and how its fuzz target checks an input.
struct TDialect {
    const char* Name;
    TkxCustomHighLighter* (*Make)();
    const THighlighterTraits& (*Traits)();
    fs::path GoldenDir;
    std::string (*CheckBytes)(const uint8_t* Data, size_t Size);
};

const TDialect Dialects[] = {
    {"WithComments", []() -> TkxCustomHighLighter* { return new TUnrealScriptParser2(nullptr); },
     &UnrealScript2Traits, DataDir, &CheckUnrealScript2Bytes},
    {"WithDirectives", []() -> TkxCustomHighLighter* { return new TUnrealScriptParser(nullptr); },
     &UnrealScriptTraits, DataDir / "directives", &CheckUnrealScriptBytes},
};

void PrintTo(const TDialect& D, std::ostream* Out) {
    *Out << D.Name;
}

std::string ReadFile(const fs::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Updating() {
    const char* v = std::getenv("TARVO_UPDATE_GOLDEN");
    return v && *v && std::string(v) != "0";
}

// The first line in which two dumps differ, empty when they are equal.
std::string FirstDifference(const std::string& Expected, const std::string& Actual) {
    if (Expected == Actual)
        return "";
    std::istringstream e(Expected), a(Actual);
    std::string el, al;
    for (int line = 1;; ++line) {
        bool more = bool(std::getline(e, el)) | bool(std::getline(a, al));
        if (!more || el != al)
            return "line " + std::to_string(line) + "\n  expected: " + el + "\n  actual:   " + al;
        el.clear();
        al.clear();
    }
}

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

class HighlighterGolden : public ::testing::TestWithParam<TDialect> {
protected:
    const TDialect& D = GetParam();
    std::unique_ptr<TkxCustomHighLighter> H{D.Make()};
    const THighlighterTraits& Traits = D.Traits();

    // The golden file for Lines holds what the scanner gives (or is rewritten with it), and
    // that is what the reference reading gives too.
    void CheckGolden(const fs::path& Golden, const std::vector<std::string>& Lines, bool WithText) {
        std::string actual = DumpTokens(*H, Traits, Lines, WithText);
        if (Updating()) {
            fs::create_directories(Golden.parent_path());
            std::ofstream(Golden, std::ios::binary) << actual;
        }
        ASSERT_TRUE(fs::exists(Golden)) << Golden.filename() << " is missing";
        std::string golden = ReadFile(Golden);
        EXPECT_EQ(FirstDifference(golden, actual), "") << "the scanner against " << Golden;
        H->ResetRange();
        std::string reference =
            DumpReference(Traits, Traits.RangeName(H->GetRange()), Lines, WithText);
        EXPECT_EQ(FirstDifference(golden, reference), "")
            << "the reading of the rules against " << Golden;
    }
};

std::string DialectName(const ::testing::TestParamInfo<TDialect>& Info) {
    return Info.param.Name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(UnrealScript, HighlighterGolden, ::testing::ValuesIn(Dialects),
                         &DialectName);

TEST_P(HighlighterGolden, TestInputs) {
    std::vector<fs::path> inputs = FilesIn(DataDir, ".uc");
    ASSERT_GE(inputs.size(), 7u);
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        CheckGolden(D.GoldenDir / input.filename().replace_extension(".tokens"),
                    SplitLines(ReadFile(input)), true);
    }
}

TEST_P(HighlighterGolden, RealSources) {
    if (!fs::exists(CorpusDir))
        GTEST_SKIP() << "no corpus";
    for (const char* name : CorpusGoldens) {
        SCOPED_TRACE(name);
        fs::path input = CorpusDir / name;
        ASSERT_TRUE(fs::exists(input));
        CheckGolden(D.GoldenDir / "corpus" / fs::path(name).filename().replace_extension(".tokens"),
                    SplitLines(ReadFile(input)), false);
    }
}

TEST_P(HighlighterGolden, ContractOverTestInputsAndEveryRealSource) {
    std::vector<fs::path> inputs = FilesIn(DataDir, ".uc");
    if (fs::exists(CorpusDir))
        for (const auto& entry : fs::recursive_directory_iterator(CorpusDir))
            if (entry.is_regular_file() && entry.path().extension() == ".uc")
                inputs.push_back(entry.path());
    for (const fs::path& input : inputs)
        EXPECT_EQ(CheckHighlighterText(*H, Traits, ReadFile(input)), "") << input.filename();
}

TEST_P(HighlighterGolden, ContractOverSeedCorpusAndRandomBuffers) {
    std::vector<fs::path> seeds = FilesIn(SeedDir, "");
    ASSERT_GE(seeds.size(), 5u);
    for (const fs::path& seed : seeds) {
        std::string bytes = ReadFile(seed);
        EXPECT_EQ(D.CheckBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
            << seed.filename();
    }
    // Random buffers, weighted towards the characters that start or end tokens.
    const std::string alphabet =
        "/*\"'\\\n\r\t 0123456789.eExXlLuUfF-+$_aifsc<>=!&|^%#@,:?`\x7F\xFF";
    std::mt19937 random(20261221);
    for (int round = 0; round < 3000; ++round) {
        std::string buffer(random() % 120, ' ');
        for (char& c : buffer)
            c = random() % 4 ? alphabet[random() % alphabet.size()] : char(random() % 256);
        std::string error =
            D.CheckBytes(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size());
        ASSERT_EQ(error, "") << "round " << round;
    }
}

// ---- the check itself --------------------------------------------------------

namespace {

// Reports every token after the first one character late: a gap.
class TGappyHighlighter : public TUnrealScriptParser2 {
public:
    TGappyHighlighter() : TUnrealScriptParser2(nullptr) {}
    int GetTokenPos() const override {
        int pos = TUnrealScriptParser2::GetTokenPos();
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

// Calls every keyword an identifier: sound in its shape, wrong by the rules.
class TKeywordBlindHighlighter : public TUnrealScriptParser2 {
public:
    TKeywordBlindHighlighter() : TUnrealScriptParser2(nullptr) {}
    int GetTokenKind() const override {
        int kind = TUnrealScriptParser2::GetTokenKind();
        return kind == tkKeyword ? int(tkIdentifier) : kind;
    }
};

// Ends a directive at its first blank.
class TShortDirectiveHighlighter : public TUnrealScriptParser {
public:
    TShortDirectiveHighlighter() : TUnrealScriptParser(nullptr) {}
    void Next() override {
        TUnrealScriptParser::Next();
        if (GetTokenKind() == int(TUnrealScriptTokenKind::tkDirective)) {
            size_t blank = FLine.find(' ', size_t(FTokenPos));
            if (blank != std::string::npos && int(blank) < FScanPos)
                FScanPos = int(blank);
        }
    }
};

} // namespace

TEST(HighlighterCheck, FindsBrokenScanners) {
    TGappyHighlighter gappy;
    TForgetfulHighlighter forgetful;
    TKeywordBlindHighlighter keywordBlind;
    TShortDirectiveHighlighter shortDirective;
    struct {
        TkxCustomHighLighter* H;
        const THighlighterTraits& Traits;
        const char* Text;
        const char* Fault;
    } cases[] = {
        {&gappy, UnrealScript2Traits(), "a b\n", "bad token"},
        {&forgetful, UnrealScript2Traits(), "x\n/*\nx */ y\n", "rescanning one line"},
        {&keywordBlind, UnrealScript2Traits(), "var x;\n", "reading of the rules"},
        {&shortDirective, UnrealScriptTraits(), "#exec OBJ LOAD\n", "reading of the rules"},
    };
    for (const auto& c : cases) {
        std::string error = CheckHighlighterText(*c.H, c.Traits, c.Text);
        EXPECT_NE(error.find(c.Fault), std::string::npos) << c.Text << ": " << error;
    }
    // The sound scanners pass the same texts.
    TUnrealScriptParser2 withComments(nullptr);
    TUnrealScriptParser withDirectives(nullptr);
    EXPECT_EQ(CheckHighlighterText(withComments, UnrealScript2Traits(), "x\n/*\nx */ var y\n"), "");
    EXPECT_EQ(CheckHighlighterText(withDirectives, UnrealScriptTraits(), "#exec OBJ LOAD\n"), "");
}

TEST(HighlighterCheck, APassOverTextIsCutOnlyWhereABackslashEscapesALineFeed) {
    // In one pass the string goes on over the escaped line feed, which no line of the editor
    // holds: the check cuts the pass there and compares every line all the same.
    TUnrealScriptParser h(nullptr);
    const std::string text = "s = \"a\\\nb\" x\n";
    EXPECT_EQ(CheckHighlighterText(h, UnrealScriptTraits(), text), "");
    THighlighterTraits uncut = UnrealScriptTraits();
    uncut.LineFeedEscapes = false;
    EXPECT_NE(CheckHighlighterText(h, uncut, text).find("spans a line break"), std::string::npos);
    // With CR LF the backslash escapes nothing.
    EXPECT_EQ(CheckHighlighterText(h, uncut, "s = \"a\\\r\nb\" x\r\n"), "");
}
