/*
 * Checks the editor's small text and number helpers against worked cases: tab expansion, searches
 * for tabs, line ends and character sets, integer helpers and an opaque fill. The tab stop table
 * goes through Expand, which also compares the routine chosen for a width with the general one, so
 * a case fails when the two disagree. The other tests call the helpers directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/kxSupportProcs.h"
#include "platform/headless/HeadlessDeviceContext.h"

namespace {

// The character set handed to the scans; character 0 is never a member, even if Members holds one.
struct TChars {
    std::string Members;
    bool Contains(unsigned char C) const {
        return C != 0 && Members.find(char(C)) != std::string::npos;
    }
};

// Expands through every routine that may be chosen for Width and checks they agree.
std::string Expand(const std::string& S, int Width) {
    std::string buffer;
    // The routine returns a reference to S or to buffer, so the result is copied before buffer
    // goes.
    std::string chosen = GetExpandTabsRoutine(Width)(S, Width, buffer);
    // Widths below 1 are left out of the comparison; their tabs become single blanks, as the case
    // with width 0 shows.
    if (Width >= 1) {
        EXPECT_EQ(ExpandTabsAny(S, Width), chosen) << "width " << Width;
    }
    return chosen;
}

} // namespace

TEST(TabExpansion, TabsGoToTheNextStop) {
    // In "abc\t\tz" at width 4 the first tab adds one blank to reach column 4, the second a full
    // four to reach 8. A tab already on a stop, as in "abcd\t", adds a whole width.
    struct {
        int Width;
        std::string In;
        std::string Out;
    } cases[] = {
        {4, "a\tb", "a   b"},
        {4, "\tx", "    x"},
        {4, "abc\t\tz", "abc" + std::string(1 + 4, ' ') + "z"},
        {4, "abcd\t", "abcd    "},
        {4, "\t", "    "},
        {8, "ab\tc\td", "ab      c       d"},
        {8, "12345678\t", "12345678        "},
        {3, "a\tb", "a  b"},
        {3, "abc\t\tz", "abc      z"},
        {3, "ab\tc", "ab c"},
        {1, "a\t\tb", "a  b"},
        {0, "\ta\tb\t", " a b "},
        {4, "", ""},
        {4, "no tabs", "no tabs"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expand(c.In, c.Width), c.Out) << c.Width << " [" << c.In << "]";
}

TEST(TabExpansion, RoutineChoiceAndNoCopyWithoutTabs) {
    EXPECT_EQ(GetExpandTabsRoutine(0), static_cast<TExpandTabsProc>(&ExpandTabsSingle));
    EXPECT_EQ(GetExpandTabsRoutine(1), static_cast<TExpandTabsProc>(&ExpandTabsSingle));
    EXPECT_EQ(GetExpandTabsRoutine(4), static_cast<TExpandTabsProc>(&ExpandTabsPow2));
    EXPECT_EQ(GetExpandTabsRoutine(8), static_cast<TExpandTabsProc>(&ExpandTabsPow2));
    EXPECT_EQ(GetExpandTabsRoutine(3), static_cast<TExpandTabsProc>(&ExpandTabsAny));
    std::string line = "plain line", buffer;
    // The addresses are compared, not the text: a line without tabs must come back as the same
    // object.
    EXPECT_EQ(&ExpandTabsPow2(line, 4, buffer), &line);
    EXPECT_EQ(&ExpandTabsAny(line, 3, buffer), &line);
    EXPECT_EQ(&ExpandTabsSingle(line, 0, buffer), &line);
    std::string tabbed = "a\tb";
    EXPECT_EQ(&ExpandTabsPow2(tabbed, 4, buffer), &buffer);
    // a longer earlier result in the buffer does not leak into a shorter one
    buffer = std::string(40, '#');
    EXPECT_EQ(ExpandTabsAny(tabbed, 3, buffer), "a  b");
}

// Text from outside: every tab is four spaces wherever it stands, not up to a tab stop.
TEST(TabExpansion, TextFromOutsideHoldsNoTab) {
    struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"", ""},
        {"no tabs", "no tabs"},
        {"\t", "    "},
        {"ab\tc", "ab    c"},
        {"\t\tx\r\n\ty\t", "        x\r\n    y    "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TabsToSpaces(c.In), c.Out) << c.In;
}

TEST(SupportProcs, IsPowerOfTwo) {
    // The tested range starts at 2 and ends at 65536: both 1 and 131072 are refused below.
    for (int n : {2, 4, 256, 1024, 65536})
        EXPECT_TRUE(IsPowerOfTwo(n)) << n;
    for (int n : {-4, 0, 1, 3, 6, 100, 65535, 131072})
        EXPECT_FALSE(IsPowerOfTwo(n)) << n;
}

TEST(SupportProcs, FindFirstTab) {
    // Starts at -1 so that a call which leaves count unset is noticed. Without a tab, count is the
    // length; with one, its index from 0.
    int count = -1;
    EXPECT_FALSE(FindFirstTab("", count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(FindFirstTab("abc", count));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(FindFirstTab("ab\tc\t", count));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(FindFirstTab("\t", count));
    EXPECT_EQ(count, 0);
}

TEST(SupportProcs, ScansOverCharacterSets) {
    // Positions count from 1 and 0 means not found: the blank is at 3 and the dot at 6, so from 4
    // the scans give 6 and 3. A start on a member finds itself, and starts 0 and 9 lie outside the
    // text.
    TChars space{" ."};
    const std::string s = "ab cd.ef";
    struct {
        int Start;
        int Forward;
        int Backward;
    } cases[] = {{1, 3, 0}, {3, 3, 3}, {4, 6, 3}, {7, 0, 6}, {8, 0, 6}, {0, 0, 0}, {9, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScanForward(s, c.Start, space), c.Forward) << c.Start;
        EXPECT_EQ(ScanBackward(s, c.Start, space), c.Backward) << c.Start;
    }
    // a character 0 ends the forward scan
    const std::string withNul("ab\0 c", 5);
    EXPECT_EQ(ScanForward(withNul, 1, space), 0);
}

TEST(SupportProcs, FindLineEnd) {
    EXPECT_EQ(FindLineEnd(nullptr), nullptr);
    // The search stops at the CR, at index 3; from "def" it runs to the terminating 0, at index 8.
    const char* text = "abc\r\ndef";
    EXPECT_EQ(FindLineEnd(text), text + 3);
    EXPECT_EQ(FindLineEnd(text + 5), text + 8);
    // A lone LF ends a line too, and a start on the line end stays there.
    const char* lf = "x\ny";
    EXPECT_EQ(FindLineEnd(lf), lf + 1);
    EXPECT_EQ(FindLineEnd(lf + 1), lf + 1);
}

TEST(SupportProcs, IntegerHelpers) {
    EXPECT_EQ(IntMax(3, -2), 3);
    EXPECT_EQ(IntMin(3, -2), -2);
    EXPECT_EQ(ClampInt(1, 2, 12), 2);
    EXPECT_EQ(ClampInt(20, 2, 12), 12);
    EXPECT_EQ(ClampInt(7, 2, 12), 7);
    int a = 1, b = 2;
    SwapInts(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    // The count comes first, then the value: five entries of 9.
    auto block = AllocFilledInts(5, 9);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(block[size_t(i)], 9);
}

TEST(SupportProcs, FillRectOpaqueIsAnEmptyOpaqueTextOutput) {
    THeadlessDeviceContext dc;
    // The fill must reach the context as one text output with no characters, whose opaque
    // rectangle does the painting.
    FillRectOpaque(&dc, Rect(2, 3, 40, 19));
    EXPECT_EQ(dc.Record(), "ExtTextOut 0,0 opaque (2,3,40,19) \"\"");
}
