// Caret positions, the view's limits, scrolling, scroll bars, the wheel and the caret shapes
// of the editor on the headless backend (8 x 16 cells).
#include <gtest/gtest.h>

#include <string>

#include "editor/kxCustomEdit.h"
#include "platform/CodePage.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

// The expected pixel values below are built from these cell sizes, so they hold only for the font
// height of -16 that Open sets.
constexpr int Cell = 8;
constexpr int LineH = 16;
constexpr int TextLeft = 32; // gutter 30 + the blank strip of 2

// Counts the two notifications separately. Open binds the handlers again but does not reset the
// counts, so the test that compares them opens the editor once.
struct TEventCounter {
    int Status = 0;
    int Selection = 0;
    void OnStatus(TObject*, TkxStatusChanges) { ++Status; }
    void OnSelection(TObject*) { ++Selection; }
};

// Keeps the control and a borrowed pointer to its headless window. Open replaces both, so a Window
// pointer taken before a second Open belongs to a control that is gone.
class EditorViewTest : public ::testing::Test {
protected:
    // A window of Columns whole cells and Rows whole lines.
    void Open(int Lines, int Columns = 80, int Rows = 30) {
        // A new control per call lets the table tests start each case from default options, caret
        // and scroll position.
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->Font()->SetHeight(-16);
        std::string text;
        // The last line ends in a break too, yet it adds no line: with Open(10) a caret row of 900
        // is limited to 10.
        for (int i = 1; i <= Lines; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        Edit->SetText(text);
        // The spare 3 and 5 pixels leave part of a column and part of a line, which must not be
        // counted. With the defaults the window is 675 x 485 pixels.
        Edit->SetBounds(0, 0, TextLeft + Columns * Cell + 3, Rows * LineH + 5);
        // The window must exist before WindowOf can find it, so the handle is forced here and not
        // left to the first use.
        Edit->HandleNeeded();
        Window = THeadlessBackend::WindowOf(Edit.get());
        ASSERT_NE(Window, nullptr);
        // Bound after the text and the size are set, so that whatever the setup reports is not
        // counted. ClearRecord below does the same for the window's scrolls and invalidations.
        Edit->OnStatusChange = TStatusChangeEvent::Bind<&TEventCounter::OnStatus>(&Events);
        Edit->OnSelectionChange = TNotifyEvent::Bind<&TEventCounter::OnSelection>(&Events);
        Window->ClearRecord();
    }
    std::unique_ptr<TkxCustomEdit> Edit;
    THeadlessWindow* Window = nullptr;
    TEventCounter Events;
};

} // namespace

// Partial cells are dropped: (675 - 32) / 8 = 80.4 gives 80 columns and 485 / 16 = 30.3 gives 30
// lines.
TEST_F(EditorViewTest, MetricsCountWholeCellsAndLines) {
    Open(100);
    EXPECT_EQ(Edit->CellWidth(), Cell);
    EXPECT_EQ(Edit->LineHeight(), LineH);
    EXPECT_EQ(Edit->VisibleColumnCount(), 80);
    EXPECT_EQ(Edit->VisibleLineCount(), 30);
}

TEST_F(EditorViewTest, CaretWritesAreClampedToTheText) {
    struct TCase {
        TPoint Value;
        bool PastEol;
        TPoint Expected;
    };
    // Line 3 is "line 3": 6 characters.
    const TCase cases[] = {
        {{0, 0}, true, {1, 1}},       {{5000, 3}, true, {1025, 3}}, {{5000, 3}, false, {7, 3}},
        {{4, 900}, true, {4, 10}},    {{-5, 2}, false, {1, 2}},     {{7, 3}, false, {7, 3}},
        {{1025, 1}, true, {1025, 1}}, {{1026, 1}, true, {1025, 1}},
    };
    for (const TCase& c : cases) {
        Open(10);
        TkxEditorOptions options = Edit->GetOptions();
        if (c.PastEol)
            options.Include(kxeoScrollPastEol);
        else
            options.Exclude(kxeoScrollPastEol);
        // The option has to be in force before the caret is written, because the limit is applied
        // on that write.
        Edit->SetOptions(options);
        Edit->SetCaretPoint(c.Value);
        EXPECT_EQ(Edit->CaretPoint(), c.Expected)
            << "(" << c.Value.X << ", " << c.Value.Y << ") past eol " << c.PastEol;
    }
}

