// The mouse on the headless backend: clicks, drags that select and scroll, double clicks on
// words, dragging the selection to move or copy it with its undo records, gutter clicks,
// cursor shapes, dropped files, the primary selection and the sideways wheel. The pointer
// scripts press, move and release as a mouse delivers them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "editor/kxSupportClasses.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/CodePage.h"
#include "platform/Menus.h"
#include "platform/StringList.h"
#include "platform/headless/HeadlessDrop.h"
#include "support/BarLines.h"
#include "support/EditorOptions.h"
#include "support/EditorRecords.h"
#include "support/HeadlessTest.h"

namespace {

// One step of a pointer script, at a text cell (column, line) of the window as it is when
// the step runs: the left half of the cell, so that a press there gives that column.
struct TStep {
    enum TKind { Down, Move, Up, Click, Double } Kind;
    TPoint Cell;
    TShiftState Keys = {};
    TMouseButton Button = mbLeft;
    int DX = 0; // pixels to the right of that point
};

class MouseTest : public THeadlessTest {
protected:
    void SetUp() override {
        THeadlessTest::SetUp();
        MakeEditor();
    }
    // A fresh editor in a window of 20 columns and 10 lines.
    void MakeEditor() {
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->SetBounds(0, 0, 32 + 20 * Edit->CellWidth(), 10 * Edit->LineHeight());
        Edit->HandleNeeded();
        Window = THeadlessBackend::WindowOf(Edit.get());
    }
    void TearDown() override {
        Edit.reset();
        SetACP(1252);
        THeadlessTest::TearDown();
    }
    void Open(const std::string& Bars) {
        Edit->SetText(TextOf(Bars));
        Edit->ClearUndoHistory();
    }
    // Lines 1..Count, each "line N" padded to Width characters.
    void OpenNumbered(int Count, int Width = 10) {
        std::string text;
        for (int i = 1; i <= Count; ++i) {
            std::string line = "line " + std::to_string(i);
            line.resize(size_t(Width), '.');
            text += line + "\r\n";
        }
        Edit->SetText(text);
    }
    int X(int Column) const { return (Column - 1) * Edit->CellWidth() + Edit->TextOrigin() + 1; }
    int Y(int Line) const { return (Line - Edit->TopLine()) * Edit->LineHeight() + 2; }
    void Run(const std::vector<TStep>& Script) {
        for (const TStep& s : Script) {
            int x = X(s.Cell.X) + s.DX, y = Y(s.Cell.Y);
            switch (s.Kind) {
            case TStep::Down:
                Window->MouseDown(s.Button, x, y, s.Keys);
                break;
            case TStep::Move:
                Window->MouseMove(x, y, s.Keys);
                break;
            case TStep::Up:
                Window->MouseUp(s.Button, x, y, s.Keys);
                break;
            case TStep::Click:
                Window->MouseDown(s.Button, x, y, s.Keys);
                Window->MouseUp(s.Button, x, y, s.Keys);
                break;
            case TStep::Double:
                Window->Click(x, y, s.Keys);
                Window->DoubleClick(x, y, s.Keys);
                break;
            }
        }
    }
    void SetOption(TkxEditorOption Option, bool On) { SetEditorOption(*Edit, Option, On); }
    void Select(TPoint Anchor, TPoint Active) { MakeSelection(*Edit, Anchor, Active, smNormal); }
    // A press inside the selection at Press, then past the editor's drag distance and past
    // the drag's own: the drag runs.
    void StartDrag(TPoint Press) {
        int d = Window->DragDistance;
        Window->MouseDown(mbLeft, X(Press.X), Y(Press.Y));
        Window->MouseMove(X(Press.X) + d, Y(Press.Y));
        Window->MouseMove(X(Press.X) + 2 * d, Y(Press.Y));
    }
    std::string Selection() const {
        return PointText(Edit->SelectionStart()) + "-" + PointText(Edit->SelectionEnd());
    }
    std::string Records() const { return UndoRecords(*Edit->UndoList()); }
    // Runs Action in the message that the Count-th ProcessMessages from now handles (the
    // selecting loop handles messages once before its steps and once after each).
    void AtMessage(int Count, std::function<void()> Action) {
        // Each message posts the next one until the count runs out; the step is a plain
        // object, so no posted copy keeps itself alive.
        struct TCountdown {
            THeadlessBackend* Backend;
            int Left;
            std::function<void()> Action;
            void operator()() const {
                if (Left > 1)
                    Backend->Post(TCountdown{Backend, Left - 1, Action});
                else
                    Action();
            }
        };
        Headless.Post(TCountdown{&Headless, Count, std::move(Action)});
    }

