#include "platform/qt/QtMenus.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgetSupport.h"
#include "platform/qt/QtWindowPeer.h"

namespace {

// Items chosen so far; a choice may leave an action's check mark as Qt set it.
uint64_t MenuItemRuns = 0;

void RunMenuItem(TMenuItem* Item) {
    ++MenuItemRuns;
    Guarded([&] { Item->Click(); });
}

// The items below Item that get an action: the visible ones (a bar shows no separators).
std::vector<TMenuItem*> ShownItems(TMenuItem* Item, bool InBar) {
    std::vector<TMenuItem*> items;
    for (int i = 0; Item && i < Item->Count(); ++i) {
        TMenuItem* child = Item->Items(i);
        if (child->Visible && !(InBar && child->IsSeparator()))
            items.push_back(child);
    }
    return items;
}

TMenuItem* ItemOf(const QAction* Action) {
    return static_cast<TMenuItem*>(Action->data().value<void*>());
}

// Whether the actions stand for the items one for one, in order and of the same kind.
bool ActionsMatch(const QList<QAction*>& Actions, const std::vector<TMenuItem*>& Items) {
    if (Actions.size() != qsizetype(Items.size()))
        return false;
    for (size_t i = 0; i < Items.size(); ++i) {
        const QAction* action = Actions[qsizetype(i)];
        TMenuItem* item = Items[i];
        if (ItemOf(action) != item || action->isSeparator() != item->IsSeparator() ||
            (action->menu() != nullptr) != (item->Count() > 0))
            return false;
    }
    return true;
}

void SyncMenuActions(QWidget* Widget, TMenuItem* Item, bool InBar);

// An empty action for Item: a separator, a sub-menu's action, or one that runs the item.
QAction* MakeAction(QWidget* Widget, TMenuItem* Item) {
    QAction* action;
    if (Item->Count() > 0) {
        auto* sub = new QMenu(Widget);
        // Enabled states change without notice; every opening shows them as they are now.
        QObject::connect(sub, &QMenu::aboutToShow, sub,
                         [sub, Item] { Guarded([&] { SyncMenuActions(sub, Item, false); }); });
        action = sub->menuAction();
    } else {
        action = new QAction(Widget);
        action->setSeparator(Item->IsSeparator());
        // Radio items show their dot; the item, not Qt, says which one is checked.
        if (Item->RadioItem) {
            auto* group = Widget->findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
            if (!group)
                group = new QActionGroup(Widget);
            action->setActionGroup(group);
        }
        QObject::connect(action, &QAction::triggered, action, [Item] { RunMenuItem(Item); });
    }
    action->setData(QVariant::fromValue(static_cast<void*>(Item)));
    return action;
}

// Takes the actions off Widget and frees them, sub-menus included; later, since one of
// them may be running its item now.
void FreeActions(QWidget* Widget) {
    for (QAction* action : Widget->actions()) {
        Widget->removeAction(action);
        if (QMenu* sub = action->menu(); sub && sub->parent() == Widget)
            sub->deleteLater();
        else if (action->parent() == Widget)
            action->deleteLater();
    }
}

// The caption with its '&' mnemonic; in a menu the shortcut's text follows after a tab.
QString ActionText(TMenuItem* Item, bool InBar) {
    QString text = QStringFromCodePage(Item->Caption);
    std::string shortcut = InBar || Item->Count() > 0 ? "" : ShortCutToText(Item->ShortCut);
    if (!shortcut.empty())
        text += '\t' + QStringFromCodePage(shortcut);
    return text;
}

// Brings Widget's actions in step with the items below Item. They are made anew only when
// the list of items changed; otherwise what changed is set in place, so an open menu stays
// open and nothing is made twice.
void SyncMenuActions(QWidget* Widget, TMenuItem* Item, bool InBar) {
    std::vector<TMenuItem*> items = ShownItems(Item, InBar);
    if (!ActionsMatch(Widget->actions(), items)) {
        FreeActions(Widget);
        for (TMenuItem* child : items)
            Widget->addAction(MakeAction(Widget, child));
    }
    QList<QAction*> actions = Widget->actions();
    for (size_t i = 0; i < items.size(); ++i) {
        QAction* action = actions[qsizetype(i)];
        TMenuItem* item = items[i];
        if (item->IsSeparator())
            continue;
        QString text = ActionText(item, InBar);
        if (action->text() != text)
            action->setText(text);
        if (action->isEnabled() != item->Enabled)
            action->setEnabled(item->Enabled);
        bool checkable = item->Checked || item->RadioItem;
        if (action->isCheckable() != checkable)
            action->setCheckable(checkable);
        if (action->isChecked() != item->Checked)
            action->setChecked(item->Checked);
        if (QMenu* sub = action->menu())
            SyncMenuActions(sub, item, false);
    }
}

} // namespace

void SyncQtMenu(QMenu* Menu, TMenuItem* Item) {
    SyncMenuActions(Menu, Item, false);
}

void SyncQtMenuBar(QMenuBar* Bar, TMenuItem* Root) {
    SyncMenuActions(Bar, Root, true);
}

void QtPopup(TPopupMenu* Menu, TWinControl* Control, int X, int Y) {
    QWidget* widget = QtClientWidgetOf(Control);
    QMenu menu(widget);
    SyncQtMenu(&menu, Menu->Items());
    QPoint at = widget ? widget->mapToGlobal(QPoint(X, Y)) : QPoint(X, Y);
    menu.exec(at);
}

bool TQtMenuBarState::Changed(TMenuItem* Root) {
    FDiffers = !FTaken || Root != FRoot || FRuns != MenuItemRuns;
    FTaken = true;
    FRoot = Root;
    FRuns = MenuItemRuns;
    FNext = 0;
    if (Root)
        for (int i = 0; i < Root->Count(); ++i)
            Take(Root->Items(i));
    if (FNext != FShown.size()) {
        FShown.resize(FNext);
        FDiffers = true;
    }
    return FDiffers;
}

void TQtMenuBarState::Take(TMenuItem* Item) {
    if (FNext == FShown.size())
        FShown.emplace_back();
    TShown& shown = FShown[FNext++];
    if (shown.Item != Item || shown.Caption != Item->Caption || shown.ShortCut != Item->ShortCut ||
        shown.Count != Item->Count() || shown.Enabled != Item->Enabled ||
        shown.Visible != Item->Visible || shown.Checked != Item->Checked ||
        shown.Radio != Item->RadioItem) {
        FDiffers = true;
        shown = {Item,          Item->Caption, Item->ShortCut, Item->Count(),
                 Item->Enabled, Item->Visible, Item->Checked,  Item->RadioItem};
    }
    for (int i = 0; i < Item->Count(); ++i)
        Take(Item->Items(i));
}
