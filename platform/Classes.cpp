/*
 * Maintains the ownership tree of components and the links by which they hear of each other's end,
 * and implements assignment and item collections. An owner lists its components and deletes them
 * in its own destructor. Free-notification links are held on both sides, so whichever component
 * goes first tells the other through Notification with opRemove, the moment to drop pointers to
 * it.
 */
#include "platform/Classes.h"

#include <algorithm>

// The source does the copying, through its AssignTo. A null Source goes to this object's own
// AssignTo, whose base form raises the error.
void TPersistent::Assign(TPersistent* Source) {
    if (Source) {
        Source->AssignTo(this);
        return;
    }
    AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) {
    std::string source = ClassName();
    // Assign(nullptr) arrives here with Dest equal to this, hence "nil" in the message; assigning
    // an object to itself reads the same.
    if (Dest == this)
        source = "nil";
    throw EConvertError("Cannot assign a " + source + " to a " + Dest->ClassName());
}

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Linked components are told first, while the owned components still exist and FOwner is still
    // set.
    NotifyDestroying();
    // Owned components go in reverse order of creation.
    while (!FComponents.empty()) {
        TComponent* child = FComponents.back();
        delete child; // its destructor removes it from FComponents
    }
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::NotifyDestroying() {
    FComponentState.Include(csDestroying);
    // Each link is taken off before its component is called, and the end of the list is read
    // afresh each time, so a handler may alter the list. Removing the link back keeps the other
    // component from later calling this one after it is gone.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        other->RemoveNotificationLink(this);
        other->Notification(this, opRemove);
    }
}

// Searches direct components only, not theirs in turn; an empty name finds nothing.
TComponent* TComponent::FindComponent(const std::string& AName) const {
    for (TComponent* c : FComponents)
        if (!AName.empty() && c->Name() == AName)
            return c;
    return nullptr;
}

// Links both components. Repeating the call adds nothing, so each is told once.
void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    auto& theirs = AComponent->FFreeNotifies;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end())
        theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent)
        return;
    RemoveNotificationLink(AComponent);
    AComponent->RemoveNotificationLink(this);
}

void TComponent::RemoveNotificationLink(TComponent* AComponent) {
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent),
                        FFreeNotifies.end());
}

void TComponent::BeginLoading() {
    FComponentState.Include(csLoading);
}

// The flag is cleared first, so Loaded already sees the component as no longer loading.
void TComponent::EndLoading() {
    FComponentState.Exclude(csLoading);
    Loaded();
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    (void)AComponent;
    (void)Operation;
}

void TComponent::Loaded() {}

void TComponent::SetDesigning(bool Value) {
    if (Value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
}

// AComponent must not be in another owner's list, because only the new owner's side is updated
// here.
void TComponent::InsertComponent(TComponent* AComponent) {
    AComponent->FOwner = this;
    FComponents.push_back(AComponent);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    // Siblings and the owner hear of the removal, as they would of a freed component.
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent),
                      FComponents.end());
    // When the removal comes from AComponent's destructor, its derived parts are already gone, so
    // handlers should use the pointer only to compare addresses.
    AComponent->FOwner = nullptr;
    // While this owner is being destroyed its own override is gone; the siblings still
    // alive are whole and must hear of it.
    Notification(AComponent, opRemove);
    // Handlers must not add or remove components of this owner, as the loop runs directly over
    // FComponents.
    for (TComponent* sibling : FComponents)
        sibling->Notification(AComponent, opRemove);
}

// ---- collections -------------------------------------------------------------------------

int TCollectionItem::Index() const {
    return FCollection ? FCollection->IndexOf(this) : -1;
}

void TCollection::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TCollection*>(Source);
    // Any source that is no collection, null included, is left to the base rule.
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this test, Clear would empty the source before it was copied.
    if (other == this)
        return;
    Clear();
    for (int i = 0; i < other->Count(); ++i)
        Add()->Assign(other->Items(i));
}

// The collection keeps the item; the caller gets a plain pointer that it must not delete.
TCollectionItem* TCollection::Add() {
    FItems.push_back(NewItem());
    return FItems.back().get();
}

void TCollection::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        throw EListError(Format("List index out of bounds (%d)", Index));
    // Later items move down by one, so their Index changes.
    FItems.erase(FItems.begin() + Index);
}

TCollectionItem* TCollection::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError(Format("List index out of bounds (%d)", Index));
    return FItems[size_t(Index)].get();
}

// Compares addresses, not contents, one item after another; -1 means the item is not in this
// collection.
int TCollection::IndexOf(const TCollectionItem* Item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == Item)
            return int(i);
    return -1;
}
