// A large text's ranges are scanned in parts on several threads, each part but the first
// from a guessed start; every line's stored range must still be the one a scan of the lines
// one after another gives, whatever comment or string is open where a part begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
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

template <class TParam> class TRangesFixture : public ::testing::TestWithParam<TParam> {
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

using RangesPartsTest = TRangesFixture<TPartCase>;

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

// ---- places of long lines -------------------------------------------------------------------

// The first line of part K of four.
int Bound(int K) {
    return int(int64_t(Lines - 1) * K / 4);
}

enum class TLong { Plain, Mixed, OpensAtEnd, ClosesInMiddle };

// A line of a little over a megabyte, so that it is scanned alone with its places.
std::string LongLine(TLong Kind) {
    const std::string plain = "\tx = Foo(a, 'Nm', \"s\"); y++;   ";
    const std::string mixed = "\tz = \"s /* t\"; /* c */ w = Bar('n'); / ";
    std::string line;
    while (line.size() < (size_t(1) << 20) + 70000) {
        if (Kind == TLong::ClosesInMiddle && line.size() > 600000 && line.size() < 600100)
            line += " */ ";
        line += Kind == TLong::Plain ? plain : mixed;
    }
    if (Kind == TLong::OpensAtEnd)
        line += " /* open";
    return line;
}

struct TLongLayout {
    const char* Name;
    std::vector<std::pair<int, const char*>> Short;
    std::vector<std::pair<int, TLong>> Long;
};

void PrintTo(const TLongLayout& Layout, std::ostream* Out) {
    *Out << Layout.Name;
}

const TLongLayout LongLayouts[] = {
    {"a long line in the first part", {}, {{1000, TLong::Mixed}}},
    {"a long line inside a comment opened in an earlier part and never closed",
     {{Bound(1) - 5, "/* open"}},
     {{Bound(2) + 100, TLong::Plain}}},
    {"a long line that closes a comment opened in the part before, another after it",
     {{Bound(1) - 5, "/* open"}},
     {{Bound(1) + 200, TLong::ClosesInMiddle}, {Bound(1) + 5000, TLong::Mixed}}},
    {"long lines on both sides of the bounds, one ending inside a comment, five of them",
     {},
     {{Bound(1) - 1, TLong::OpensAtEnd},
      {Bound(1), TLong::Plain},
      {Bound(2) - 1, TLong::Mixed},
      {Bound(2), TLong::ClosesInMiddle},
      {Bound(3), TLong::OpensAtEnd}}},
};

// Places every kxPlaceStep bytes or soon after, from the line's start.
class TEveryStep : public TkxPlaceSink {
public:
    size_t Wanted() const override {
        return Points.empty() ? kxPlaceStep : Points.back().Raw + kxPlaceStep;
    }
    bool Found(const TkxLinePlace& Place) override {
        Points.push_back(Place);
        return true;
    }
    std::vector<TkxLinePlace> Points;
};

// The column of byte Raw of Line, tabs expanded.
int ColumnOf(const std::string& Line, size_t Raw, int TabWidth) {
    int column = 0;
    for (size_t i = 0; i < Raw; ++i)
        column = Line[i] == '\t' ? (column / TabWidth + 1) * TabWidth : column + 1;
    return column;
}

using LongLinePartsTest = TRangesFixture<TLongLayout>;

// The parts find the places of their long lines from a guessed start: the editor keeps those
// of the last few long lines, each as a scan of the lines one after another finds them.
TEST_P(LongLinePartsTest, ALoadKeepsThePlacesOfAScanInOrder) {
    const TLongLayout& layout = GetParam();
    // Short lines that neither open nor close a comment.
    const char* const filler[] = {"var int X;", "  s = \"a /* b\";", "n = 'Name';", "   ",
                                  "\tf(a, b); // x"};
    std::vector<std::string> lines(size_t(Lines), "");
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = filler[i % 5];
    for (const auto& [line, text] : layout.Short)
        lines[size_t(line)] = text;
    for (const auto& [line, kind] : layout.Long)
        lines[size_t(line)] = LongLine(kind);
    Edit.SetHighLighter(&Parser);
    Edit.SetText(TTextBlock(Joined(lines, 4)));
    ASSERT_EQ(Edit.LineCount(), Lines);
    ASSERT_EQ(FirstWrongLine(), -1);
    const std::vector<void*> starts = ScanInOrder();
    const size_t kept = std::min(layout.Long.size(), TkxCustomEdit::KeptPlaceLines);
    for (size_t k = 0; k < layout.Long.size(); ++k) {
        const int index = layout.Long[k].first;
        SCOPED_TRACE("line " + std::to_string(index));
        void *start = nullptr, *end = nullptr;
        const std::vector<TkxPlaceMark>* places = Edit.KeptPlaces(index, &start, &end);
        if (k < layout.Long.size() - kept) {
            EXPECT_EQ(places, nullptr) << "older long lines make way";
            continue;
        }
        ASSERT_NE(places, nullptr);
        EXPECT_EQ(start, starts[size_t(index)]);
        EXPECT_EQ(end, starts[size_t(index) + 1]);
        const std::string& line = lines[size_t(index)];
        TUnrealScriptParser2 fresh(nullptr);
        TEveryStep expected;
        ASSERT_TRUE(fresh.ScanPlaces(line, {0, starts[size_t(index)]}, expected));
        ASSERT_EQ(places->size(), expected.Points.size());
        for (size_t p = 0; p < places->size(); ++p) {
            ASSERT_EQ((*places)[p].Raw, expected.Points[p].Raw) << "place " << p;
            ASSERT_EQ((*places)[p].State, expected.Points[p].State) << "place " << p;
        }
        // The columns are counted on the way, so that the first view far right finds them.
        for (size_t p : {size_t(0), places->size() / 2, places->size() - 1})
            EXPECT_EQ((*places)[p].Column, ColumnOf(line, (*places)[p].Raw, Edit.GetTabWidth()))
                << "place " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LongLinePartsTest, ::testing::ValuesIn(LongLayouts),
                         [](const auto& Info) { return "Layout" + std::to_string(Info.index); });

} // namespace
