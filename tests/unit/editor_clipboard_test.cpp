// The clipboard on the headless backend: copy, cut and paste in the three modes and across
// them, their undo records, malformed private blocks, a failing clipboard, and the
// standard edit actions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/kxCustomEdit.h"
#include "platform/ActnList.h"
#include "platform/Clipbrd.h"
#include "support/BarLines.h"
#include "support/EditorRecords.h"
#include "support/HeadlessTest.h"

namespace {

// Registering a name again gives the number it already has, so the tests reach the editor's
// private format by its name.
unsigned BlockFormat() {
    return RegisterClipboardFormat("kxEdit Control Block Type");
}

// Returns the stored bytes as they are, with the mode byte and the final NUL that a reading as
// text would not show. The result is empty when GetData fills nothing in.
std::string Block(const THeadlessClipboard& C, unsigned Format) {
    std::string bytes;
    const_cast<THeadlessClipboard&>(C).GetData(Format, bytes);
    return bytes;
}

// Active is where the caret ends up, and it may lie before Anchor, as after a selection made
// backwards. The undo records name the ends in this order, so swapping them changes the expected
// text of a record.
struct TSelection {
    TPoint Anchor, Active;
    TSelectionMode Mode;
};

// Texts are written with a bar between lines, and both the editor's lines and the undo records are
// compared in that form. A test opens a text, selects, fills or breaks the headless clipboard,
// runs the command, and then checks lines, caret, selection, records and clipboard.
class ClipboardTest : public THeadlessTest {
protected:
    void SetUp() override {
        // The base class comes first, as the editor and its window are made on the backend it sets
        // up.
        THeadlessTest::SetUp();
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        // The room for 20 cells matters: the records of pasted whole lines end at column 20.
        Edit->SetBounds(0, 0, 32 + 20 * Edit->CellWidth(), 10 * Edit->LineHeight());
        Edit->HandleNeeded();
        Edit->OnStatusChange = TStatusChangeEvent::FromFunction(
            [this](TObject*, TkxStatusChanges Changes) { Reported += Changes; });
    }
    void Open(const std::string& Bars) { Edit->SetText(TextOf(Bars)); }
    // A selection as the commands make one: the caret at the active end.
    void Select(const TSelection& S) { MakeSelection(*Edit, S.Anchor, S.Active, S.Mode); }
    // A block another editor of ours copied: the mode byte, the text and its NUL.
    void OfferBlock(TSelectionMode Mode, const std::string& Text) {
        Clip.Open();
        Clip.Empty();
        // The plain text lies beside the block, as it does after a copy by the editor. A paste
        // that took it instead of the block would lose the mode, and the column and line cases
        // would fail.
        Clip.SetData(CF_TEXT, Text + '\0');
        Clip.SetData(BlockFormat(), std::string(1, char(Mode)) + Text + '\0');
        Clip.Close();
    }
    // Records are joined with "; " in the order they were made, each with its reason, its two
    // ends, its mode and its text, as in "urDelete (2,1)-(3,2) normal 'bcd|ef'".
    std::string Records() const { return UndoRecords(*Edit->UndoList()); }

    THeadlessClipboard& Clip = Headless.SystemClipboard;
    std::unique_ptr<TkxCustomEdit> Edit;
    TkxStatusChanges Reported;
};

constexpr TSelectionMode Normal = smNormal, Column = smColumn, Line = smLine;

} // namespace

// ---- copy and cut ----------------------------------------------------------------------------

TEST_F(ClipboardTest, CopyOffersThePlainTextAndTheBlockWithItsMode) {
    struct {
        const char* Lines;
        TSelection Sel;
        std::string Text;
    } cases[] = {
        {"abcd|efgh", {{2, 1}, {3, 2}, Normal}, "bcd\r\nef"},
        // Other programs see the column lines padded with spaces, joined by CR LF.
        {"abcdef|x|uvwxyz", {{2, 1}, {4, 3}, Column}, "bc\r\n  \r\nvw"},
        {"a|b|c|d|e", {{1, 2}, {1, 3}, Line}, "b\r\nc\r\n"},
    };
    // The end column of a selection is exclusive: the column block from 2 to 4 takes columns 2 and
    // 3, "bc" and "vw", and two blanks from the line "x", which has nothing there. Whole lines
    // ignore the columns and keep the break after the last line.
    for (const auto& c : cases) {
        Open(c.Lines);
        Select(c.Sel);
        Edit->CopyToClipboard();
        EXPECT_EQ(Block(Clip, CF_TEXT), c.Text + '\0') << c.Lines;
        EXPECT_EQ(Block(Clip, BlockFormat()), char(c.Sel.Mode) + c.Text + '\0') << c.Lines;
        EXPECT_EQ(Clip.OpenDepth(), 0);
        EXPECT_EQ(LinesOf(*Edit), c.Lines) << "copying changes nothing";
        EXPECT_EQ(Edit->UndoList()->Count(), 0);
    }
}

