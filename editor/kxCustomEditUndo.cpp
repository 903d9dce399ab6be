// The editor's side of the undo and redo history.
#include "editor/kxCustomEdit.h"

bool TkxCustomEdit::CanUndo() const {
    return FUndoList->Count() > 0;
}

bool TkxCustomEdit::CanRedo() const {
    return FRedoList->Count() > 0;
}

int TkxCustomEdit::GetMaxUndo() const {
    return FUndoList->GetMaxCount();
}

void TkxCustomEdit::SetMaxUndo(int Value) {
    if (Value < 0)
        return;
    FUndoList->SetMaxCount(Value);
    FRedoList->SetMaxCount(Value);
}

void TkxCustomEdit::ClearUndoHistory() {
    FUndoList->Clear();
    FRedoList->Clear();
    FUndoList->SetComplete(true);
    FMoveTarget = nullptr;
}

void TkxCustomEdit::SuspendUndo() {
    FUndoList->Lock();
    FRedoList->Lock();
}

void TkxCustomEdit::ResumeUndo() {
    FUndoList->Unlock();
    FRedoList->Unlock();
}

// ---- the saved text's place in the history ----------------------------------------------

int TkxCustomEdit::SaveDistanceOn(const TUndoList* List) const {
    int distance = List == FUndoList.get() ? FSaveDistance : -FSaveDistance;
    return distance > 0 ? distance : 0;
}

void TkxCustomEdit::HistoryPopped(TUndoList* List) {
    FMoveTarget = List == FUndoList.get() ? FRedoList.get() : FUndoList.get();
}

void TkxCustomEdit::HistoryPushed(TUndoList* List) {
    bool moved = FMoveTarget == List;
    FMoveTarget = nullptr;
    if (List == FRedoList.get()) {
        // Only an undo records here: one record further from where the text came from.
        --FSaveDistance;
    } else if (moved) {
        ++FSaveDistance;
    } else {
        // A new change. Redoing what waits on the redo list would now lead to texts that
        // never were, the saved one among them.
        if (FSaveDistance < 0)
            FSaveLost = true;
        ++FSaveDistance;
    }
    ShowModified(FSaveLost || FSaveDistance != 0);
}

void TkxCustomEdit::HistoryDropped(TUndoList* List, int Index) {
    // A record on the way to the saved text is gone, and with it the way.
    int distance = SaveDistanceOn(List);
    if (distance > 0 && Index >= List->Count() - distance)
        FSaveLost = true;
}

void TkxCustomEdit::ShowModified(bool Value) {
    if (FModified == Value)
        return;
    FModified = Value;
    StatusChanged({chgModified});
}
