// The selection on the headless backend: its ends and their limits, its text in the three
// modes, the block replacement across modes, its undo records, the marks it moves, the
// double-byte rules and the column limit of long lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "platform/CodePage.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/BarLines.h"
#include "support/EditorOptions.h"
#include "support/MarkModel.h"

namespace {

std::string Str(TPoint P) {
    return "(" + std::to_string(P.X) + "," + std::to_string(P.Y) + ")";
}

struct TRecorder {
    int StatusCalls = 0;
    int Changes = 0;
    void OnStatus(TObject*, TkxStatusChanges) { ++StatusCalls; }
    void OnChange(TObject*) { ++Changes; }
};

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->OnStatusChange = TStatusChangeEvent::Bind<&TRecorder::OnStatus>(&Recorder);
        Edit->OnChange = TNotifyEvent::Bind<&TRecorder::OnChange>(&Recorder);
    }
    void TearDown() override { SetACP(1252); }
    void Open(const std::string& Bars) { Edit->SetText(TextOf(Bars)); }
    void ShowWindow(int Columns = 20, int Rows = 10) {
        Edit->SetBounds(0, 0, 32 + Columns * Edit->CellWidth(), Rows * Edit->LineHeight());
        Edit->HandleNeeded();
        Window = THeadlessBackend::WindowOf(Edit.get());
        ASSERT_NE(Window, nullptr);
        Window->ClearRecord();
    }
    // A selection as the commands make one: anchor first, then the active end and the
    // caret with it.
    void Select(TPoint Anchor, TPoint Active, TSelectionMode Mode) {
        Edit->SetSelectionMode(Mode);
        Edit->SetCaretPoint(Active);
        Edit->SetSelectionStart(Anchor);
        Edit->SetSelectionEnd(Active);
    }
    void SetOption(TkxEditorOption Option, bool On) { SetEditorOption(*Edit, Option, On); }
    // The lines whose rows the recorded invalidations cover, as "first-last".
    std::string InvalidatedRows() {
        if (Window->Invalidations.empty())
            return "none";
        int top = INT_MAX, bottom = 0;
        for (const auto& i : Window->Invalidations) {
            top = std::min(top, i.R.Top);
            bottom = std::max(bottom, i.R.Bottom);
        }
        int h = Edit->LineHeight();
        return std::to_string(top / h + Edit->TopLine()) + "-" +
               std::to_string((bottom - 1) / h + Edit->TopLine());
    }

    std::unique_ptr<TkxCustomEdit> Edit;
    TRecorder Recorder;
    THeadlessWindow* Window = nullptr;
};

} // namespace

// ---- the ends -------------------------------------------------------------------------------

TEST_F(SelectionTest, EndsAreClampedToTheTextAndInNormalModeToTheLine) {
    struct {
        TSelectionMode Mode;
        TPoint Start, End;
        TPoint WantStart, WantEnd;
    } cases[] = {
        {smNormal, {10, 1}, {0, 9}, {4, 1}, {1, 2}},
        {smNormal, {-5, -5}, {3, 2}, {1, 1}, {3, 2}},
        {smNormal, {2, 1}, {99, 2}, {2, 1}, {6, 2}},
        {smColumn, {10, 1}, {5000, 2}, {10, 1}, {1024, 2}},
        {smColumn, {0, 0}, {7, 40}, {1, 1}, {7, 2}},
        {smLine, {10, 1}, {30, 2}, {10, 1}, {30, 2}},
    };
    Open("abc|defgh");
    for (const auto& c : cases) {
        Edit->SetSelectionMode(c.Mode);
        Edit->SetSelectionStart(c.Start);
        Edit->SetSelectionEnd(c.End);
        EXPECT_EQ(Edit->SelectionStart(), c.WantStart) << c.Mode << " " << Str(c.Start);
        EXPECT_EQ(Edit->SelectionEnd(), c.WantEnd) << c.Mode << " " << Str(c.End);
    }
}

