// The navigation and selection commands on the headless backend (8 x 16 cells): caret moves
// with and without their selecting twins, words, brackets, pages and the view's edges, the
// scroll commands, the selection modes, double-byte characters, and the window as painted
// after random runs of these commands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/CodePage.h"
#include "platform/SysUtils.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/EditingSession.h"
#include "support/EditorOptions.h"
#include "support/WindowRaster.h"

namespace {

// The left edge of the text in pixels, which ShowWindow adds to the width of the cells. The page
// and scroll tables count on whole cells starting here.
constexpr int TextLeft = 32; // gutter 30 + the blank strip of 2

std::string Str(TPoint P) {
    return "(" + std::to_string(P.X) + "," + std::to_string(P.Y) + ")";
}

// The editor text for lines written with '|'.
std::string TextOf(const std::string& Bars) {
    // getline splits at each '|' and reports no empty piece after the last one, so "" gives a text
    // without lines and "a|" gives one line, not two. An empty piece between two bars does become
    // an empty line. The last line gets its line break like the others.
    std::string s;
    std::istringstream in(Bars);
    for (std::string line; std::getline(in, line, '|');)
        s += line + "\r\n";
    return s;
}

// Lines "line 1" .. "line N", each followed by as many dots as its number.
std::string NumberedLines(int Count) {
    std::string text;
    for (int i = 1; i <= Count; ++i)
        text += "line " + std::to_string(i) + std::string(size_t(i), '.') + "\r\n";
    return text;
}

// Counts the status notifications so that a test can tell a command that did nothing from one that
// moved the caret to where it already was. The kind of change is ignored.
struct TStatusLog {
    int Calls = 0;
    void OnStatus(TObject*, TkxStatusChanges) { ++Calls; }
};

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override { NewEditor(); }
    // Runs before each test through SetUp, and again for each seed of the random test. After a
    // second call Window still belongs to the earlier editor, so the caller has to fetch it anew
    // before using it.
    void NewEditor() {
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->Font()->SetHeight(-16);
        Edit->OnStatusChange = TStatusChangeEvent::Bind<&TStatusLog::OnStatus>(&Status);
    }
    void TearDown() override {
        // The editor holds a binding to Status, which is declared after Edit and would therefore
        // be destroyed first. Dropping the editor here ends it while Status still exists, and
        // before the code page changes under it.
        Edit.reset();
        // Some tests end in code page 932. Going back to 1252 lets the next test start from the
        // single-byte setting it expects.
        SetACP(1252);
    }
    // A focused window of Columns whole cells and Rows whole lines.
    void ShowWindow(int Columns = 20, int Rows = 20) {
        // The spare 3 and 5 pixels are less than a cell of 8 x 16, so they add no whole column or
        // line. With the defaults the client area is 32 + 160 + 3 = 195 by 320 + 5 = 325 pixels.
        Edit->SetBounds(0, 0, TextLeft + Columns * Edit->CellWidth() + 3,
                        Rows * Edit->LineHeight() + 5);
        Edit->HandleNeeded();
        Window = THeadlessBackend::WindowOf(Edit.get());
        ASSERT_NE(Window, nullptr);
        Window->Focus(true);
        ASSERT_EQ(Edit->VisibleColumnCount(), Columns);
        ASSERT_EQ(Edit->VisibleLineCount(), Rows);
    }
    void Open(const std::string& Bars) { Edit->SetText(TextOf(Bars)); }
    void SetOption(TkxEditorOption Option, bool On) { SetEditorOption(*Edit, Option, On); }
    // The caret at P with the selection collapsed there, as a click leaves them.
    void PlaceAt(TPoint P) {
        // SetCaretPoint alone leaves the selection as it is, which some tests use on purpose. The
        // selection start is taken from the caret as read back, not from P, so the two agree even
        // where the editor has adjusted P.
        Edit->SetCaretPoint(P);
        Edit->SetSelectionStart(Edit->CaretPoint());
    }
    // Data carries the TPoint for ecGotoXY and ecSelGotoXY; with nullptr those two are expected to
    // leave the caret and the selection alone.
    void Run(TkxEditorCommand Command, void* Data = nullptr) {
        Edit->ProcessCommand(Command, '\0', Data);
    }
    // Runs the commands in order on the same editor, so each starts from the state the one before
    // it left. A braced list at the call picks this overload.
    void Run(const std::vector<TkxEditorCommand>& Commands) {
        for (TkxEditorCommand c : Commands)
            Run(c);
    }

    std::unique_ptr<TkxCustomEdit> Edit;
    THeadlessWindow* Window = nullptr;
    TStatusLog Status;
};

// A table row: the caret placed at From, the commands run, the caret expected.
struct TMoveCase {
    bool PastEol;
    TPoint From;
    std::vector<TkxEditorCommand> Commands;
    TPoint Want;
};

// Labels a failed row, such as "(4,1) in-line" followed by the names of its commands, since the
// rows of a table share one EXPECT line.
std::string Describe(const TMoveCase& C) {
    std::string s = Str(C.From) + (C.PastEol ? " past-eol" : " in-line");
    for (TkxEditorCommand c : C.Commands)
        s += " " + CommandToText(c);
    return s;
}

} // namespace

// ---- characters and lines ---------------------------------------------------------------------

