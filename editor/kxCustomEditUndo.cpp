// The editor's side of the undo and redo history.
#include "editor/kxCustomEdit.h"

bool TkxCustomEdit::CanUndo() {
    bool result = FUndoList->Count() > 0;
    // A history undone completely, with nothing lost to the limit, is the saved text again.
    if (!result && FUndoList->Complete())
        FModified = false;
    return result;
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
}

void TkxCustomEdit::SuspendUndo() {
    FUndoList->Lock();
    FRedoList->Lock();
}

void TkxCustomEdit::ResumeUndo() {
    FUndoList->Unlock();
    FRedoList->Unlock();
}
