// The undo and redo lists and the editor's view of them.
#include <gtest/gtest.h>

#include <vector>

#include "editor/kxCustomEdit.h"
#include "support/HistoryMove.h"

namespace {

// Counts notifications from any sender; the tests compare the count with the number of steps they
// made.
struct TChangeCounter {
    int Count = 0;
    void OnChange(TObject*) { ++Count; }
};

// The framework builds a new fixture for each test, so the editor starts with fresh lists and the
// count at zero.
class UndoListTest : public ::testing::Test {
protected:
    void SetUp() override {
        Edit.OnChange = TNotifyEvent::Bind<&TChangeCounter::OnChange>(&Changes);
    }
    // Numbers the records by their start column, beginning at 1 again on each call: three pushes
    // start at (1,1), (2,1) and (3,1). A test can therefore tell from StartPos which records
    // survived a limit. It only pushes records and inserts nothing into the text itself.
    void Push(TUndoList* List, int N) {
        for (int i = 0; i < N; ++i)
            List->PushChange(urInsert, Point(i + 1, 1), Point(i + 2, 1), nullptr, smNormal);
    }
    TkxCustomEdit Edit{nullptr};
    TChangeCounter Changes;
};

} // namespace

TEST_F(UndoListTest, PushMarksModifiedAndFiresOnChangeForBothLists) {
    Edit.UndoList()->PushChange(urDelete, Point(1, 1), Point(3, 1), "ab", smColumn);
    EXPECT_TRUE(Edit.GetModified());
    EXPECT_EQ(Changes.Count, 1);
    // Cleared in between so that the push to the redo list has to set the flag by itself.
    Edit.SetModified(false);
    Push(Edit.RedoList(), 1);
    EXPECT_TRUE(Edit.GetModified());
    EXPECT_EQ(Changes.Count, 2);
    EXPECT_TRUE(Edit.CanRedo());
}

TEST_F(UndoListTest, PopReturnsTheNewestRecordWithItsText) {
    TUndoList* list = Edit.UndoList();
    list->PushChange(urDelete, Point(1, 1), Point(3, 1), "ab", smColumn);
    list->PushChange(urLineBreak, Point(4, 2), Point(1, 3), "tail", smNormal);
    // Peeking must leave the record in place, since the first pop below still has to return it.
    EXPECT_EQ(list->PeekReason(), urLineBreak);
    TPoint s, e;
    TSelectionMode mode;
    std::string text;
    EXPECT_EQ(list->PopChange(s, e, mode, text), urLineBreak);
    EXPECT_EQ(s, Point(4, 2));
    EXPECT_EQ(e, Point(1, 3));
    EXPECT_EQ(text, "tail");
    EXPECT_EQ(list->PopChange(s, e, mode, text), urDelete);
    // The two records were pushed with different modes, so smColumn here can only have come from
    // the older record.
    EXPECT_EQ(mode, smColumn);
    EXPECT_EQ(text, "ab");
    // An empty list leaves the out values alone.
    s = Point(99, 99);
    EXPECT_EQ(list->PopChange(s, e, mode, text), urNone);
    EXPECT_EQ(s, Point(99, 99));
    EXPECT_EQ(list->PeekReason(), urNone);
}

TEST_F(UndoListTest, CapacityDropsTheOldestAndMarksTheHistoryIncomplete) {
    // The limit is set before pushing, so the loss happens during the third push: (1,1) goes,
    // (2,1) and (3,1) stay, and index 0 is the oldest record left.
    Edit.SetMaxUndo(2);
    Push(Edit.UndoList(), 3);
    EXPECT_EQ(Edit.UndoList()->Count(), 2);
    EXPECT_FALSE(Edit.UndoList()->Complete());
    EXPECT_EQ(Edit.UndoList()->Items(0).StartPos, Point(2, 1)) << "the oldest went";
    // Emptying an incomplete history does not make the text unmodified.
    Edit.UndoList()->Clear();
    EXPECT_FALSE(Edit.CanUndo());
    EXPECT_TRUE(Edit.GetModified());
    // Clearing the history makes it complete again, but the text is still not the saved one.
    Edit.ClearUndoHistory();
    EXPECT_TRUE(Edit.UndoList()->Complete());
    EXPECT_FALSE(Edit.CanUndo());
    EXPECT_TRUE(Edit.GetModified());
}

// A limit of zero still leaves room for one record: each push displaces the one before it, and
// after three only (3,1) is left.
TEST_F(UndoListTest, ZeroCapacityKeepsTheNewestOnly) {
    Edit.SetMaxUndo(0);
    Push(Edit.UndoList(), 3);
    ASSERT_EQ(Edit.UndoList()->Count(), 1);
    EXPECT_EQ(Edit.UndoList()->Items(0).StartPos, Point(3, 1));
}