    std::unique_ptr<TkxCustomEdit> Edit;
    THeadlessWindow* Window = nullptr;
};

using S = TStep;

} // namespace

// ---- clicks and drags ------------------------------------------------------------------------

TEST_F(MouseTest, ClicksPlaceTheCaretAndDragsSelect) {
    struct {
        const char* Name;
        std::vector<TStep> Script;
        const char* Sel;
        TPoint Caret;
    } cases[] = {
        {"click", {{S::Click, {3, 2}}}, "(3,2)-(3,2)", {3, 2}},
        {"shift+click extends from the anchor",
         {{S::Click, {2, 1}}, {S::Click, {4, 3}, {ssShift}}, {S::Click, {1, 1}, {ssShift}}},
         "(1,1)-(2,1)",
         {1, 1}},
        {"drag",
         {{S::Down, {2, 1}}, {S::Move, {4, 2}}, {S::Move, {5, 3}}, {S::Up, {5, 3}}},
         "(2,1)-(5,3)",
         {5, 3}},
        {"drag back over the anchor",
         {{S::Down, {4, 2}}, {S::Move, {6, 3}}, {S::Move, {2, 1}}, {S::Up, {2, 1}}},
         "(2,1)-(4,2)",
         {2, 1}},
        // The caret may stand past the end; a normal selection ends at the line's end.
        {"click past the end", {{S::Click, {12, 1}}}, "(6,1)-(6,1)", {12, 1}},
        {"a move without the button selects nothing",
         {{S::Click, {2, 1}}, {S::Move, {5, 3}}},
         "(2,1)-(2,1)",
         {2, 1}},
        // A press inside the selection waits for a drag; released at once it collapses
        // there, as it does after a move shorter than the drag distance.
        {"press and release inside the selection",
         {{S::Down, {1, 1}}, {S::Move, {5, 2}}, {S::Up, {5, 2}}, {S::Click, {3, 2}}},
         "(3,2)-(3,2)",
         {3, 2}},
        {"a move shorter than the drag distance",
         {{S::Down, {1, 1}},
          {S::Move, {5, 2}},
          {S::Up, {5, 2}},
          {S::Down, {2, 1}},
          {S::Move, {2, 1}, {}, mbLeft, 3},
          {S::Up, {3, 1}}},
         "(3,1)-(3,1)",
         {3, 1}},
    };
    for (const auto& c : cases) {
        Open("abcde|fghij|klmno");
        Run(c.Script);
        EXPECT_EQ(Selection(), c.Sel) << c.Name;
        EXPECT_EQ(Edit->CaretPoint(), c.Caret) << c.Name;
        EXPECT_FALSE(Window->Captured) << c.Name;
        EXPECT_TRUE(Window->Focused()) << c.Name;
    }
}

TEST_F(MouseTest, WithoutDragEditingAPressInsideTheSelectionCollapsesIt) {
    Open("abcde|fghij");
    SetOption(kxeoDragDropEditing, false);
    Run({{S::Down, {1, 1}}, {S::Move, {5, 2}}, {S::Up, {5, 2}}, {S::Down, {3, 1}}});
    EXPECT_EQ(Selection(), "(3,1)-(3,1)");
    EXPECT_FALSE(Edit->EditState().Contains(esDragPending));
    Run({{S::Move, {2, 2}}, {S::Up, {2, 2}}});
    EXPECT_EQ(Selection(), "(3,1)-(2,2)");
}

TEST_F(MouseTest, ARightClickKeepsTheSelectionForThePopupMenu) {
    TPopupMenu popup(nullptr);
    int downs = 0;
    Edit->OnMouseDown =
        TMouseEvent::FromFunction([&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; });
    struct {
        bool Popup;
        bool Selected;
        TPoint At;
        const char* Sel;
        int Downs;
    } cases[] = {
        {true, true, {5, 1}, "(1,1)-(3,2)", 0},
        {true, false, {5, 1}, "(5,1)-(5,1)", 1},
        {false, true, {5, 1}, "(5,1)-(5,1)", 1},
    };
    for (const auto& c : cases) {
        Open("abcde|fghij");
        Edit->SetPopupMenu(c.Popup ? &popup : nullptr);
        Run({{S::Down, {1, 1}}, {S::Move, {3, 2}}, {S::Up, {3, 2}}});
        if (!c.Selected)
            Run({{S::Click, {2, 2}}});
        downs = 0;
        Run({{S::Click, c.At, {}, mbRight}});
        EXPECT_EQ(Selection(), c.Sel) << c.Popup << c.Selected;
        EXPECT_EQ(downs, c.Downs) << c.Popup << c.Selected;
    }
}

// ---- scrolling while selecting ----------------------------------------------------------------

