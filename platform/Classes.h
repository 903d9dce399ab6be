// The component model: persistent objects, components with owner, name and removal
// notification, collections.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/SysUtils.h"
#include "platform/Types.h"

class TObject {
public:
    virtual ~TObject() = default;
    // A readable class name for messages ("Cannot assign a TFont to a TGutter").
    virtual std::string ClassName() const { return "TObject"; }
};

class TPersistent : public TObject {
public:
    std::string ClassName() const override { return "TPersistent"; }
    // Copies Source into this object; the base asks Source to AssignTo this and fails
    // with EConvertError when neither side knows the other.
    virtual void Assign(TPersistent* Source);

protected:
    virtual void AssignTo(TPersistent* Dest);
};

enum TOperation { opInsert, opRemove };

enum TComponentStateMember { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateMember>;

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    // Components own what they hold and are known by address: never copied.
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    std::string ClassName() const override { return "TComponent"; }

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& NewName) { DoSetName(NewName); }
    TComponentState ComponentState() const { return FComponentState; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(size_t(Index)); }
    TComponent* FindComponent(const std::string& AName) const;

    // Asks to be told (through Notification) when AComponent is destroyed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Loading bracket of the form reader: sets csLoading, and Loaded at the end.
    void BeginLoading();
    void EndLoading();

    int Tag = 0;

protected:
    // Called on every owned component and every component that asked for it.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    virtual void Loaded();
    virtual void DoSetName(const std::string& NewName) { FName = NewName; }
    void SetDesigning(bool Value);
    // Tells those who asked (FreeNotification) that this component goes, while it is still
    // whole. A class whose members a listener may still call on calls it first thing in its
    // destructor; the base destructor tells whoever is left.
    void NotifyDestroying();

private:
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    void RemoveNotificationLink(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    std::string FName;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState;
};

class TCollection;

// One item of a collection; it knows its collection and its place in it.
class TCollectionItem : public TPersistent {
public:
    explicit TCollectionItem(TCollection* ACollection) : FCollection(ACollection) {}
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;
    std::string ClassName() const override { return "TCollectionItem"; }

    TCollection* Collection() const { return FCollection; }
    // The item's position in its collection; -1 outside one.
    int Index() const;
    // How a collection editor lists the item; the class name unless an item says better.
    virtual std::string GetDisplayName() const { return ClassName(); }

private:
    TCollection* FCollection;
};

// An ordered list of items of one class, which it owns.
class TCollection : public TPersistent {
public:
    TCollection() = default;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;
    std::string ClassName() const override { return "TCollection"; }
    // From another collection: this one is cleared, then gets one new item per source item,
    // in order, each assigned from its source item.
    void Assign(TPersistent* Source) override;

    TCollectionItem* Add();
    void Clear() { FItems.clear(); }
    void Delete(int Index);
    int Count() const { return int(FItems.size()); }
    TCollectionItem* Items(int Index) const;
    int IndexOf(const TCollectionItem* Item) const;

protected:
    // A new item of the collection's class, not yet in the list.
    virtual std::unique_ptr<TCollectionItem> NewItem() = 0;

private:
    std::vector<std::unique_ptr<TCollectionItem>> FItems;
};

// Frees an object and clears the pointer.
template <typename T> void FreeAndNil(T*& Object) {
    T* p = Object;
    Object = nullptr;
    delete p;
}