TEST_F(NavigationTest, ColumnMovesAtTheLineEndsFollowScrollPastEol) {
    ShowWindow(20, 10);
    Open("abc|defgh|xy");
    // The lines hold 3, 5 and 2 characters. Past the end allowed, ecRight goes from 4 to 5 on
    // "abc", and column 1025 is the ceiling. In the lines, the same key wraps from (4,1) to (1,2)
    // and ecLeft wraps back, except at the two ends of the text. ecPageRight adds the 20 visible
    // columns, giving 21, or stops at 6 after "defgh".
    const TMoveCase cases[] = {
        {true, {4, 1}, {ecRight}, {5, 1}},        {true, {1, 2}, {ecLeft}, {1, 2}},
        {true, {3, 1}, {ecLeft, ecLeft}, {1, 1}}, {true, {5000, 1}, {ecRight}, {1025, 1}},
        {true, {1, 2}, {ecPageRight}, {21, 2}},   {true, {5, 2}, {ecPageLeft}, {1, 2}},
        {false, {4, 1}, {ecRight}, {1, 2}},       {false, {1, 2}, {ecLeft}, {4, 1}},
        {false, {3, 3}, {ecRight}, {3, 3}},       {false, {1, 1}, {ecLeft}, {1, 1}},
        {false, {1, 2}, {ecPageRight}, {6, 2}},   {false, {6, 2}, {ecPageRight}, {6, 2}},
        {false, {6, 2}, {ecPageLeft}, {1, 2}},
    };
    for (const TMoveCase& c : cases) {
        // The option is set before the caret is placed, so that both the placement and the
        // commands run under the rule the row names.
        SetOption(kxeoScrollPastEol, c.PastEol);
        PlaceAt(c.From);
        Run(c.Commands);
        EXPECT_EQ(Edit->CaretPoint(), c.Want) << Describe(c) << " gave " << Str(Edit->CaretPoint());
        EXPECT_FALSE(Edit->HasSelection()) << Describe(c);
    }
}

TEST_F(NavigationTest, LineMovesKeepTheColumnOnlyAsFarAsTheLinesAllow) {
    ShowWindow(20, 10);
    Open("long line one|ab|another long line|x");
    // The lines hold 13, 2, 17 and 1 characters. In the lines, column 8 is cut to 3 on "ab" and
    // stays 3 on the long line after it, because the wish for column 8 is not kept. Past the end
    // allowed, the caret stands at (8,2) beyond "ab", so nothing is lost. At the first and last
    // line a vertical move leaves the column alone.
    const TMoveCase cases[] = {
        // Without scrolling past the end a short line on the way loses the column.
        {false, {8, 1}, {ecDown}, {3, 2}},
        {false, {8, 1}, {ecDown, ecDown}, {3, 3}},
        {true, {8, 1}, {ecDown, ecDown}, {8, 3}},
        {true, {8, 1}, {ecDown, ecDown, ecUp, ecUp}, {8, 1}},
        {true, {4, 1}, {ecUp}, {4, 1}},
        {true, {4, 4}, {ecDown}, {4, 4}},
        {false, {9, 3}, {ecDown, ecUp}, {2, 3}},
    };
    for (const TMoveCase& c : cases) {
        SetOption(kxeoScrollPastEol, c.PastEol);
        PlaceAt(c.From);
        Run(c.Commands);
        EXPECT_EQ(Edit->CaretPoint(), c.Want) << Describe(c) << " gave " << Str(Edit->CaretPoint());
    }
}

TEST_F(NavigationTest, PageMovesGoAWindowOrHalfOfIt) {
    struct {
        int Lines;
        bool Half;
        TPoint From;
        TkxEditorCommand Command;
        TPoint Want;
    } cases[] = {
        {50, false, {3, 1}, ecPageDown, {3, 21}},  {50, true, {3, 1}, ecPageDown, {3, 11}},
        {50, false, {3, 30}, ecPageUp, {3, 10}},   {50, true, {3, 30}, ecPageUp, {3, 20}},
        {50, false, {3, 45}, ecPageDown, {3, 50}}, {50, false, {3, 15}, ecPageUp, {3, 1}},
        {5, false, {1, 1}, ecPageDown, {1, 5}},    {5, true, {1, 3}, ecPageUp, {1, 1}},
    };
    ShowWindow(20, 20);
    for (const auto& c : cases) {
        Edit->SetText(NumberedLines(c.Lines));
        SetOption(kxeoHalfPageScroll, c.Half);
        PlaceAt(c.From);
        Run(c.Command);
        EXPECT_EQ(Edit->CaretPoint(), c.Want)
            << c.Lines << " lines, " << CommandToText(c.Command) << (c.Half ? " half" : "")
            << " from " << Str(c.From) << " gave " << Str(Edit->CaretPoint());
    }
    // The window follows the caret just far enough to show it.
    Edit->SetText(NumberedLines(50));
    SetOption(kxeoHalfPageScroll, false);
    PlaceAt(Point(1, 1));
    Run(ecPageDown);
    EXPECT_EQ(Edit->TopLine(), 2);
}