// The first write moves the caret and fires each event once. Repeating it through either setter
// must fire nothing, or handlers that write the caret back could keep triggering themselves.
TEST_F(EditorViewTest, WritingTheCurrentCaretFiresNothing) {
    Open(10);
    Edit->SetCaretPoint(Point(3, 4));
    EXPECT_EQ(Events.Status, 1);
    EXPECT_EQ(Events.Selection, 1);
    Edit->SetCaretPoint(Point(3, 4));
    Edit->SetCaretX(3);
    EXPECT_EQ(Events.Status, 1);
    EXPECT_EQ(Events.Selection, 1);
}

TEST_F(EditorViewTest, EnsureCaretVisibleScrollsJustEnough) {
    Open(200);
    Edit->SetCaretY(100);
    EXPECT_EQ(Edit->TopLine(), 100 - 30 + 1);
    Edit->SetCaretY(80);
    EXPECT_EQ(Edit->TopLine(), 71) << "still visible: no scrolling";
    Edit->SetCaretY(5);
    EXPECT_EQ(Edit->TopLine(), 5);
    // The caret may stand on the right edge of the last whole cell.
    Edit->SetCaretX(81);
    EXPECT_EQ(Edit->LeftColumn(), 1);
    // One column further the view does scroll, and then by two: 82 - 80 + 1 = 3. Column 81 was
    // tolerated at the edge, so left column 2 is skipped on the way out.
    Edit->SetCaretX(82);
    EXPECT_EQ(Edit->LeftColumn(), 3);
    Edit->SetCaretX(2);
    EXPECT_EQ(Edit->LeftColumn(), 2);
}

// The last line may stand at the top, so the top line runs from 1 to 50. The left column stops at
// 1024 - 80 + 1 = 945, where the last column is the rightmost whole cell.
TEST_F(EditorViewTest, TopLineAndLeftColumnLimits) {
    Open(50);
    struct TCase {
        bool Top;
        int Value;
        int Expected;
    };
    const TCase cases[] = {
        {true, 0, 1},       {true, 60, 50},    {true, 50, 50}, {true, -7, 1},
        {false, 2000, 945}, {false, 945, 945}, {false, 0, 1},  {false, 12, 12},
    };
    for (const TCase& c : cases) {
        if (c.Top) {
            Edit->SetTopLine(c.Value);
            EXPECT_EQ(Edit->TopLine(), c.Expected) << c.Value;
        } else {
            Edit->SetLeftColumn(c.Value);
            EXPECT_EQ(Edit->LeftColumn(), c.Expected) << c.Value;
            // The text's origin moves left by one cell per hidden column and may be negative: for
            // left column 12 it is 32 - 11 * 8 = -56.
            EXPECT_EQ(Edit->TextOrigin(), 32 - (c.Expected - 1) * Cell);
        }
    }
}

