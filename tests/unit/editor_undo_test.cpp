// Undo and redo on the headless backend: the steps they take, the records taken back
// together, the caret and selection after each step, the line break made again through the
// command processor, the saved text's place in the history, the paint lock, and records that
// no longer fit the text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/BarLines.h"

namespace {

struct TSeen {
    std::vector<TkxEditorCommand> Commands;
    int StatusChanges = 0;
    void Command(TObject*, TkxEditorCommand& C, char&, void*) { Commands.push_back(C); }
    void Status(TObject*, TkxStatusChanges) { ++StatusChanges; }
};

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Edit.SetMaxUndo(255);
        Edit.SetBounds(0, 0, 400, 200);
        Edit.HandleNeeded();
    }
    void Open(const std::string& Bars) {
        Edit.SetText(TextOf(Bars));
        Edit.SetModified(false);
    }
    void Run(TkxEditorCommand Command, char C = '\0') { Edit.ProcessCommand(Command, C, nullptr); }
    void Type(const std::string& Text) {
        for (char c : Text)
            Run(ecChar, c);
    }
    void Select(TPoint Anchor, TPoint Active) {
        Edit.SetCaretPoint(Active);
        Edit.SetSelectionStart(Anchor);
        Edit.SetSelectionEnd(Active);
    }
    TkxCustomEdit Edit{nullptr};
    TSeen Seen;
};

} // namespace

TEST_F(UndoTest, EachTypedCharacterIsOneStepEachWay) {
    Open("");
    Type("abc");
    const char* texts[] = {"ab", "a", ""};
    for (int i = 0; i < 3; ++i) {
        Edit.Undo();
        EXPECT_EQ(LinesOf(Edit), texts[i]);
        EXPECT_EQ(Edit.CaretPoint(), Point(3 - i, 1)) << "where the character was";
    }
    EXPECT_FALSE(Edit.CanUndo());
    EXPECT_FALSE(Edit.GetModified());
    const char* again[] = {"a", "ab", "abc"};
    for (int i = 0; i < 3; ++i) {
        Edit.Redo();
        EXPECT_EQ(LinesOf(Edit), again[i]);
        EXPECT_EQ(Edit.CaretPoint(), Point(2 + i, 1)) << "after the character";
    }
    EXPECT_FALSE(Edit.CanRedo());
}

TEST_F(UndoTest, TypingOverASelectionIsTakenBackAndMadeAgainInOneStep) {
    Open("abcd");
    Select(Point(2, 1), Point(4, 1));
    Run(ecChar, 'x');
    ASSERT_EQ(LinesOf(Edit), "axd");
    Edit.Undo();
    EXPECT_EQ(LinesOf(Edit), "abcd");
    EXPECT_FALSE(Edit.CanUndo());
    EXPECT_EQ(Edit.GetSelText(), "bc") << "selected again";
    EXPECT_EQ(Edit.CaretPoint(), Point(4, 1)) << "at the active end";
    Edit.Redo();
    EXPECT_EQ(LinesOf(Edit), "axd");
    EXPECT_EQ(Edit.CaretPoint(), Point(3, 1));
    EXPECT_FALSE(Edit.CanRedo());
    EXPECT_EQ(Edit.UndoList()->Count(), 2);
}

TEST_F(UndoTest, AComposedStringOverASelectionIsTwoSteps) {
    Open("abcd");
    Select(Point(2, 1), Point(4, 1));
    std::string text = "xy";
    Edit.ProcessCommand(ecImeStr, '\0', text.data());
    ASSERT_EQ(LinesOf(Edit), "axyd");
    Edit.Undo();
    EXPECT_EQ(LinesOf(Edit), "ad");
    Edit.Undo();
    EXPECT_EQ(LinesOf(Edit), "abcd");
}

TEST_F(UndoTest, UndoingADeletionSelectsWhatComesBack) {
    Open("abcd");
    Select(Point(4, 1), Point(2, 1));
    Run(ecDeleteChar);
    ASSERT_EQ(LinesOf(Edit), "ad");
    Edit.Undo();
    EXPECT_EQ(LinesOf(Edit), "abcd");
    EXPECT_EQ(Edit.GetSelText(), "bc");
    EXPECT_EQ(Edit.CaretPoint(), Point(2, 1));
    Edit.Redo();
    EXPECT_EQ(LinesOf(Edit), "ad");
    EXPECT_FALSE(Edit.HasSelection());

    // A deleted character comes back with the caret where the deletion left it.
    Open("abc");
    Edit.SetCaretPoint(Point(3, 1));
    Run(ecDeleteLastChar);
    Edit.Undo();
    EXPECT_EQ(LinesOf(Edit), "abc");
    EXPECT_EQ(Edit.CaretPoint(), Point(2, 1));
    EXPECT_FALSE(Edit.HasSelection());
    Edit.Redo();
    EXPECT_EQ(LinesOf(Edit), "ac") << "deleted again";
}

