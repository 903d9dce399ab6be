#include "editor/kxUndoList.h"

#include <algorithm>
#include <new>

#include "editor/kxCustomEdit.h"

TUndoList::TUndoList(TkxCustomEdit* AOwner) : FOwner(AOwner) {}

TUndoList::~TUndoList() {
    // Freeing the records is no step of the history; the owner may be going too.
    FOwner = nullptr;
    Clear();
}

void TUndoList::PushChange(TUndoReason Reason, TPoint StartPos, TPoint EndPos, const char* Text,
                           TSelectionMode SelMode, std::unique_ptr<TLineImage> Image) {
    // A locked list records nothing.
    if (FLocked)
        return;
    // A push that cannot get memory is dropped.
    std::unique_ptr<TUndoItem> item;
    try {
        item = std::make_unique<TUndoItem>();
        item->Reason = Reason;
        item->StartPos = StartPos;
        item->EndPos = EndPos;
        item->SelMode = SelMode;
        if (Text) {
            item->SavedText = Text;
            item->HasText = true;
        }
        item->Image = std::move(Image);
    } catch (const std::bad_alloc&) {
        return;
    }
    Append(std::move(item));
}

void TUndoList::PushReplaceAll(TPoint StartPos, TPoint EndPos,
                               std::unique_ptr<TReplacedLines> Replacement) {
    if (FLocked)
        return;
    std::unique_ptr<TUndoItem> item;
    try {
        item = std::make_unique<TUndoItem>();
    } catch (const std::bad_alloc&) {
        return;
    }
    item->Reason = urReplaceAll;
    item->StartPos = StartPos;
    item->EndPos = EndPos;
    item->Replacement = std::move(Replacement);
    Append(std::move(item));
}

void TUndoList::Append(std::unique_ptr<TUndoItem> Item) {
    // Make room, remembering that history was lost.
    if (Count() >= FMaxCount) {
        FComplete = false;
        DeleteChange(0);
    }
    try {
        FItems.push_back(std::move(Item));
    } catch (const std::bad_alloc&) {
        return;
    }
    // The owner learns whether the text is still the saved one, then hears of the change.
    if (FOwner) {
        FOwner->HistoryPushed(this);
        FOwner->OnChange(FOwner);
    }
}

TUndoReason TUndoList::PopChange(TPoint& StartPos, TPoint& EndPos, TSelectionMode& SelMode,
                                 std::string& Text, bool* HasText,
                                 std::unique_ptr<TLineImage>* Image,
                                 std::unique_ptr<TReplacedLines>* Replacement) {
    if (FItems.empty())
        return urNone;
    std::unique_ptr<TUndoItem> item = std::move(FItems.back());
    FItems.pop_back();
    if (FOwner)
        FOwner->HistoryPopped(this);
    StartPos = item->StartPos;
    EndPos = item->EndPos;
    SelMode = item->SelMode;
    Text = std::move(item->SavedText);
    if (HasText)
        *HasText = item->HasText;
    if (Image)
        *Image = std::move(item->Image);
    if (Replacement)
        *Replacement = std::move(item->Replacement);
    return item->Reason;
}

TUndoReason TUndoList::PeekReason() const {
    return FItems.empty() ? urNone : FItems.back()->Reason;
}

void TUndoList::DeleteChange(int Index) {
    if (Index < 0 || Index >= Count())
        return;
    if (FOwner)
        FOwner->HistoryDropped(this, Index);
    FItems.erase(FItems.begin() + Index);
}

void TUndoList::Clear() {
    while (!FItems.empty())
        DeleteChange(Count() - 1);
}

void TUndoList::SetMaxCount(int Value) {
    if (Value < Count()) {
        // Records lost this way are lost as surely as those dropped by a push: undoing the
        // rest no longer leads back to the saved text.
        FComplete = false;
        int dropped = Count() - std::max(Value, 0);
        if (FOwner)
            FOwner->HistoryDropped(this, dropped - 1);
        FItems.erase(FItems.begin(), FItems.begin() + dropped);
    }
    FMaxCount = Value;
}