TEST_F(MouseTest, OutsideTheTextAreaTheViewScrollsTowardThePointer) {
    struct {
        const char* Name;
        int DX, DY; // pointer beyond the edges, from the bottom right (or left) corner
        bool Left;
        int TopLine, LeftColumn;
        TPoint Caret;
        int Pauses;
    } cases[] = {
        // 50 pixels below: a window of lines per step, without pausing.
        {"far below", 0, 50, false, 31, 1, {2, 40}, 0},
        // 5 pixels below: a line per step, a pause after each.
        {"just below", 0, 5, false, 4, 1, {2, 13}, 3},
        // On the bottom edge it is outside, but nothing scrolls; the loop only waits.
        {"on the edge", 0, 0, false, 1, 1, {2, 1}, 3},
        {"right, 20 pixels", 20, -1, false, 1, 25, {45, 3}, 3},
        {"right, 42 pixels", 42, -1, false, 1, 25, {45, 3}, 0},
        {"left of the text, in the gutter", -25, -1, true, 1, 1, {1, 3}, 3},
    };
    for (const auto& c : cases) {
        OpenNumbered(100, 60);
        Headless.Sleeps.clear();
        Run({{S::Down, {2, 1}}});
        int w = Window->ClientWidth(), h = Window->ClientHeight();
        int x = c.Left ? Edit->GutterWidth() + c.DX : (c.DX ? w + c.DX : X(2));
        int y = c.DY >= 0 ? h + c.DY : Y(3);
        // Three steps, then the button goes up where the pointer is.
        AtMessage(4, [&] { Window->MouseUp(mbLeft, x, y); });
        Window->MouseMove(x, y);
        EXPECT_EQ(Edit->TopLine(), c.TopLine) << c.Name;
        EXPECT_EQ(Edit->LeftColumn(), c.LeftColumn) << c.Name;
        EXPECT_EQ(Edit->CaretPoint(), c.Caret) << c.Name;
        EXPECT_EQ(Edit->SelectionEnd(), c.Caret) << c.Name;
        EXPECT_EQ(Headless.Sleeps, std::vector<int>(size_t(c.Pauses), 100)) << c.Name;
        EXPECT_FALSE(Edit->EditState().Contains(esScrolling)) << c.Name;
        EXPECT_EQ(Edit->PaintLockDepth(), 0) << c.Name;
    }
}

TEST_F(MouseTest, TheScrollingLoopEndsWhenTheCaptureIsLost) {
    OpenNumbered(100);
    Run({{S::Down, {2, 1}}});
    int below = Window->ClientHeight() + 5;
    AtMessage(3, [&] { Window->LoseCapture(); });
    Window->MouseMove(X(2), below, {});
    EXPECT_EQ(Edit->TopLine(), 3) << "two steps";
    EXPECT_FALSE(Edit->EditState().Contains(esScrolling));
    // The button is still down, but the gesture is over: moves select nothing more.
    TPoint end = Edit->SelectionEnd();
    Window->MouseMove(X(4), Y(5), {});
    EXPECT_EQ(Edit->SelectionEnd(), end);
}

TEST_F(MouseTest, AnErrorInAScrollingStepReleasesTheLockAndTheFlag) {
    OpenNumbered(100);
    Run({{S::Down, {2, 1}}});
    int steps = 0;
    Edit->OnSelectionChange = TNotifyEvent::FromFunction([&](TObject*) {
        if (Edit->TopLine() > 1 && ++steps == 2)
            throw std::runtime_error("handler failed");
    });
    Window->MouseMove(X(2), Window->ClientHeight() + 5, {});
    EXPECT_EQ(Headless.ErrorBoxes, std::vector<std::string>{"handler failed"});
    EXPECT_EQ(Edit->PaintLockDepth(), 0);
    EXPECT_FALSE(Edit->EditState().Contains(esScrolling));
    Edit->OnSelectionChange = nullptr;
    Window->MouseUp(mbLeft, X(2), Y(2));
}

// ---- words
// ---------------------------------------------------------------------------------------