TEST_F(UndoListTest, LoweringMaxUndoKeepsTheNewest) {
    Push(Edit.UndoList(), 3);
    // Lowering the limit trims the list at once, without waiting for another push.
    Edit.SetMaxUndo(1);
    ASSERT_EQ(Edit.UndoList()->Count(), 1);
    EXPECT_EQ(Edit.UndoList()->Items(0).StartPos, Point(3, 1));
    // A negative limit is ignored and the earlier one stays in force.
    Edit.SetMaxUndo(-1);
    EXPECT_EQ(Edit.GetMaxUndo(), 1);
    // The dropped records are lost history: undoing the last one does not bring back the
    // saved text, so the text stays modified.
    EXPECT_FALSE(Edit.UndoList()->Complete());
    Edit.UndoList()->Clear();
    EXPECT_FALSE(Edit.CanUndo());
    EXPECT_TRUE(Edit.GetModified());
}

TEST_F(UndoListTest, RaisingMaxUndoLosesNothing) {
    Push(Edit.UndoList(), 3);
    // A limit equal to the count is the edge case: three records fit in three, so nothing is
    // dropped and the history stays complete.
    Edit.SetMaxUndo(3);
    Edit.SetMaxUndo(50);
    EXPECT_EQ(Edit.UndoList()->Count(), 3);
    EXPECT_TRUE(Edit.UndoList()->Complete());
}

// While undo is suspended a push is ignored entirely: it adds no record, sets no modified flag and
// fires no OnChange. Recording works again after ResumeUndo.
TEST_F(UndoListTest, LockedListsRecordNothing) {
    Edit.SuspendUndo();
    Push(Edit.UndoList(), 1);
    Push(Edit.RedoList(), 1);
    EXPECT_EQ(Edit.UndoList()->Count(), 0);
    EXPECT_EQ(Edit.RedoList()->Count(), 0);
    EXPECT_FALSE(Edit.GetModified());
    EXPECT_EQ(Changes.Count, 0);
    Edit.ResumeUndo();
    Push(Edit.UndoList(), 1);
    EXPECT_EQ(Edit.UndoList()->Count(), 1);
}

// ---- the saved text's place in the history -----------------------------------------------

namespace {

// One step of a history: e a new change, u undo, r redo, s save (or load), c the history
// cleared, m marked modified by the host, a digit the undo limit.
void Step(TkxCustomEdit& Edit, char Op) {
    switch (Op) {
    case 'e':
        Edit.UndoList()->PushChange(urInsert, Point(1, 1), Point(2, 1), nullptr, smNormal);
        break;
    case 'u':
        MoveNewestRecord(Edit.UndoList(), Edit.RedoList());
        break;
    case 'r':
        MoveNewestRecord(Edit.RedoList(), Edit.UndoList());
        break;
    case 's':
        Edit.SetModified(false);
        break;
    case 'c':
        Edit.ClearUndoHistory();
        break;
    case 'm':
        Edit.SetModified(true);
        break;
    // Any character without a case of its own ends up here as a limit, '2' giving 2. A new step
    // letter needs its case above, or it would silently set a large limit: 'x' would give 72.
    default:
        Edit.SetMaxUndo(Op - '0');
        break;
    }
}

} // namespace