TEST_F(ClipboardTest, WithoutASelectionCopyAndCutLeaveTheClipboardAlone) {
    // A text put there beforehand makes it visible if a command empties the clipboard before it
    // finds that nothing is selected.
    Clip.SetAsText("before");
    Open("abc|def");
    // A column block whose columns agree selects nothing.
    Select({{2, 1}, {2, 2}, Column});
    Edit->CopyToClipboard();
    Edit->CutToClipboard();
    EXPECT_EQ(Clip.GetAsText(), "before");
    EXPECT_FALSE(Clip.HasFormat(BlockFormat()));
    EXPECT_EQ(LinesOf(*Edit), "abc|def");
    EXPECT_EQ(Edit->UndoList()->Count(), 0);
}

TEST_F(ClipboardTest, CutRemovesTheBlockInItsModeWithOneRecord) {
    struct {
        const char* Lines;
        TSelection Sel;
        const char* After;
        TPoint Caret;
        const char* Records;
    } cases[] = {
        {"abcd|efgh",
         {{2, 1}, {3, 2}, Normal},
         "agh",
         {2, 1},
         "urDelete (2,1)-(3,2) normal 'bcd|ef'"},
        {"abcdef|x|uvwxyz",
         {{2, 1}, {4, 3}, Column},
         "adef|x|uxyz",
         {2, 3},
         "urDelete (2,1)-(4,3) column 'bc|  |vw'"},
        {"a|b|c|d", {{1, 3}, {1, 2}, Line}, "a|d", {1, 2}, "urDelete (1,3)-(1,2) line 'b|c|'"},
    };
    for (const auto& c : cases) {
        // The records are compared as a whole, so those of the case before must go first; opening
        // a text adds none.
        Edit->ClearUndoHistory();
        Open(c.Lines);
        Select(c.Sel);
        // The text must be taken before the cut, which leaves no selection to read it from.
        std::string text = Edit->GetSelText();
        Edit->CutToClipboard();
        EXPECT_EQ(LinesOf(*Edit), c.After) << c.Lines;
        EXPECT_EQ(Edit->CaretPoint(), c.Caret) << c.Lines;
        EXPECT_FALSE(Edit->HasSelection());
        EXPECT_EQ(Clip.GetAsText(), text);
        EXPECT_EQ(Records(), c.Records);
        EXPECT_TRUE(Edit->GetModified());
        EXPECT_FALSE(Edit->UndoList()->Locked()) << "the suspension ended";
    }
}

// ---- paste -----------------------------------------------------------------------------------