TEST_F(MouseTest, ADoubleClickSelectsTheWord) {
    TUnrealScriptParser2 highlighter(nullptr);
    struct {
        bool Highlighter;
        const char* Line;
        int Column;
        const char* Sel;
        TPoint Caret;
    } cases[] = {
        // Identifiers with a highlighter: on the word, on the character after it, from the
        // start of the line.
        {true, "foo_bar2(x)", 2, "(1,1)-(9,1)", {9, 1}},
        {true, "foo_bar2(x)", 9, "(1,1)-(9,1)", {9, 1}},
        {true, "foo_bar2(x)", 1, "(1,1)-(9,1)", {9, 1}},
        {true, "a (b)", 3, "(3,1)-(3,1)", {3, 1}},
        // Past the end only the caret moves to the end.
        {true, "foo", 8, "(4,1)-(4,1)", {4, 1}},
        // Runs of one character class without one.
        {false, "foo bar", 6, "(5,1)-(8,1)", {8, 1}},
        {false, "foo  bar", 4, "(4,1)-(6,1)", {6, 1}},
        {false, "a+=b", 2, "(2,1)-(4,1)", {4, 1}},
        {false, "x  ", 3, "(2,1)-(4,1)", {4, 1}},
    };
    for (const auto& c : cases) {
        Edit->SetHighLighter(c.Highlighter ? &highlighter : nullptr);
        Open(c.Line);
        Run({{S::Double, {c.Column, 1}}});
        EXPECT_EQ(Selection(), c.Sel) << c.Line << " at " << c.Column;
        EXPECT_EQ(Edit->CaretPoint(), c.Caret) << c.Line << " at " << c.Column;
        EXPECT_FALSE(Edit->EditState().Contains(esWordSelected)) << "until the release";
        EXPECT_FALSE(Window->Captured);
    }
    Edit->SetHighLighter(nullptr);
}

TEST_F(MouseTest, ADoubleByteCharacterIsOneCharacterOfAWord) {
    SetACP(932);
    TUnrealScriptParser2 highlighter(nullptr);
    for (bool withHighlighter : {false, true}) {
        Edit->SetHighLighter(withHighlighter ? &highlighter : nullptr);
        Open("ab\x82\xa0\x82\xa1"
             "cd");
        // On the lead byte of the first one; without a highlighter also on its trail byte.
        for (int column : {3, 4}) {
            if (withHighlighter && column == 4)
                continue;
            Edit->SelectWordAt(Point(column, 1));
            EXPECT_EQ(Selection(), "(3,1)-(7,1)") << withHighlighter << " at " << column;
        }
    }
    Edit->SetHighLighter(nullptr);
}

TEST_F(MouseTest, ADoubleClickInTheGutterSelectsNothing) {
    Open("word");
    int doubles = 0;
    Edit->OnDblClick = TNotifyEvent::FromFunction([&](TObject*) { ++doubles; });
    Window->Click(Edit->GutterWidth() + 1, Y(1));
    Window->DoubleClick(Edit->GutterWidth() + 1, Y(1));
    EXPECT_FALSE(Edit->HasSelection());
    EXPECT_EQ(doubles, 1);
}

// ---- dragging the selection
// -------------------------------------------------------------------------