TEST_F(SelectionTest, TheStartCollapsesAndTheEndMovesOnlyTheActiveEnd) {
    Open("one|two|three");
    Edit->SetSelectionStart(Point(2, 3));
    Edit->SetSelectionEnd(Point(1, 1));
    EXPECT_EQ(Edit->SelectionStart(), Point(1, 1)) << "the ends come in text order";
    EXPECT_EQ(Edit->SelectionEnd(), Point(2, 3));
    Edit->SetSelectionEnd(Point(3, 2));
    EXPECT_EQ(Edit->SelectionStart(), Point(3, 2));
    EXPECT_EQ(Edit->SelectionEnd(), Point(2, 3)) << "the anchor stays";
    Edit->SetSelectionStart(Point(2, 2));
    EXPECT_FALSE(Edit->HasSelection());
    EXPECT_EQ(Edit->SelectionEnd(), Point(2, 2));
}

TEST_F(SelectionTest, NoSelectionStopsTheEndButNotTheStart) {
    Open("one|two");
    SetOption(kxeoNoSelection, true);
    Recorder.StatusCalls = 0;
    Edit->SetSelectionEnd(Point(3, 2));
    EXPECT_FALSE(Edit->HasSelection());
    EXPECT_EQ(Recorder.StatusCalls, 0);
    Edit->SetSelectionStart(Point(2, 2));
    EXPECT_EQ(Edit->SelectionStart(), Point(2, 2));
    EXPECT_EQ(Recorder.StatusCalls, 1);
    Edit->SetSelectionStart(Point(2, 2));
    EXPECT_EQ(Recorder.StatusCalls, 1) << "collapsing where it already is reports nothing";
}

TEST_F(SelectionTest, MovingAnEndRepaintsTheLinesWhoseLookChanges) {
    struct {
        const char* Name;
        TSelectionMode Mode;
        TPoint Anchor, Active;
        bool WriteStart;
        TPoint To;
        std::string Rows;
    } cases[] = {
        {"normal end down", smNormal, {2, 2}, {2, 3}, false, {1, 6}, "3-6"},
        {"normal end up past the anchor", smNormal, {2, 4}, {2, 5}, false, {1, 2}, "2-5"},
        {"column end to another column", smColumn, {2, 2}, {4, 5}, false, {6, 3}, "2-5"},
        {"column end down in the same column", smColumn, {2, 2}, {4, 5}, false, {4, 7}, "5-7"},
        {"column of equal columns grows no block", smColumn, {3, 2}, {3, 5}, false, {3, 8}, "none"},
        {"start over a selection", smNormal, {1, 3}, {2, 5}, true, {1, 8}, "3-8"},
        {"start without a selection", smNormal, {1, 3}, {1, 3}, true, {1, 8}, "none"},
    };
    for (const auto& c : cases) {
        Open("a1234|b1234|c1234|d1234|e1234|f1234|g1234|h1234|i1234");
        ShowWindow();
        Edit->SetSelectionMode(c.Mode);
        Edit->SetSelectionStart(c.Anchor);
        Edit->SetSelectionEnd(c.Active);
        Window->ClearRecord();
        if (c.WriteStart)
            Edit->SetSelectionStart(c.To);
        else
            Edit->SetSelectionEnd(c.To);
        EXPECT_EQ(InvalidatedRows(), c.Rows) << c.Name;
    }
}

// ---- the selected text ------------------------------------------------------------------------

