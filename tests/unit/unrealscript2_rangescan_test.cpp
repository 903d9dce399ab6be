// The UnrealScript highlighter's SkipToLineEnd looks only for the range at the end of the
// line; it must end exactly where the tokens end, in the same range: on lines made for each
// rule, on every line of the real sources, on the fuzz seeds and on random lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "highlighters/UnrealScriptParser2.h"
#include "platform/CodePage.h"
#include "support/HighlighterCheck.h"
#include "support/RangeScanCheck.h"

namespace fs = std::filesystem;

namespace {

const fs::path SeedDir = fs::path(TARVO_SOURCE_DIR) / "tests/fuzz/corpus";
const fs::path CorpusDir = fs::path(TARVO_CORPUS_DIR) / "uc";

TkxRange R(uintptr_t Range) {
    return reinterpret_cast<TkxRange>(Range);
}

std::string ReadFile(const fs::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string CheckBytes(const std::string& Bytes) {
    return CheckUnrealScript2SkipBytes(reinterpret_cast<const uint8_t*>(Bytes.data()),
                                       Bytes.size());
}

// The range the tokens leave at the end of Line from Start.
TkxRange TokenEndRange(TUnrealScriptParser2& H, const std::string& Line, TkxRange Start) {
    H.SetRange(Start);
    H.SetLine(Line, 0);
    while (!H.GetEol())
        H.Next();
    return H.GetRange();
}

struct TCase {
    const char* Name;
    std::string Line;
    uintptr_t Start;
    uintptr_t End;
};

// Each rule of the scanner that decides the range, with what the tokens give.
const TCase Cases[] = {
    {"an opener", "var int X; /* open", rsNormal, rsComment},
    {"a documentation opener", "/** doc", rsNormal, rsDocument},
    {"a closing pair overlapping the opener", "/**/", rsNormal, rsDocument},
    {"a slash after the opener", "/*/", rsNormal, rsComment},
    {"a complete comment", "/* */ x", rsNormal, rsNormal},
    {"a closed comment then an opener", "a */ b /* c", rsComment, rsComment},
    {"a closed documentation comment", "x */ y", rsDocument, rsNormal},
    {"no closing pair", "still inside /* not nested", rsComment, rsComment},
    {"a star and slash parted by a line break", "*\r/", rsComment, rsComment},
    {"an opener in a string", "s = \"/*\";", rsNormal, rsNormal},
    {"an opener in a name", "n = '/*';", rsNormal, rsNormal},
    {"an opener after a closed string", "\"\"/*", rsNormal, rsComment},
    {"an escaped quote", "\"a\\\"/*\"", rsNormal, rsNormal},
    {"a backslash before an escaped quote", "\"a\\\\\"/*", rsNormal, rsNormal},
    {"a backslash before an ordinary character", "\"a\\b\" /*", rsNormal, rsComment},
    {"three quotes", "\"\"\"/*\" x", rsNormal, rsNormal},
    {"an escaped apostrophe", "'it\\'s /*' x", rsNormal, rsNormal},
    {"an unterminated string", "Log(\"open /* ", rsNormal, rsNormal},
    {"a string ended by a line break", "\"abc\r/*", rsNormal, rsComment},
    {"a line comment", "x = 1; // y /* z", rsNormal, rsNormal},
    {"a line comment ended by a line break", "// x\n/* y", rsNormal, rsComment},
    {"a line comment made of an opener", "//* x", rsNormal, rsNormal},
    {"a slash alone and a slash-equals", "a / b /= c", rsNormal, rsNormal},
    {"a NUL ending the line", std::string("a\0/*", 4), rsNormal, rsNormal},
    {"a NUL inside a comment", std::string("x\0*/", 4), rsComment, rsComment},
    {"a range that is no comment", "/* x", 0, rsComment},
    {"an empty line", "", rsDocument, rsDocument},
    {"an empty line from no range", "", 0, rsNormal},
};

} // namespace

TEST(UnrealScript2RangeScan, EachRuleEndsAsTheTokensDo) {
    TUnrealScriptParser2 h(nullptr);
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        // SetLine takes the first token itself, so the rule is met once more after one.
        for (const std::string& line : {c.Line, "; " + c.Line}) {
            EXPECT_EQ(TokenEndRange(h, line, R(c.Start)), R(c.End));
            EXPECT_EQ(CheckSkipToLineEnd(h, line, R(c.Start)), "");
        }
    }
}