// Undo takes a drop back in one step, Redo makes it again in one, both to the byte.
TEST_F(MouseTest, DraggingTheSelectionMovesOrCopiesItWithItsUndoRecords) {
    struct {
        const char* Name;
        const char* Lines;
        TPoint Anchor, Active;
        TPoint Press, Drop;
        bool Ctrl;
        const char* After;
        const char* Records;
        TSelectionMode Mode = smNormal;
    } cases[] = {
        {"move to the end of the line",
         "abc def",
         {1, 1},
         {4, 1},
         {2, 1},
         {8, 1},
         false,
         " defabc",
         "urDragDelete (1,1)-(4,1) normal 'abc'; urDragInsert (5,1)-(8,1) normal ''"},
        {"copy to the end of the line",
         "abc def",
         {1, 1},
         {4, 1},
         {2, 1},
         {8, 1},
         true,
         "abc defabc",
         "urDragInsert (8,1)-(11,1) normal ''"},
        // The line the deletion leaves loses its trailing blank.
        {"move before the selection",
         "abc def",
         {5, 1},
         {8, 1},
         {6, 1},
         {1, 1},
         false,
         "defabc",
         "urDragDelete (5,1)-(8,1) normal 'def'; urDragInsert (1,1)-(4,1) normal ''"},
        // A drop on a later line moves up by the lines the deletion removed.
        {"move a line break down",
         "ab|cd|ef",
         {1, 1},
         {1, 2},
         {2, 1},
         {2, 3},
         false,
         "cd|eab|f",
         "urDragDelete (1,1)-(1,2) normal 'ab|'; urDragInsert (2,2)-(1,3) normal ''"},
        // On the selection, or on either of its ends, nothing happens.
        {"onto itself", "abc def", {1, 1}, {4, 1}, {1, 1}, {3, 1}, false, "abc def", ""},
        {"onto its first position",
         "abc def",
         {2, 1},
         {4, 1},
         {3, 1},
         {2, 1},
         false,
         "abc def",
         ""},
        {"onto its end", "abc def", {1, 1}, {4, 1}, {2, 1}, {4, 1}, false, "abc def", ""},
        // The line the run leaves ends in blanks, which the deletion trims.
        {"move a run out of a line that ends in blanks",
         "ab  cd  |x",
         {5, 1},
         {7, 1},
         {5, 1},
         {1, 2},
         false,
         "ab|cdx",
         "urDragDelete (5,1)-(7,1) normal 'cd'; urDragInsert (1,2)-(3,2) normal ''"},
        // A column block goes in as normal text, and comes out so.
        {"move a column block below",
         "abcd|efgh|ijkl",
         {2, 1},
         {4, 2},
         {2, 1},
         {3, 3},
         false,
         "ad|eh|ijbc|fgkl",
         "urDragDelete (2,1)-(4,2) column 'bc|fg'; urDragInsert (3,3)-(3,4) normal ''",
         smColumn},
        // Right of the block on its last line, the drop keeps its place in the text
        // that the deletion moves left.
        {"move a column block right on its last line",
         "abcdefgh|ijklmnop",
         {2, 1},
         {4, 2},
         {2, 1},
         {6, 2},
         false,
         "adefgh|ilmbc|jknop",
         "urDragDelete (2,1)-(4,2) column 'bc|jk'; urDragInsert (4,2)-(3,3) normal ''",
         smColumn},
        {"move a column block past the end of its last line",
         "abcdef|ghij",
         {2, 1},
         {4, 2},
         {2, 1},
         {8, 2},
         false,
         "adef|gj   bc|hi",
         "urDragDelete (2,1)-(4,2) column 'bc|hi'; urDragInsert (6,2)-(3,3) normal ''",
         smColumn},
        // Beside the block on one of its lines is no place on it: the block moves, and
        // the drop keeps its place in the text the deletion moves left.
        {"move a column block beside itself",
         "abcdefghijkl|abcdefghijkl|abcdefghijkl",
         {2, 1},
         {5, 3},
         {2, 1},
         {10, 2},
         false,
         "aefghijkl|aefghibcd|bcd|bcdjkl|aefghijkl",
         "urDragDelete (2,1)-(5,3) column 'bcd|bcd|bcd'; urDragInsert (7,2)-(4,4) normal ''",
         smColumn},
        {"copy a column block beside itself",
         "abcdefghijkl|abcdefghijkl|abcdefghijkl",
         {2, 1},
         {5, 3},
         {2, 1},
         {10, 2},
         true,
         "abcdefghijkl|abcdefghibcd|bcd|bcdjkl|abcdefghijkl",
         "urDragInsert (10,2)-(4,4) normal ''",
         smColumn},
        {"onto the far corner of a column block",
         "abcdefghijkl|abcdefghijkl|abcdefghijkl",
         {2, 1},
         {5, 3},
         {2, 1},
         {5, 3},
         false,
         "abcdefghijkl|abcdefghijkl|abcdefghijkl",
         "",
         smColumn},
        // A block made from right to left: inside it, nothing happens.
        {"onto a column block made leftwards",
         "abcdef|ghijkl",
         {4, 1},
         {2, 2},
         {2, 1},
         {3, 2},
         false,
         "abcdef|ghijkl",
         "",
         smColumn},
        {"copy a column block past the end of a line",
         "abcd|efgh|ij",
         {2, 1},
         {4, 2},
         {2, 1},
         {6, 3},
         true,
         "abcd|efgh|ij   bc|fg",
         "urDragInsert (6,3)-(3,4) normal ''",
         smColumn},
        // Whole lines dropped on a later line land where that line is once they are gone.
        {"move whole lines down",
         "one|two|three|four",
         {1, 1},
         {2, 2},
         {1, 1},
         {1, 4},
         false,
         "three|one|two|four",
         "urDragDelete (1,1)-(2,2) line 'one|two|'; urDragInsert (1,2)-(1,4) normal ''",
         smLine},
        // Whole lines that end the text stay whole: they go in before the line they are
        // dropped on, wherever on it, and leave no empty line behind.
        {"move the last lines onto the first",
         "one|two|three",
         {1, 2},
         {6, 3},
         {1, 2},
         {2, 1},
         false,
         "two|three|one",
         "urDragDelete (1,2)-(6,3) line 'two|three'; urDragInsert (1,1)-(1,3) normal ''",
         smLine},
        {"copy the last lines onto the first",
         "one|two|three",
         {1, 2},
         {6, 3},
         {1, 2},
         {3, 1},
         true,
         "two|three|one|two|three",
         "urDragInsert (1,1)-(1,3) normal ''",
         smLine},
        {"move a line onto the last line",
         "one|two|three",
         {1, 1},
         {2, 1},
         {1, 1},
         {4, 3},
         false,
         "two|one|three",
         "urDragDelete (1,1)-(2,1) line 'one|'; urDragInsert (1,2)-(1,3) normal ''",
         smLine},
        // Whole lines take any point of their own lines: there the lines stay as they are,
        // rather than going into the line that follows them.
        {"whole lines onto their last line past its end",
         "one|two|three|four",
         {3, 1},
         {2, 2},
         {2, 1},
         {6, 2},
         false,
         "one|two|three|four",
         "",
         smLine},
        {"whole lines onto their first line before the anchor",
         "one|two|three|four",
         {3, 2},
         {2, 3},
         {3, 2},
         {2, 2},
         false,
         "one|two|three|four",
         "",
         smLine},
    };
    for (const auto& c : cases) {
        Open(c.Lines);
        MakeSelection(*Edit, c.Anchor, c.Active, c.Mode);
        std::string before = Edit->GetText();
        if (c.Ctrl)
            Headless.KeysDown = {VK_CONTROL};
        StartDrag(c.Press);
        EXPECT_EQ(Window->Cursor(), c.Ctrl ? crMultiDrag : crDrag) << c.Name;
        Window->MouseMove(X(c.Drop.X), Y(c.Drop.Y));
        Window->MouseUp(mbLeft, X(c.Drop.X), Y(c.Drop.Y));
        Headless.KeysDown.clear();
        EXPECT_EQ(LinesOf(*Edit), c.After) << c.Name;
        EXPECT_EQ(Records(), c.Records) << c.Name;
        EXPECT_FALSE(Edit->UndoList()->Locked()) << c.Name;
        EXPECT_FALSE(Window->Captured) << c.Name;
        EXPECT_FALSE(Edit->Dragging()) << c.Name;
        EXPECT_EQ(Window->Cursor(), crIBeam) << c.Name;
        std::string after = Edit->GetText();
        Edit->Undo();
        EXPECT_EQ(Edit->GetText(), before) << c.Name << ": undone";
        EXPECT_FALSE(Edit->CanUndo()) << c.Name << ": in one step";
        Edit->Redo();
        EXPECT_EQ(Edit->GetText(), after) << c.Name << ": redone";
        EXPECT_FALSE(Edit->CanRedo()) << c.Name << ": in one step";
        Edit->SetSelectionMode(smNormal);
    }
}

