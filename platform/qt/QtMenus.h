// Main and popup menus as Qt actions.
#pragma once

class QMenu;
class QMenuBar;
class TMenuItem;
class TPopupMenu;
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