TEST_F(ClipboardTest, ABlockPastesInItsOwnModeOverAnySelection) {
    // A selection that is replaced gives a record of its own before that of the paste, each in its
    // own mode. The paste record holds its range but no text, so the range must be exact: "XY" put
    // in at (2,1) ends at (4,1). For "column over lines" the deletion leaves "a1|d4", then X goes
    // in before d4 and Y on a new line below.
    struct {
        const char* Name;
        const char* Lines;
        TSelection Sel; // the caret alone when both ends agree
        TSelectionMode BlockMode;
        const char* Text;
        const char* After;
        TPoint Caret;
        const char* Records;
    } cases[] = {
        // A rectangle at the caret; the caret goes below it, to its left column.
        {"column at the caret",
         "abcdef|ghijkl|mnop",
         {{3, 1}, {3, 1}, Normal},
         Column,
         "12\r\n34",
         "ab12cdef|gh34ijkl|mnop",
         {3, 3},
         "urPaste (3,1)-(5,2) column ''"},
        {"column past the last line",
         "abc",
         {{2, 1}, {2, 1}, Normal},
         Column,
         "X\r\nY",
         "aXbc| Y",
         {2, 2},
         "urPaste (2,1)-(3,2) column ''"},
        // Lines that end with a line break go in before the caret line.
        {"lines before the caret line",
         "a|bcd|e",
         {{3, 2}, {3, 2}, Normal},
         Line,
         "L1\r\nL2\r\n",
         "a|L1|L2|bcd|e",
         {1, 4},
         "urPaste (1,2)-(20,3) line ''"},
        {"a last line without its break",
         "a|bcd",
         {{2, 2}, {2, 2}, Normal},
         Line,
         "L1",
         "a|L1|bcd",
         {1, 3},
         "urPaste (1,2)-(20,2) line ''"},
        {"normal over a selection made backwards",
         "abcd|efgh",
         {{3, 2}, {2, 1}, Normal},
         Normal,
         "XY",
         "aXYgh",
         {4, 1},
         "urSelDelete (3,2)-(2,1) normal 'bcd|ef'; urPaste (2,1)-(4,1) normal ''"},
        // The line block is deleted from column 1; the rectangle goes where it was.
        {"column over lines",
         "a1|b2|c3|d4",
         {{2, 2}, {1, 3}, Line},
         Column,
         "X\r\nY",
         "a1|Xd4|Y",
         {1, 3},
         "urSelDelete (2,2)-(1,3) line 'b2|c3|'; urPaste (1,2)-(2,3) column ''"},
    };
    for (const auto& c : cases) {
        Edit->ClearUndoHistory();
        Open(c.Lines);
        Select(c.Sel);
        OfferBlock(c.BlockMode, c.Text);
        Edit->PasteFromClipboard();
        EXPECT_EQ(LinesOf(*Edit), c.After) << c.Name;
        EXPECT_EQ(Edit->CaretPoint(), c.Caret) << c.Name;
        EXPECT_FALSE(Edit->HasSelection()) << c.Name;
        EXPECT_EQ(Records(), c.Records) << c.Name;
        EXPECT_EQ(Clip.OpenDepth(), 0) << c.Name;
    }
}

TEST_F(ClipboardTest, PlainTextPastesAsNormalTextWhateverTheSelectionMode) {
    // Another program's text: only CF_TEXT, its lines broken by a lone LF.
    Open("abcdef|ghijkl");
    // Taking out columns 2 and 3 leaves "adef|gjkl". The text goes in at (2,1), so its second line
    // W is followed by the rest of the first, "def", and the caret stops after W at (2,2).
    Select({{2, 1}, {4, 2}, Column});
    Clip.SetAsText("Z\nW");
    Edit->PasteFromClipboard();
    // The column block is deleted as a column block; the text goes in as normal text, where
    // the block began.
    EXPECT_EQ(LinesOf(*Edit), "aZ|Wdef|gjkl");
    EXPECT_EQ(Edit->CaretPoint(), Point(2, 2));
    EXPECT_EQ(Records(), "urSelDelete (2,1)-(4,2) column 'bc|hi'; urPaste (2,1)-(2,2) normal ''");
    EXPECT_FALSE(Edit->UndoList()->Locked());

    Edit->ClearUndoHistory();
    Open("one");
    Edit->SetCaretPoint(Point(4, 1));
    Edit->SetSelectionStart(Point(4, 1));
    Clip.SetAsText("\r\ntwo\rthree");
    Edit->PasteFromClipboard();
    EXPECT_EQ(LinesOf(*Edit), "one|two|three");
    EXPECT_EQ(Records(), "urPaste (4,1)-(6,3) normal ''");
}

