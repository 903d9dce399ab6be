// The bracket pair the caret stands at: which pair is found, how far the search goes, how it
// is painted and which lines are repainted when the pair changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

class EditorBracketsTest : public ::testing::Test {
protected:
    void Open(const std::string& Text, int Columns = 12, int Rows = 4) {
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->Font()->SetHeight(-16);
        Edit->SetColor(clWhite);
        Edit->Font()->SetColor(clBlack);
        Edit->SetText(Text);
        Edit->SetBounds(0, 0, 32 + Columns * 8, Rows * 16);
        Edit->HandleNeeded();
        // Window is a plain pointer to the window of the current Edit, so it is fetched again on
        // each Open: the former editor is destroyed above, and a pointer kept from an earlier Open
        // must not be used.
        Window = THeadlessBackend::WindowOf(Edit.get());
        ASSERT_NE(Window, nullptr);
    }
    // The text outputs of a paint of the text area, as "chars" x,y fg/bg.
    std::vector<std::string> Outputs() {
        // The strip left of x 32 stays out of the painted rectangle, so that the outputs compared
        // are those of the text area.
        std::string record = Window->Paint(Rect(32, 0, Edit->ClientWidth(), Edit->ClientHeight()));
        std::vector<std::string> out;
        // The colours are state carried from line to line of the record: an output is paired with
        // the last SetTextColor and SetBkColor before it, and has empty colours if none came yet.
        std::string fg, bg;
        size_t start = 0;
        while (start < record.size()) {
            size_t end = record.find('\n', start);
            std::string line = record.substr(start, end - start);
            // The last line may lack its newline; the start is then set to the end of the record,
            // which ends the loop.
            start = end == std::string::npos ? record.size() : end + 1;
            if (line.rfind("SetTextColor ", 0) == 0) {
                fg = line.substr(13);
            } else if (line.rfind("SetBkColor ", 0) == 0) {
                bg = line.substr(11);
            } else if (line.rfind("ExtTextOut", 0) == 0) {
                // The drawn characters are cut out between the first two quotes, so a text opened
                // for these tests should hold no quote itself.
                size_t q = line.find('"');
                size_t close = line.find('"', q + 1);
                out.push_back(line.substr(q, close - q + 1) + " " +
                              line.substr(11, line.find(' ', 11) - 11) + " " + fg + "/" + bg);
            }
        }
        return out;
    }
    // What a paint with the caret at Caret draws beyond a paint with the caret at Plain,
    // where no bracket is.
    std::vector<std::string> DrawnForBrackets(TPoint Caret, TPoint Plain) {
        // The plain paint has to come first, since DrawnBeyond paints the editor as it stands and
        // so needs the caret already at its final place.
        Edit->SetCaretPoint(Plain);
        std::vector<std::string> plain = Outputs();
        Edit->SetCaretPoint(Caret);
        return DrawnBeyond(plain);
    }
    // What a paint draws now beyond the outputs Plain.
    std::vector<std::string> DrawnBeyond(std::vector<std::string> Plain) {
        // The copy is used up as outputs are matched: one plain output accounts for one equal
        // output, so a text drawn twice where the plain paint drew it once still counts as extra.
        // Outputs that are missing from the new paint are not reported.
        std::vector<std::string>& plain = Plain;
        std::vector<std::string> extra;
        for (const std::string& o : Outputs()) {
            auto it = std::find(plain.begin(), plain.end(), o);
            if (it == plain.end())
                extra.push_back(o);
            else
                plain.erase(it);
        }
        return extra;
    }
    std::unique_ptr<TkxCustomEdit> Edit;
    THeadlessWindow* Window = nullptr;
};

// Points are column, then line, both counted from 1. Bracket and Partner are compared when Shown
// is true; for a bracket without a partner the editor reports the bracket's own place as Partner.
struct TBracketCase {
    const char* Name;
    const char* Text;
    TPoint Caret;
    bool Shown;
    bool Matched;
    TPoint Bracket;
    TPoint Partner;
};

