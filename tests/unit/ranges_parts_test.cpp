// A large text's ranges are scanned in parts on several threads, each part but the first
// from a guessed start; every line's stored range must still be the one a scan of the lines
// one after another gives, whatever comment or string is open where a part begins.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/TextBlock.h"

namespace {

// Enough lines for four parts.
constexpr int Lines = 4 * 65536 + 999;

// Every place a part may begin at: the first line after a bound of two, three or four parts
// of the lines scanned (all but the last).
std::vector<int> PartBounds() {
    std::vector<int> bounds;
    for (int parts = 2; parts <= 4; ++parts)
        for (int k = 1; k < parts; ++k)
            bounds.push_back(int(int64_t(Lines - 1) * k / parts));
    return bounds;
}

struct TPartCase {
    const char* Name;
    // Put on the last line before each bound, and on the line Reach lines after it (none
    // when Reach is 0).
    const char* BeforeBound;
    const char* After;
    int Reach;
    // How often a random line opens or closes a comment: one in Rare.
    unsigned Rare;
};

void PrintTo(const TPartCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

const TPartCase PartCases[] = {
    {"a comment opened before each bound and closed a little later", "x = 1; /*", "*/ y", 40,
     100000},
    {"a comment opened before each bound and closed at once after it", "/*", "*/", 1, 100000},
    {"a documentation comment open across each bound", "/** doc", "end */", 700, 100000},
    {"a comment opened before the bounds and never closed", "/* open", "", 0, 0},
    {"openers inside strings and line comments before each bound", "s = \"/*\"; // /*", "*/", 5,
     100000},
    {"a line comment's opener where a comment is already open", "/* a // b", "", 0, 1000},
    {"openers and closers all over the text", "", "", 0, 50},
};

// The lines of a case: ordinary code with, now and then, a comment opened or closed, and
// the case's own lines at the bounds.
std::vector<std::string> CaseLines(const TPartCase& Case, unsigned Seed) {
    const char* const ordinary[] = {"var int X;", "  s = \"a /* b\";", "// note /*", "n = 'Name';",
                                    "   ",        "f(a, b); // x */ y"};
    const char* const rare[] = {"/*", "*/", "/** doc", "a */ b /* c", "\"open string /*"};
    std::mt19937 random(Seed);
    std::vector<std::string> lines(static_cast<size_t>(Lines));
    for (std::string& line : lines)
        line = Case.Rare > 0 && random() % Case.Rare == 0 ? rare[random() % 5]
                                                          : ordinary[random() % 6];
    for (int bound : PartBounds()) {
        if (*Case.BeforeBound)
            lines[size_t(bound - 1)] = Case.BeforeBound;
        if (Case.Reach > 0)
            lines[size_t(bound - 1 + Case.Reach)] = Case.After;
    }
    return lines;
}

// The lines joined by breaks of every kind.
std::string Joined(const std::vector<std::string>& Lines, unsigned Seed) {
    const char* const breaks[] = {"\r\n", "\n", "\r"};
    std::mt19937 random(Seed);
    std::string text;
    for (const std::string& line : Lines)
        text += line + breaks[random() % 3];
    return text;
}

class RangesPartsTest : public ::testing::TestWithParam<TPartCase> {
protected:
    std::vector<void*> Stored() const {
        std::vector<void*> r;
        for (int i = 0; i < Edit.LineCount(); ++i)
            r.push_back(Edit.Lines()->GetObject(i));
        return r;
    }
    // The lines one after another, each tokenized from where the one before ended.
    std::vector<void*> ScanInOrder() const {
        TUnrealScriptParser2 fresh(nullptr);
        std::vector<void*> r;
        fresh.ResetRange();
        for (int i = 0; i < Edit.LineCount(); ++i) {
            r.push_back(fresh.GetRange());
            fresh.SetLine(Edit.Lines()->Get(i), i);
            fresh.SkipToLineEnd();
        }
        return r;
    }
    // The first line whose stored range differs from the scan in order, or -1.
    int FirstWrongLine() const {
        const std::vector<void*> stored = Stored(), expected = ScanInOrder();
        for (size_t i = 0; i < expected.size(); ++i)
            if (stored[i] != expected[i])
                return int(i) + 1;
        return stored.size() == expected.size() ? -1 : 0;
    }
    TUnrealScriptParser2 Parser{nullptr};
    TkxCustomEdit Edit{nullptr};
};

TEST_P(RangesPartsTest, ALoadStoresTheRangesOfAScanInOrder) {
    Edit.SetHighLighter(&Parser);
    for (unsigned seed : {1u, 2u}) {
        const std::string text = Joined(CaseLines(GetParam(), seed), seed);
        Edit.SetText(TTextBlock(text));
        ASSERT_EQ(Edit.LineCount(), Lines);
        EXPECT_EQ(FirstWrongLine(), -1) << "seed " << seed;
        // The highlighter is left where the scan in order leaves it before the last line.
        EXPECT_EQ(Parser.GetRange(), Stored().back()) << "seed " << seed;
    }
}

// Lines that have strings of their own break a part's run of the loaded text; such a part
// is scanned line by line, and the parts after it still end right.
TEST_P(RangesPartsTest, LinesOfTheirOwnAmongTheLoadedOnesScanAsInOrder) {
    const std::string text = Joined(CaseLines(GetParam(), 3), 3);
    Edit.SetText(TTextBlock(text));
    for (int bound : PartBounds()) {
        Edit.Lines()->Put(bound + 3, "/* own");
        Edit.Lines()->Put(bound - 3, Edit.Lines()->Get(bound - 3));
    }
    Edit.SetHighLighter(&Parser);
    EXPECT_EQ(FirstWrongLine(), -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RangesPartsTest, ::testing::ValuesIn(PartCases),
                         [](const auto& Info) { return "Case" + std::to_string(Info.index); });

} // namespace