TEST_F(NavigationTest, JumpsToTheEdgesOfTheLineTheWindowAndTheText) {
    ShowWindow(20, 20);
    Edit->SetText(NumberedLines(50));
    int lastEnd = int(Edit->Lines()->Get(49).size()) + 1;
    int line15End = int(Edit->Lines()->Get(14).size()) + 1;
    TPoint target{5, 40};
    struct {
        TkxEditorCommand Command;
        void* Data;
        TPoint Want;
    } cases[] = {
        {ecLineStart, nullptr, {1, 15}}, {ecLineEnd, nullptr, {line15End, 15}},
        {ecPageTop, nullptr, {3, 10}},   {ecPageBottom, nullptr, {3, 29}},
        {ecEditorTop, nullptr, {1, 1}},  {ecEditorBottom, nullptr, {lastEnd, 50}},
        {ecGotoXY, &target, {5, 40}},    {ecGotoXY, nullptr, {3, 15}},
    };
    for (const auto& c : cases) {
        PlaceAt(Point(3, 15));
        Edit->SetTopLine(10);
        // Placing the caret and scrolling may notify too, so the count starts afresh just before
        // the command.
        Status.Calls = 0;
        Run(c.Command, c.Data);
        EXPECT_EQ(Edit->CaretPoint(), c.Want)
            << CommandToText(c.Command) << " gave " << Str(Edit->CaretPoint());
        if (c.Command == ecGotoXY && !c.Data) {
            EXPECT_EQ(Status.Calls, 0) << "ecGotoXY without a point changes nothing";
        }
    }
    // A window taller than the text: the bottom of the page is the last line.
    Open("one|two|three");
    PlaceAt(Point(3, 1));
    Run(ecPageBottom);
    EXPECT_EQ(Edit->CaretPoint(), Point(3, 3));
}

TEST_F(NavigationTest, TheCommandsThatJumpRepaintAtOnce) {
    ShowWindow(20, 20);
    Edit->SetText(NumberedLines(50));
    TPoint target{2, 2};
    struct {
        TkxEditorCommand Command;
        void* Data;
        bool Repaints;
    } cases[] = {
        {ecUp, nullptr, true},
        {ecSelDown, nullptr, true},
        {ecPageUp, nullptr, true},
        {ecSelPageDown, nullptr, true},
        {ecPageTop, nullptr, true},
        {ecPageBottom, nullptr, true},
        {ecEditorTop, nullptr, true},
        {ecEditorBottom, nullptr, true},
        {ecGotoXY, &target, true},
        {ecSelGotoXY, &target, true},
        {ecScrollUp, nullptr, true},
        {ecScrollDown, nullptr, true},
        {ecScrollLeft, nullptr, true},
        {ecScrollRight, nullptr, true},
        {ecGotoXY, nullptr, false},
        {ecLeft, nullptr, false},
        {ecSelRight, nullptr, false},
        {ecWordLeft, nullptr, false},
        {ecLineEnd, nullptr, false},
        {ecPageRight, nullptr, false},
        {ecColumnSelect, nullptr, false},
    };
    for (const auto& c : cases) {
        PlaceAt(Point(3, 15));
        // Cleared after PlaceAt, so that an update caused by placing the caret is not credited to
        // the command.
        Window->ClearRecord();
        Run(c.Command, c.Data);
        EXPECT_EQ(Window->UpdateCount > 0, c.Repaints) << CommandToText(c.Command);
    }
}

// ---- selecting ----------------------------------------------------------------------------------

TEST_F(NavigationTest, SelectingTwinsAnchorAtTheCaretAndMoveTheActiveEnd) {
    ShowWindow(20, 10);
    Open("abcdef|ghijkl|mn");
    PlaceAt(Point(1, 1));
    // The caret goes from column 1 to 4 while the anchor stays at 1. The ecLeft that follows
    // starts from the caret at 4, so it lands on 3, inside the old selection.
    Run({ecSelRight, ecSelRight, ecSelRight});
    EXPECT_EQ(Edit->GetSelText(), "abc");
    // A plain move collapses the selection where it goes, not at either end.
    Run(ecLeft);
    EXPECT_FALSE(Edit->HasSelection());
    EXPECT_EQ(Edit->CaretPoint(), Point(3, 1));
    EXPECT_EQ(Edit->SelectionStart(), Point(3, 1));

    // An existing selection keeps its anchor.
    Run({ecSelRight, ecSelDown});
    EXPECT_EQ(Edit->SelectionStart(), Point(3, 1));
    EXPECT_EQ(Edit->SelectionEnd(), Point(4, 2));
    EXPECT_EQ(Edit->GetSelText(), "cdef\r\nghi");
    // The first ecSelUp takes the active end from (4,2) to (4,1). The second has no line above it
    // and changes nothing, neither the column nor the anchor.
    Run({ecSelUp, ecSelUp});
    EXPECT_EQ(Edit->SelectionStart(), Point(3, 1));
    EXPECT_EQ(Edit->SelectionEnd(), Point(4, 1));

    // Select to the ends of the text, and to a point.
    PlaceAt(Point(2, 2));
    Run(ecSelEditorBottom);
    EXPECT_EQ(Edit->GetSelText(), "hijkl\r\nmn");
    // The anchor is still (2,2) after the jump to the bottom, so the selection now lies on its
    // other side and holds the text from (1,1) up to that point. The part below the anchor is
    // given up.
    Run(ecSelEditorTop);
    EXPECT_EQ(Edit->GetSelText(), "abcdef\r\ng");
    TPoint point{5, 3};
    PlaceAt(Point(2, 1));
    // "mn" ends at column 3. The caret may stand at column 5 because scrolling past the end is in
    // force here without being set, but the selection end is cut to 3. Caret and active end can
    // thus differ in normal mode.
    Run(ecSelGotoXY, &point);
    EXPECT_EQ(Edit->SelectionStart(), Point(2, 1));
    EXPECT_EQ(Edit->SelectionEnd(), Point(3, 3)) << "a normal selection ends at the line's end";
    EXPECT_EQ(Edit->CaretPoint(), Point(5, 3));
    Run(ecSelGotoXY, nullptr);
    EXPECT_EQ(Edit->SelectionEnd(), Point(3, 3));

    // Beyond the end of a line a normal selection starts at the line's end.
    PlaceAt(Point(10, 1));
    // The anchor is cut from column 10 to 7, the end of "abcdef", yet the caret keeps column 10 on
    // its way down. The selection therefore begins with the line break.
    Run(ecSelDown);
    EXPECT_EQ(Edit->SelectionStart(), Point(7, 1));
    EXPECT_EQ(Edit->CaretPoint(), Point(10, 2));
    EXPECT_EQ(Edit->GetSelText(), "\r\nghijkl");
}