TEST_F(EditorViewTest, ScrollingLessThanAPageMovesPixelsAndAPageRepaintsAll) {
    Open(200);
    Edit->SetTopLine(30); // 29 lines: one less than the window
    ASSERT_EQ(Window->Scrolls.size(), 1u);
    EXPECT_EQ(Window->Scrolls[0].DX, 0);
    EXPECT_EQ(Window->Scrolls[0].DY, -29 * LineH);
    ASSERT_EQ(Window->Invalidations.size(), 1u);
    EXPECT_FALSE(Window->Invalidations[0].Whole) << "only the uncovered band";

    Window->ClearRecord();
    Edit->SetTopLine(60); // exactly a page
    EXPECT_TRUE(Window->Scrolls.empty());
    ASSERT_EQ(Window->Invalidations.size(), 1u);
    EXPECT_TRUE(Window->Invalidations[0].Whole);

    Window->ClearRecord();
    Edit->SetTopLine(59); // back by one line
    ASSERT_EQ(Window->Scrolls.size(), 1u);
    // A positive DY moves the content down, uncovering a line at the top.
    EXPECT_EQ(Window->Scrolls[0].DY, LineH);

    // Horizontal scrolling repaints the text area and leaves the gutter alone.
    Window->ClearRecord();
    Edit->SetLeftColumn(2);
    EXPECT_TRUE(Window->Scrolls.empty());
    ASSERT_EQ(Window->Invalidations.size(), 1u);
    // The repaint starts at 30, the gutter's right edge, and not at TextLeft, so the 2-pixel blank
    // strip is painted again with the text.
    EXPECT_EQ(Window->Invalidations[0].R.Left, 30);
}

// The range has 29 lines beyond the text so that the last line can reach the top: max - page + 1 =
// 39 - 30 + 1 = 10 for ten lines. 32738 lines give exactly 32767, the largest range left unscaled.
TEST_F(EditorViewTest, ScrollBarRanges) {
    struct TCase {
        int Lines;
        int Min, Max, Page;
    };
    // N = lines + 29; above 32767 the bar is scaled to 0..32767.
    const TCase cases[] = {
        {10, 1, 39, 30},
        {32738, 1, 32767, 30},
        {32760, 0, 32767, 30}, // N = 32789: 32767 * 30 / 32789 = 29.98
        {40000, 0, 32767, 25}, // N = 40029: 24.56
    };
    for (const TCase& c : cases) {
        Open(c.Lines);
        Edit->UpdateScrollBars(false);
        const TScrollInfo& v = Window->VertScrollInfo;
        EXPECT_EQ(v.nMin, c.Min) << c.Lines;
        EXPECT_EQ(v.nMax, c.Max) << c.Lines;
        EXPECT_EQ(int(v.nPage), c.Page) << c.Lines;
        // With this flag a bar that has nothing to scroll is disabled instead of removed, so the
        // client area keeps its size.
        EXPECT_TRUE(v.fMask & SIF_DISABLENOSCROLL);
        const TScrollInfo& h = Window->HorzScrollInfo;
        EXPECT_EQ(h.nMin, 1);
        EXPECT_EQ(h.nMax, 1024);
        EXPECT_EQ(int(h.nPage), 80);
        // The horizontal range does not depend on the text: 1024 columns with a page of 80 put the
        // furthest position at 945, the limit of the left column.
        EXPECT_EQ(h.nPos, 1);
    }
}

TEST_F(EditorViewTest, ThumbOfALongTextIsScaledAndOfAShorterOneTakenAsALine) {
    Open(40000);
    // This is the furthest position a thumb of page 25 can reach, max - page + 1 = 32743. It has
    // to lead to the last line despite the rounding.
    Edit->PerformScroll(true, SB_THUMBTRACK, 32767 - 25 + 1);
    // (40000 + 29) * 32743 / 32767 = 39999.7: the last lines show.
    EXPECT_EQ(Edit->TopLine(), 40000);
    Edit->PerformScroll(true, SB_THUMBPOSITION, 16384);
    EXPECT_EQ(Edit->TopLine(), 20015);             // 40029 * 16384 / 32767 = 20015.1
    // The position written back after the scroll is computed from the rounded top line. It comes
    // out where the thumb was dropped, so the thumb does not jump.
    EXPECT_EQ(Window->VertScrollInfo.nPos, 16384); // 32767 * 20015 / 40029 = 16383.9

    // N is 32789, so the bar is scaled, but the line count itself is below 32767 and the thumb
    // position is taken as a line number.
    Open(32760);
    Edit->PerformScroll(true, SB_THUMBTRACK, 100);
    EXPECT_EQ(Edit->TopLine(), 100);
    EXPECT_EQ(Window->VertScrollInfo.nPos, 100); // 32767 * 100 / 32789 = 99.9
}