TEST_F(UndoTest, UndoingALineBreakJoinsTheLinesWithTheBlanksBeforeTheCaret) {
    Open("ab  cd|\tx\ty");
    Edit.SetCaretPoint(Point(5, 1));
    Run(ecLineBreak);
    ASSERT_EQ(LinesOf(Edit), "ab|cd|\tx\ty");
    Edit.SetCaretPoint(Point(4, 3));
    Run(ecLineBreak);
    ASSERT_EQ(LinesOf(Edit), "ab|cd|\tx| y");
    Edit.Undo();
    EXPECT_EQ(LinesOf(Edit), "ab|cd|\tx\ty") << "the tab is back, not a space";
    EXPECT_EQ(Edit.CaretPoint(), Point(4, 3));
    Edit.Undo();
    EXPECT_EQ(LinesOf(Edit), "ab  cd|\tx\ty");
    EXPECT_EQ(Edit.CaretPoint(), Point(5, 1));
}

// An overwritten blank past the end of a line leaves a record whose range is gone once the
// line is trimmed: undoing it changes nothing, wherever the caret is meanwhile.
TEST_F(UndoTest, AnInsertionWhoseRangeIsGoneGivesBackNothingElsewhere) {
    Open("abc|def");
    Edit.SetInsertMode(false);
    Edit.SetCaretPoint(Point(5, 1));
    Run(ecChar, ' ');
    ASSERT_EQ(LinesOf(Edit), "abc|def");
    Edit.SetCaretPoint(Point(1, 2));
    Edit.Undo();
    EXPECT_EQ(LinesOf(Edit), "abc|def");
    Edit.Redo();
    EXPECT_EQ(LinesOf(Edit), "abc|def");
}

TEST_F(UndoTest, ALineBreakIsMadeAgainByTheCommandWhereItWasMade) {
    Open("abcd|efgh");
    Edit.SetCaretPoint(Point(3, 1));
    Run(ecLineBreak);
    Edit.SetCaretPoint(Point(2, 3));
    Type("x");
    ASSERT_EQ(LinesOf(Edit), "ab|cd|exfgh");
    Edit.Undo();
    Edit.Undo();
    ASSERT_EQ(LinesOf(Edit), "abcd|efgh");
    Edit.SetCaretPoint(Point(1, 2));
    Edit.OnProcessCommand = TProcessCommandEvent::Bind<&TSeen::Command>(&Seen);
    Edit.Redo();
    EXPECT_EQ(LinesOf(Edit), "ab|cd|efgh");
    EXPECT_EQ(Seen.Commands, std::vector<TkxEditorCommand>{ecLineBreak});
    EXPECT_EQ(Edit.UndoList()->PeekReason(), urLineBreak);
    Edit.Redo();
    EXPECT_EQ(LinesOf(Edit), "ab|cd|exfgh");
}