TEST_F(NavigationTest, NoSelectionMovesTheCaretOnly) {
    Open("abcdef|ghijkl");
    SetOption(kxeoNoSelection, true);
    // From (1,1) the caret passes (2,1) and (2,2) and ends at (7,2), after "ghijkl". The selecting
    // commands still move under this option; they just leave no selection behind.
    Run({ecSelRight, ecSelDown, ecSelLineEnd});
    EXPECT_EQ(Edit->CaretPoint(), Point(7, 2));
    EXPECT_FALSE(Edit->HasSelection());
}

TEST_F(NavigationTest, NothingIsRefusedWhileReadOnly) {
    Open("abc def|ghi");
    Edit->SetReadOnly(true);
    // ecWordRight goes to (5,1) and ecSelDown to (5,2), two columns past the end of "ghi".
    // Changing the selection mode counts as navigation too and works on a read-only text.
    Run({ecWordRight, ecSelDown, ecColumnSelect});
    EXPECT_EQ(Edit->CaretPoint(), Point(5, 2));
    EXPECT_EQ(Edit->GetSelectionMode(), smColumn);
    Run(ecSelRight);
    // The block covers column 5 on both lines. "ghi" has nothing there, so its row is filled with
    // a space.
    EXPECT_EQ(Edit->GetSelText(), "d\r\n ");
}

TEST_F(NavigationTest, TheModeCommandsReadTheSameEndsInThreeShapes) {
    ShowWindow(20, 10);
    Open("abcdef|gh|mnopqr|last");
    PlaceAt(Point(2, 1));
    Run(ecColumnSelect);
    // The caret ends at (5,3), which makes a block of columns 2 to 4 over three lines. "gh" has
    // just its h in that range and is padded with two spaces, so that each row of the block has
    // the same width.
    Run({ecSelDown, ecSelDown, ecSelRight, ecSelRight, ecSelRight});
    EXPECT_EQ(Edit->GetSelectionMode(), smColumn);
    EXPECT_EQ(Edit->GetSelText(), "bcd\r\nh  \r\nnop");
    // Switching the mode moves neither end; (2,1) and (5,3) are just read differently. Line mode
    // takes whole lines with their breaks, normal mode the run of text between the two points.
    Run(ecLineSelect);
    EXPECT_EQ(Edit->GetSelText(), "abcdef\r\ngh\r\nmnopqr\r\n");
    Run(ecNormalSelect);
    EXPECT_EQ(Edit->GetSelText(), "bcdef\r\ngh\r\nmnop");
    // In column mode the active end keeps its column on a short line.
    Run({ecColumnSelect, ecSelUp});
    // "gh" ends at column 3, where a normal selection would be cut. Keeping column 5 is what holds
    // the block's right side straight.
    EXPECT_EQ(Edit->SelectionEnd(), Point(5, 2));
    EXPECT_EQ(Edit->GetSelText(), "bcd\r\nh  ");
}

TEST_F(NavigationTest, AColumnBlockNoColumnWideGrowsFromItsStartOnlyWhileTheCaretIsAtItsEnd) {
    ShowWindow(20, 10);
    struct {
        const char* Way;
        bool PastEol;
        std::function<void()> Leave;
        TPoint Start;
        TPoint End;
    } ways[] = {
        // Straight down, then across: the block keeps the start it was given, also where a
        // short line held the caret back inside it.
        {"no other move", true, [] {}, Point(5, 1), Point(6, 3)},
        {"no other move, in the lines", false, [] {}, Point(5, 1), Point(4, 3)},
        // The caret leaves the block, which shows nothing, without selecting: a new block
        // starts where the caret now is.
        {"a bookmark", true, [&] { Run(ecGotoMarker1); }, Point(2, 5), Point(3, 5)},
        {"the matching bracket", true, [&] { Run(ecMatchBracket); }, Point(7, 3), Point(8, 3)},
        {"a caret write", true, [&] { Edit->SetCaretPoint(Point(4, 4)); }, Point(4, 4),
         Point(5, 4)},
    };
    for (const auto& w : ways) {
        SetOption(kxeoScrollPastEol, w.PastEol);
        Open("abcdef|gh|mnop(q)|stuvwx|yz");
        Edit->PlaceBookmark(1, 2, 5);
        Run(ecColumnSelect);
        PlaceAt(Point(5, 1));
        // Two moves straight down leave start and caret in the same column, a block that spans
        // three lines but no column. This is the state each Leave starts from.
        Run({ecSelDown, ecSelDown});
        w.Leave();
        Run(ecSelRight);
        // Compared as text, so that a failure prints the coordinates.
        EXPECT_EQ(Str(Edit->SelectionStart()), Str(w.Start)) << w.Way;
        EXPECT_EQ(Str(Edit->SelectionEnd()), Str(w.End)) << w.Way;
    }
}