TEST_F(SelectionTest, SelTextInTheThreeModes) {
    struct {
        const char* Lines;
        TSelectionMode Mode;
        TPoint Anchor, Active;
        std::string Want;
        TSelectionMode ReadMode = TSelectionMode(0xFF); // the selecting mode unless given
    } cases[] = {
        // Normal: one line, two lines, the same with the anchor after the active end.
        {"abcd|efgh", smNormal, {2, 1}, {4, 1}, "bc"},
        {"abcd|efgh", smNormal, {2, 1}, {3, 2}, "bcd\r\nef"},
        {"abcd|efgh", smNormal, {3, 2}, {2, 1}, "bcd\r\nef"},
        // Normal: whole lines between, an empty one among them; to the end of the text.
        {"ab|cd||ef", smNormal, {2, 1}, {2, 4}, "b\r\ncd\r\n\r\ne"},
        {"ab|cd", smNormal, {1, 1}, {3, 2}, "ab\r\ncd"},
        // Normal, read from ends past a line's end (as a column selection leaves them).
        {"ab|cdef", smColumn, {5, 1}, {3, 2}, "\r\ncd", smNormal},
        {"ab|cd", smColumn, {2, 1}, {9, 2}, "b\r\ncd", smNormal},
        // Column: short lines padded, with the anchor on either side, past every line's end.
        {"abcdef|x|uvwxyz", smColumn, {2, 1}, {4, 3}, "bc\r\n  \r\nvw"},
        {"abcdef|x|uvwxyz", smColumn, {4, 1}, {2, 3}, "bc\r\n  \r\nvw"},
        {"ab|c", smColumn, {5, 1}, {7, 2}, "  \r\n  "},
        // Column of equal columns: no selection however many lines.
        {"abcdef|x|uvwxyz", smColumn, {3, 1}, {3, 3}, ""},
        // Lines: inside the text, to its last line, one line whatever the columns.
        {"l1|l2|l3|l4|l5", smLine, {1, 2}, {1, 3}, "l2\r\nl3\r\n"},
        {"l1|l2|l3|l4|l5", smLine, {2, 4}, {1, 5}, "l4\r\nl5"},
        {"l1|l2|l3", smLine, {3, 2}, {1, 2}, "l2\r\n"},
    };
    for (const auto& c : cases) {
        Open(c.Lines);
        Select(c.Anchor, c.Active, c.Mode);
        if (c.ReadMode != TSelectionMode(0xFF))
            Edit->SetSelectionMode(c.ReadMode);
        std::string name = c.Lines + (" " + Str(c.Anchor)) + "-" + Str(c.Active);
        EXPECT_EQ(Edit->HasSelection(), !c.Want.empty()) << name;
        EXPECT_EQ(Edit->GetSelText(), c.Want) << name;
    }
}

TEST_F(SelectionTest, SelectAllCoversTheWholeText) {
    Open("alpha|beta|");
    Edit->SelectAll();
    EXPECT_EQ(Edit->GetSelText(), "alpha\r\nbeta\r\n");
    EXPECT_EQ(Edit->CaretPoint(), Point(1, 3));
    Edit->SetSelText("");
    EXPECT_EQ(LinesOf(*Edit), "");
    EXPECT_EQ(Edit->LineCount(), 1);
}

// ---- block replacement --------------------------------------------------------------------------

namespace {

// A selection to start from; At is none, with the caret at (X, Y).
struct TSel {
    TSelectionMode Mode;
    TPoint Anchor, Active;
};
TSel At(int X, int Y) {
    return {smNormal, Point(X, Y), Point(X, Y)};
}

} // namespace