// After an undo, any change that records itself takes the redo list with it: the `c` typed
// on line 2 must not come back after an edit on line 3.
TEST_F(UndoTest, ANewChangeLeavesNothingToRedo) {
    struct {
        const char* What;
        std::function<void()> Change;
        const char* After;
    } cases[] = {
        {"a typed character", [this] { Type("X"); }, "one|ab|Xthree"},
        {"a line break", [this] { Run(ecLineBreak); }, "one|ab||three"},
        {"a deletion", [this] { Run(ecDeleteChar); }, "one|ab|hree"},
        {"a written selection",
         [this] {
             Select(Point(1, 3), Point(3, 3));
             Edit.SetSelText("Y");
         },
         "one|ab|Yree"},
        {"a replace-all",
         [this] {
             Edit.SearchReplace("e", "E", {srfEntireText, srfReplaceAll});
         },
         "onE|ab|thrEE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Open("one||three");
        Edit.SetCaretPoint(Point(1, 2));
        Type("abc");
        Edit.Undo();
        ASSERT_TRUE(Edit.CanRedo());
        Edit.SetCaretPoint(Point(1, 3));
        c.Change();
        ASSERT_EQ(LinesOf(Edit), c.After);
        EXPECT_FALSE(Edit.CanRedo());
        Edit.Redo();
        EXPECT_EQ(LinesOf(Edit), c.After) << "a redo does nothing";
        // The history still leads back to the text as opened.
        while (Edit.CanUndo())
            Edit.Undo();
        EXPECT_EQ(LinesOf(Edit), "one||three");
        EXPECT_FALSE(Edit.GetModified());
    }
}

// The records a redo makes (a line break made again by its command, the two halves of
// typing over a selection) are no new change: what waits behind them stays.
TEST_F(UndoTest, RedoingKeepsTheRestOfTheRedoList) {
    Open("abcd");
    Edit.SetCaretPoint(Point(3, 1));
    Run(ecLineBreak);
    Select(Point(1, 2), Point(3, 2));
    Type("x");
    Type("y");
    ASSERT_EQ(LinesOf(Edit), "ab|xy");
    for (int i = 0; i < 3; ++i)
        Edit.Undo();
    ASSERT_EQ(LinesOf(Edit), "abcd");
    const char* steps[] = {"ab|cd", "ab|x", "ab|xy"};
    for (const char* step : steps) {
        Edit.Redo();
        EXPECT_EQ(LinesOf(Edit), step);
    }
    EXPECT_FALSE(Edit.CanRedo());
}

TEST_F(UndoTest, ARedoTheCommandRefusesLeavesTheTextAndLosesTheRecord) {
    Open("abcd");
    Edit.SetCaretPoint(Point(3, 1));
    Run(ecLineBreak);
    Edit.SetModified(false); // saved with the line break
    Edit.Undo();
    EXPECT_TRUE(Edit.GetModified());
    // The menu's Redo does not ask ReadOnly, but the line break it runs does.
    Edit.SetReadOnly(true);
    Edit.Redo();
    EXPECT_EQ(LinesOf(Edit), "abcd");
    EXPECT_FALSE(Edit.CanRedo());
    EXPECT_TRUE(Edit.GetModified()) << "the saved text cannot be reached any more";
    Edit.SetReadOnly(false);
    Type("x");
    EXPECT_TRUE(Edit.GetModified());
    Edit.Undo();
    EXPECT_TRUE(Edit.GetModified());
}

TEST_F(UndoTest, ModifiedFollowsTheSavedTextThroughTheHistory) {
    Open("");
    Type("ab");
    Edit.SetModified(false);
    Type("c");
    EXPECT_TRUE(Edit.GetModified());
    Edit.Undo();
    EXPECT_FALSE(Edit.GetModified()) << "back at the saved text";
    Edit.Undo();
    EXPECT_TRUE(Edit.GetModified());
    Edit.Redo();
    EXPECT_FALSE(Edit.GetModified());
    Edit.Redo();
    EXPECT_TRUE(Edit.GetModified());
    // Undoing a step taken over a selection counts as one step of the history.
    Open("abcd");
    Select(Point(2, 1), Point(4, 1));
    Run(ecChar, 'x');
    Edit.Undo();
    EXPECT_FALSE(Edit.GetModified());
    Edit.Redo();
    EXPECT_TRUE(Edit.GetModified());
}

TEST_F(UndoTest, ChangesBeyondTheUndoLimitLeaveTheTextModified) {
    Edit.SetMaxUndo(2);
    Open("");
    Type("abc");
    Edit.Undo();
    Edit.Undo();
    EXPECT_EQ(LinesOf(Edit), "a");
    EXPECT_FALSE(Edit.CanUndo());
    EXPECT_TRUE(Edit.GetModified());
}

TEST_F(UndoTest, EachStepReportsItsStatusOnce) {
    Open("abcd");
    Select(Point(2, 1), Point(4, 1));
    Run(ecChar, 'x');
    Edit.OnStatusChange = TStatusChangeEvent::Bind<&TSeen::Status>(&Seen);
    Edit.Undo();
    EXPECT_EQ(Seen.StatusChanges, 1) << "two records, one paint lock";
    EXPECT_EQ(Edit.PaintLockDepth(), 0);
    Seen.StatusChanges = 0;
    Edit.Redo();
    EXPECT_EQ(Seen.StatusChanges, 1);
    EXPECT_EQ(Edit.PaintLockDepth(), 0);
}

TEST_F(UndoTest, MarksBelowComeBackUpWithTheUndoneLineBreak) {
    Open("ab|cd");
    auto* mark = new TMark(&Edit);
    mark->SetLine(2);
    Edit.Marks()->Add(mark);
    Edit.SetCaretPoint(Point(2, 1));
    Run(ecLineBreak);
    EXPECT_EQ(mark->Line(), 3);
    Edit.Undo();
    EXPECT_EQ(mark->Line(), 2);
}

// After ecClearAll the history still holds records for the old text: their replay limits
// the positions, and a line break whose next line is gone leaves the lines alone.
TEST_F(UndoTest, RecordsThatNoLongerFitTheTextChangeNoLine) {
    Open("ab");
    Edit.SetCaretPoint(Point(3, 1));
    Run(ecLineBreak);
    ASSERT_EQ(Edit.LineCount(), 2);
    Run(ecClearAll);
    EXPECT_NO_THROW(Edit.Undo());
    EXPECT_EQ(LinesOf(Edit), "");
    EXPECT_EQ(Edit.CaretPoint(), Point(3, 1)) << "where the record says";
    EXPECT_TRUE(Edit.CanRedo());
}

TEST_F(UndoTest, TheCommandsRunTheReplay) {
    Open("");
    Type("ab");
    Run(ecUndo);
    EXPECT_EQ(LinesOf(Edit), "a");
    Run(ecRedo);
    EXPECT_EQ(LinesOf(Edit), "ab");
    // Nothing to undo or redo: nothing happens.
    Edit.ClearUndoHistory();
    Run(ecUndo);
    Run(ecRedo);
    EXPECT_EQ(LinesOf(Edit), "ab");
}

namespace {

// The bytes a record keeps of the lines it touched.
size_t ImageBytes(const TUndoItem& Item) {
    size_t bytes = 0;
    if (Item.Image)
        for (const TImageLine& line : Item.Image->Lines)
            bytes += line.Text.size() + line.Blanks.size();
    return bytes;
}

} // namespace

// A key on a long line records about the bytes it changed, and its undo and redo still give
// back every byte: the blanks that ended the line (which the key trimmed), a tab before the
// caret, the spaces typed past the end.
TEST_F(UndoTest, AKeyOnALongLineRecordsOnlyWhatItTouched) {
    struct TCase {
        const char* Name;
        int Column; // 0: the line's end
        bool Overwrite;
        std::vector<TkxEditorCommand> Keys;
    };
    const TCase cases[] = {
        {"typing inside", 7, false, {ecChar, ecChar}},
        {"typing at the end", 0, false, {ecChar}},
        {"typing past the end", -4, false, {ecChar}},
        {"overwriting", 7, true, {ecChar, ecChar}},
        {"backspace", 9, false, {ecDeleteLastChar, ecDeleteLastChar}},
        {"backspace in the indentation", 4, false, {ecDeleteLastChar}},
        {"delete", 7, false, {ecDeleteChar, ecDeleteChar}},
        {"delete at the end", -1, false, {ecDeleteChar}},
    };
    const std::string body = "  \tx = Foo(1, \"a b\"); " + std::string(200000, 'y') + "; ";
    const std::string line = body + " \t ";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Edit.SetText("first\r\n" + line + "\r\nlast\r\n");
        Edit.SetInsertMode(!c.Overwrite);
        int end = int(body.size()) + 1;
        Edit.SetCaretPoint(Point(c.Column > 0 ? c.Column : end - c.Column, 2));
        for (TkxEditorCommand key : c.Keys)
            Edit.ProcessCommand(key, 'q', nullptr);
        std::string edited = Edit.Lines()->Get(1);
        ASSERT_NE(edited, line);
        ASSERT_EQ(Edit.UndoList()->Count(), int(c.Keys.size()));
        for (int i = 0; i < Edit.UndoList()->Count(); ++i)
            EXPECT_LT(ImageBytes(Edit.UndoList()->Items(i)), 100u);
        for (size_t i = 0; i < c.Keys.size(); ++i)
            Edit.Undo();
        EXPECT_TRUE(Edit.Lines()->Get(1) == line) << "undone";
        for (int i = 0; i < Edit.RedoList()->Count(); ++i)
            EXPECT_LT(ImageBytes(Edit.RedoList()->Items(i)), 100u);
        for (size_t i = 0; i < c.Keys.size(); ++i)
            Edit.Redo();
        EXPECT_TRUE(Edit.Lines()->Get(1) == edited) << "redone";
        EXPECT_EQ(LinesOf(Edit).substr(0, 5), "first");
    }
}
