// A line inserted or deleted in the window moves the pixels of the text below it (one rect
// scroll of the text area) and invalidates the lines that changed and the numbers below;
// where the lines below change colour, or a handler paints by line number, or too many
// moves come before a paint, those lines are painted anew instead. After each, the window
// equals a fresh paint.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "editor/kxCustomEdit.h"
#include "editor/kxKeyCmds.h"
#include "editor/kxSupportClasses.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/WindowRaster.h"

namespace {

constexpr int LineH = 16;
constexpr int Rows = 20;

class EditorLineMovesTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    // A fresh editor showing lines 1 to 20 of the text.
    void Open() {
        Raster.reset();
        Edit.reset();
        Parser = std::make_unique<TUnrealScriptParser2>(nullptr);
        Parser->CommentAttri->SetForeground(clGray);
        Parser->KeyAttri->SetForeground(clBlue);
        Parser->StringAttri->SetForeground(clRed);
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->Font()->SetHeight(-16);
        std::string text;
        for (int i = 1; i <= 100; ++i)
            text += "    local int X" + std::to_string(i) + "; S = \"s\"; // c\r\n";
        // Line 8 opens a comment that nothing closes.
        text.insert(text.find("    local int X8;"), "    x = 1 /* y = (2);\r\n");
        Edit->SetText(text);
        Edit->SetHighLighter(Parser.get());
        Edit->Gutter()->SetShowLineNumbers(true);
        Edit->SetBounds(0, 0, 400, Rows * LineH + 5);
        Edit->HandleNeeded();
        Window = THeadlessBackend::WindowOf(Edit.get());
        ASSERT_NE(Window, nullptr);
        Raster = std::make_unique<TWindowRaster>(*Window);
    }
    void TearDown() override {
        Raster.reset();
        Edit.reset();
    }
    int RowTop(int Line) const { return (Line - Edit->TopLine()) * LineH; }
    // The lowest row of the text area that an invalidation other than a scroll's band
    // reaches (-1: none).
    int LowestTextRow() const {
        int lowest = -1;
        for (const THeadlessWindow::TInvalidation& i : Window->Invalidations)
            if (!i.Scrolled && i.R.Right > Edit->GutterWidth() && !i.R.IsEmpty())
                lowest = std::max(lowest, (i.R.Bottom - 1) / LineH);
        return lowest;
    }

    std::unique_ptr<TUnrealScriptParser2> Parser;
    std::unique_ptr<TkxCustomEdit> Edit;
    THeadlessWindow* Window = nullptr;
    std::unique_ptr<TWindowRaster> Raster;
};

} // namespace

TEST_F(EditorLineMovesTest, ALineBreakItsUndoAndRedoMoveThePixelsBelow) {
    struct TCase {
        const char* Name;
        TPoint Caret; // (0, 0): where the last step left it
        int Command;
        int DY;         // of the one scroll, in lines
        int ScrollLine; // the first line the scroll moves
        // The lowest window row painted anew, if only in part, besides the band the scroll
        // uncovers (a deleted line's row is, past the moved text); -1: the lines below
        // recolour down to the window's bottom.
        int LastRow;
    } cases[] = {
        {"line break", Point(10, 4), ecLineBreak, 1, 5, 4},
        {"its undo", Point(0, 0), ecUndo, -1, 5, 4},
        {"its redo", Point(0, 0), ecRedo, 1, 5, 4},
        {"line break in the indentation", Point(2, 12), ecLineBreak, 1, 13, 12},
        {"Backspace at a line start", Point(1, 6), ecDeleteLastChar, -1, 6, 5},
        {"line break between / and *", Point(12, 8), ecLineBreak, 1, 9, -1},
        {"its undo", Point(0, 0), ecUndo, -1, 9, -1},
    };
    for (const TCase& c : cases) {
        if (c.Caret.X > 0)
            Edit->SetCaretPoint(c.Caret);
        ASSERT_TRUE(Raster->MatchesFreshPaint()) << "before " << c.Name;
        Window->ClearRecord();
        Edit->ProcessCommand(c.Command, '\0', nullptr);
        ASSERT_EQ(Window->Scrolls.size(), 1u) << c.Name;
        const THeadlessWindow::TScrollCall& s = Window->Scrolls[0];
        EXPECT_EQ(s.DX, 0) << c.Name;
        EXPECT_EQ(s.DY, c.DY * LineH) << c.Name;
        // From the gutter to a little past the longest line the rows show (32 columns).
        EXPECT_EQ(s.R.Left, Edit->GutterWidth()) << c.Name;
        EXPECT_EQ(s.R.Top, RowTop(c.ScrollLine)) << c.Name;
        EXPECT_EQ(s.R.Bottom, Edit->ClientHeight()) << c.Name;
        EXPECT_GE(s.R.Right, Edit->TextOrigin() + 32 * Edit->CellWidth()) << c.Name;
        EXPECT_LT(s.R.Right, Edit->ClientWidth()) << c.Name;
        EXPECT_EQ(LowestTextRow(), c.LastRow < 0 ? Rows : c.LastRow) << c.Name;
        EXPECT_TRUE(Raster->MatchesFreshPaint()) << c.Name;
    }
}