TEST_F(MouseTest, ADragThatLeavesOrIsCancelledPutsTheCaretBack) {
    for (bool escape : {false, true}) {
        Open("abc def|ghi");
        Select(Point(1, 1), Point(4, 1));
        StartDrag(Point(2, 1));
        Window->MouseMove(X(6), Y(2));
        EXPECT_EQ(Edit->CaretPoint(), Point(6, 2)) << "the caret marks the drop point";
        if (escape) {
            Window->PressKey(VK_ESCAPE);
            Window->MouseUp(mbLeft, X(6), Y(2));
        } else {
            // Out of the window nothing takes the drop.
            Window->MouseMove(X(6), -40);
            EXPECT_EQ(Window->Cursor(), crNoDrop);
            Window->MouseUp(mbLeft, X(6), -40);
        }
        EXPECT_EQ(Edit->CaretPoint(), Point(2, 1)) << "back where the drag began";
        EXPECT_EQ(LinesOf(*Edit), "abc def|ghi");
        EXPECT_EQ(Edit->UndoList()->Count(), 0);
        EXPECT_FALSE(Edit->Dragging());
    }
}

TEST_F(MouseTest, AReadOnlyEditorTakesNoDrop) {
    Open("abc def");
    Select(Point(1, 1), Point(4, 1));
    StartDrag(Point(2, 1));
    ASSERT_TRUE(Edit->Dragging());
    Edit->SetReadOnly(true);
    Run({{S::Move, {8, 1}}, {S::Up, {8, 1}}});
    EXPECT_EQ(LinesOf(*Edit), "abc def");
    EXPECT_EQ(Edit->UndoList()->Count(), 0);
    EXPECT_EQ(Edit->PaintLockDepth(), 0);
}