// The character after the caret is tried before the one in front of it. In "f(a(b))" the caret at
// column 7 has brackets on both sides and takes the one at 7, whose partner is at 2; at column 3
// an "a" follows, so the bracket at 2 is taken.
const TBracketCase BracketCases[] = {
    {"before a closing bracket", "f(a(b))", {7, 1}, true, true, {7, 1}, {2, 1}},
    {"after the last bracket", "f(a(b))", {8, 1}, true, true, {7, 1}, {2, 1}},
    {"before an opening bracket", "f(a(b))", {2, 1}, true, true, {2, 1}, {7, 1}},
    {"after an opening bracket", "f(a(b))", {3, 1}, true, true, {2, 1}, {7, 1}},
    {"inner pair", "f(a(b))", {4, 1}, true, true, {4, 1}, {6, 1}},
    {"between two: the one after the caret", "()", {2, 1}, true, true, {2, 1}, {1, 1}},
    {"square brackets", "a[i]", {2, 1}, true, true, {2, 1}, {4, 1}},
    {"braces over lines", "{\r\n  x;\r\n}", {1, 1}, true, true, {1, 1}, {1, 3}},
    {"backwards over lines", "{\r\n  x;\r\n}", {2, 3}, true, true, {1, 3}, {1, 1}},
    {"brackets in comments count as the command counts them",
     "// (\r\n)",
     {1, 2},
     true,
     true,
     {1, 2},
     {4, 1}},
    {"no partner", "a(b", {2, 1}, true, false, {2, 1}, {2, 1}},
    {"no partner backwards", "a)b", {3, 1}, true, false, {2, 1}, {2, 1}},
    {"no bracket at the caret", "a(b)", {1, 1}, false, false, {0, 0}, {0, 0}},
    {"beyond the end of the line", "(a)", {6, 1}, false, false, {0, 0}, {0, 0}},
    {"a letter between", "(ab)", {3, 1}, false, false, {0, 0}, {0, 0}},
};

TEST_F(EditorBracketsTest, ThePairAtTheCaret) {
    for (const TBracketCase& c : BracketCases) {
        SCOPED_TRACE(c.Name);
        Open(c.Text);
        Edit->SetCaretPoint(c.Caret);
        const TkxCustomEdit::TBracketMatch& m = Edit->BracketMatch();
        EXPECT_EQ(m.Shown, c.Shown);
        EXPECT_EQ(m.Matched, c.Matched);
        if (c.Shown) {
            EXPECT_EQ(m.Bracket, c.Bracket);
            EXPECT_EQ(m.Partner, c.Partner);
        }
    }
}

// The match is asked for again after each edit, so a stale result would show. The text goes from
// "(a)" to "(a" and then to "(a])": the square bracket neither closes the round one nor stops the
// search, which goes on to column 4.
TEST_F(EditorBracketsTest, ThePairFollowsTheText) {
    Open("(a)");
    Edit->SetCaretPoint(Point(1, 1));
    EXPECT_TRUE(Edit->BracketMatch().Matched);
    // The partner typed away: the bracket stands alone.
    Edit->SetCaretPoint(Point(3, 1));
    Edit->ProcessCommand(ecDeleteChar, '\0', nullptr);
    Edit->SetCaretPoint(Point(1, 1));
    EXPECT_TRUE(Edit->BracketMatch().Shown);
    EXPECT_FALSE(Edit->BracketMatch().Matched);
    Edit->SetCaretPoint(Point(3, 1));
    Edit->ProcessCommand(ecChar, ']', nullptr);
    Edit->ProcessCommand(ecChar, ')', nullptr);
    Edit->SetCaretPoint(Point(1, 1));
    EXPECT_EQ(Edit->BracketMatch().Partner, Point(4, 1));
}

TEST_F(EditorBracketsTest, APartnerBeyondTheBoundShowsNothing) {
    // Lines of 998 characters, as many as the bound takes and two more.
    const std::string filler(998, 'x');
    // A line counts 999 here, its 998 characters and one for the break. The division rounds down,
    // so the two more lines put the partner past the bound whatever the remainder: a bound of
    // 10000 would give 10 + 2 lines, or 11988.
    int lines = int(TkxCustomEdit::MaxBracketSearch / int64_t(filler.size() + 1)) + 2;
    std::string text = "(\r\n";
    for (int i = 0; i < lines; ++i)
        text += filler + "\r\n";
    Open(text + ")\r\n");
    Edit->SetCaretPoint(Point(1, 1));
    EXPECT_FALSE(Edit->BracketMatch().Shown);
    // A pair of the same text within the bound is found.
    int last = Edit->LineCount() - 1;
    Edit->SetCaretPoint(Point(1, last));
    // The closing bracket is typed first and the opening one then goes in before it, which pushes
    // it to column 2. Square brackets are used so that the round ones far apart cannot take part
    // in the match.
    Edit->ProcessCommand(ecChar, ']', nullptr);
    Edit->SetCaretPoint(Point(1, last));
    Edit->ProcessCommand(ecChar, '[', nullptr);
    Edit->SetCaretPoint(Point(1, last));
    EXPECT_EQ(Edit->BracketMatch().Partner, Point(2, last));
}