// ---- words
// ----------------------------------------------------------------------------------------

TEST_F(NavigationTest, WordMovesStopAtTheStartsOfWords) {
    TUnrealScriptParser2 highlighter(nullptr);
    struct {
        bool Highlighter;
        const char* Text;
        TPoint From;
        TkxEditorCommand Command;
        TPoint Want;
    } cases[] = {
        {true, "foo bar|  baz;|x", {1, 1}, ecWordRight, {5, 1}},
        {true, "foo bar|  baz;|x", {5, 1}, ecWordRight, {8, 1}},
        {true, "foo bar|  baz;|x", {7, 1}, ecWordRight, {3, 2}},
        {true, "foo bar|  baz;|x", {8, 1}, ecWordRight, {3, 2}},
        {true, "foo bar|  baz;|x", {3, 2}, ecWordRight, {7, 2}},
        {true, "foo bar|  baz;|x", {1, 3}, ecWordRight, {1, 3}},
        {true, "foo bar|;;;|x", {7, 1}, ecWordRight, {1, 2}},
        {true, "foo bar|  baz;|x", {8, 1}, ecWordLeft, {5, 1}},
        {true, "foo bar|  baz;|x", {5, 1}, ecWordLeft, {1, 1}},
        {true, "foo bar|  baz;|x", {20, 1}, ecWordLeft, {5, 1}},
        {true, "foo bar|  baz;|x", {1, 2}, ecWordLeft, {8, 1}},
        {true, "foo bar|  baz;|x", {3, 2}, ecWordLeft, {8, 1}},
        {true, "foo bar|  baz;|x", {7, 2}, ecWordLeft, {3, 2}},
        {true, "  foo", {3, 1}, ecWordLeft, {1, 1}},
        {true, "foo bar|  baz;|x", {1, 1}, ecWordLeft, {1, 1}},
        // The highlighter's identifier characters make the words; without one every
        // printable character does.
        {true, "a.b c", {1, 1}, ecWordRight, {3, 1}},
        {false, "a.b c", {1, 1}, ecWordRight, {5, 1}},
        {true, "a.b c", {5, 1}, ecWordLeft, {3, 1}},
        {false, "a.b c", {5, 1}, ecWordLeft, {1, 1}},
        {true, "caf\xE9x y", {1, 1}, ecWordRight, {5, 1}},
        {false, "caf\xE9x y", {1, 1}, ecWordRight, {7, 1}},
        {true, "$Name_2 x", {1, 1}, ecWordRight, {9, 1}},
    };
    for (const auto& c : cases) {
        Edit->SetHighLighter(c.Highlighter ? &highlighter : nullptr);
        Open(c.Text);
        PlaceAt(c.From);
        Run(c.Command);
        EXPECT_EQ(Edit->CaretPoint(), c.Want)
            << "\"" << c.Text << "\" " << CommandToText(c.Command) << " from " << Str(c.From)
            << (c.Highlighter ? "" : " without highlighter") << " gave " << Str(Edit->CaretPoint());
    }
    // The highlighter is a local of this test and the editor lives on until TearDown, so it must
    // be taken off before the test returns. It also means that the checks below run without one.
    Edit->SetHighLighter(nullptr);
    // The selecting twins select what the plain moves pass.
    Open("foo bar baz");
    PlaceAt(Point(1, 1));
    // The caret goes from 1 to 5 and then 9, so the blank after each word is selected with it.
    // ecSelWordLeft brings the active end back to 5 and leaves the anchor at 1.
    Run({ecSelWordRight, ecSelWordRight});
    EXPECT_EQ(Edit->GetSelText(), "foo bar ");
    Run(ecSelWordLeft);
    EXPECT_EQ(Edit->GetSelText(), "foo ");
}

// ---- brackets -----------------------------------------------------------------------------------