TEST_F(MouseTest, AnErrorDuringADropReleasesEverythingItHeld) {
    Open("abc def");
    SetOption(kxeoScrollPastEol, false);
    Select(Point(1, 1), Point(4, 1));
    StartDrag(Point(2, 1));
    Window->MouseMove(X(8), Y(1));
    // The caret's move to the insertion point, while the undo lists are suspended and the
    // caret may stand past the end for a moment.
    Edit->OnSelectionChange = TNotifyEvent::FromFunction([&](TObject*) {
        if (Edit->UndoList()->Locked() && Edit->GetOptions().Contains(kxeoScrollPastEol))
            throw std::runtime_error("handler failed");
    });
    Window->MouseUp(mbLeft, X(8), Y(1));
    Edit->OnSelectionChange = nullptr;
    EXPECT_EQ(Headless.ErrorBoxes, std::vector<std::string>{"handler failed"});
    EXPECT_FALSE(Edit->UndoList()->Locked());
    EXPECT_FALSE(Edit->GetOptions().Contains(kxeoScrollPastEol));
    EXPECT_EQ(Edit->PaintLockDepth(), 0);
}

// ---- gutter, cursor and dropped files -----------------------------------------------------------

TEST_F(MouseTest, AGutterClickNamesTheLineAndTheMarkUnderThePointer) {
    Open("a|b|c|d");
    TMark* first = new TMark(Edit.get());
    TMark* second = new TMark(Edit.get());
    for (TMark* m : {first, second}) {
        m->SetLine(3);
        Edit->Marks()->Add(m);
    }
    ASSERT_EQ(Edit->BookMarkOptions()->Xoffset(), 12);
    std::vector<std::string> clicks;
    Edit->OnGutterClick =
        TGutterClickEvent::FromFunction([&](TObject*, int X, int, int Line, TMark* Mark) {
            std::string which = Mark == first ? "first" : Mark == second ? "second" : "none";
            clicks.push_back(std::to_string(X) + " line " + std::to_string(Line) + " " + which);
        });
    for (int x : {0, 11, 12, 23, 24})
        Window->Click(x, Y(3));
    Window->Click(5, Y(1));
    // Released outside the gutter, or on no line: no click.
    Window->MouseDown(mbLeft, 5, Y(2));
    Window->MouseUp(mbLeft, X(3), Y(2));
    Window->Click(5, Y(7));
    EXPECT_EQ(clicks,
              (std::vector<std::string>{"0 line 3 first", "11 line 3 first", "12 line 3 second",
                                        "23 line 3 second", "24 line 3 none", "5 line 1 none"}));
}

TEST_F(MouseTest, TheCursorShowsWhatLiesUnderThePointer) {
    Open("abcdef|ghijkl");
    Select(Point(2, 1), Point(4, 1));
    Edit->Gutter()->SetCursor(crHandPoint);
    struct {
        int X;
        int Column; // or the gutter
        TCursor Want;
    } cases[] = {{5, 0, crHandPoint},
                 {0, 1, crIBeam},
                 {0, 2, crDefault},
                 {0, 3, crDefault},
                 {0, 4, crIBeam}};
    for (bool dragEditing : {true, false}) {
        SetOption(kxeoDragDropEditing, dragEditing);
        for (const auto& c : cases) {
            Window->MouseMove(c.Column ? X(c.Column) : c.X, Y(1));
            TCursor want = !dragEditing && c.Want == crDefault ? crIBeam : c.Want;
            EXPECT_EQ(Window->Cursor(), want) << c.X << "," << c.Column << " " << dragEditing;
        }
    }
}

TEST_F(MouseTest, DroppedFilesReachOnDropFilesOnlyWhenTheEditorTakesThem) {
    std::vector<std::string> seen;
    Edit->OnDropFiles = TDropFilesEvent::FromFunction([&](TObject*, int X, int Y, TStrings* Files) {
        seen.push_back(std::to_string(X) + "," + std::to_string(Y));
        for (int i = 0; i < Files->Count(); ++i)
            seen.push_back(Files->Get(i));
    });
    EXPECT_EQ(DropFilesOn(Edit.get(), {"/a/one.uc"}, 40, 20), nullptr);
    SetOption(kxeoDropFiles, true);
    std::string longName = "/" + std::string(300, 'n') + ".uc";
    EXPECT_EQ(DropFilesOn(Edit.get(), {"/a/one.uc", longName}, 40, 20), Edit.get());
    EXPECT_EQ(seen, (std::vector<std::string>{"40,20", "/a/one.uc", longName}));
}

// ---- the primary selection
// ----------------------------------------------------------------------------

TEST_F(MouseTest, ASelectionIsOfferedAsThePrimarySelectionOnceItIsMade) {
    THeadlessClipboard& primary = Headless.Selection;
    Open("abcde|fghij");
    Run({{S::Down, {2, 1}}, {S::Move, {4, 1}}});
    EXPECT_EQ(primary.GetAsText(), "") << "not while the button is down";
    Run({{S::Move, {3, 2}}, {S::Up, {3, 2}}});
    EXPECT_EQ(primary.GetAsText(), "bcde\r\nfg");
    // A selection made without the mouse, at once.
    Edit->SelectAll();
    EXPECT_EQ(primary.GetAsText(), "abcde\r\nfghij");
    // Collapsing it keeps what was offered.
    Run({{S::Click, {1, 1}}});
    EXPECT_EQ(primary.GetAsText(), "abcde\r\nfghij");
    EXPECT_EQ(Headless.SystemClipboard.GetAsText(), "") << "the clipboard is not touched";
}