// Undo gives back the bytes before a cut or a paste, and Redo the bytes after it, each in
// one step, whatever the modes of the selection and of the block: blanks that a deletion
// trims from line ends, spaces that a rectangle pads short lines with, and lines that it
// brings past the last line all come and go exactly.
TEST_F(ClipboardTest, UndoAndRedoOfACutOrAPasteGiveBackTheBytesInOneStep) {
    enum TOp { Cut, PasteBlock, PastePlain };
    // Some results depend on blanks. Columns 3 and 4 taken from "ab  cd  " leave "abcd", as the
    // deletion trims the line end, and the rectangle then makes "ab12cd" of it; the line "x" is
    // padded to "x 34". An empty line of a rectangle pads nothing, so "X, YZ, nothing, W" leaves
    // an empty third line. Normal text at column 5 of "ab" first needs two blanks.
    struct {
        const char* Name;
        const char* Lines;
        TSelection Sel; // the caret alone when both ends agree
        TOp Op;
        TSelectionMode BlockMode;
        const char* Text;
        const char* After;
    } cases[] = {
        // The text goes in at the column block's top left corner, where the block was.
        {"plain text over a column block",
         "abcdef|ghijkl",
         {{2, 1}, {4, 2}, Column},
         PastePlain,
         Normal,
         "Z\nW",
         "aZ|Wdef|gjkl"},
        {"plain text over a column block selected from below",
         "abcdef|ghijkl|mnopqr",
         {{4, 3}, {2, 2}, Column},
         PastePlain,
         Normal,
         "Z",
         "abcdef|gZjkl|mpqr"},
        {"a rectangle over a column block with blanks at the line ends",
         "ab  cd  |x|uvwxyz",
         {{3, 1}, {5, 3}, Column},
         PasteBlock,
         Column,
         "12\r\n34\r\n56",
         "ab12cd|x 34|uv56yz"},
        {"a rectangle of lines of different widths",
         "abcdef|ghijkl",
         {{3, 1}, {3, 1}, Normal},
         PasteBlock,
         Column,
         "12\r\n345",
         "ab12cdef|gh345ijkl"},
        {"a rectangle past the last line",
         "abc",
         {{2, 1}, {2, 1}, Normal},
         PasteBlock,
         Column,
         "X\r\nYZ\r\n\r\nW",
         "aXbc| YZ|| W"},
        {"a rectangle over lines at the end of the text",
         "a|b|c",
         {{1, 2}, {1, 3}, Line},
         PasteBlock,
         Column,
         "12\r\n34\r\n56",
         "a|12|34|56"},
        {"whole lines over a run that ends in blanks",
         "one  |two|three",
         {{6, 1}, {4, 2}, Normal},
         PasteBlock,
         Line,
         "L1\r\nL2\r\n",
         "L1|L2|one|three"},
        {"a last line without its break before a line that ends in blanks",
         "bcd  |e",
         {{2, 1}, {2, 1}, Normal},
         PasteBlock,
         Line,
         "L1",
         "L1|bcd  |e"},
        {"whole lines over the last lines",
         "one|two|three",
         {{2, 2}, {1, 3}, Line},
         PasteBlock,
         Line,
         "L1\r\nL2",
         "one|L1|L2"},
        {"whole lines over every line",
         "one|two",
         {{1, 1}, {2, 2}, Line},
         PasteBlock,
         Line,
         "L1\r\nL2\r\n",
         "L1|L2"},
        {"plain text over the last lines",
         "one|two|three",
         {{2, 2}, {1, 3}, Line},
         PastePlain,
         Normal,
         "X",
         "one|X"},
        {"normal text past the end of the line",
         "ab|cd",
         {{5, 1}, {5, 1}, Normal},
         PasteBlock,
         Normal,
         "x\r\ny",
         "ab  x|y|cd"},
        {"plain text over whole lines",
         "a|b  |c",
         {{3, 2}, {1, 2}, Line},
         PastePlain,
         Normal,
         "X\r\n",
         "a|X|c"},
        {"a run of text over a column block past short lines",
         "abcdef|x|uvwxyz",
         {{2, 1}, {4, 3}, Column},
         PasteBlock,
         Normal,
         "1\r\n2",
         "a1|2def|x|uxyz"},
        {"cut a column block of blanks past the line ends",
         "abc   |x  |uvwxyz",
         {{4, 1}, {7, 3}, Column},
         Cut,
         Normal,
         "",
         "abc|x|uvw"},
        {"cut a run whose line break joins a line that ends in blanks",
         "one  |two|three",
         {{6, 1}, {4, 2}, Normal},
         Cut,
         Normal,
         "",
         "one|three"},
        {"cut whole lines down to the last",
         "one|two  |three  ",
         {{2, 3}, {1, 2}, Line},
         Cut,
         Normal,
         "",
         "one"},
        {"cut every line", "one|two", {{1, 1}, {2, 2}, Line}, Cut, Normal, "", ""},
    };
    for (const auto& c : cases) {
        Edit->ClearUndoHistory();
        Open(c.Lines);
        Select(c.Sel);
        if (c.Op == PasteBlock)
            OfferBlock(c.BlockMode, c.Text);
        else
            Clip.SetAsText(c.Text);
        // The whole text is compared and not the form with bars, so that line breaks and blanks at
        // line ends count byte for byte.
        std::string before = Edit->GetText();
        if (c.Op == Cut)
            Edit->CutToClipboard();
        else
            Edit->PasteFromClipboard();
        EXPECT_EQ(LinesOf(*Edit), c.After) << c.Name;
        std::string after = Edit->GetText();
        Edit->Undo();
        EXPECT_EQ(Edit->GetText(), before) << c.Name << ": undone";
        // Replacing a selection makes two records, the deletion and the paste, and one Undo must
        // take back both. The history was cleared at the start of the case, so anything left to
        // undo here belongs to this command.
        EXPECT_FALSE(Edit->CanUndo()) << c.Name << ": undone in one step";
        Edit->Redo();
        EXPECT_EQ(Edit->GetText(), after) << c.Name << ": redone";
        EXPECT_FALSE(Edit->CanRedo()) << c.Name << ": redone in one step";
        // The second Undo checks that Redo put back records that can be undone again, with the
        // right ranges and texts.
        Edit->Undo();
        EXPECT_EQ(Edit->GetText(), before) << c.Name << ": undone again";
    }
}

