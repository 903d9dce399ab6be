// The undo and redo lists and the editor's view of them.
#include <gtest/gtest.h>

#include <vector>

#include "editor/kxCustomEdit.h"

namespace {

struct TChangeCounter {
    int Count = 0;
    void OnChange(TObject*) { ++Count; }
};

class UndoListTest : public ::testing::Test {
protected:
    void SetUp() override {
        Edit.OnChange = TNotifyEvent::Bind<&TChangeCounter::OnChange>(&Changes);
    }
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
    EXPECT_EQ(list->PeekReason(), urLineBreak);
    TPoint s, e;
    TSelectionMode mode;
    std::string text;
    EXPECT_EQ(list->PopChange(s, e, mode, text), urLineBreak);
    EXPECT_EQ(s, Point(4, 2));
    EXPECT_EQ(e, Point(1, 3));
    EXPECT_EQ(text, "tail");
    EXPECT_EQ(list->PopChange(s, e, mode, text), urDelete);
    EXPECT_EQ(mode, smColumn);
    EXPECT_EQ(text, "ab");
    // An empty list leaves the out values alone.
    s = Point(99, 99);
    EXPECT_EQ(list->PopChange(s, e, mode, text), urNone);
    EXPECT_EQ(s, Point(99, 99));
    EXPECT_EQ(list->PeekReason(), urNone);
}

TEST_F(UndoListTest, CapacityDropsTheOldestAndMarksTheHistoryIncomplete) {
    Edit.SetMaxUndo(2);
    Push(Edit.UndoList(), 3);
    EXPECT_EQ(Edit.UndoList()->Count(), 2);
    EXPECT_FALSE(Edit.UndoList()->Complete());
    EXPECT_EQ(Edit.UndoList()->Items(0).StartPos, Point(2, 1)) << "the oldest went";
    // Emptying an incomplete history does not make the text unmodified.
    Edit.UndoList()->Clear();
    EXPECT_FALSE(Edit.CanUndo());
    EXPECT_TRUE(Edit.GetModified());
    // Clearing the history makes it complete again.
    Edit.ClearUndoHistory();
    EXPECT_TRUE(Edit.UndoList()->Complete());
    EXPECT_FALSE(Edit.CanUndo());
    EXPECT_FALSE(Edit.GetModified());
}

TEST_F(UndoListTest, ZeroCapacityKeepsTheNewestOnly) {
    Edit.SetMaxUndo(0);
    Push(Edit.UndoList(), 3);
    ASSERT_EQ(Edit.UndoList()->Count(), 1);
    EXPECT_EQ(Edit.UndoList()->Items(0).StartPos, Point(3, 1));
}

TEST_F(UndoListTest, LoweringMaxUndoKeepsTheNewest) {
    Push(Edit.UndoList(), 3);
    Edit.SetMaxUndo(1);
    ASSERT_EQ(Edit.UndoList()->Count(), 1);
    EXPECT_EQ(Edit.UndoList()->Items(0).StartPos, Point(3, 1));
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
    Edit.SetMaxUndo(3);
    Edit.SetMaxUndo(50);
    EXPECT_EQ(Edit.UndoList()->Count(), 3);
    EXPECT_TRUE(Edit.UndoList()->Complete());
}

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

TEST_F(UndoListTest, CanUndoClearsModifiedSilentlyWhenEverythingWasUndone) {
    struct TRecorder {
        int Calls = 0;
        void OnStatus(TObject*, TkxStatusChanges) { ++Calls; }
    } status;
    Push(Edit.UndoList(), 1);
    EXPECT_TRUE(Edit.CanUndo());
    EXPECT_TRUE(Edit.GetModified());
    Edit.UndoList()->DeleteChange(0);
    Edit.OnStatusChange = TStatusChangeEvent::Bind<&TRecorder::OnStatus>(&status);
    EXPECT_FALSE(Edit.CanUndo());
    EXPECT_FALSE(Edit.GetModified());
    EXPECT_EQ(status.Calls, 0) << "no status change is reported";
}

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
    Edit.OnChange = TNotifyEvent::Bind<&TRecorder::OnChange>(&r);
    Push(Edit.UndoList(), 2);
    EXPECT_EQ(r.ModifiedReports, 1) << "only the change of the value is reported";
    EXPECT_EQ(r.ModifiedInOnChange, (std::vector<bool>{true, true}));
}

TEST_F(UndoListTest, MaxUndoAndClearingTheHistoryReachBothLists) {
    Edit.SetMaxUndo(2);
    Push(Edit.RedoList(), 3);
    EXPECT_EQ(Edit.RedoList()->Count(), 2);
    Push(Edit.UndoList(), 1);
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
    std::string text = "stale";
    bool hasText = false;
    EXPECT_EQ(list->PopChange(s, e, mode, text, &hasText), urDelete);
    EXPECT_TRUE(hasText);
    EXPECT_EQ(text, "");
    EXPECT_EQ(list->PopChange(s, e, mode, text, &hasText), urInsert);
    EXPECT_FALSE(hasText);
}