// A pair further apart than a key searches: "(", a line longer than that search, ")".
std::string FarPairText() {
    return "(\r\n" + std::string(size_t(TkxCustomEdit::BracketSearchInKey) + 100, 'x') +
           "\r\n)\r\n";
}

// Each entry of Keys puts the caret at a point and then sends its characters one by one, where
// "\b" stands for Backspace.
struct TFarPairCase {
    const char* Name;
    std::vector<std::pair<TPoint, std::string>> Keys; // where the caret goes, what is typed
    TPoint Caret;                                     // and where it ends
    bool Matched;
    TPoint Bracket;
    TPoint Partner;
};

const TFarPairCase FarPairCases[] = {
    {"a key before the bracket", {{{1, 1}, "a"}}, {2, 1}, true, {2, 1}, {1, 3}},
    {"Backspace beside the bracket", {{{1, 1}, "ab\b"}}, {2, 1}, true, {2, 1}, {1, 3}},
    {"a key beside the far partner", {{{1, 3}, "z"}}, {2, 3}, true, {2, 3}, {1, 1}},
    {"a partner typed inside the span", {{{1000, 2}, ")"}}, {1, 1}, true, {1, 1}, {1000, 2}},
    {"an opening bracket typed inside, seen from the partner",
     {{{1000, 2}, "("}},
     {1, 3},
     true,
     {1, 3},
     {1000, 2}},
    {"the partner moved along its line", {{{1, 3}, "yy"}}, {1, 1}, true, {1, 1}, {3, 3}},
    {"the partner deleted", {{{2, 3}, "\b"}}, {1, 1}, false, {1, 1}, {1, 1}},
    {"an opening bracket typed inside takes the partner",
     {{{5, 2}, "("}},
     {1, 1},
     false,
     {1, 1},
     {1, 1}},
    {"and taken out again", {{{5, 2}, "(\b"}}, {1, 1}, true, {1, 1}, {1, 3}},
};

TEST_F(EditorBracketsTest, AFarPairIsFoundFromTheIdleLoopAfterEachBurstOfKeys) {
    for (const TFarPairCase& c : FarPairCases) {
        SCOPED_TRACE(c.Name);
        Open(FarPairText());
        for (const auto& [at, keys] : c.Keys) {
            Edit->SetCaretPoint(at);
            for (char k : keys)
                Edit->ProcessCommand(k == '\b' ? ecDeleteLastChar : ecChar, k, nullptr);
        }
        Edit->SetCaretPoint(c.Caret);
        // The key left the search to the idle loop, and the window draws no pair meanwhile.
        EXPECT_FALSE(Edit->BracketMatchKnown());
        THeadlessBackend::Current().FireTimers();
        ASSERT_TRUE(Edit->BracketMatchKnown());
        const TkxCustomEdit::TBracketMatch& m = Edit->BracketMatch();
        EXPECT_TRUE(m.Shown);
        EXPECT_EQ(m.Matched, c.Matched);
        EXPECT_EQ(m.Bracket, c.Bracket);
        EXPECT_EQ(m.Partner, c.Partner);
    }
}