// The record of whole lines pasted names a column past the first, whatever the window's
// width; with none, one pasted line would be no selection to take out.
TEST_F(ClipboardTest, WholeLinesPastedInAWindowWithoutRoomForTextAreUndone) {
    // A window one pixel wide is narrower than the 32 pixels before the text, so no column fits in
    // it.
    Edit->SetBounds(0, 0, 1, 10 * Edit->LineHeight());
    Open("a|b");
    Select({{1, 2}, {1, 2}, Normal});
    OfferBlock(Line, "L1\r\n");
    Edit->PasteFromClipboard();
    // Stops here if the paste itself went wrong, since the undo below would then prove nothing.
    ASSERT_EQ(LinesOf(*Edit), "a|L1|b");
    Edit->Undo();
    EXPECT_EQ(LinesOf(*Edit), "a|b");
}

TEST_F(ClipboardTest, AnEmptyClipboardPastesNothingButReportsTheSelection) {
    Open("abc");
    Select({{1, 1}, {3, 1}, Normal});
    // Reported gathers changes from the moment the editor is set up, so it is emptied after the
    // selection is made and then holds just what the paste reports.
    Reported = {};
    Edit->PasteFromClipboard();
    EXPECT_EQ(LinesOf(*Edit), "abc");
    EXPECT_TRUE(Edit->HasSelection());
    EXPECT_TRUE(Reported.Contains(chgSelection));
    EXPECT_EQ(Edit->UndoList()->Count(), 0);
}

TEST_F(ClipboardTest, MalformedBlocksAreReadOnlyUpToTheirEnd) {
    // Another program may put any bytes under the block's name.
    struct {
        const char* Name;
        // The strings are built with an explicit length, because a literal alone would end at its
        // first NUL and lose the bytes under test.
        std::string Bytes;
        const char* After;
    } cases[] = {
        {"empty", std::string(), "abc|def"},
        {"a mode byte alone", std::string("\x01", 1), "abc|def"},
        {"no text before the NUL", std::string("\x01\0", 2), "abc|def"},
        {"a mode that is none", std::string("\x07XY\0", 4), "aXYbc|def"},
        {"a mode that is none, no NUL", std::string("\xFFZ", 2), "aZbc|def"},
        {"a column block without its NUL", std::string("\x01X\r\nY", 5), "aXbc|dYef"},
        {"bytes after the NUL", std::string("\x00Q\0junk", 7), "aQbc|def"},
    };
    // The first byte is the mode and the text runs to the first NUL, or to the end of the data if
    // there is none. A mode byte that names no mode pastes as normal text: 7 with "XY" gives
    // "aXYbc". With mode byte 1 the X and Y go in at column 2 of two lines, "aXbc|dYef".
    for (const auto& c : cases) {
        Edit->ClearUndoHistory();
        Open("abc|def");
        Select({{2, 1}, {2, 1}, Normal});
        Clip.Open();
        Clip.Empty();
        // The private format is offered alone, so no plain text can take the place of a block that
        // yields nothing.
        Clip.SetData(BlockFormat(), c.Bytes);
        Clip.Close();
        Edit->PasteFromClipboard();
        EXPECT_EQ(LinesOf(*Edit), c.After) << c.Name;
        // A block without text must leave no record either. The expected text is made a string so
        // that its characters are compared and not two pointers.
        EXPECT_EQ(Edit->UndoList()->Count(), std::string(c.After) == "abc|def" ? 0 : 1) << c.Name;
    }
    // A block without text does not delete the selection either.
    Open("abc|def");
    Select({{1, 1}, {2, 2}, Normal});
    Clip.Open();
    Clip.Empty();
    // Here the block is a mode byte and a NUL. Had the selection been deleted before the text was
    // looked at, "ef" would be left.
    Clip.SetData(BlockFormat(), std::string("\x00\0", 2));
    Clip.Close();
    Edit->PasteFromClipboard();
    EXPECT_EQ(LinesOf(*Edit), "abc|def");
    EXPECT_TRUE(Edit->HasSelection());
}