TEST_F(NavigationTest, MatchBracketFindsThePartnerAcrossNestingAndLines) {
    struct {
        const char* Text;
        TPoint From;
        TPoint Want;
    } cases[] = {
        {"f(a(b))", {7, 1}, {2, 1}},
        {"f(a(b))", {2, 1}, {7, 1}},
        {"f(a(b))", {4, 1}, {6, 1}},
        {"f(a(b))", {6, 1}, {4, 1}},
        {"{|  if (x) [y];|}", {1, 1}, {1, 3}},
        {"{|  if (x) [y];|}", {1, 3}, {1, 1}},
        {"{|  if (x) [y];|}", {9, 2}, {9, 2}}, // not a bracket
        {"([)]", {1, 1}, {3, 1}},              // other kinds do not count
        {"[{]}", {2, 1}, {4, 1}},
        {"a[\"]\"]", {2, 1}, {4, 1}}, // inside a string too
        {"f(a", {2, 1}, {2, 1}},      // no partner
        {"a)", {2, 1}, {2, 1}},
        {"f(a)", {9, 1}, {9, 1}}, // beyond the line's end
        {"", {1, 1}, {1, 1}},
    };
    for (const auto& c : cases) {
        Open(c.Text);
        PlaceAt(c.From);
        Run(ecMatchBracket);
        EXPECT_EQ(Edit->CaretPoint(), c.Want)
            << "\"" << c.Text << "\" from " << Str(c.From) << " gave " << Str(Edit->CaretPoint());
    }
    // Lines longer than the eight bytes the search passes over at a time, a nested pair at
    // every place in such a step.
    for (int k = 0; k < 20; ++k) {
        std::string text =
            "a(" + std::string(size_t(k), 'x') + "()" + std::string(size_t(k), 'y') + ")b";
        // The nested pair sits at columns k + 3 and k + 4, followed by k more characters, so the
        // partner is at 2k + 5. For k = 3 the text is "a(xxx()yyy)b" and the partner is at 11.
        // Both directions are tried, since the backward search meets the pair from the other side.
        const TPoint open = Point(2, 1), close = Point(2 * k + 5, 1);
        for (auto [from, want] : {std::pair{open, close}, std::pair{close, open}}) {
            Open(text);
            PlaceAt(from);
            Run(ecMatchBracket);
            EXPECT_EQ(Edit->CaretPoint(), want) << text << " from " << Str(from);
        }
    }
    // Only the caret moves: the selection stays as it was.
    Open("(abc)");
    PlaceAt(Point(1, 1));
    // The two plain moves bring the caret back to column 1 and collapse the first selection; the
    // last step then selects "(" and leaves the caret at 2. Writing the caret directly puts it on
    // the bracket without touching that selection.
    Run({ecSelRight, ecSelRight, ecLeft, ecLeft, ecSelRight});
    Edit->SetCaretPoint(Point(1, 1));
    Run(ecMatchBracket);
    EXPECT_EQ(Edit->CaretPoint(), Point(5, 1));
    EXPECT_EQ(Edit->GetSelText(), "(");
}

// ---- scrolling ---------------------------------------------------------------------------------

TEST_F(NavigationTest, ScrollCommandsMoveTheViewAndTakeTheCaretAlongAtItsEdge) {
    ShowWindow(20, 20);
    Edit->SetText(NumberedLines(50));
    struct {
        TkxEditorCommand Command;
        int Top, Left;
        TPoint Caret;
        int WantTop, WantLeft;
        TPoint WantCaret;
    } cases[] = {
        {ecScrollDown, 10, 1, {1, 10}, 11, 1, {1, 11}},
        {ecScrollDown, 10, 1, {1, 15}, 11, 1, {1, 15}},
        {ecScrollDown, 50, 1, {1, 50}, 50, 1, {1, 50}},
        {ecScrollUp, 10, 1, {1, 29}, 9, 1, {1, 28}},
        {ecScrollUp, 10, 1, {1, 15}, 9, 1, {1, 15}},
        {ecScrollUp, 1, 1, {1, 20}, 1, 1, {1, 20}},
        {ecScrollRight, 1, 5, {5, 12}, 1, 6, {6, 12}},
        {ecScrollRight, 1, 5, {9, 12}, 1, 6, {9, 12}},
        {ecScrollLeft, 1, 5, {25, 12}, 1, 4, {24, 12}},
        {ecScrollLeft, 1, 5, {9, 12}, 1, 4, {9, 12}},
        {ecScrollLeft, 1, 1, {21, 12}, 1, 1, {21, 12}},
    };
    for (const auto& c : cases) {
        PlaceAt(c.Caret);
        // The view is set after the caret, so that the row's top and left hold even if placing the
        // caret has scrolled.
        Edit->SetTopLine(c.Top);
        Edit->SetLeftColumn(c.Left);
        Run(c.Command);
        std::string what = CommandToText(c.Command) + " from top " + std::to_string(c.Top) +
                           ", left " + std::to_string(c.Left) + ", caret " + Str(c.Caret);
        EXPECT_EQ(Edit->TopLine(), c.WantTop) << what;
        EXPECT_EQ(Edit->LeftColumn(), c.WantLeft) << what;
        EXPECT_EQ(Edit->CaretPoint(), c.WantCaret) << what << " gave " << Str(Edit->CaretPoint());
    }
    // The selection stays where it was while the caret is taken along.
    PlaceAt(Point(1, 10));
    Edit->SetTopLine(10);
    // The caret is at (3,10) on the top line when the scrolling begins, so each of the two steps
    // pushes it down a line. Unlike a plain caret move, this leaves the selection uncollapsed.
    Run({ecSelRight, ecSelRight, ecScrollDown, ecScrollDown});
    EXPECT_EQ(Edit->CaretPoint(), Point(3, 12));
    EXPECT_EQ(Edit->SelectionStart(), Point(1, 10));
    EXPECT_EQ(Edit->SelectionEnd(), Point(3, 10));
}

// ---- long lines ---------------------------------------------------------------------------------