// In "2seeeuu" the limit is 2 and the save comes before three changes, so the third change pushes
// out the first record. The two undos then reach only the text after the first change, and the
// flag stays set. In "eesuu1r" the limit of 1 keeps just the nearer of two redo records, so the
// redo stops one change short of the save.
TEST_F(UndoListTest, TheTextIsUnmodifiedExactlyAtTheSavePoint) {
    struct {
        const char* Steps;
        // Must hold one character for each one in Steps, the limit digits included, because the
        // loop adds one after every step.
        const char* Modified; // after each step: M modified, - the saved text
        const char* What;
    } cases[] = {
        {"esur", "M-M-", "undo after a save leaves the saved text, redo comes back to it"},
        {"eesuurr", "MM-MMM-", "two records away and back"},
        {"eeusurr", "MMM-M-M", "saved after an undo: undoing further or redoing leaves it"},
        {"seu", "-M-", "a change undone after a load"},
        {"eseu", "M-M-", "a change after the save, undone"},
        {"esueu", "M-MMM", "a change made where the saved text waits to be redone"},
        {"2seeeuu", "--MMMMM", "the record leading back to the saved text fell off the limit"},
        {"eesuu1r", "MM-MMMM", "a lower limit dropped the way forward"},
        {"eeeus1ur", "MMMM--M-", "a lower limit dropped only records behind the save"},
        {"ec", "MM", "clearing the history does not make the text the saved one"},
        {"eseuceu", "M-M--M-", "cleared at the save point, it stays the saved text"},
        {"esmu", "M-MM", "the host says the text is no saved one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Steps) + ": " + c.What);
        // A new editor for each case, since the limit, the records and the save point would
        // otherwise carry over.
        TkxCustomEdit edit(nullptr);
        std::string seen;
        for (const char* op = c.Steps; *op; ++op) {
            Step(edit, *op);
            seen += edit.GetModified() ? 'M' : '-';
        }
        EXPECT_EQ(seen, c.Modified);
    }
}

TEST_F(UndoListTest, ComingBackToTheSavedTextIsReported) {
    struct TRecorder {
        TkxCustomEdit* Edit = nullptr;
        std::vector<bool> Reports;
        void OnStatus(TObject*, TkxStatusChanges Changes) {
            if (Changes.Contains(chgModified))
                Reports.push_back(Edit->GetModified());
        }
    } r;
    r.Edit = &Edit;
    Step(Edit, 'e');
    Step(Edit, 's');
    // Bound only after the change and the save, so their own reports stay out of the list.
    Edit.OnStatusChange = TStatusChangeEvent::Bind<&TRecorder::OnStatus>(&r);
    int changes = Changes.Count;
    Step(Edit, 'u');
    Step(Edit, 'r');
    // The handler reads the flag while it is being told of the change, so the new value must
    // already be set by then: true after the undo, false after the redo.
    EXPECT_EQ(r.Reports, (std::vector<bool>{true, false}));
    EXPECT_EQ(Changes.Count, changes + 2) << "each move is a change";
}

// With two records the valid indexes are 0 and 1, so -1 and 2 are the nearest ones outside.
TEST_F(UndoListTest, DeleteChangeIgnoresBadIndexes) {
    Push(Edit.UndoList(), 2);
    Edit.UndoList()->DeleteChange(-1);
    Edit.UndoList()->DeleteChange(2);
    EXPECT_EQ(Edit.UndoList()->Count(), 2);
    Edit.UndoList()->DeleteChange(0);
    EXPECT_EQ(Edit.UndoList()->Count(), 1);
}

TEST_F(UndoListTest, APushReportsModifiedOnceAndOnChangeSeesItSet) {
    struct TRecorder {
        TkxCustomEdit* Edit = nullptr;
        int ModifiedReports = 0;
        std::vector<bool> ModifiedInOnChange;
        void OnStatus(TObject*, TkxStatusChanges Changes) {
            if (Changes.Contains(chgModified))
                ++ModifiedReports;
        }
        void OnChange(TObject*) { ModifiedInOnChange.push_back(Edit->GetModified()); }
    } r;
    r.Edit = &Edit;
    Edit.OnStatusChange = TStatusChangeEvent::Bind<&TRecorder::OnStatus>(&r);
    // Replaces the counter bound in SetUp, so Changes does not count in this test.
    Edit.OnChange = TNotifyEvent::Bind<&TRecorder::OnChange>(&r);
    Push(Edit.UndoList(), 2);
    EXPECT_EQ(r.ModifiedReports, 1) << "only the change of the value is reported";
    // Both entries being true shows that the flag is set before OnChange fires, on the first push
    // as well.
    EXPECT_EQ(r.ModifiedInOnChange, (std::vector<bool>{true, true}));
}

TEST_F(UndoListTest, MaxUndoAndClearingTheHistoryReachBothLists) {
    Edit.SetMaxUndo(2);
    Push(Edit.UndoList(), 1);
    // One push more than the limit, so the redo list has to drop a record on its own account.
    Push(Edit.RedoList(), 3);
    EXPECT_EQ(Edit.RedoList()->Count(), 2);
    Edit.ClearUndoHistory();
    EXPECT_EQ(Edit.UndoList()->Count(), 0);
    EXPECT_EQ(Edit.RedoList()->Count(), 0);
    EXPECT_FALSE(Edit.CanRedo());
}

TEST_F(UndoListTest, ARecordTellsNoTextFromEmptyText) {
    TUndoList* list = Edit.UndoList();
    list->PushChange(urInsert, Point(1, 1), Point(2, 1), nullptr, smNormal);
    list->PushChange(urDelete, Point(1, 1), Point(1, 1), "", smNormal);
    TPoint s, e;
    TSelectionMode mode;
    // Starts with other content so that the pop has to overwrite it with the empty text, not just
    // leave it alone.
    std::string text = "stale";
    bool hasText = false;
    // The text alone cannot tell a null pointer from "", so the optional last argument reports
    // which one was pushed.
    EXPECT_EQ(list->PopChange(s, e, mode, text, &hasText), urDelete);
    EXPECT_TRUE(hasText);
    EXPECT_EQ(text, "");
    EXPECT_EQ(list->PopChange(s, e, mode, text, &hasText), urInsert);
    EXPECT_FALSE(hasText);
}