TEST_F(SelectionTest, ReplaceSelectionAcrossModes) {
    struct {
        const char* Lines;
        TSel From;
        TSelectionMode Mode; // of the text inserted
        const char* Text;
        const char* Want;
        TPoint Caret;
        bool PastEol = true;
    } cases[] = {
        // A normal selection replaced by text with a lone LF; over three lines, deleted.
        {"abcd|efgh", {smNormal, {2, 1}, {4, 1}}, smNormal, "x\ny", "ax|yd|efgh", {2, 2}},
        {"abcd|efgh|ijkl", {smNormal, {3, 1}, {2, 3}}, smNormal, nullptr, "abjkl", {3, 1}},
        // The joined line loses its trailing blanks, unless the caret keeps to the text.
        {"ab  |cd|ef", {smNormal, {5, 1}, {3, 2}}, smNormal, "", "ab|ef", {5, 1}},
        {"ab  |cd|ef", {smNormal, {5, 1}, {3, 2}}, smNormal, "", "ab  |ef", {5, 1}, false},
        // A column block and lines into a normal selection.
        {"abcd|efgh", {smNormal, {2, 1}, {3, 1}}, smColumn, "XY\r\nZW", "aXYcd|eZWfgh", {4, 2}},
        {"abcd|efgh", {smNormal, {2, 1}, {4, 1}}, smLine, "X\r\n", "X|ad|efgh", {1, 2}},
        // A column block deleted, with the active end below and above; no blanks are left.
        {"abcdef|x|uvwxyz", {smColumn, {2, 1}, {4, 3}}, smNormal, nullptr, "adef|x|uxyz", {2, 3}},
        {"abcdef|x|uvwxyz", {smColumn, {4, 3}, {2, 1}}, smNormal, nullptr, "adef|x|uxyz", {2, 1}},
        {"ab  cd|abcdef", {smColumn, {5, 1}, {7, 2}}, smNormal, nullptr, "ab|abcd", {5, 2}},
        // Normal text and a column block into a column selection: both go in on the line of
        // the active end.
        {"abcdef|uvwxyz", {smColumn, {2, 1}, {4, 2}}, smNormal, "Q", "adef|uQxyz", {3, 2}},
        {"abcd|uvwx", {smColumn, {2, 1}, {4, 2}}, smColumn, "12\r\n34", "ad|u12x| 34", {4, 3}},
        // Lines deleted: inside the text; to its end, which leaves no empty line behind; all,
        // which leaves the one line a text has.
        {"l1|l2|l3|l4|l5", {smLine, {1, 2}, {1, 3}}, smNormal, nullptr, "l1|l4|l5", {1, 2}},
        {"l1|l2|l3|l4|l5", {smLine, {2, 4}, {1, 5}}, smNormal, nullptr, "l1|l2|l3", {1, 3}},
        // Replaced by text at the end: it takes their place on a line of its own; whole lines
        // end the text themselves.
        {"l1|l2|l3", {smLine, {1, 2}, {1, 3}}, smNormal, "x", "l1|x", {2, 2}},
        {"l1|l2|l3", {smLine, {1, 2}, {1, 3}}, smLine, "x\r\ny\r\n", "l1|x|y", {1, 3}},
        {"l1|l2|l3", {smLine, {1, 1}, {1, 3}}, smLine, "x\r\n", "x", {1, 1}},
        {"l1|l2|l3", {smLine, {1, 1}, {2, 3}}, smNormal, nullptr, "", {1, 1}},
        {"l1|l2|l3", {smLine, {1, 2}, {3, 2}}, smLine, "new\r\n", "l1|new|l3", {1, 3}},
        // Column text at the caret: below the last line, into short lines, over an empty
        // segment.
        {"12345|6789|xy", At(3, 2), smColumn, "a\r\nb\r\nc", "12345|67a89|xyb|  c", {4, 4}},
        {"ab|c", At(3, 1), smColumn, "X\r\nYZ", "abX|c YZ", {5, 2}},
        {"abc|def|ghi", At(2, 1), smColumn, "X\r\n\r\nY", "aXbc|def|gYhi", {3, 3}},
        // Lines at the caret: before the caret line; with a head for the caret line.
        {"l1|l2", At(2, 2), smLine, "x\r\ny\r\n", "l1|x|y|l2", {1, 4}},
        {"l1|l2", At(1, 2), smLine, "x\r\nz", "l1|x|zl2", {2, 3}},
        // Normal text at the caret: past the line end; starting and ending with a break;
        // with every kind of break; cut at a NUL.
        {"ab", At(5, 1), smNormal, "X", "ab  X", {6, 1}},
        {"abcd", At(3, 1), smNormal, "\r\nX", "ab|Xcd", {2, 2}},
        {"abcd", At(3, 1), smNormal, "X\r\n", "abX|cd", {1, 2}},
        {"ab", At(2, 1), smNormal, "1\r2\n3\r\n4", "a1|2|3|4b", {2, 4}},
        {"ab", At(2, 1), smNormal, "X\0Y", "aXb", {3, 1}},
    };
    for (const auto& c : cases) {
        Open(c.Lines);
        SetOption(kxeoScrollPastEol, c.PastEol);
        Select(c.From.Anchor, c.From.Active, c.From.Mode);
        Edit->ReplaceSelection(c.Mode, c.Text, nullptr);
        std::string name = c.Lines + (" " + Str(c.From.Anchor)) + "-" + Str(c.From.Active) + " + " +
                           (c.Text ? c.Text : "nothing");
        EXPECT_EQ(LinesOf(*Edit), c.Want) << name;
        EXPECT_EQ(Edit->CaretPoint(), c.Caret) << name;
        EXPECT_FALSE(Edit->HasSelection()) << name;
        EXPECT_EQ(Edit->SelectionStart().Y, Edit->CaretY()) << name << ": at the caret";
    }
}