TEST_F(NavigationTest, TheEndOfALineOf3000CharactersIsReachedAndShown) {
    ShowWindow(40, 5);
    std::string tail = "..tail-end";
    Open("short|" + std::string(3000 - tail.size(), 'x') + tail);
    PlaceAt(Point(1, 2));
    Run(ecLineEnd);
    EXPECT_EQ(Edit->CaretPoint(), Point(3001, 2));
    // The view moves just far enough to make the caret's column the last whole one: columns 2962
    // to 3001 are 40 cells.
    EXPECT_EQ(Edit->LeftColumn(), 3001 - 40 + 1);
    EXPECT_GE(Edit->CaretPixelX(), Edit->GutterWidth());
    EXPECT_LT(Edit->CaretPixelX(), Edit->ClientWidth());
    EXPECT_TRUE(Window->Caret.Shown);
    // The caret position alone would not show that the far part of the line is drawn. The tail
    // fills columns 2991 to 3000, so it must appear in what the window paints.
    std::string painted =
        Window->Paint(Rect(Edit->GutterWidth(), 0, Edit->ClientWidth(), Edit->ClientHeight()));
    EXPECT_NE(painted.find(tail), std::string::npos);
    // Back at the start the view is too, and the whole line can be selected by keys.
    Run(ecSelLineStart);
    EXPECT_EQ(Edit->LeftColumn(), 1);
    EXPECT_EQ(Edit->GetSelText().size(), 3000u);
    // ecLineEnd gives column 3001 and the first ecRight 3002; the second one is stopped there.
    Run({ecLineEnd, ecRight, ecRight});
    EXPECT_EQ(Edit->CaretX(), 3002) << "past the end as far as the column limit";
}

// ---- double-byte characters
// ----------------------------------------------------------------------

// In code page 932, 0x82 0xA0 is one character; in 936, 0xB0 0xB0 is (its second byte is a
// lead-byte value too). In 1252 every byte is a character.
TEST_F(NavigationTest, HorizontalMovesStepOverDoubleByteCharacters) {
    struct {
        int CodePage;
        const char* Line;
        TPoint From;
        int Delta;
        int Want;
    } cases[] = {
        {932, "a\x82\xA0z", {2, 1}, 1, 4},        {932, "a\x82\xA0z", {4, 1}, -1, 2},
        {932, "a\x82\xA0z", {1, 1}, 2, 4},        {932, "a\x82\xA0z", {5, 1}, -2, 2},
        {936, "\xB0\xB0\xB0\xB0z", {1, 1}, 1, 3}, {936, "\xB0\xB0\xB0\xB0z", {5, 1}, -1, 3},
        {1252, "a\x82\xA0z", {2, 1}, 1, 3},       {1252, "a\x82\xA0z", {4, 1}, -1, 3},
    };
    for (const auto& c : cases) {
        // The code page is set before the text, so that the line is loaded and measured under the
        // same rules.
        SetACP(c.CodePage);
        Edit->SetText(std::string(c.Line) + "\r\n");
        PlaceAt(c.From);
        Edit->MoveCaretByColumns(c.Delta, false);
        EXPECT_EQ(Edit->CaretX(), c.Want)
            << c.CodePage << " from " << Str(c.From) << " by " << c.Delta;
    }
    // The commands do the same, selecting whole characters.
    SetACP(932);
    Edit->SetText("a\x82\xA0z\r\n");
    PlaceAt(Point(2, 1));
    Run(ecSelRight);
    EXPECT_EQ(Edit->GetSelText(), "\x82\xA0");
}

TEST_F(NavigationTest, AVerticalMoveStepsOffASecondByteAndBackOnTheNextOne) {
    SetACP(932);
    const std::string text = "abcd\r\na\x82\xA0z\r\na\x82\xA0z\r\nabcd\r\n";
    const TMoveCase cases[] = {
        {true, {3, 1}, {ecDown}, {2, 2}},
        {true, {3, 1}, {ecDown, ecDown}, {2, 3}},
        {true, {3, 1}, {ecDown, ecDown, ecDown}, {3, 4}},
        {true, {3, 4}, {ecUp, ecUp, ecUp}, {3, 1}},
        // A horizontal move forgets the step.
        {true, {3, 1}, {ecDown, ecLeft, ecRight, ecDown, ecDown}, {2, 4}},
        {true, {3, 1}, {ecSelDown, ecSelDown, ecSelDown}, {3, 4}},
        {true, {4, 1}, {ecDown, ecUp}, {4, 1}},
        // So does any other move of the caret.
        {true, {3, 1}, {ecDown, ecLineStart, ecDown}, {1, 3}},
        {true, {3, 1}, {ecDown, ecWordRight, ecDown}, {5, 3}},
    };
    for (const TMoveCase& c : cases) {
        Edit->SetText(text);
        PlaceAt(c.From);
        Run(c.Commands);
        EXPECT_EQ(Edit->CaretPoint(), c.Want) << Describe(c) << " gave " << Str(Edit->CaretPoint());
    }
    // The top and the bottom of the page are vertical moves too.
    ShowWindow(20, 10);
    Edit->SetText(text);
    PlaceAt(Point(3, 4));
    Edit->SetTopLine(2);
    Run(ecPageTop);
    EXPECT_EQ(Edit->CaretPoint(), Point(2, 2));
    Run(ecPageBottom);
    EXPECT_EQ(Edit->CaretPoint(), Point(3, 4));
    // In 1252 the same bytes are single characters.
    SetACP(1252);
    Edit->SetText(text);
    PlaceAt(Point(3, 1));
    Run(ecDown);
    EXPECT_EQ(Edit->CaretPoint(), Point(3, 2));
}