// ---- a failing clipboard ------------------------------------------------------------------------

TEST_F(ClipboardTest, AFailedCopyReportsItAndCutThenRemovesNothing) {
    struct {
        const char* Name;
        // The two rows show the order of a copy: the plain text is set first, so when it fails
        // nothing is on the clipboard, and when the block fails the text already set remains.
        unsigned Failing;
        bool TextStays; // the plain text is on the clipboard afterwards
    } cases[] = {
        {"the plain text", CF_TEXT, false},
        {"the block beside it", BlockFormat(), true},
    };
    for (bool cut : {false, true})
        for (const auto& c : cases) {
            std::string name = std::string(cut ? "cut, " : "copy, ") + c.Name;
            Edit->ClearUndoHistory();
            Clip.Reset();
            // The old text has to be in place before the failure is switched on, as it is offered
            // in the plain text format too.
            Clip.SetAsText("before");
            Clip.FailSetData = {c.Failing};
            Open("abc|def");
            Select({{2, 1}, {3, 2}, Normal});
            try {
                if (cut)
                    Edit->CutToClipboard();
                else
                    Edit->CopyToClipboard();
                // Reached when the command returns without an exception; a cut that got this far
                // would already have removed the selection.
                ADD_FAILURE() << name << ": no error";
            } catch (const EkxEditError& e) {
                EXPECT_STREQ(e.what(), "Clipboard copy operation failed") << name;
            }
            EXPECT_EQ(Clip.OpenDepth(), 0) << name << ": the clipboard was closed";
            // By then the clipboard was emptied: the old text is gone either way.
            EXPECT_EQ(Clip.GetAsText(), c.TextStays ? "bc\r\nde" : "") << name;
            EXPECT_FALSE(Clip.HasFormat(BlockFormat())) << name;
            EXPECT_EQ(LinesOf(*Edit), "abc|def") << name;
            EXPECT_TRUE(Edit->HasSelection()) << name;
            EXPECT_EQ(Edit->UndoList()->Count(), 0) << name;
        }
}

TEST_F(ClipboardTest, AnUnreadableClipboardFailsThePasteAndChangesNothing) {
    for (bool block : {true, false}) {
        Open("abc|def");
        Select({{2, 1}, {3, 2}, Normal});
        if (block)
            OfferBlock(Normal, "XY");
        else
            Clip.SetAsText("XY");
        // The failing format is the one the paste is going to read: the private block if there is
        // one, else the plain text. The data is read before the selection is deleted, which is why
        // the text, the selection and the undo list stay as they were.
        Clip.FailGetData = {block ? BlockFormat() : CF_TEXT};
        try {
            Edit->PasteFromClipboard();
            ADD_FAILURE() << "no error";
        } catch (const EkxEditError& e) {
            // The message is compared to the letter; it ends with a full stop, while the one for
            // copying has none.
            EXPECT_STREQ(e.what(), "Clipboard paste operation failed.");
        }
        EXPECT_EQ(Clip.OpenDepth(), 0);
        EXPECT_EQ(LinesOf(*Edit), "abc|def");
        EXPECT_TRUE(Edit->HasSelection());
        EXPECT_EQ(Edit->UndoList()->Count(), 0);
        Clip.Reset();
    }
}

