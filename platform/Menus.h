// Main and popup menus: items with caption, shortcut, enabled state and click handler.
//
// Shortcuts are matched by the form (IsShortCut) before the focused control sees the key;
// an item takes its key even when it is disabled, and then does nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Types.h"

class TWinControl;
class TMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;
    std::string ClassName() const override { return "TMenuItem"; }

    std::string Caption; // "-" makes a separator
    TShortCut ShortCut = scNone;
    bool Enabled = true;
    bool Visible = true;
    // A check mark, or with RadioItem the dot of one choice among its neighbours.
    bool Checked = false;
    bool RadioItem = false;
    // Text the item carries for its handler (a recent file's whole name).
    std::string Hint;
    TNotifyEvent OnClick;

    bool IsSeparator() const { return Caption == "-"; }
    // Runs OnClick when enabled.
    virtual void Click();

    void Add(TMenuItem* Item);
    // Puts Item at Index (0..Count) among the children.
    void Insert(int Index, TMenuItem* Item);
    // The position of Item among the children, or -1.
    int IndexOf(const TMenuItem* Item) const;
    void Remove(TMenuItem* Item);
    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int Index) const { return FItems.at(size_t(Index)); }
    TMenuItem* ParentItem() const { return FParentItem; }

    // The item (this or below) whose shortcut is ShortCut, or nullptr.
    TMenuItem* FindByShortCut(TShortCut Value);

private:
    std::vector<TMenuItem*> FItems; // not owned: items belong to the form as components
    TMenuItem* FParentItem = nullptr;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    std::string ClassName() const override { return "TMenu"; }
    // The root item; its children are the menu's top-level entries.
    TMenuItem* Items() const { return FItems.get(); }
    // Runs the item with this shortcut (if enabled); true when some item has it.
    bool IsShortCut(uint16_t Key, TShiftState Shift);

private:
    std::unique_ptr<TMenuItem> FItems;
};

class TMainMenu : public TMenu {
public:
    using TMenu::TMenu;
    std::string ClassName() const override { return "TMainMenu"; }
};

// Shows a popup menu at a point of a control; installed by the backend.
using TPopupHandler = void (*)(class TPopupMenu* Menu, TWinControl* Control, int X, int Y);
void SetPopupHandler(TPopupHandler Handler);

class TPopupMenu : public TMenu {
public:
    using TMenu::TMenu;
    std::string ClassName() const override { return "TPopupMenu"; }
    // Shows the menu at client point (X, Y) of Control.
    virtual void Popup(TWinControl* Control, int X, int Y);
    TNotifyEvent OnPopup;
};