TEST_F(NavigationTest, WordsAndBracketsNeverSplitADoubleByteCharacter) {
    TUnrealScriptParser2 highlighter(nullptr);
    Edit->SetHighLighter(&highlighter);
    // 0x82 0x61 is one character in 932 (its second byte is the letter a in 1252); 0x83 0x5D
    // likewise (its second byte is a closing square bracket).
    struct {
        int CodePage;
        // The letters after 0x82 are written as hex escapes because an escape takes in all hex
        // digits that follow; a plain a or c there would become part of it.
        const char* Line;
        TPoint From;
        TkxEditorCommand Command;
        int Want;
    } cases[] = {
        {932, "ab \x82\x61\x63\x64", {1, 1}, ecWordRight, 6},
        {1252, "ab \x82\x61\x63\x64", {1, 1}, ecWordRight, 5},
        {932, "ab \x82\x61\x63\x64", {8, 1}, ecWordLeft, 6},
        {1252, "ab \x82\x61\x63\x64", {8, 1}, ecWordLeft, 5},
        {932, "[\x83]x]", {1, 1}, ecMatchBracket, 5},
        {1252, "[\x83]x]", {1, 1}, ecMatchBracket, 3},
        {932, "[x\x83]", {1, 1}, ecMatchBracket, 1},
    };
    for (const auto& c : cases) {
        SetACP(c.CodePage);
        Edit->SetText(std::string(c.Line) + "\r\n");
        PlaceAt(c.From);
        Run(c.Command);
        EXPECT_EQ(Edit->CaretX(), c.Want)
            << c.CodePage << " " << CommandToText(c.Command) << " from " << Str(c.From);
    }
    // Taken off before the local highlighter goes out of scope, as the editor outlives it.
    Edit->SetHighLighter(nullptr);
}

// ---- the window as painted ------------------------------------------------------------

namespace {

// Thirty lines of code with tabs, long lines and a block comment.
std::string SampleCode() {
    const char* code[] = {
        "class Spawner extends Actor placeable;",
        "",
        "var() config int MaxMonsters, WaveSize;",
        "function PostBeginPlay() { Super.PostBeginPlay(); SetTimer(1.0, true); }",
        "\tlocal int i;\tlocal string S;",
        "/* The waves: each one spawns",
        "\tthen waits. */ S = \"spawned\" $ i;",
        "defaultproperties { MaxMonsters=64 (WaveSize=[8]) }",
    };
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += std::string(code[i % 8]) + "\r\n";
    return text;
}

} // namespace

TEST_F(NavigationTest, RandomCommandsRepaintWhatTheyAlter) {
    TUnrealScriptParser2 highlighter(nullptr);
    for (unsigned seed = 1; seed <= 30; ++seed) {
        // A fresh editor for each seed keeps the runs apart, so a failing seed fails in the same
        // way without those before it.
        NewEditor();
        Edit->SetText(SampleCode());
        Edit->SetHighLighter(&highlighter);
        Edit->SetRightEdge(30);
        // A window that ends in part of a cell and part of a line.
        Edit->SetBounds(0, 0, 197, 101);
        Edit->HandleNeeded();
        Window = THeadlessBackend::WindowOf(Edit.get());
        Window->Focus(true);
        // Created per seed after the window is shown. It refers to this window, and leaving the
        // loop body ends it before the next NewEditor replaces the editor.
        TWindowRaster raster(*Window);
        // The standard fixes the numbers mt19937 gives for a seed. Taking remainders of them,
        // instead of using a distribution, keeps the sequence the same with each standard library.
        std::mt19937 random(seed);
        std::string steps;
        for (int i = 1; i <= 80; ++i) {
            TkxEditorCommand command = NavigationCommands[random() % std::size(NavigationCommands)];
            // The braces make the two draws happen from left to right, which the replay of a seed
            // relies on. The ranges reach past the 30 lines and down to 0, so points outside the
            // text are tried too.
            TPoint point{int(random() % 90), int(random() % 34)};
            std::string step;
            // Now and then the options change first.
            if (random() % 8 == 0) {
                bool pastEol = random() % 2;
                bool half = random() % 2;
                SetOption(kxeoScrollPastEol, pastEol);
                SetOption(kxeoHalfPageScroll, half);
                step =
                    std::string(pastEol ? "past-eol" : "in-line") + (half ? ", half" : "") + ": ";
            }
            step += CommandToText(command);
            if (command == ecGotoXY || command == ecSelGotoXY)
                step += " " + Str(point);
            steps += Format("  %d. %s\n", i, step.c_str());
            // The point goes along with each command, but the step log names it just for the two
            // commands that take one.
            Run(command, &point);
            ::testing::AssertionResult same = raster.MatchesFreshPaint();
            if (!same) {
                // The log lists the steps from the first one on, because the state in which a
                // repaint goes wrong may have been built up long before the step that shows it.
                ADD_FAILURE() << "seed " << seed << ", after step " << i << ":\n"
                              << steps << same.message();
                // Ends this seed, as later steps would repeat the same difference. The highlighter
                // is still taken off below, and the next seed runs.
                break;
            }
        }
        Edit->SetHighLighter(nullptr);
    }
}