TEST_F(MouseTest, AMiddleClickPastesThePrimarySelectionThere) {
    Open("abcde|fghij");
    Headless.Selection.SetAsText("XY\nZ");
    Run({{S::Click, {3, 2}, {}, mbMiddle}});
    EXPECT_EQ(LinesOf(*Edit), "abcde|fgXY|Zhij");
    EXPECT_EQ(Edit->CaretPoint(), Point(2, 3));
    EXPECT_EQ(Records(), "urInsert (3,2)-(2,3) normal ''") << "one undo step";

    // Anywhere in the text it pastes; in the gutter it is a gutter click; read-only text
    // takes nothing.
    Run({{S::Click, {1, 1}, {}, mbMiddle}});
    Window->MouseDown(mbMiddle, 3, Y(1));
    Window->MouseUp(mbMiddle, 3, Y(1));
    Edit->SetReadOnly(true);
    Run({{S::Click, {2, 1}, {}, mbMiddle}});
    Edit->SetReadOnly(false);
    EXPECT_EQ(LinesOf(*Edit), "XY|Zabcde|fgXY|Zhij");

    // Without a primary selection nothing happens.
    Headless.SetHasPrimarySelection(false);
    Run({{S::Click, {1, 1}, {}, mbMiddle}});
    EXPECT_EQ(LinesOf(*Edit), "XY|Zabcde|fgXY|Zhij");
}

TEST_F(MouseTest, AMiddleClickPastesWhatTheEditorItselfSelected) {
    Open("abcde|fghij");
    Run({{S::Down, {2, 1}}, {S::Move, {4, 1}}, {S::Up, {4, 1}}});
    // The press collapses the selection before the release pastes: what was selected is
    // still what is offered.
    Run({{S::Click, {1, 1}, {}, mbMiddle}});
    EXPECT_EQ(LinesOf(*Edit), "bcabcde|fghij");
    EXPECT_FALSE(Edit->HasSelection());
    // The paste moved the selected letters; the offer still holds bc, not what its columns
    // hold now.
    Run({{S::Click, {3, 2}, {}, mbMiddle}});
    EXPECT_EQ(LinesOf(*Edit), "bcabcde|fgbchij");
}

// ---- the wheel sideways and the touchpad
// ----------------------------------------------------------

TEST_F(MouseTest, SidewaysWheelsAndTouchpadsScrollByColumnsAndLines) {
    struct {
        const char* Name;
        std::function<void(TkxCustomEdit&)> Scroll;
        int TopLine, LeftColumn; // from 50, 50
    } cases[] = {
        {"a sideways notch to the right",
         [](TkxCustomEdit& E) { E.PerformMouseHWheel(-120, {}, 0, 0); }, 50, 53},
        {"a sideways notch to the left",
         [](TkxCustomEdit& E) { E.PerformMouseHWheel(120, {}, 0, 0); }, 50, 47},
        {"half notches add up",
         [](TkxCustomEdit& E) {
             E.PerformMouseHWheel(-60, {}, 0, 0);
             E.PerformMouseHWheel(-60, {}, 0, 0);
         },
         50, 53},
        {"Shift with the wheel",
         [](TkxCustomEdit& E) { E.PerformMouseWheel(-240, {ssShift}, 0, 0); }, 50, 56},
        // A touchpad scrolls each whole line its deltas add up to.
        {"a touchpad's small steps",
         [](TkxCustomEdit& E) {
             for (int i = 0; i < 3; ++i)
                 E.PerformPreciseScroll(0, -40, {}, 0, 0);
         },
         53, 50},
        {"less than a line", [](TkxCustomEdit& E) { E.PerformPreciseScroll(0, 39, {}, 0, 0); }, 50,
         50},
        {"a touchpad swipe", [](TkxCustomEdit& E) { E.PerformPreciseScroll(-80, 40, {}, 0, 0); },
         49, 52},
    };
    for (const auto& c : cases) {
        MakeEditor();
        OpenNumbered(200, 200);
        Edit->SetTopLine(50);
        Edit->SetLeftColumn(50);
        c.Scroll(*Edit);
        EXPECT_EQ(Edit->TopLine(), c.TopLine) << c.Name;
        EXPECT_EQ(Edit->LeftColumn(), c.LeftColumn) << c.Name;
    }
}
