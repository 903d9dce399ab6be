#include "editor/kxUndoList.h"

#include <algorithm>
#include <new>

#include "editor/kxCustomEdit.h"

TUndoList::TUndoList(TkxCustomEdit* AOwner) : FOwner(AOwner) {}

TUndoList::~TUndoList() {
    Clear();
}

void TUndoList::PushChange(TUndoReason Reason, TPoint StartPos, TPoint EndPos, const char* Text,
                           TSelectionMode SelMode) {
    // 1. A locked list records nothing.
    if (FLocked)
        return;
    // 2. Make room, remembering that history was lost.
    if (Count() >= FMaxCount) {
        FComplete = false;
        DeleteChange(0);
    }
    // 3. Append the record; a push that cannot get memory is dropped.
    try {
        auto item = std::make_unique<TUndoItem>();
        item->Reason = Reason;
        item->StartPos = StartPos;
        item->EndPos = EndPos;
        item->SelMode = SelMode;
        if (Text) {
            item->SavedText = Text;
            item->HasText = true;
        }
        FItems.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return;
    }
    // 4. The owner is modified and hears of the change.
    if (FOwner) {
        FOwner->SetModified(true);
        FOwner->OnChange(FOwner);
    }
}

TUndoReason TUndoList::PopChange(TPoint& StartPos, TPoint& EndPos, TSelectionMode& SelMode,
                                 std::string& Text, bool* HasText) {
    if (FItems.empty())
        return urNone;
    std::unique_ptr<TUndoItem> item = std::move(FItems.back());
    FItems.pop_back();
    StartPos = item->StartPos;
    EndPos = item->EndPos;
    SelMode = item->SelMode;
    Text = std::move(item->SavedText);
    if (HasText)
        *HasText = item->HasText;
    return item->Reason;
}

TUndoReason TUndoList::PeekReason() const {
    return FItems.empty() ? urNone : FItems.back()->Reason;
}

void TUndoList::DeleteChange(int Index) {
    if (Index < 0 || Index >= Count())
        return;
    FItems.erase(FItems.begin() + Index);
}

void TUndoList::Clear() {
    while (!FItems.empty())
        FItems.pop_back();
}

void TUndoList::SetMaxCount(int Value) {
    if (Value < Count()) {
        // Records lost this way are lost as surely as those dropped by a push: undoing the
        // rest no longer leads back to the saved text.
        FComplete = false;
        FItems.erase(FItems.begin(), FItems.begin() + (Count() - std::max(Value, 0)));
    }
    FMaxCount = Value;
}
