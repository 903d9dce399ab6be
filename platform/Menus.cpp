/*
 * Keeps a tree of menu items linked both ways, the child in its parent's list and the parent in
 * the child's pointer, and changes both sides together. A key goes from IsShortCut down the tree
 * through FindByShortCut and ends in Click on the item found. A popup menu raises its own event
 * first, then leaves the display to one process-wide handler.
 */
#include "platform/Menus.h"

#include <algorithm>

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    // Children are not destroyed with their parent; a pointer left set would make them call Remove
    // on a dead item later.
    for (TMenuItem* item : FItems)
        item->FParentItem = nullptr;
    if (FParentItem)
        FParentItem->Remove(this);
}

void TMenuItem::Click() {
    if (Enabled)
        OnClick(this);
}

void TMenuItem::Add(TMenuItem* Item) {
    if (Item->FParentItem)
        Item->FParentItem->Remove(Item);
    FItems.push_back(Item);
    Item->FParentItem = this;
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (Item->FParentItem)
        Item->FParentItem->Remove(Item);
    // Count is taken after the removal: moving one of three children to index 3 clamps it to 2,
    // the end of the remaining two.
    Index = std::clamp(Index, 0, Count());
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParentItem = this;
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto at = std::find(FItems.begin(), FItems.end(), Item);
    return at == FItems.end() ? -1 : int(at - FItems.begin());
}

void TMenuItem::Remove(TMenuItem* Item) {
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
    Item->FParentItem = nullptr;
}

TMenuItem* TMenuItem::FindByShortCut(TShortCut Value) {
    if (Value == scNone)
        return nullptr;
    // A parent is tried before its children and the first match wins; Enabled and Visible play no
    // part in the search.
    if (ShortCut == Value && !IsSeparator())
        return this;
    for (TMenuItem* item : FItems)
        if (TMenuItem* found = item->FindByShortCut(Value))
            return found;
    return nullptr;
}

TMenu::TMenu(TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {}

TMenu::~TMenu() = default;

bool TMenu::IsShortCut(uint16_t Key, TShiftState Shift) {
    TMenuItem* item = FItems->FindByShortCut(::ShortCut(Key, Shift));
    if (!item)
        return false;
    item->Click();
    return true;
}

namespace {
TPopupHandler GPopupHandler = nullptr;
}

void SetPopupHandler(TPopupHandler Handler) {
    GPopupHandler = Handler;
}

void TPopupMenu::Popup(TWinControl* Control, int X, int Y) {
    OnPopup(this);
    if (GPopupHandler)
        GPopupHandler(this, Control, X, Y);
}