TEST_F(EditorViewTest, VerticalScrollCodes) {
    struct TCase {
        int Code;
        int Pos;
        int Expected;
    };
    // From top line 50 of 200, 30 lines a page.
    const TCase cases[] = {
        {SB_LINEUP, 0, 49},   {SB_LINEDOWN, 0, 51},      {SB_PAGEUP, 0, 20},
        {SB_PAGEDOWN, 0, 80}, {SB_THUMBTRACK, 123, 123}, {SB_THUMBPOSITION, 7, 7},
        {SB_TOP, 0, 1},       {SB_BOTTOM, 0, 200},       {SB_ENDSCROLL, 0, 50},
        {99, 0, 50},
    };
    for (const TCase& c : cases) {
        Open(200);
        Edit->SetTopLine(50);
        // Cleared after the view is placed, so the count below belongs to PerformScroll alone. It
        // is 1 even for the codes that scroll nothing.
        Window->ClearRecord();
        Edit->PerformScroll(true, c.Code, c.Pos);
        EXPECT_EQ(Edit->TopLine(), c.Expected) << "code " << c.Code;
        EXPECT_EQ(Window->UpdateCount, 1) << "repainted at once, code " << c.Code;
    }
}

// From column 10 a page left would reach -70 and is limited to 1; a thumb at 5000 is limited to
// 945. A page right gives 10 + 80 = 90.
TEST_F(EditorViewTest, HorizontalScrollCodes) {
    struct TCase {
        int Code;
        int Pos;
        int Expected;
    };
    const TCase cases[] = {
        {SB_LINELEFT, 0, 9},   {SB_LINERIGHT, 0, 11},     {SB_PAGELEFT, 0, 1},
        {SB_PAGERIGHT, 0, 90}, {SB_THUMBTRACK, 300, 300}, {SB_THUMBPOSITION, 5000, 945},
        {SB_LEFT, 0, 1},       {SB_RIGHT, 0, 945},        {SB_ENDSCROLL, 0, 10},
    };
    for (const TCase& c : cases) {
        Open(10);
        Edit->SetLeftColumn(10);
        Window->ClearRecord();
        Edit->PerformScroll(false, c.Code, c.Pos);
        EXPECT_EQ(Edit->LeftColumn(), c.Expected) << "code " << c.Code;
        // Unlike the vertical direction, a horizontal scroll leaves the repaint to the next paint
        // message.
        EXPECT_EQ(Window->UpdateCount, 0);
    }
}

// Tracking sets esScrolling and shows the hint; the end code clears both. The hint names the top
// line after the scroll.
TEST_F(EditorViewTest, ThumbDragShowsTheTopLineHintUntilTheGestureEnds) {
    Open(200);
    Edit->PerformScroll(true, SB_THUMBTRACK, 42);
    EXPECT_TRUE(Edit->EditState().Contains(esScrolling));
    EXPECT_TRUE(Window->HintVisible);
    EXPECT_EQ(Window->HintText, "TopLine: 42");
    // The expected width comes from the same window's measurement, so the check depends on no text
    // metrics. Only the placement is fixed: 4 pixels from the right edge and 10 from the top.
    TRect size = Window->CalcHintRect(200, "TopLine: 42");
    EXPECT_EQ(Window->HintRect.Right, Edit->ClientWidth() - 4);
    EXPECT_EQ(Window->HintRect.Right - Window->HintRect.Left, size.Right - size.Left);
    EXPECT_EQ(Window->HintRect.Top, 10);
    Edit->PerformScroll(true, SB_ENDSCROLL, 0);
    EXPECT_FALSE(Edit->EditState().Contains(esScrolling));
    EXPECT_FALSE(Window->HintVisible);

    TkxEditorOptions options = Edit->GetOptions();
    options.Exclude(kxeoShowScrollHint);
    Edit->SetOptions(options);
    Edit->PerformScroll(true, SB_THUMBTRACK, 60);
    EXPECT_FALSE(Window->HintVisible);
}