TEST_F(ClipboardTest, CanPasteFollowsTheFormatsOffered) {
    EXPECT_FALSE(Edit->CanPaste());
    Clip.SetAsText("x");
    EXPECT_TRUE(Edit->CanPaste());
    Clip.Open();
    Clip.Empty();
    Clip.SetData(BlockFormat(), std::string("\x00y\0", 3));
    Clip.Close();
    EXPECT_TRUE(Edit->CanPaste()) << "the block alone";
    Clip.Open();
    Clip.Empty();
    // Either of the two formats is enough for a paste, but a format the editor does not read must
    // not enable it, even though the clipboard is not empty.
    Clip.SetData(RegisterClipboardFormat("Some Other Format"), "z");
    Clip.Close();
    EXPECT_FALSE(Edit->CanPaste());
}

// ---- the standard edit actions ------------------------------------------------------------------

TEST_F(ClipboardTest, EditActionsRunTheirCommands) {
    struct {
        const char* Name;
        std::unique_ptr<TBasicAction> Action;
        const char* After;
        const char* ClipboardText;
        bool Selected;
    } cases[] = {
        {"cut", std::make_unique<TEditCut>(nullptr), "a|def", "bc", false},
        {"copy", std::make_unique<TEditCopy>(nullptr), "abc|def", "bc", true},
        {"paste", std::make_unique<TEditPaste>(nullptr), "aQ|def", "Q", false},
        // Del: the selection goes, the clipboard stays as it was.
        {"delete", std::make_unique<TEditDelete>(nullptr), "a|def", "Q", false},
        {"select all", std::make_unique<TEditSelectAll>(nullptr), "abc|def", "Q", true},
    };
    // The clipboard is set to "Q" anew for each action, so "bc" found there afterwards comes from
    // this cut or copy. The table owns its actions, hence the loop by reference.
    for (auto& c : cases) {
        Open("abc|def");
        Select({{2, 1}, {4, 1}, Normal});
        Clip.SetAsText("Q");
        EXPECT_TRUE(Edit->ExecuteAction(c.Action.get())) << c.Name;
        EXPECT_EQ(LinesOf(*Edit), c.After) << c.Name;
        EXPECT_EQ(Clip.GetAsText(), c.ClipboardText) << c.Name;
        EXPECT_EQ(Edit->HasSelection(), c.Selected) << c.Name;
    }
    TEditUndo undo(nullptr);
    EXPECT_TRUE(Edit->ExecuteAction(&undo)) << "an edit action is always taken";
    TBasicAction other(nullptr);
    EXPECT_FALSE(Edit->ExecuteAction(&other)) << "other actions go to the inherited handler";
}

TEST_F(ClipboardTest, EditActionsAreUpdatedOnlyWhileTheEditorHasTheFocus) {
    TEditCut cut(nullptr);
    TEditCopy copy(nullptr);
    TEditPaste paste(nullptr);
    TEditDelete del(nullptr);
    TEditUndo undo(nullptr);
    TEditSelectAll all(nullptr);
    TBasicAction* actions[] = {&cut, &copy, &paste, &del, &undo, &all};
    Open("abc");
    Select({{1, 1}, {3, 1}, Normal});
    // All actions start out disabled, so that one enabled without the focus would be noticed
    // below.
    for (TBasicAction* a : actions)
        a->Enabled = false;
    for (TBasicAction* a : actions)
        EXPECT_FALSE(Edit->UpdateAction(a)) << a->ClassName() << " without the focus";
    for (TBasicAction* a : actions)
        EXPECT_FALSE(a->Enabled) << a->ClassName() << " left alone";

    THeadlessBackend::WindowOf(Edit.get())->Focus(true);
    for (TBasicAction* a : actions)
        EXPECT_TRUE(Edit->UpdateAction(a)) << a->ClassName();
    // A selection, nothing to paste, nothing to undo.
    EXPECT_TRUE(cut.Enabled && copy.Enabled && del.Enabled && all.Enabled);
    EXPECT_FALSE(paste.Enabled || undo.Enabled);

    // Replacing the selected "ab" with "x" drops the selection and makes an undo record in one go,
    // and with a text on the clipboard the states of cut, copy, paste and undo all turn round.
    Edit->SetSelText("x");
    Clip.SetAsText("y");
    for (TBasicAction* a : actions)
        Edit->UpdateAction(a);
    EXPECT_FALSE(cut.Enabled || copy.Enabled);
    // Delete stays enabled without a selection, unlike cut and copy.
    EXPECT_TRUE(paste.Enabled && undo.Enabled && del.Enabled && all.Enabled);
    TBasicAction other(nullptr);
    EXPECT_FALSE(Edit->UpdateAction(&other));
}