TEST_F(EditorBracketsTest, AFarPairIsDrawnWhenItIsKnown) {
    Open(FarPairText());
    Edit->SetBracketColor(clYellow);
    // At the start of the long line no bracket touches the caret, so this paint can serve as the
    // plain one.
    Edit->SetCaretPoint(Point(1, 2));
    std::vector<std::string> plain = Outputs();
    // Nothing drawn for it while the search waits, then both brackets, whose lines are
    // repainted.
    Edit->SetCaretPoint(Point(1, 1));
    EXPECT_EQ(DrawnBeyond(plain), std::vector<std::string>{});
    Window->ClearRecord();
    THeadlessBackend::Current().FireTimers();
    std::vector<int> tops;
    for (const auto& inv : Window->Invalidations)
        tops.push_back(inv.R.Top / 16 + 1);
    std::sort(tops.begin(), tops.end());
    EXPECT_EQ(tops, (std::vector<int>{1, 3}));
    EXPECT_EQ(DrawnBeyond(plain), (std::vector<std::string>{"\"(\" 32,0 0x000000/0x00FFFF",
                                                            "\")\" 32,32 0x000000/0x00FFFF"}));
}

TEST_F(EditorBracketsTest, APairIsPaintedInTheBracketColourAndALoneOneInTheInvalidColour) {
    Open("f(a)\r\nb[\r\n");
    Edit->SetBracketColor(clYellow);
    // Colours are written blue, green, red, so yellow is 0x00FFFF and red 0x0000FF. Column 2
    // starts at 32 + 8 = 40 and column 4 at 32 + 24 = 56.
    EXPECT_EQ(
        DrawnForBrackets(Point(2, 1), Point(1, 1)),
        (std::vector<std::string>{"\"(\" 40,0 0x000000/0x00FFFF", "\")\" 56,0 0x000000/0x00FFFF"}));
    // Without a highlighter the invalid colour is red on the background.
    EXPECT_EQ(DrawnForBrackets(Point(3, 2), Point(1, 2)),
              (std::vector<std::string>{"\"[\" 40,16 0x0000FF/0xFFFFFF"}));
}

// A matched pair keeps the highlighter's symbol colour on the bracket colour, while a lone bracket
// takes both its colours from InvalidAttri. The caret counts the tab as one character, though it
// moves the bracket to 32 + 4 * 8 = 64.
TEST_F(EditorBracketsTest, TheHighlightersColoursAndTabs) {
    TUnrealScriptParser2 parser(nullptr);
    parser.SymbolAttri->SetForeground(clGreen);
    parser.InvalidAttri->SetForeground(clPurple);
    parser.InvalidAttri->SetBackground(clSilver);
    Open("\t(x)\r\n\t(x\r\n");
    Edit->SetTabWidth(4);
    Edit->SetHighLighter(&parser);
    Edit->SetBracketColor(clYellow);
    // The tab before the bracket takes four cells.
    EXPECT_EQ(
        DrawnForBrackets(Point(2, 1), Point(1, 1)),
        (std::vector<std::string>{"\"(\" 64,0 0x008000/0x00FFFF", "\")\" 80,0 0x008000/0x00FFFF"}));
    EXPECT_EQ(DrawnForBrackets(Point(2, 2), Point(1, 2)),
              (std::vector<std::string>{"\"(\" 64,16 0x800080/0xC0C0C0"}));
    // The parser is a local and is destroyed before the fixture's editor, so the editor must let
    // go of it here.
    Edit->SetHighLighter(nullptr);
}

TEST_F(EditorBracketsTest, TheLinesOfTheOldAndTheNewPairAreRepainted) {
    Open("(a\r\nb)\r\nc\r\n[d]\r\n");
    Edit->SetCaretPoint(Point(1, 1));
    Window->Paint(Rect(0, 0, Edit->ClientWidth(), Edit->ClientHeight()));
    Window->ClearRecord();
    // From the pair on lines 1 and 2 to the one on line 4: those three lines.
    Edit->SetCaretPoint(Point(1, 4));
    std::vector<int> tops;
    for (const auto& inv : Window->Invalidations)
        if (!inv.Whole)
            tops.push_back(inv.R.Top / 16 + 1);
    std::sort(tops.begin(), tops.end());
    // A line may be invalidated for more than one reason, so just the set of lines is compared
    // here; whole-window invalidations were passed over above, as they name no line.
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    EXPECT_EQ(tops, (std::vector<int>{1, 2, 4}));
    // Moving where no bracket is, from no bracket: nothing repainted for brackets.
    Edit->SetCaretPoint(Point(1, 3));
    Window->ClearRecord();
    Edit->SetCaretPoint(Point(2, 3));
    EXPECT_TRUE(Window->Invalidations.empty());
}

} // namespace