// A notch is 120 and a positive delta scrolls up. What is left after whole notches is kept with
// its sign: after -100, -100 a rest of -80 remains, and another -40 completes the second notch,
// 100 + 2 * 3 = 106.
TEST_F(EditorViewTest, WheelDeltasAccumulateToWholeNotches) {
    struct TCase {
        std::vector<int> Deltas;
        TShiftState Shift;
        bool HalfPage;
        int WheelLines;
        int Expected; // top line, from 100
    };
    // Ctrl scrolls a page of 30 per notch, or 15 with the half-page option. A setting of -1 lines
    // also means a page, and a setting of 50 is cut to one, so a notch skips no line unseen.
    const TCase cases[] = {
        {{60}, {}, false, 3, 100},
        {{60, 60}, {}, false, 3, 97},
        {{-240}, {}, false, 3, 106},
        {{-100, -100}, {}, false, 3, 103}, // -200: one notch, -80 kept
        {{-100, -100, -40}, {}, false, 3, 106},
        {{120}, {ssCtrl}, false, 3, 70},
        {{120}, {ssCtrl}, true, 3, 85},
        {{-120}, {}, false, -1, 130},
        {{-120}, {}, false, 50, 130},
    };
    for (const TCase& c : cases) {
        Open(300);
        Edit->SetTopLine(100);
        Window->WheelLines = c.WheelLines;
        if (c.HalfPage) {
            TkxEditorOptions options = Edit->GetOptions();
            options.Include(kxeoHalfPageScroll);
            Edit->SetOptions(options);
        }
        Window->ClearRecord();
        for (int d : c.Deltas)
            Edit->PerformMouseWheel(d, c.Shift, 10, 10);
        EXPECT_EQ(Edit->TopLine(), c.Expected)
            << c.Deltas.size() << " deltas, first " << c.Deltas[0];
        // The window is updated once per delta, including a delta too small to complete a notch.
        EXPECT_EQ(Window->UpdateCount, int(c.Deltas.size()));
    }
}

// The shapes fit into a 14-pixel height, two less than the line. The vertical line stands one
// pixel left of the cell boundary: for column 3 that is 16 + 32 - 1 = 47.
TEST_F(EditorViewTest, CaretShapesFollowTheMode) {
    struct TCase {
        TCaretType Shape;
        int Width, Height, DX, DY;
    };
    const TCase cases[] = {
        {ctVerticalLine, 2, 14, -1, 0},
        {ctHorizontalLine, 8, 2, 0, 14},
        {ctHalfBlock, 8, 7, 0, 7},
        {ctBlock, 8, 14, 0, 0},
    };
    for (const TCase& c : cases) {
        // Each mode has its own caret shape. Only the shape of the mode under test is set, so a
        // caret that took the other mode's shape would show up for at least some of the cases.
        for (bool insert : {true, false}) {
            Open(10);
            Edit->SetCaretPoint(Point(3, 2));
            if (insert)
                Edit->SetInsertCaret(c.Shape);
            else
                Edit->SetOverwriteCaret(c.Shape);
            Edit->SetInsertMode(insert);
            // Focus comes last because it creates the caret, which then has to pick up the shape
            // and mode already set.
            Window->Focus(true);
            EXPECT_TRUE(Window->Caret.Exists);
            EXPECT_TRUE(Window->Caret.Shown);
            EXPECT_EQ(Window->Caret.Width, c.Width) << c.Shape;
            EXPECT_EQ(Window->Caret.Height, c.Height) << c.Shape;
            // Column 3 of line 2: x = 2 cells + 32, y = one line + 1.
            EXPECT_EQ(Window->Caret.X, 2 * Cell + TextLeft + c.DX) << c.Shape;
            EXPECT_EQ(Window->Caret.Y, LineH + 1 + c.DY) << c.Shape;
            // The composition window follows the caret's own corner, shape offset included, and
            // not the corner of the cell.
            EXPECT_EQ(Window->CompositionPos, Point(Window->Caret.X, Window->Caret.Y));
        }
    }
}