TEST(UnrealScript2RangeScan, CharactersThatMatterAtEveryPlaceOfALongLine) {
    // The scan takes long lines in pieces: each character that matters is put at every
    // offset up to three pieces deep, and lines of every length end after it.
    TUnrealScriptParser2 h(nullptr);
    const char* const marks[] = {"/*", "/**", "/**/", "*/", "//", "\"", "'", "\\\"", "/", "*"};
    for (const char* mark : marks)
        for (int before = 0; before < 50; ++before)
            for (int after : {0, 1, 15, 16, 17}) {
                std::string line = std::string(size_t(before), 'x') + mark;
                line += std::string(size_t(after), before % 2 ? ' ' : '*');
                for (uintptr_t start : {rsNormal, rsComment, rsDocument})
                    ASSERT_EQ(CheckSkipToLineEnd(h, line, R(start)), "");
            }
}

TEST(UnrealScript2RangeScan, ARangeSetInTheMiddleOfALine) {
    // The next token takes any range but the two comments for rsNormal.
    TUnrealScriptParser2 h(nullptr);
    for (uintptr_t range : {0, 1, 2, 3, 0x1FF}) {
        SCOPED_TRACE(range);
        TkxRange ends[2];
        for (int fast = 0; fast < 2; ++fast) {
            h.SetRange(R(rsNormal));
            h.SetLine("x y /* z", 0);
            h.SetRange(R(range));
            if (fast)
                h.SkipToLineEnd();
            else
                while (!h.GetEol())
                    h.Next();
            ends[fast] = h.GetRange();
        }
        EXPECT_EQ(ends[1], ends[0]);
    }
}

TEST(UnrealScript2RangeScan, ManyLinesAtOnceEndEachLineAsItsTokensDo) {
    // Where the text ends right after a character that looks ahead, and where the
    // characters that matter meet line breaks of every kind.
    const char* texts[] = {
        "/",
        "a /*",
        "a /**",
        "x = \"ab\\",
        "x = 'ab\\'",
        "*",
        "/* a\r\n*\r\n/ b */ c",
        "s = \"a /* b\r\n\" */ c /*\n\ry */",
        "// a /*\r\n/* b // c\n*/ d \"\\\"/*\" e",
        "\r\n\r\n\n\r/**\r\n\r\n*/",
        "'\\'/*'\r\n*/'",
        "a\rb\r\nc\n\rd /* 0123456789abcdef 0123456789abcdef */ e /* 0123456789abcdef",
    };
    TUnrealScriptParser2 h(nullptr);
    for (const char* text : texts)
        for (TUnrealScript2Range start : {rsNormal, rsComment, rsDocument}) {
            EXPECT_EQ(CheckSkipLines(h, text, R(start)), "") << text;
            // Lines without any such character are counted many bytes at a time: the text
            // after runs of them, and its characters at each place of such a piece.
            for (size_t pad : {1, 30, 62, 63, 64, 65, 100}) {
                std::string padded = std::string(pad, ' ') + "\r\n" + std::string(pad % 7, 'x') +
                                     "\n" + text + "\r\n" + std::string(pad, 'y') + text;
                EXPECT_EQ(CheckSkipLines(h, padded, R(start)), "") << pad << " " << text;
            }
        }
}