TEST_F(SelectionTest, AColumnInsertionTellsTheLengthOfItsLastSegment) {
    struct {
        const char* Text;
        int Want;
    } cases[] = {{"a\r\nbcd", 3}, {"ab\r\n", 0}, {"abcd", 4}, {"\r\n\r\nxy", 2}};
    for (const auto& c : cases) {
        Open("one|two|three");
        int length = -1;
        Edit->ReplaceSelection(smColumn, c.Text, &length);
        EXPECT_EQ(length, c.Want) << c.Text;
    }
    Open("one|two|three");
    Edit->ReplaceSelection(smColumn, "a\r\nb", nullptr); // no length asked for
    EXPECT_EQ(LinesOf(*Edit), "aone|btwo|three");
}

TEST_F(SelectionTest, TheCaretMovedByAnInsertionIsReportedAndPlaced) {
    Open("abc|def");
    ShowWindow();
    Window->Focus(true);
    Edit->SetCaretPoint(Point(2, 1));
    Recorder.StatusCalls = 0;
    struct TChanges {
        std::vector<uint32_t> Calls;
        void OnStatus(TObject*, TkxStatusChanges C) { Calls.push_back(C.Bits()); }
    } changes;
    Edit->OnStatusChange = TStatusChangeEvent::Bind<&TChanges::OnStatus>(&changes);
    Edit->ReplaceSelection(smNormal, "x\r\nyz", nullptr);
    ASSERT_EQ(Edit->CaretPoint(), Point(3, 2));
    ASSERT_EQ(changes.Calls.size(), 1u) << "one report when the lock ends";
    TkxStatusChanges reported = TkxStatusChanges::FromBits(changes.Calls[0]);
    EXPECT_TRUE(reported.Contains(chgCaretColumn));
    EXPECT_TRUE(reported.Contains(chgCaretLine));
    TPoint at = Edit->CaretPosToPixel(Point(3, 2));
    EXPECT_EQ(Window->Caret.X, at.X + Edit->CaretShapeOffset().X);
    EXPECT_EQ(Window->Caret.Y, at.Y + Edit->CaretShapeOffset().Y);
}