// The caret exists only while the window has the focus; whether it is shown depends also on the
// view and on kxeoNoCaret.
TEST_F(EditorViewTest, CaretLivesWithTheFocusAndHidesOutsideTheText) {
    Open(100);
    Edit->SetCaretPoint(Point(2, 2));
    EXPECT_FALSE(Window->Caret.Exists) << "no focus, no caret";
    Window->Focus(true);
    EXPECT_TRUE(Window->Caret.Shown);
    // The view moves away: the caret is hidden but still follows its cell.
    Edit->SetTopLine(50);
    Edit->PlaceCaret();
    EXPECT_FALSE(Window->Caret.Shown);
    EXPECT_EQ(Window->Caret.Y, (2 - 50) * LineH + 1);
    Edit->SetTopLine(1);
    Edit->PlaceCaret();
    EXPECT_TRUE(Window->Caret.Shown);
    // Moving the caret inside a paint lock places it once at the end.
    Edit->LockPaint();
    Edit->SetCaretPoint(Point(5, 3));
    // Inside the lock the caret still stands at column 2, x = 39. Only the unlock moves it to
    // column 5, x = 63.
    EXPECT_EQ(Window->Caret.X, Cell + TextLeft - 1);
    Edit->UnlockPaint();
    EXPECT_EQ(Window->Caret.X, 4 * Cell + TextLeft - 1);
    Window->Focus(false);
    EXPECT_FALSE(Window->Caret.Exists);
    EXPECT_FALSE(Edit->EditState().Contains(esCaretShown));

    TkxEditorOptions options = Edit->GetOptions();
    options.Include(kxeoNoCaret);
    Edit->SetOptions(options);
    Window->Focus(true);
    EXPECT_TRUE(Window->Caret.Exists);
    // The option hides the caret but does not stop its creation, so the position can still be
    // kept.
    EXPECT_FALSE(Window->Caret.Shown);
}

// Columns are rounded and lines are cut off. 46 pixels into the text are 5.75 cells, which gives
// column 7; y = 15 still belongs to the first visible line and y = 16 to the next.
TEST_F(EditorViewTest, PixelsRoundToTheNearestCellBoundary) {
    Open(10);
    Edit->SetTopLine(2);
    struct TCase {
        int X, Y;
        TPoint Expected;
    };
    const TCase cases[] = {
        {TextLeft, 0, {1, 2}},
        {TextLeft + 3, 15, {1, 2}}, // left half of column 1
        {TextLeft + 4, 16, {2, 3}}, // the middle rounds away
        {TextLeft + 5 * Cell + 6, 40, {7, 4}},
        {0, 0, {-3, 2}}, // in the gutter: not clamped
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Edit->PixelToCaretPos(c.X, c.Y), c.Expected) << c.X << "," << c.Y;
    // Clicking the right half of the last character of "line 3" puts the caret after it.
    TkxEditorOptions options = Edit->GetOptions();
    options.Exclude(kxeoScrollPastEol);
    Edit->SetOptions(options);
    // 45 pixels are 5.6 cells and round to column 7. Without scrolling past the end that is the
    // last column allowed on this line, so the limit must let it through.
    Edit->MoveCaretToPixel(TextLeft + 5 * Cell + 5, LineH + 2);
    EXPECT_EQ(Edit->CaretPoint(), Point(7, 3));
}