TEST_F(EditorLineMovesTest, ThePixelsStayWhereTheyCannotFollowTheLines) {
    auto lineBreaks = [&](int Count) {
        return [this, Count] {
            Edit->SetCaretPoint(Point(10, 5));
            for (int i = 0; i < Count; ++i)
                Edit->ProcessCommand(ecInsertLine, '\0', nullptr);
        };
    };
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        std::function<void()> Act; // before the next paint
        size_t Scrolls;
    } cases[] = {
        {"special line colours",
         [&] {
             Edit->OnSpecialLineColors = TSpecialLineColorsEvent::FromFunction(
                 [](TObject*, int Line, bool& Special, TColor&, TColor& BG) {
                     Special = Line == 15;
                     BG = clYellow;
                 });
         },
         lineBreaks(1), 0},
        {"a paint handler",
         [&] { Edit->OnPaint = TPaintEvent::FromFunction([](TObject*, TCanvas*) {}); },
         lineBreaks(1), 0},
        {"three line breaks", [] {}, lineBreaks(3), 2},
        {"a line above the window", [&] { Edit->SetTopLine(10); },
         [&] { Edit->Lines()->Insert(2, "var int Y;"); }, 0},
    };
    for (const TCase& c : cases) {
        Open();
        c.Arrange();
        // A handler set anew shows once the window is painted again.
        Edit->Invalidate();
        ASSERT_TRUE(Raster->MatchesFreshPaint()) << "before " << c.Name;
        Window->ClearRecord();
        c.Act();
        EXPECT_EQ(Window->Scrolls.size(), c.Scrolls) << c.Name;
        EXPECT_EQ(LowestTextRow(), Rows) << c.Name << ": painted anew down to the bottom";
        EXPECT_TRUE(Raster->MatchesFreshPaint()) << c.Name;
    }
}

TEST_F(EditorLineMovesTest, ALineWiderThanTheMovedTextMovesTheWholeWidth) {
    const std::string wide = "    S = \"" + std::string(80, 'w') + "\";";
    struct TCase {
        const char* Name;
        int WideLine; // the line made wide
        TPoint Caret;
        int Command;
        bool WholeWidth;
    } cases[] = {
        {"a wide line below", 15, Point(10, 4), ecLineBreak, true},
        {"a wide line above", 2, Point(10, 4), ecLineBreak, false},
        {"the wide line deleted", 6, Point(3, 6), ecDeleteLine, false},
        {"joined into the line above", 6, Point(1, 6), ecDeleteLastChar, false},
    };
    for (const TCase& c : cases) {
        Open();
        Edit->Lines()->Put(c.WideLine - 1, wide);
        Edit->SetCaretPoint(c.Caret);
        ASSERT_TRUE(Raster->MatchesFreshPaint()) << "before " << c.Name;
        Window->ClearRecord();
        Edit->ProcessCommand(c.Command, '\0', nullptr);
        ASSERT_EQ(Window->Scrolls.size(), 1u) << c.Name;
        EXPECT_EQ(Window->Scrolls[0].R.Right == Edit->ClientWidth(), c.WholeWidth) << c.Name;
        EXPECT_TRUE(Raster->MatchesFreshPaint()) << c.Name;
    }
}

TEST_F(EditorLineMovesTest, TheBracketPairShownFollowsItsLines) {
    struct TCase {
        const char* Name;
        std::function<void(TStrings&)> Change;
    } cases[] = {
        {"a line between the pair", [](TStrings& L) { L.Insert(4, "    x = 1;"); }},
        {"a line deleted between the pair", [](TStrings& L) { L.Delete(4); }},
        {"the partner's line deleted, another brace below", [](TStrings& L) { L.Delete(5); }},
        {"a line above the pair", [](TStrings& L) { L.Insert(1, "    x = 1;"); }},
    };
    for (const TCase& c : cases) {
        Open();
        // "{" on line 4 and its partner on line 6; another "}" right below at the same
        // column, which becomes the partner when line 6 goes.
        Edit->Lines()->Put(3, "    if (b) {");
        Edit->Lines()->Put(5, "    }");
        Edit->Lines()->Put(6, "    }");
        Edit->SetCaretPoint(Point(12, 4));
        ASSERT_TRUE(Raster->MatchesFreshPaint()) << "before " << c.Name;
        ASSERT_TRUE(Edit->BracketMatch().Shown) << c.Name;
        Window->ClearRecord();
        c.Change(*Edit->Lines());
        EXPECT_EQ(Window->Scrolls.size(), 1u) << c.Name;
        EXPECT_TRUE(Raster->MatchesFreshPaint()) << c.Name;
    }
}

TEST_F(EditorLineMovesTest, LineNumbersComeAndGoOnlyWhereTheTextEnds) {
    // The rows keep their numbers. 102 lines (the last one empty): from line 95 on the
    // window shows the text's end, the row of the last line.
    struct TCase {
        const char* Name;
        int TopLine;
        TPoint Caret;
        int Command;
        int FirstGutterRow; // the first row of the gutter invalidated, -1: none
    } cases[] = {
        {"line break, the end below the window", 1, Point(10, 4), ecLineBreak, -1},
        {"line break, the end in the window", 95, Point(10, 97), ecLineBreak, 8},
        {"its undo", 95, Point(0, 0), ecUndo, 7},
    };
    for (const TCase& c : cases) {
        Edit->SetTopLine(c.TopLine);
        if (c.Caret.X > 0)
            Edit->SetCaretPoint(c.Caret);
        ASSERT_TRUE(Raster->MatchesFreshPaint()) << "before " << c.Name;
        Window->ClearRecord();
        Edit->ProcessCommand(c.Command, '\0', nullptr);
        ASSERT_EQ(Window->Scrolls.size(), 1u) << c.Name;
        int first = -1;
        for (const THeadlessWindow::TInvalidation& i : Window->Invalidations)
            if (i.R.Left < Edit->GutterWidth() && !i.R.IsEmpty() && !i.Scrolled &&
                (first < 0 || i.R.Top / LineH < first))
                first = i.R.Top / LineH;
        EXPECT_EQ(first, c.FirstGutterRow) << c.Name;
        EXPECT_TRUE(Raster->MatchesFreshPaint()) << c.Name;
    }
}