TEST_F(SelectionTest, MarksFollowTheLinesOfAReplacement) {
    struct {
        TSel From;
        TSelectionMode Mode;
        const char* Text;
        std::vector<int> Want; // for marks on lines 1 to 6
    } cases[] = {
        // Deleted: a normal block of lines 2 to 4, those lines, lines 1 to 2, the last two
        // lines (the last one is emptied), a column block. The marks of whole lines gone go
        // to the line in their place.
        {{smNormal, {2, 2}, {2, 4}}, smNormal, nullptr, {1, 2, 2, 2, 3, 4}},
        {{smLine, {1, 2}, {1, 4}}, smNormal, nullptr, {1, 2, 2, 2, 2, 3}},
        {{smLine, {1, 1}, {1, 2}}, smNormal, nullptr, {1, 1, 1, 2, 3, 4}},
        {{smLine, {1, 5}, {1, 6}}, smNormal, nullptr, {1, 2, 3, 4, 5, 5}},
        {{smColumn, {1, 2}, {2, 4}}, smNormal, nullptr, {1, 2, 3, 4, 5, 6}},
        // Inserted: two line breaks at line 3, a line before line 5, a column block.
        {At(2, 3), smNormal, "a\r\nb\r\nc", {1, 2, 5, 6, 7, 8}},
        {At(1, 5), smLine, "new\r\n", {1, 2, 3, 4, 6, 7}},
        {At(1, 2), smColumn, "a\r\nb", {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Open("l1|l2|l3|l4|l5|l6");
        std::vector<TMark*> marks = MarkEveryLine(*Edit, 6);
        Select(c.From.Anchor, c.From.Active, c.From.Mode);
        Edit->ReplaceSelection(c.Mode, c.Text, nullptr);
        std::vector<int> lines;
        for (TMark* mark : marks)
            lines.push_back(mark->Line());
        EXPECT_EQ(lines, c.Want) << Str(c.From.Anchor) << "-" << Str(c.From.Active) << " + "
                                 << (c.Text ? c.Text : "nothing");
    }
}

namespace {

// A mark that fails when it is moved, to break a replacement half-way.
class TFailingMark : public TMark {
public:
    using TMark::TMark;
    void SetLine(int Value) override {
        if (Armed)
            throw std::runtime_error("mark");
        TMark::SetLine(Value);
    }
    bool Armed = false;
};

} // namespace

TEST_F(SelectionTest, AFailedReplacementStillEndsItsLockAndUpdate) {
    Open("l1|l2|l3|l4");
    ShowWindow();
    auto* mark = new TFailingMark(Edit.get());
    mark->SetLine(4);
    mark->Armed = true;
    Edit->Marks()->Add(mark);
    Select(Point(1, 1), Point(1, 3), smNormal);
    Recorder.StatusCalls = 0;
    EXPECT_THROW(Edit->ReplaceSelection(smNormal, nullptr, nullptr), std::runtime_error);
    EXPECT_EQ(Edit->PaintLockDepth(), 0);
    EXPECT_EQ(Edit->Lines()->UpdateCount(), 0);
    EXPECT_EQ(LinesOf(*Edit), "l3|l4") << "what was done stands";
    EXPECT_FALSE(Edit->HasSelection()) << "the update's end collapsed the selection";
    EXPECT_GT(Recorder.StatusCalls, 0) << "the lock's end reported the changes";
    mark->Armed = false;
}

TEST_F(SelectionTest, EveryChangeOfTheLinesCollapsesTheSelection) {
    struct {
        const char* Name;
        void (*Change)(TkxEditList*);
    } changes[] = {
        {"a line replaced", [](TkxEditList* L) { L->Put(0, "x"); }},
        {"a line inserted", [](TkxEditList* L) { L->Insert(1, "x"); }},
        {"the last lines deleted",
         [](TkxEditList* L) {
             L->Delete(3);
             L->Delete(2);
         }},
        {"a line added", [](TkxEditList* L) { L->Add("x"); }},
    };
    for (bool window : {false, true}) {
        for (const auto& c : changes) {
            Open("one|two|three|four");
            if (window)
                ShowWindow();
            Select(Point(2, 1), Point(3, 4), smNormal);
            c.Change(Edit->Lines());
            EXPECT_FALSE(Edit->HasSelection()) << c.Name << (window ? " in a window" : "");
            EXPECT_EQ(Edit->GetSelText(), "") << c.Name;
            EXPECT_LE(Edit->SelectionEnd().Y, Edit->LineCount()) << c.Name;
        }
    }
}

// ---- writing the selected text ------------------------------------------------------------------

TEST_F(SelectionTest, SelTextWriteRecordsTheDeletionAndTheInsertion) {
    Open("abcd|efgh");
    Select(Point(3, 2), Point(2, 1), smNormal);
    Recorder.Changes = 0;
    Edit->SetSelText("XY\r\nZ");
    EXPECT_EQ(LinesOf(*Edit), "aXY|Zgh");
    EXPECT_EQ(Edit->CaretPoint(), Point(2, 2));
    EXPECT_FALSE(Edit->HasSelection());
    EXPECT_TRUE(Edit->GetModified());
    EXPECT_EQ(Recorder.Changes, 2);
    TUndoList* undo = Edit->UndoList();
    ASSERT_EQ(undo->Count(), 2);
    const TUndoItem& deletion = undo->Items(0);
    EXPECT_EQ(deletion.Reason, urSelDelete);
    EXPECT_EQ(deletion.StartPos, Point(3, 2)) << "the anchor";
    EXPECT_EQ(deletion.EndPos, Point(2, 1)) << "the active end";
    EXPECT_EQ(deletion.SavedText, "bcd\r\nef");
    EXPECT_EQ(deletion.SelMode, smNormal);
    const TUndoItem& insertion = undo->Items(1);
    EXPECT_EQ(insertion.Reason, urInsert);
    EXPECT_EQ(insertion.StartPos, Point(2, 1));
    EXPECT_EQ(insertion.EndPos, Point(2, 2));
    EXPECT_EQ(insertion.SavedText, "");
}

TEST_F(SelectionTest, SelTextWriteWithoutSelectionOrWithUndoSuspended) {
    Open("abc");
    Edit->SetCaretPoint(Point(2, 1));
    Edit->SetSelectionStart(Point(2, 1));
    Edit->SetSelText("Q");
    ASSERT_EQ(Edit->UndoList()->Count(), 1);
    EXPECT_EQ(Edit->UndoList()->Items(0).Reason, urInsert);
    EXPECT_EQ(Edit->UndoList()->Items(0).StartPos, Point(2, 1));
    EXPECT_EQ(Edit->UndoList()->Items(0).EndPos, Point(3, 1));

    Select(Point(1, 1), Point(3, 1), smColumn);
    Edit->SuspendUndo();
    Edit->SetSelText("");
    Edit->ResumeUndo();
    EXPECT_EQ(LinesOf(*Edit), "bc");
    EXPECT_EQ(Edit->UndoList()->Count(), 1) << "nothing recorded while suspended";
}

// ---- double-byte characters -------------------------------------------------------------------

// In code page 932, 0x82 0xA0 is one character; in 936, 0xB0 0xB0 is (its second byte is a
// lead-byte value too). In 1252 every byte is a character.
TEST_F(SelectionTest, TheActiveEndStepsOffASecondByte) {
    struct {
        int CodePage;
        const char* Line;
        int Column;
        int Want;
    } cases[] = {
        {932, "a\x82\xA0z", 3, 2},        {932, "a\x82\xA0z", 4, 4},
        {932, "a\x82\xA0z", 2, 2},        {936, "\xB0\xB0\xB0\xB0z", 4, 3},
        {936, "\xB0\xB0\xB0\xB0z", 3, 3}, {1252, "a\x82\xA0z", 3, 3},
        {932, "a\x82\xA0", 9, 9},
    };
    for (const auto& c : cases) {
        SetACP(c.CodePage);
        Edit->SetText(std::string(c.Line) + "\r\n");
        Edit->SetSelectionMode(smColumn);
        Edit->SetSelectionStart(Point(1, 1));
        Edit->SetSelectionEnd(Point(c.Column, 1));
        EXPECT_EQ(Edit->SelectionEnd().X, c.Want) << c.CodePage << " column " << c.Column;
    }
    // Stepping back onto the active end is no change at all.
    SetACP(932);
    Edit->SetText("a\x82\xA0z\r\n");
    Edit->SetSelectionStart(Point(1, 1));
    Edit->SetSelectionEnd(Point(2, 1));
    Recorder.StatusCalls = 0;
    Edit->SetSelectionEnd(Point(3, 1));
    EXPECT_EQ(Edit->SelectionEnd(), Point(2, 1));
    EXPECT_EQ(Recorder.StatusCalls, 0);
}

TEST_F(SelectionTest, AColumnBlockNeverSplitsADoubleByteCharacter) {
    // Columns 3 to 4: on line 1 the left bound is a second byte, on line 2 the right one
    // (the active end lies on line 3, where no character is split).
    const std::string text = "a\x82\xA0"
                             "bc\r\n"
                             "ab\x82\xA0"
                             "c\r\n"
                             "abcde\r\n";
    struct {
        int CodePage;
        std::string Read;
        std::string AfterDelete;
    } cases[] = {
        {932, "\r\n\x82\xA0\r\nc",
         "a\x82\xA0"
         "bc|abc|abde"},
        {1252, "\xA0\r\n\x82\r\nc",
         "a\x82"
         "bc|ab\xA0"
         "c|abde"},
    };
    for (const auto& c : cases) {
        SetACP(c.CodePage);
        Edit->SetText(text);
        Select(Point(3, 1), Point(4, 3), smColumn);
        EXPECT_EQ(Edit->GetSelText(), c.Read) << c.CodePage;
        Edit->ReplaceSelection(smNormal, nullptr, nullptr);
        EXPECT_EQ(LinesOf(*Edit), c.AfterDelete) << c.CodePage;
    }
}

TEST_F(SelectionTest, AColumnInsertionGoesAfterADoubleByteCharacterItWouldSplit) {
    struct {
        int CodePage;
        int Column;
        std::string Want;
    } cases[] = {{932, 3, "a\x82\xA0X|b"}, {932, 2, "aX\x82\xA0|b"}, {1252, 3, "a\x82X\xA0|b"}};
    for (const auto& c : cases) {
        SetACP(c.CodePage);
        Edit->SetText("a\x82\xA0\r\nb\r\n");
        Edit->SetCaretPoint(Point(c.Column, 1));
        Edit->SetSelectionStart(Edit->CaretPoint());
        Edit->ReplaceSelection(smColumn, "X", nullptr);
        EXPECT_EQ(LinesOf(*Edit), c.Want) << c.CodePage << " column " << c.Column;
    }
}

// ---- the column limit ---------------------------------------------------------------------------

TEST_F(SelectionTest, TheColumnLimitFollowsTheLongestLine) {
    EXPECT_EQ(Edit->MaxColumns(), 1024);
    struct {
        const char* Name;
        void (*Change)(TkxCustomEdit*);
        int Want;
    } steps[] = {
        {"a short text", [](TkxCustomEdit* E) { E->SetText("abc\r\n"); }, 1024},
        {"a line of 3000", [](TkxCustomEdit* E) { E->SetText("a\r\n" + std::string(3000, 'x')); },
         3001},
        {"a longer line put", [](TkxCustomEdit* E) { E->Lines()->Put(0, std::string(5000, 'y')); },
         5001},
        {"the long line deleted", [](TkxCustomEdit* E) { E->Lines()->Delete(0); }, 5001},
        {"cleared", [](TkxCustomEdit* E) { E->ClearAll(); }, 1024},
        {"a line inserted", [](TkxCustomEdit* E) { E->Lines()->Insert(0, std::string(1500, 'z')); },
         1501},
        {"a stream loaded",
         [](TkxCustomEdit* E) {
             TMemoryStream stream("a\r\n" + std::string(2000, 'w') + "\r\nb\r\n");
             E->Lines()->LoadFromStream(&stream);
         },
         2001},
        {"lines added together",
         [](TkxCustomEdit* E) {
             TStringList more;
             more.Add(std::string(2500, 'v'));
             E->Lines()->AddStrings(&more);
         },
         2501},
        {"typed past column 1024",
         [](TkxCustomEdit* E) {
             E->SetText("short\r\n");
             E->SetCaretPoint(Point(5000, 1));
             E->ReplaceSelectionText("X");
         },
         1026},
    };
    for (const auto& s : steps) {
        s.Change(Edit.get());
        EXPECT_EQ(Edit->MaxColumns(), s.Want) << s.Name;
    }
    EXPECT_EQ(Edit->CaretPoint(), Point(1026, 1)) << "just after the X typed at column 1025";
}

TEST_F(SelectionTest, ALineOf3000CharactersCanBeReachedSeenAndSelectedByColumn) {
    std::string tail = "..tail-end";
    std::string longLine = std::string(3000 - tail.size(), 'x') + tail;
    Open(longLine + "|short|" + longLine);
    ShowWindow(40, 5);
    int visible = Edit->VisibleColumnCount();
    ASSERT_EQ(visible, 40);
    EXPECT_EQ(Window->HorzScrollInfo.nMax, 3001) << "the bar reaches the line end";

    // The line end is scrolled into view through the caret.
    Edit->SetCaretX(3001);
    EXPECT_EQ(Edit->CaretX(), 3001);
    EXPECT_EQ(Edit->LeftColumn(), 3001 - visible + 1);
    EXPECT_LT(Edit->CaretPixelX(), Edit->ClientWidth());
    EXPECT_GE(Edit->CaretPixelX(), Edit->GutterWidth());
    Edit->SetLeftColumn(99999);
    EXPECT_EQ(Edit->LeftColumn(), 3001 - visible + 1);
    Edit->SetCaretX(99999);
    EXPECT_EQ(Edit->CaretX(), 3002) << "scrolling past the end goes one column further";

    // The tail is painted.
    std::string painted =
        Window->Paint(Rect(Edit->GutterWidth(), 0, Edit->ClientWidth(), Edit->ClientHeight()));
    EXPECT_NE(painted.find(tail), std::string::npos);

    // And can be selected by column, down to the last character.
    Select(Point(2991, 1), Point(3001, 3), smColumn);
    EXPECT_EQ(Edit->SelectionEnd(), Point(3001, 3));
    EXPECT_EQ(Edit->GetSelText(), tail + "\r\n" + std::string(10, ' ') + "\r\n" + tail);
}