// Plain rounding puts 2.5 and 3.25 cells at column 4, inside the pair. The pair covers cells 2 to
// 4, so its middle at 3.0 decides: 2.5 goes back to column 3, and 3.0 or more goes on to column 5.
TEST_F(EditorViewTest, APixelNeverPointsInsideADoubleByteCharacter) {
    // "ab", a double-byte character in columns 3 and 4, then "cd". A pixel rounds to the
    // boundary before or after the whole character, whichever half of it it is in.
    struct TCase {
        int CodePage;
        double Cells; // pixels right of the text's left edge, in cells
        int Column;
    };
    const TCase cases[] = {
        {932, 2.25, 3},
        {932, 2.5, 3},
        {932, 3.0, 5},
        {932, 3.25, 5},
        {932, 3.5, 5},
        {932, 3.75, 5},
        {932, 4.5, 6},
        {932, 1.5, 3},
        // In 1252 the same two bytes are two characters.
        {1252, 2.5, 4},
        {1252, 3.25, 4},
    };
    for (const TCase& c : cases) {
        // The code page is shared by the whole process, so it is chosen per case and set back to
        // 1252 at the end for the tests that follow.
        SetACP(c.CodePage);
        Open(3);
        // The literal is split because "c" and "d" are hex digits and would be read as part of the
        // \xA0 escape.
        Edit->SetText("ab\x82\xA0"
                      "cd\r\nline 2\r\n");
        int x = TextLeft + int(c.Cells * Cell);
        EXPECT_EQ(Edit->PixelToCaretPos(x, 2), Point(c.Column, 1))
            << "code page " << c.CodePage << ", " << c.Cells << " cells";
    }
    // The line below has no such character: the boundary before its fourth one stays.
    SetACP(932);
    EXPECT_EQ(Edit->PixelToCaretPos(TextLeft + 3 * Cell, LineH + 2), Point(4, 2));
    SetACP(1252);
}

// Halves go away from zero on both sides. Adding 0.5 and rounding down would turn -0.5 into 0, and
// distances left of the text are negative.
TEST_F(EditorViewTest, RoundHalfAway) {
    EXPECT_EQ(TkxCustomEdit::RoundHalfAway(0.5), 1);
    EXPECT_EQ(TkxCustomEdit::RoundHalfAway(0.49), 0);
    EXPECT_EQ(TkxCustomEdit::RoundHalfAway(-0.5), -1);
    EXPECT_EQ(TkxCustomEdit::RoundHalfAway(-1.49), -1);
}

// 945 is the limit for 80 columns. With 100 visible it falls to 925, and the resize has to apply
// it, or the view would show cells beyond column 1024.
TEST_F(EditorViewTest, AWiderWindowPullsTheLeftColumnBack) {
    Open(10, 80);
    Edit->SetLeftColumn(945);
    Window->Resize(TextLeft + 100 * Cell, 30 * LineH);
    EXPECT_EQ(Edit->VisibleColumnCount(), 100);
    EXPECT_EQ(Edit->LeftColumn(), 1024 - 100 + 1);
    EXPECT_EQ(Window->HorzScrollInfo.nPage, 100u);
}

// The height is 16 plus the spacing, but at least 1: -16 and -100 would give zero or less, and
// both the line count and the pixel mapping divide by it.
TEST_F(EditorViewTest, NegativeLineSpacingLeavesLinesOnePixelHighAtLeast) {
    struct TCase {
        int Spacing;
        int LineHeight;
    };
    const TCase cases[] = {{-15, 1}, {-16, 1}, {-100, 1}, {-4, 12}};
    for (const TCase& c : cases) {
        Open(100);
        Edit->SetExtraLineSpacing(c.Spacing);
        EXPECT_EQ(Edit->LineHeight(), c.LineHeight) << "spacing " << c.Spacing;
        // The 5 spare pixels count here: 485 / 12 = 40 whole lines, and 485 lines at one pixel
        // each.
        EXPECT_EQ(Edit->VisibleLineCount(), (30 * LineH + 5) / c.LineHeight);
        // A pixel maps to the line drawn there.
        EXPECT_EQ(Edit->PixelToCaretPos(TextLeft, 3 * c.LineHeight), Point(1, 4))
            << "spacing " << c.Spacing;
    }
}