TEST(UnrealScript2RangeScan, EveryLineOfTheRealSources) {
    if (!fs::exists(CorpusDir))
        GTEST_SKIP() << "no corpus";
    TUnrealScriptParser2 h(nullptr);
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(CorpusDir)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".uc")
            continue;
        std::string text = ReadFile(entry.path());
        // The UTF-16 sources as Open reads them.
        bool little = text.starts_with("\xFF\xFE"), big = text.starts_with("\xFE\xFF");
        if (little || big)
            text = CodePageFromUtf16(std::string_view(text).substr(2), big, nullptr);
        std::vector<std::string> lines = SplitLines(text.substr(0, text.find('\0')));
        // From inside a comment, and from the range the line really starts in (the check
        // leaves the highlighter at the end of the line).
        h.ResetRange();
        TkxRange range = h.GetRange();
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(CheckSkipToLineEnd(h, lines[i], R(rsComment)), "")
                << entry.path().filename() << " line " << i + 1;
            ASSERT_EQ(CheckSkipToLineEnd(h, lines[i], range), "")
                << entry.path().filename() << " line " << i + 1;
            range = h.GetRange();
        }
        for (TUnrealScript2Range start : {rsNormal, rsComment})
            ASSERT_EQ(CheckSkipLines(h, text.substr(0, text.find('\0')), R(start)), "")
                << entry.path().filename();
        ++files;
    }
    EXPECT_GT(files, 100);
}

TEST(UnrealScript2RangeScan, FuzzSeedsAndRandomLines) {
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(SeedDir)) {
        EXPECT_EQ(CheckBytes(ReadFile(entry.path())), "") << entry.path().filename();
        ++seeds;
    }
    EXPECT_GE(seeds, 5);
    // Lines of up to four pieces, mostly of the characters the scan stops at.
    const std::string alphabet = "/*\"'\\\r\n\t xy=;";
    std::mt19937 random(20261222);
    for (int round = 0; round < 5000; ++round) {
        std::string line(random() % 70, ' ');
        for (char& c : line)
            c = random() % 16 ? alphabet[random() % alphabet.size()] : char(random() % 256);
        ASSERT_EQ(CheckBytes(line), "") << "round " << round;
    }
}

namespace {

// Stops one token short of the end of the line.
class TShortSkip : public TUnrealScriptParser2 {
public:
    TShortSkip() : TUnrealScriptParser2(nullptr) {}
    void SkipToLineEnd() override {}
};

// Reaches the end of the line but takes every opener for one, in strings too.
class TStringBlindSkip : public TUnrealScriptParser2 {
public:
    TStringBlindSkip() : TUnrealScriptParser2(nullptr) {}
    void SetLine(const std::string& NewValue, int LineNumber) override {
        FOpens = NewValue.find("/*") != std::string::npos;
        TUnrealScriptParser2::SetLine(NewValue, LineNumber);
    }
    void SkipToLineEnd() override {
        TUnrealScriptParser2::SkipToLineEnd();
        if (FOpens)
            SetRange(R(rsComment));
    }

private:
    bool FOpens = false;
};

// Gives every place the normal range, inside comments and strings too.
class TNormalPlaces : public TUnrealScriptParser2 {
public:
    TNormalPlaces() : TUnrealScriptParser2(nullptr) {}
    bool ScanPlaces(std::string_view Line, TkxLinePlace From, TkxPlaceSink& Sink) override {
        struct TNormal : TkxPlaceSink {
            explicit TNormal(TkxPlaceSink& S) : To(S) {}
            size_t Wanted() const override { return To.Wanted(); }
            bool Found(const TkxLinePlace& P) override { return To.Found({P.Raw, R(rsNormal)}); }
            TkxPlaceSink& To;
        } normal(Sink);
        return TUnrealScriptParser2::ScanPlaces(Line, From, normal);
    }
};

} // namespace

TEST(UnrealScript2RangeScan, TheCheckFindsBrokenSkips) {
    TShortSkip shortSkip;
    EXPECT_NE(CheckSkipToLineEnd(shortSkip, "a b", R(rsNormal)), "");
    TStringBlindSkip blind;
    EXPECT_EQ(CheckSkipToLineEnd(blind, "x /* y", R(rsNormal)), "");
    EXPECT_NE(CheckSkipToLineEnd(blind, "x = \"/*\";", R(rsNormal)), "");
    TNormalPlaces normal;
    EXPECT_EQ(CheckPlaces(normal, "x = a + b;", R(rsNormal), 1), "");
    for (const char* line : {"x = \"a b c\";", "x = 'a b c';", "x; // a b c", "x /* a b */ y"})
        EXPECT_NE(CheckPlaces(normal, line, R(rsNormal), 1), "") << line;
}
