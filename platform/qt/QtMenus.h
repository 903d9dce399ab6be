// Main and popup menus as Qt actions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Menus.h"

class QMenu;
class QMenuBar;
class TWinControl;

// Brings Menu's actions in step with the items below Item: captions with their '&'
// mnemonics and the shortcut text after a tab, separators, sub-menus, enabled states. A
// chosen item runs its Click; the key of a shortcut never reaches Qt (menu shortcuts are
// ours). Actions are kept while the list of items stays, and freed when it changes.
void SyncQtMenu(QMenu* Menu, TMenuItem* Item);
// The same for a menu bar and the top-level items below Root (nullptr: no menu).
void SyncQtMenuBar(QMenuBar* Bar, TMenuItem* Root);
// Shows a popup menu at a client point of a control (the platform's popup handler).
void QtPopup(TPopupMenu* Menu, TWinControl* Control, int X, int Y);

// What the items below a menu bar's root showed when the bar was last brought in step with
// them, item by item in tree order; a refresh that finds every item as it was (as most
// refreshes after a keystroke do) has nothing to do. A chosen item may have changed its
// action's check mark behind the items' backs, so any choice counts as a change.
class TQtMenuBarState {
public:
    // True when anything differs from the last call; the states are taken either way.
    bool Changed(TMenuItem* Root);

private:
    struct TShown {
        TMenuItem* Item = nullptr;
        std::string Caption;
        TShortCut ShortCut = scNone;
        int Count = 0;
        bool Enabled = false, Visible = false, Checked = false, Radio = false;
    };
    // Compares the item at FNext with Item and takes Item's states there.
    void Take(TMenuItem* Item);
    std::vector<TShown> FShown;
    size_t FNext = 0;
    bool FDiffers = false;
    bool FTaken = false;
    TMenuItem* FRoot = nullptr;
    uint64_t FRuns = 0;
};
