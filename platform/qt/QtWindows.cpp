/*
 * Joins controls to Qt widgets in both directions: a peer turns what its control asks for into
 * widget calls, and the widget turns Qt events into Perform calls on the control. A linked widget
 * finds control and peer through two pointers that the peer sets when it is made and clears when
 * it goes. The widget is freed later than its peer, so handlers test these links before they use
 * them. Painting runs between BeginPaint and EndPaint, which settle the caret's state. Menus are
 * synced by comparing actions with items, and a modal form runs its own event loop.
 */
#include "platform/qt/QtWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPointingDevice>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtText.h"

namespace {

// Runs glue code of a Qt handler; what it throws goes to the error box.
template <typename F> void Guarded(F&& Body) {
    // Qt does not support exceptions that pass through its event dispatch, so the catch-all stops
    // them here and the caller goes on after the call.
    try {
        Body();
    } catch (...) {
        HandleEntryPointException();
    }
}

// The result is nullptr for a null control, for one without a peer, and for a peer that is not a
// TQtWindowPeer, so callers need just one test.
TQtWindowPeer* QtPeerOf(TWinControl* Control) {
    return Control ? dynamic_cast<TQtWindowPeer*>(Control->Peer()) : nullptr;
}

// With nullptr here the new widget starts without a parent; Place keeps it hidden then, until
// SetParentWindow gives it a container.
QWidget* ContainerFor(TWinControl* Control) {
    return Control->Parent() ? QtClientWidgetOf(Control->Parent()) : nullptr;
}

// A cursor without a case of its own shows as the arrow.
Qt::CursorShape CursorShape(TCursor Cursor) {
    switch (Cursor) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    // Qt names the diagonals by their slash: BDiag runs like '/', from north-east to south-west,
    // and FDiag like '\'.
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    case crDrag:
        return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crMultiDrag:
        return Qt::DragCopyCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// QRect's right() and bottom() are the last pixels inside, while a TRect ends one past them: left
// 10 and width 5 give right() 14 and Right 15.
TRect ToTRect(const QRect& R) {
    return Rect(R.left(), R.top(), R.right() + 1, R.bottom() + 1);
}

// The local files of a drop, as 8-bit paths.
std::vector<std::string> DroppedFiles(const QMimeData* Data) {
    // Links that are not local files are skipped, so a drop of web links alone gives an empty list
    // and counts as no files.
    std::vector<std::string> files;
    for (const QUrl& url : Data->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toLocal8Bit().toStdString());
    return files;
}

bool HasFiles(const QMimeData* Data) {
    return !DroppedFiles(Data).empty();
}

// Accepts a drag of files when the window takes them, and refuses it otherwise.
void AnswerFileDrag(QDragMoveEvent* E, bool Takes) {
    if (Takes && HasFiles(E->mimeData()))
        E->acceptProposedAction();
    else
        E->ignore();
}

// The files of a drop the window takes (the drop is then accepted); none, and the drop
// ignored, otherwise.
std::vector<std::string> TakeDroppedFiles(QDropEvent* E, bool Takes) {
    std::vector<std::string> files =
        Takes ? DroppedFiles(E->mimeData()) : std::vector<std::string>();
    // Empty means either that the window takes no files or that the drop held none. The drop
    // handlers return on it before they use Control, whose null test is part of Takes.
    if (files.empty())
        E->ignore();
    else
        E->acceptProposedAction();
    return files;
}

void RunMenuItem(TMenuItem* Item) {
    Guarded([&] { Item->Click(); });
}

} // namespace

// ---- helpers -------------------------------------------------------------------------

QWidget* QtWidgetOf(TWinControl* Control) {
    TQtWindowPeer* peer = QtPeerOf(Control);
    return peer ? peer->Widget() : nullptr;
}

// For a custom control this is the viewport, not the outer widget, so points and child widgets
// count from inside the frame and the scroll bars.
QWidget* QtClientWidgetOf(TWinControl* Control) {
    TQtWindowPeer* peer = QtPeerOf(Control);
    return peer ? peer->ClientWidget() : nullptr;
}

QFont QFontFromTFont(const TFont& Font) {
    QFont font(QStringFromCodePage(Font.GetName()));
    int height = Font.GetHeight();
    // The sign of the height is dropped and 0 falls back to 13, as a pixel size must be above
    // zero: -12 and 12 both give 12 pixels.
    font.setPixelSize(height < 0 ? -height : (height > 0 ? height : 13));
    TFontStyles style = Font.GetStyle();
    font.setBold(style.Contains(fsBold));
    font.setItalic(style.Contains(fsItalic));
    font.setUnderline(style.Contains(fsUnderline));
    font.setStrikeOut(style.Contains(fsStrikeOut));
    if (Font.GetPitch() == fpFixed)
        font.setFixedPitch(true);
    return font;
}

QColor QColorFromTColor(TColor Color) {
    TColor rgb = ColorToRGB(Color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

namespace {

// The items below Item that get an action: the visible ones (a bar shows no separators).
std::vector<TMenuItem*> ShownItems(TMenuItem* Item, bool InBar) {
    // A null Item gives an empty list, which is how MenuChanged clears the bar of a form without a
    // menu.
    std::vector<TMenuItem*> items;
    for (int i = 0; Item && i < Item->Count(); ++i) {
        TMenuItem* child = Item->Items(i);
        if (child->Visible && !(InBar && child->IsSeparator()))
            items.push_back(child);
    }
    return items;
}

// Reads back the address MakeAction stored. ActionsMatch only compares it with the items of the
// current list and does not follow it.
TMenuItem* ItemOf(const QAction* Action) {
    return static_cast<TMenuItem*>(Action->data().value<void*>());
}

// Whether the actions stand for the items one for one, in order and of the same kind.
bool ActionsMatch(const QList<QAction*>& Actions, const std::vector<TMenuItem*>& Items) {
    // Text and enabled state do not count here, as SyncMenuActions sets those in place. Order
    // does: actions for A, C, B against items A, B, C fail at index 1, and the whole level is made
    // anew.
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

// Declared ahead because the two functions need each other: MakeAction's sub-menus sync themselves
// on opening, and the sync makes actions.
void SyncMenuActions(QWidget* Widget, TMenuItem* Item, bool InBar);

// An empty action for Item: a separator, a sub-menu's action, or one that runs the item.
QAction* MakeAction(QWidget* Widget, TMenuItem* Item) {
    // The action comes back without text or enabled state, and a sub-menu without entries; the
    // loop in SyncMenuActions fills them in right afterwards.
    QAction* action;
    if (Item->Count() > 0) {
        auto* sub = new QMenu(Widget);
        // Enabled states change without notice; every opening shows them as they are now.
        QObject::connect(sub, &QMenu::aboutToShow, sub,
                         [sub, Item] { Guarded([&] { SyncMenuActions(sub, Item, false); }); });
        // A QMenu owns its menuAction, so the menu, not this action, is what FreeActions has to
        // delete.
        action = sub->menuAction();
    } else {
        action = new QAction(Widget);
        action->setSeparator(Item->IsSeparator());
        // The action is also the context of the connection, so the handler that holds Item ends
        // with the action.
        QObject::connect(action, &QAction::triggered, action, [Item] { RunMenuItem(Item); });
    }
    // ItemOf must read the same type back; with another one it would get null, no action would
    // match and every sync would make the menu anew.
    action->setData(QVariant::fromValue(static_cast<void*>(Item)));
    return action;
}

// Takes the actions off Widget and frees them, sub-menus included; later, since one of
// them may be running its item now.
void FreeActions(QWidget* Widget) {
    // actions() returns the list by value, so removing actions from the widget does not disturb
    // the loop.
    for (QAction* action : Widget->actions()) {
        Widget->removeAction(action);
        // A sub-menu is deleted through its QMenu, a plain action directly. The parent tests leave
        // alone whatever this widget does not own.
        if (QMenu* sub = action->menu(); sub && sub->parent() == Widget)
            sub->deleteLater();
        else if (action->parent() == Widget)
            action->deleteLater();
    }
}

// The caption with its '&' mnemonic; in a menu the shortcut's text follows after a tab.
QString ActionText(TMenuItem* Item, bool InBar) {
    QString text = QStringFromCodePage(Item->Caption);
    // The shortcut is shown as text only. No shortcut is set on the QAction, so Qt does not act on
    // the key by itself. Bar entries and items with a sub-menu show none.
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
    // FreeActions takes the old actions off at once, even though it deletes them later, so the new
    // ones go into an empty widget.
    if (!ActionsMatch(Widget->actions(), items)) {
        FreeActions(Widget);
        for (TMenuItem* child : items)
            Widget->addAction(MakeAction(Widget, child));
    }
    // Read again after a possible rebuild. From here actions and items agree index for index, so
    // the loop can pair them by position.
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
        // Sub-menus are synced in the same pass, down to the deepest level, so a new one is filled
        // before it is first opened.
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

// X and Y count from the control's client area, or are screen coordinates when the control has no
// widget. exec runs its own event loop until the menu closes, so the menu can live on the stack.
void QtPopup(TPopupMenu* Menu, TWinControl* Control, int X, int Y) {
    QWidget* widget = QtClientWidgetOf(Control);
    QMenu menu(widget);
    SyncQtMenu(&menu, Menu->Items());
    QPoint at = widget ? widget->mapToGlobal(QPoint(X, Y)) : QPoint(X, Y);
    menu.exec(at);
}

// ---- TQtWindowPeer ---------------------------------------------------------------------

TQtWindowPeer::TQtWindowPeer(TWinControl* Control, QWidget* Widget)
    : FControl(Control), FWidget(Widget) {
    // Plain Qt widgets such as the QLabel of a label peer are not TQtLinked; the cast gives
    // nullptr for them and they get no links.
    if (auto* linked = dynamic_cast<TQtLinked*>(Widget)) {
        linked->Control = Control;
        linked->Peer = this;
    }
}

TQtWindowPeer::~TQtWindowPeer() {
    if (!FWidget)
        return;
    // The links are cut before the deferred deletion, so that events still reaching the widget
    // find Control null and do nothing.
    if (auto* linked = dynamic_cast<TQtLinked*>(FWidget.data())) {
        linked->Control = nullptr;
        linked->Peer = nullptr;
    }
    // Later, not now: the control may be freed from inside one of its widget's handlers.
    FWidget->hide();
    FWidget->deleteLater();
}

void TQtWindowPeer::Place() {
    if (!FWidget)
        return;
    FWidget->setGeometry(FControl->GetLeft(), FControl->GetTop(), FControl->GetWidth(),
                         FControl->GetHeight());
    // A widget without a parent would open as a window of its own, so it is shown only once it has
    // one.
    FWidget->setVisible(FControl->Visible && FWidget->parentWidget());
}

int TQtWindowPeer::ClientWidth() const {
    return ClientWidget() ? ClientWidget()->width() : 0;
}

int TQtWindowPeer::ClientHeight() const {
    return ClientWidget() ? ClientWidget()->height() : 0;
}

void TQtWindowPeer::Invalidate(const TRect* R, bool Erase) {
    (void)Erase;
    if (QWidget* w = ClientWidget()) {
        // update() only schedules a paint, and Qt merges several requests into one; R is in client
        // coordinates and null stands for the whole client area.
        if (R)
            w->update(QRect(R->Left, R->Top, R->Width(), R->Height()));
        else
            w->update();
    }
}

void TQtWindowPeer::Update() {
    // repaint() paints before it returns, where update() would wait for the event loop.
    if (QWidget* w = ClientWidget())
        w->repaint();
}

void TQtWindowPeer::SetFocus() {
    if (FWidget)
        FWidget->setFocus(Qt::OtherFocusReason);
}

bool TQtWindowPeer::Focused() const {
    return FWidget && FWidget->hasFocus();
}

void TQtWindowPeer::SetCursor(TCursor Cursor) {
    if (QWidget* w = ClientWidget())
        w->setCursor(CursorShape(Cursor));
}

// Window titles are UTF-8, unlike the captions of labels and buttons, which go through
// QStringFromCodePage.
void TQtWindowPeer::SetText(const std::string& Text) {
    if (FWidget)
        FWidget->setWindowTitle(QString::fromUtf8(Text.data(), qsizetype(Text.size())));
}

void TQtWindowPeer::SetBounds(int Left, int Top, int Width, int Height) {
    if (FWidget)
        FWidget->setGeometry(Left, Top, Width, Height);
}

// Nothing happens for a parent that is not a Qt peer, one without a client widget, or the
// container the widget is in already.
void TQtWindowPeer::SetParentWindow(IWindowPeer* Parent) {
    auto* parent = dynamic_cast<TQtWindowPeer*>(Parent);
    QWidget* container = parent ? parent->ClientWidget() : nullptr;
    if (!FWidget || !container || FWidget->parentWidget() == container)
        return;
    // setParent hides the widget and may move it, so Place has to follow to set the bounds and
    // show it again.
    FWidget->setParent(container);
    Place();
}

// ---- the custom control's window ---------------------------------------------------------

TQtControlWidget::TQtControlWidget(QWidget* Parent) : QAbstractScrollArea(Parent) {
    // StrongFocus takes the focus by Tab and by click; without the input method attribute no
    // inputMethodEvent would arrive.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Without tracking, Qt reports moves only while a button is down, and mouseMoveEvent could
    // neither update the cursor shape nor notice a lost capture.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // The paint event covers every pixel it is given, so a scroll may move the pixels
    // instead of repainting the whole viewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

bool TQtControlWidget::TakesKey(const QKeyEvent& E) const {
    Qt::KeyboardModifiers mods = E.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                  Qt::AltModifier | Qt::MetaModifier);
    // Alt without Ctrl is left to Qt for the mnemonics of the menu bar, unless an item of the
    // popup or the main menu has the key as its shortcut. So Alt+F opens a "&File" menu, but runs
    // an item whose shortcut is Alt+F.
    if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier))
        return true;
    if (!Control)
        return false;
    TQtKeyPress press = KeyPressFromQt(E);
    TShortCut shortcut = ShortCut(press.Key, press.Shift);
    if (TPopupMenu* popup = Control->PopupMenu())
        if (popup->Items()->FindByShortCut(shortcut))
            return true;
    auto* form = dynamic_cast<TForm*>(Control->TopLevel());
    return form && form->Menu() && form->Menu()->Items()->FindByShortCut(shortcut);
}

bool TQtControlWidget::event(QEvent* E) {
    switch (E->type()) {
    case QEvent::ShortcutOverride:
        // Accepting the override makes Qt send the key as a KeyPress instead of trying it as a
        // shortcut.
        if (TakesKey(*static_cast<QKeyEvent*>(E))) {
            E->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        // Before QWidget::event, which would spend Tab and Backtab on moving the focus.
        keyPressEvent(static_cast<QKeyEvent*>(E));
        return true;
    default:
        break;
    }
    return QAbstractScrollArea::event(E);
}

void TQtControlWidget::paintEvent(QPaintEvent* E) {
    if (!Control)
        return;
    // The base peer sets and clears both links together, so with Control set Peer is set too.
    auto* peer = static_cast<TQtControlPeer*>(Peer);
    QPainter painter(viewport());
    // The viewport is marked as painting opaquely, so Qt clears nothing beforehand and the
    // background has to be filled here.
    painter.fillRect(E->rect(), QColorFromTColor(Control->GetColor()));
    TQtDeviceContext dc(&painter);
    // While the paint is open, ShowCaret and HideCaret only change state; EndPaint compares it
    // with the state noted here.
    peer->BeginPaint(&dc);
    Control->PerformPaint(ToTRect(E->rect()));
    peer->EndPaint();
    if (Peer && peer->CaretVisibleNow()) {
        // XOR with white inverts the pixels under the caret: black turns white and white turns
        // black. The caret goes over the finished drawing, which is why the control's own painting
        // comes first.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(peer->CaretRect(), Qt::white);
    }
    // Comes last, so that the composition covers both the text and the caret below it.
    DrawPreedit(painter);
}

QFont TQtControlWidget::ControlFont() const {
    return Control ? QFontFromTFont(*Control->Font()) : font();
}

QVariant TQtControlWidget::inputMethodQuery(Qt::InputMethodQuery Query) const {
    auto* peer = static_cast<TQtControlPeer*>(Peer);
    switch (Query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImFont:
        return ControlFont();
    case Qt::ImCursorRectangle:
        if (peer) {
            QRect caret = peer->CaretRect();
            // Without a caret the line height of the control's font stands in, so the input method
            // still gets a rectangle of some height.
            int height = caret.height() > 0 ? caret.height() : QFontMetrics(ControlFont()).height();
            // The composition position counts from the viewport, but Qt expects widget
            // coordinates, hence the shift by the viewport's place.
            return QRect(peer->CompositionPos(), QSize(1, height)).translated(viewport()->pos());
        }
        break;
    default:
        break;
    }
    return QAbstractScrollArea::inputMethodQuery(Query);
}

QRect TQtControlWidget::PreeditRect() const {
    auto* peer = static_cast<TQtControlPeer*>(Peer);
    if (FPreedit.isEmpty() || !peer)
        return QRect();
    QFontMetrics metrics(ControlFont());
    // The extra pixel makes room for the cursor line behind the last character: text 30 pixels
    // wide has that line at offset 30, which needs a width of 31.
    return QRect(peer->CompositionPos(),
                 QSize(metrics.horizontalAdvance(FPreedit) + 1, metrics.height()));
}

void TQtControlWidget::SetPreedit(const QString& Text, int Cursor) {
    if (Text == FPreedit && Cursor == FPreeditCursor)
        return;
    FPreedit = Text;
    FPreeditCursor = Cursor;
    // FPreeditShown still holds the area last drawn. It is invalidated before it is replaced, or a
    // shorter or empty composition would leave the rest of the old one on the screen.
    viewport()->update(FPreeditShown);
    FPreeditShown = PreeditRect();
    viewport()->update(FPreeditShown);
}

void TQtControlWidget::DrawPreedit(QPainter& Painter) {
    QRect r = PreeditRect();
    // Noted at every paint, because the composition may have moved since SetPreedit; the next
    // SetPreedit then clears the place really drawn.
    FPreeditShown = r;
    if (r.isEmpty() || !Control)
        return;
    // The caret may have left the painter in XOR mode, which would invert the composition instead
    // of covering what lies below.
    Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QFont font = ControlFont();
    font.setUnderline(true);
    Painter.setFont(font);
    // The background hides the control's own text under the composition, which is laid over it and
    // not inserted.
    Painter.fillRect(r, QColorFromTColor(Control->GetColor()));
    Painter.setPen(QColorFromTColor(clWindowText));
    QFontMetrics metrics(font);
    // drawText takes the baseline, so the ascent is added to the top of the rectangle.
    Painter.drawText(r.left(), r.top() + metrics.ascent(), FPreedit);
    // The cursor stands behind the first FPreeditCursor characters: at 2 in a text of 5, the line
    // is drawn after the width of those two.
    int x = r.left() + metrics.horizontalAdvance(FPreedit.left(FPreeditCursor));
    Painter.drawLine(x, r.top(), x, r.bottom());
}

bool TQtControlWidget::eventFilter(QObject* Watched, QEvent* E) {
    auto* peer = static_cast<TQtControlPeer*>(Peer);
    bool vertical = Watched == verticalScrollBar();
    // Only the two scroll bars are handled here. Other watched objects, and events after the peer
    // is gone, take the base class's way.
    if (!peer || (!vertical && Watched != horizontalScrollBar()))
        return QAbstractScrollArea::eventFilter(Watched, E);
    if (E->type() == QEvent::MouseButtonRelease) {
        auto* bar = static_cast<QScrollBar*>(Watched);
        // The filter runs before the bar handles the release, so isSliderDown() still tells
        // whether the thumb was being dragged. The event is not consumed, as the bar needs it to
        // let go of the thumb.
        Guarded([&] { peer->ScrollEnded(vertical, bar->isSliderDown()); });
    } else if (E->type() == QEvent::Wheel) {
        // The wheel scrolls through the control, wherever the pointer is.
        DeliverWheel(*static_cast<QWheelEvent*>(E));
        // Consumed, or the bar would scroll by its own steps as well.
        return true;
    }
    return QAbstractScrollArea::eventFilter(Watched, E);
}

void TQtControlWidget::resizeEvent(QResizeEvent* E) {
    QAbstractScrollArea::resizeEvent(E);
    // The control hears of a new client size too (a scroll bar came or went), but its
    // bounds are the outer ones: frame and scroll bars included.
    if (!Control || (size() == FLastSize && viewport()->size() == FLastClientSize))
        return;
    // Both sizes are stored before the control is told, since its answer may show or hide a scroll
    // bar and lead back here; the nested call then compares with the current sizes.
    FLastSize = size();
    FLastClientSize = viewport()->size();
    Control->PerformResize(width(), height());
}

void TQtControlWidget::keyPressEvent(QKeyEvent* E) {
    E->accept();
    if (!Control)
        return;
    Guarded([&] {
        TQtKeyPress press = KeyPressFromQt(*E);
        // The cast keeps characters from 128 up positive; with a signed char, byte 255 would
        // otherwise read as -1, which stands for no character.
        int first = press.Chars.empty() ? -1 : (unsigned char)press.Chars[0];
        // The first character goes with the key. When DispatchKey returns true, the remaining
        // characters are dropped; otherwise the loop sends them, testing Control each time as a
        // handler may free it.
        if (DispatchKey(Control, press.Key, press.Shift, first))
            return;
        // Further characters of one key press (a composed sequence) follow as characters.
        for (size_t i = 1; i < press.Chars.size() && Control; ++i)
            Control->PerformKeyPress(press.Chars[i]);
    });
}

void TQtControlWidget::keyReleaseEvent(QKeyEvent* E) {
    E->accept();
    // While a key is held, Qt sends pairs of release and press marked as auto-repeat. Those
    // releases are skipped, so the control hears of one release when the key really goes up.
    if (!Control || E->isAutoRepeat())
        return;
    Control->PerformKeyUp(VirtualKeyFromQt(*E), ShiftFromQt(E->modifiers()));
}

void TQtControlWidget::focusInEvent(QFocusEvent* E) {
    QAbstractScrollArea::focusInEvent(E);
    // A popup menu leaves the focus where it is.
    if (Control && E->reason() != Qt::PopupFocusReason)
        Control->PerformFocusChange(true);
}

void TQtControlWidget::focusOutEvent(QFocusEvent* E) {
    QAbstractScrollArea::focusOutEvent(E);
    if (!Control || E->reason() == Qt::PopupFocusReason)
        return;
    // The control's handler may free the control, which clears the links, so Peer and Control are
    // read again before CaptureLost.
    Control->PerformFocusChange(false);
    // Another window took the focus, and the mouse with it.
    if (auto* peer = static_cast<TQtControlPeer*>(Peer); peer && Control)
        peer->CaptureLost();
}

namespace {

// The default stands for the left button alone, as the callers let only left, right and middle
// through OurButton.
TMouseButton ButtonFromQt(Qt::MouseButton Button) {
    switch (Button) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

// Further buttons, such as back and forward, are ignored; ButtonFromQt would report them as the
// left one.
bool OurButton(Qt::MouseButton Button) {
    return Button == Qt::LeftButton || Button == Qt::RightButton || Button == Qt::MiddleButton;
}

} // namespace

void TQtControlWidget::NotePointer(const QMouseEvent& E) {
    if (auto* peer = static_cast<TQtControlPeer*>(Peer))
        peer->NotePointer(E.globalPosition());
}

void TQtControlWidget::mousePressEvent(QMouseEvent* E) {
    // The position is handed over before the control runs, so that GetCursorPos can answer with
    // the place of this event even if the pointer has moved on.
    NotePointer(*E);
    if (!Control || !OurButton(E->button()))
        return;
    QPoint p = E->position().toPoint();
    // The button is added to the held ones, so the shift state contains it whatever buttons()
    // reports.
    Control->PerformMouseDown(ButtonFromQt(E->button()),
                              ShiftFromQt(E->modifiers(), E->buttons() | E->button()), p.x(),
                              p.y());
}

void TQtControlWidget::mouseDoubleClickEvent(QMouseEvent* E) {
    NotePointer(*E);
    if (!Control || !OurButton(E->button()))
        return;
    // As a double click arrives: the double-click event, then the press marked double.
    if (E->button() == Qt::LeftButton)
        Control->PerformDblClick();
    // The double-click handler may have closed the window and cleared the link.
    if (!Control)
        return;
    QPoint p = E->position().toPoint();
    TShiftState shift = ShiftFromQt(E->modifiers(), E->buttons());
    shift.Include(ssDouble);
    // Qt sends the double click in place of the second press, so the press has to be made here or
    // the control would see a release without one.
    Control->PerformMouseDown(ButtonFromQt(E->button()), shift, p.x(), p.y());
}

void TQtControlWidget::mouseMoveEvent(QMouseEvent* E) {
    NotePointer(*E);
    if (!Control)
        return;
    QPoint p = E->position().toPoint();
    // A move with no button down after a release this window never saw: the capture is
    // gone.
    auto* peer = static_cast<TQtControlPeer*>(Peer);
    // This comes before the cursor and the move are handled, so both already see the capture gone.
    // It calls into the control, which is why Control is tested again below.
    if (peer && E->buttons() == Qt::NoButton)
        peer->CaptureLost();
    // Without the capture the control shows the cursor of the place first.
    if (Control && !Control->MouseCapture() && viewport()->rect().contains(p))
        Control->PerformSetCursor();
    if (Control)
        Control->PerformMouseMove(ShiftFromQt(E->modifiers(), E->buttons()), p.x(), p.y());
}

// The release counts the button it releases, as the press did.
void TQtControlWidget::mouseReleaseEvent(QMouseEvent* E) {
    NotePointer(*E);
    if (!Control || !OurButton(E->button()))
        return;
    QPoint p = E->position().toPoint();
    Control->PerformMouseUp(ButtonFromQt(E->button()),
                            ShiftFromQt(E->modifiers(), E->buttons() | E->button()), p.x(), p.y());
}

void TQtControlWidget::wheelEvent(QWheelEvent* E) {
    E->accept();
    DeliverWheel(*E);
}

void TQtControlWidget::DeliverWheel(const QWheelEvent& E) {
    if (!Control)
        return;
    // Mapped from the screen position because the event may come from a scroll bar through
    // eventFilter, where its local position would count from the bar.
    QPoint p = viewport()->mapFromGlobal(E.globalPosition().toPoint());
    TShiftState shift = ShiftFromQt(E.modifiers(), E.buttons());
    QPoint delta = E.angleDelta();
    // A touchpad scrolls by the line as its deltas add up; a wheel by the notch.
    const QPointingDevice* device = E.pointingDevice();
    // Pixel deltas count as precise scrolling too, whatever type the device reports.
    if ((device && device->type() == QInputDevice::DeviceType::TouchPad) ||
        !E.pixelDelta().isNull()) {
        Control->PerformPreciseScroll(delta.x(), delta.y(), shift, p.x(), p.y());
        return;
    }
    // angleDelta counts eighths of a degree, and a usual wheel notch of 15 degrees gives 120. The
    // two axes go out as separate calls, with Control tested again between them.
    if (delta.y() != 0)
        Control->PerformMouseWheel(delta.y(), shift, p.x(), p.y());
    if (delta.x() != 0 && Control)
        Control->PerformMouseHWheel(delta.x(), shift, p.x(), p.y());
}

void TQtControlWidget::contextMenuEvent(QContextMenuEvent* E) {
    E->accept();
    if (Control)
        Control->PerformContextMenu(E->pos().x(), E->pos().y());
}

namespace {

// Where the input method puts its cursor inside the composition (at its end when it says
// nothing).
int PreeditCursor(const QInputMethodEvent& E) {
    // The first cursor attribute counts. Its place is clamped to the text, so a start of 9 in a
    // composition of 4 characters gives 4.
    for (const QInputMethodEvent::Attribute& a : E.attributes())
        if (a.type == QInputMethodEvent::Cursor)
            return std::clamp(a.start, 0, int(E.preeditString().size()));
    return int(E.preeditString().size());
}

} // namespace

void TQtControlWidget::inputMethodEvent(QInputMethodEvent* E) {
    E->accept();
    if (!Control)
        return;
    // The committed string goes in once, at the caret; the new composition shows after it.
    if (!E->commitString().isEmpty()) {
        // Characters are kept in the code page, so the committed text is converted once here and
        // handed over as a whole.
        std::string text = CodePageFromUtf8(E->commitString().toStdString());
        Guarded([&] { DispatchImeResult(Control, text); });
    }
    // Runs after a plain commit too: the empty preedit string then takes the old composition off
    // the screen.
    SetPreedit(E->preeditString(), PreeditCursor(*E));
}

// A control that does not take files leaves the drop to the window around it.
void TQtControlWidget::dragEnterEvent(QDragEnterEvent* E) {
    AnswerFileDrag(E, TakesFiles());
}

void TQtControlWidget::dragMoveEvent(QDragMoveEvent* E) {
    AnswerFileDrag(E, TakesFiles());
}

void TQtControlWidget::dropEvent(QDropEvent* E) {
    std::vector<std::string> files = TakeDroppedFiles(E, TakesFiles());
    if (files.empty())
        return;
    QPoint p = E->position().toPoint();
    // Control needs no test here, since files come back only when TakesFiles found it set.
    Control->PerformDropFiles(files, p.x(), p.y());
}

bool TQtControlWidget::TakesFiles() const {
    auto* peer = static_cast<TQtControlPeer*>(Peer);
    return Control && peer && peer->AcceptFiles();
}

TQtControlPeer::TQtControlPeer(TWinControl* Control, const TCreateParams& Params)
    : TQtWindowPeer(Control, new TQtControlWidget(ContainerFor(Control))) {
    TQtControlWidget* area = Area();
    // A border style and a client edge both give the same Qt panel frame.
    bool framed = (Params.Style & WS_BORDER) || (Params.ExStyle & WS_EX_CLIENTEDGE);
    area->setFrameShape(framed ? QFrame::StyledPanel : QFrame::NoFrame);
    // The creation styles decide for good which bars the control can have; ApplyScrollInfo ignores
    // a bar that was not asked for here.
    FHasVert = Params.Style & WS_VSCROLL;
    FHasHorz = Params.Style & WS_HSCROLL;
    // Until the control says otherwise a bar has nothing to scroll and stays hidden.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (bool vertical : {false, true}) {
        QScrollBar* bar = Bar(vertical);
        // Lets the widget's eventFilter see the end of a drag and the wheel on a bar, which go to
        // the bar and not to the widget.
        bar->installEventFilter(area);
        // Through the widget's link: the widget may outlive this peer for a moment.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [area, vertical](int Action) {
            if (auto* peer = static_cast<TQtControlPeer*>(area->Peer))
                Guarded([&] { peer->ScrollAction(vertical, Action); });
        });
    }
    // The timer is a child of the widget and may outlive the peer with it, so its handler also
    // looks the peer up through the widget's link.
    FBlinkTimer = new QTimer(area);
    QObject::connect(FBlinkTimer, &QTimer::timeout, FBlinkTimer, [area] {
        if (auto* peer = static_cast<TQtControlPeer*>(area->Peer))
            peer->Blink();
    });
    Place();
}

TQtControlPeer::~TQtControlPeer() {
    // The widget and its timer live on until the deferred deletion, so the timer is stopped by
    // hand.
    if (FBlinkTimer)
        FBlinkTimer->stop();
    // The hint label is shared and has no parent, so it would stay on the screen after the control
    // that showed it.
    HideHint();
}

QScrollBar* TQtControlPeer::Bar(bool Vertical) const {
    return Vertical ? Area()->verticalScrollBar() : Area()->horizontalScrollBar();
}

// ---- caret ---------------------------------------------------------------------------------

QRect TQtControlPeer::CaretRect() const {
    // An empty rectangle stands for no caret; inputMethodQuery then falls back to the font's
    // height.
    if (!FCaret.Exists)
        return QRect();
    return QRect(FCaret.Pos, QSize(FCaret.Width, FCaret.Height));
}

void TQtControlPeer::InvalidateCaret() {
    // Inside a paint the control hides and shows the caret around its drawing; the paint
    // event draws the caret over the result, and an update from there would paint forever.
    if (FWidget && FCaret.Exists && !FPaintDC)
        Area()->viewport()->update(CaretRect());
}

void TQtControlPeer::Blink() {
    if (!FCaret.Exists || !FCaret.Shown)
        return;
    FCaret.BlinkOn = !FCaret.BlinkOn;
    InvalidateCaret();
}

void TQtControlPeer::BeginPaint(IDeviceContext* DC) {
    FPaintDC = DC;
    // The paint takes care of what was waiting, so the region starts empty; whatever the control
    // invalidates from now on is gathered for the next Update.
    FPending = QRegion();
    FShownBeforePaint = FCaret.Shown;
}

void TQtControlPeer::EndPaint() {
    // Cleared first, because InvalidateCaret does nothing while a paint is open, and
    // CaretShownChanged below needs it.
    FPaintDC = nullptr;
    // The control hides and shows the caret around its drawing; only what differs at the
    // end counts, so a blink's own repaint keeps the blink's phase.
    if (FCaret.Shown != FShownBeforePaint)
        CaretShownChanged();
}

void TQtControlPeer::CaretShownChanged() {
    if (FCaret.Shown) {
        // A caret shown anew starts in its visible phase.
        FCaret.BlinkOn = true;
        // The flash time covers a whole cycle of on and off, so each phase gets half: 1000 ms
        // gives a timer of 500 ms. With 0 or less the timer is not started and the caret stays
        // lit.
        int flash = QApplication::cursorFlashTime();
        if (FBlinkTimer && flash > 0) {
            FBlinkTimer->setInterval(flash / 2);
            FBlinkTimer->start();
        }
    } else if (FBlinkTimer) {
        FBlinkTimer->stop();
    }
    InvalidateCaret();
}

void TQtControlPeer::CreateCaret(int Width, int Height) {
    // Takes an old caret off the screen first. The new one is hidden until ShowCaret, keeps the
    // last position and is at least one pixel in each direction.
    DestroyCaret();
    FCaret.Exists = true;
    FCaret.Shown = false;
    FCaret.BlinkOn = true;
    FCaret.Width = std::max(Width, 1);
    FCaret.Height = std::max(Height, 1);
}

void TQtControlPeer::DestroyCaret() {
    // Must come before Exists is cleared, as InvalidateCaret and CaretRect do nothing for a caret
    // that does not exist.
    InvalidateCaret();
    FCaret.Exists = false;
    FCaret.Shown = false;
    FCaret.BlinkOn = true;
    if (FBlinkTimer)
        FBlinkTimer->stop();
}

void TQtControlPeer::SetCaretPos(int X, int Y) {
    // Setting the same position again leaves the blink's phase alone; starting over each time
    // could keep the caret from ever going dark.
    if (FCaret.Pos == QPoint(X, Y))
        return;
    // The caret is invalidated at its old place here and at its new one at the end, so no copy
    // stays behind.
    InvalidateCaret();
    FCaret.Pos = QPoint(X, Y);
    // A moved caret shows at once and starts its blink anew.
    FCaret.BlinkOn = true;
    if (FBlinkTimer && FBlinkTimer->isActive())
        FBlinkTimer->start();
    InvalidateCaret();
}

bool TQtControlPeer::ShowCaret() {
    if (!FCaret.Exists)
        return false;
    // Showing is a plain flag and not a count as on Windows: one ShowCaret undoes any number of
    // HideCaret calls.
    if (!FCaret.Shown) {
        FCaret.Shown = true;
        // Inside a paint only the state at its end counts (EndPaint).
        if (!FPaintDC)
            CaretShownChanged();
    }
    return true;
}

bool TQtControlPeer::HideCaret() {
    if (!FCaret.Exists)
        return false;
    if (FCaret.Shown) {
        FCaret.Shown = false;
        if (!FPaintDC)
            CaretShownChanged();
    }
    return true;
}

// ---- scroll bars ------------------------------------------------------------------------------

void TQtControlPeer::SetScrollInfo(bool Vertical, const TScrollInfo& Info, bool Redraw) {
    (void)Redraw;
    // The merged values are kept even for a bar the control was created without; they are just not
    // shown.
    TScrollInfo& bar = Vertical ? FVert : FHorz;
    MergeScrollInfo(bar, Info);
    // Whether a bar with nothing to scroll stays (disabled) is the latest call's say.
    bar.fMask =
        ((bar.fMask | Info.fMask) & ~SIF_DISABLENOSCROLL) | (Info.fMask & SIF_DISABLENOSCROLL);
    ApplyScrollInfo(Vertical);
}

void TQtControlPeer::ApplyScrollInfo(bool Vertical) {
    if (!FWidget || !(Vertical ? FHasVert : FHasHorz))
        return;
    const TScrollInfo& info = Vertical ? FVert : FHorz;
    QScrollBar* bar = Bar(Vertical);
    // The last position is the one that shows the last page.
    int page = int(info.nPage);
    // With nMin 0, nMax 99 and a page of 20 the last position is 99 - 19 = 80, which shows 80 to
    // 99. A page of 0 leaves 99 as the last position.
    int maxPos = std::max(info.nMin, info.nMax - std::max(page - 1, 0));
    // A range from 0 to 9 holds 10 positions and fits a page of 10, so there is nothing to scroll;
    // an empty or reversed range counts as fitting too.
    bool fits = info.nMax - info.nMin + 1 <= page || info.nMax <= info.nMin;
    {
        // These changes come from the control, so the bar's signals are held back and the scroll
        // area does not take them for scrolling by the user.
        QSignalBlocker block(bar);
        bar->setRange(info.nMin, maxPos);
        bar->setPageStep(std::max(page, 1));
        bar->setSingleStep(1);
        bar->setValue(std::clamp(info.nPos, info.nMin, maxPos));
        bar->setEnabled(!fits);
    }
    Qt::ScrollBarPolicy policy = !fits || (info.fMask & SIF_DISABLENOSCROLL)
                                     ? Qt::ScrollBarAlwaysOn
                                     : Qt::ScrollBarAlwaysOff;
    // Setting a policy lays the area out anew even when it stays the same.
    if (Vertical && Area()->verticalScrollBarPolicy() != policy)
        Area()->setVerticalScrollBarPolicy(policy);
    else if (!Vertical && Area()->horizontalScrollBarPolicy() != policy)
        Area()->setHorizontalScrollBarPolicy(policy);
}

namespace {

// The scroll code of a user action on a bar, or -1 for none.
int ScrollCodeOf(int Action) {
    // The vertical names serve the horizontal bar as well, since on Windows the left and right
    // codes have the same values as up and down.
    switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return -1;
    }
}

} // namespace

void TQtControlPeer::ScrollAction(bool Vertical, int Action) {
    if (!FControl)
        return;
    // Qt reports an action after it has moved the slider position but before it takes the value
    // over. So sliderPosition() is already the place of the drag, and it can still be set back
    // below.
    QScrollBar* bar = Bar(Vertical);
    if (int code = ScrollCodeOf(Action); code >= 0)
        FControl->PerformScroll(Vertical, code, code == SB_THUMBTRACK ? bar->sliderPosition() : 0);
    // The control sets the position it takes; Qt must not move the bar on its own.
    const TScrollInfo& info = Vertical ? FVert : FHorz;
    // info refers to the stored state, so nPos is what the control set during PerformScroll, or
    // the old position if it refused. A dragged thumb is left where the pointer holds it.
    if (Action != QAbstractSlider::SliderMove)
        bar->setSliderPosition(std::clamp(info.nPos, bar->minimum(), bar->maximum()));
}

void TQtControlPeer::ScrollEnded(bool Vertical, bool ThumbReleased) {
    if (!FControl)
        return;
    // The final thumb position goes out before the end of scrolling, so the control has moved to
    // its last place when it hears SB_ENDSCROLL.
    if (ThumbReleased)
        FControl->PerformScroll(Vertical, SB_THUMBPOSITION, Bar(Vertical)->sliderPosition());
    if (FControl)
        FControl->PerformScroll(Vertical, SB_ENDSCROLL, 0);
}

void TQtControlPeer::ScrollWindow(int DX, int DY) {
    if (!FWidget)
        return;
    QWidget* viewport = Area()->viewport();
    // What waits to be painted moves with the pixels; the band they leave is painted anew.
    FPending.translate(DX, DY);
    QRect all = viewport->rect();
    // The band is what the moved rectangle no longer covers: a viewport 50 high scrolled by DY -10
    // leaves rows 40 to 49 to be painted.
    QRegion band = QRegion(all) - QRegion(all.translated(DX, DY));
    FPending += band;
    // The caret's pixels move with the rest, so its position has to follow, or the next blink
    // would invert the wrong place.
    FCaret.Pos += QPoint(DX, DY);
    viewport->scroll(DX, DY);
}

int TQtControlPeer::WheelScrollLines() const {
    return QApplication::wheelScrollLines();
}

// ---- hint window ---------------------------------------------------------------------------

namespace {

// One label serves all controls. The QPointer turns null if the label is ever deleted, and the
// next call makes a new one.
QLabel* HintLabel() {
    static QPointer<QLabel> label;
    if (!label) {
        label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        label->setTextFormat(Qt::PlainText);
        label->setMargin(2);
        label->setFrameShape(QFrame::Box);
        label->setFont(QToolTip::font());
        label->setPalette(QToolTip::palette());
        label->setAutoFillBackground(true);
    }
    return label;
}

// The widget whose hint the shared label shows now, compared by address only.
QWidget* GHintOwner = nullptr;

} // namespace

TRect TQtControlPeer::CalcHintRect(int MaxWidth, const std::string& Text) {
    QFontMetrics metrics(QToolTip::font());
    QSize size = metrics.size(0, QStringFromCodePage(Text)) + QSize(8, 6);
    // The text is not wrapped here: at 108 pixels with its margins it keeps that width under a
    // MaxWidth of 200 and is cut to 80 under 80. A negative MaxWidth counts as 0.
    return Rect(0, 0, std::min(size.width(), std::max(MaxWidth, 0)), size.height());
}

void TQtControlPeer::ActivateHint(const TRect& R, const std::string& Text) {
    if (!FWidget)
        return;
    QLabel* label = HintLabel();
    label->setText(QStringFromCodePage(Text));
    // R counts from the control's client area, but the label is a top-level window and needs
    // screen coordinates.
    QPoint at = Area()->viewport()->mapToGlobal(QPoint(R.Left, R.Top));
    label->setGeometry(QRect(at, QSize(R.Width(), R.Height())));
    label->show();
    label->raise();
    GHintOwner = FWidget;
}

void TQtControlPeer::HideHint() {
    // Only the control that showed the hint can hide it; otherwise one control's late call would
    // take down the hint of another.
    if (GHintOwner && GHintOwner == FWidget.data()) {
        HintLabel()->hide();
        GHintOwner = nullptr;
    }
}

void TQtControlPeer::SetCompositionPos(int X, int Y) {
    // A composition on the screen moves with the caret.
    bool movesComposition =
        FWidget && !Area()->Preedit().isEmpty() && FCompositionPos != QPoint(X, Y);
    // PreeditRect follows FCompositionPos, so the old area is invalidated before the position
    // changes and the new one after it.
    if (movesComposition)
        Area()->viewport()->update(Area()->PreeditRect());
    FCompositionPos = QPoint(X, Y);
    if (movesComposition)
        Area()->viewport()->update(Area()->PreeditRect());
    // The input method is told to ask for the caret rectangle and the font again, so its own
    // windows can follow; this matters only for the widget with the focus.
    if (FWidget && FWidget->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImFont);
}

TQtControlWidget* TQtControlPeer::Area() const {
    // The constructor always makes a TQtControlWidget, so the cast holds; the result is null once
    // the widget is gone.
    return static_cast<TQtControlWidget*>(FWidget.data());
}

QWidget* TQtControlPeer::ClientWidget() const {
    return FWidget ? Area()->viewport() : nullptr;
}

int TQtControlPeer::ClientWidth() const {
    return FWidget ? Area()->viewport()->width() : 0;
}

int TQtControlPeer::ClientHeight() const {
    return FWidget ? Area()->viewport()->height() : 0;
}

void TQtControlPeer::Invalidate(const TRect* R, bool Erase) {
    if (!FWidget)
        return;
    QRect r = R ? QRect(R->Left, R->Top, R->Width(), R->Height()) : Area()->viewport()->rect();
    // Noted besides Qt's own bookkeeping because Update repaints exactly this region at once.
    FPending += r;
    TQtWindowPeer::Invalidate(R, Erase);
}

void TQtControlPeer::Update() {
    // Paints only if something was invalidated or scrolled since the last paint. Caret changes are
    // not in the region and wait for the event loop.
    if (FWidget && !FPending.isEmpty())
        Area()->viewport()->repaint(FPending);
}

void TQtControlPeer::SetCursor(TCursor Cursor) {
    // Asked at every move of the pointer: only a new shape is set.
    QWidget* viewport = FWidget ? Area()->viewport() : nullptr;
    if (viewport && viewport->cursor().shape() != CursorShape(Cursor))
        viewport->setCursor(CursorShape(Cursor));
}

bool TQtControlPeer::MouseCaptured() const {
    return FCaptured;
}

TPoint TQtControlPeer::GetCursorPos() const {
    if (!FWidget)
        return TPoint{};
    // A position noted from a mouse event is preferred to the live cursor; the result counts from
    // the client area and can be negative outside it.
    QPoint p = Area()->viewport()->mapFromGlobal(FHasPointer ? FPointer : QCursor::pos());
    return Point(p.x(), p.y());
}

TPoint TQtControlPeer::DragThreshold() const {
    int distance = QApplication::startDragDistance();
    return Point(distance, distance);
}

void TQtControlPeer::CaptureLost() {
    if (!FCaptured)
        return;
    // Cleared before the control is told, so that a call back into CaptureLost returns at once and
    // the control hears of it a single time.
    FCaptured = false;
    if (FControl)
        FControl->PerformCaptureLost();
}

void TQtControlPeer::SetAcceptFiles(bool Accept) {
    // TakesFiles asks the flag, while setAcceptDrops is what makes Qt send drag events to the
    // widgets at all.
    FAcceptFiles = Accept;
    if (FWidget) {
        Area()->setAcceptDrops(Accept);
        Area()->viewport()->setAcceptDrops(Accept);
    }
}

// ---- forms ---------------------------------------------------------------------------

TQtFormWidget::TQtFormWidget() {}

void TQtFormWidget::closeEvent(QCloseEvent* E) {
    // The form decides (CloseQuery); it hides the window itself when it closes.
    E->ignore();
    if (auto* form = dynamic_cast<TForm*>(Control))
        Guarded([&] { form->Close(); });
}

// Drops on the frame's own parts (the menu bar) reach the form as well, at the point in
// its client area.
void TQtFormWidget::dragEnterEvent(QDragEnterEvent* E) {
    // acceptDrops() holds what TQtFormPeer::SetAcceptFiles last set, so the widget needs no flag
    // of its own.
    AnswerFileDrag(E, Control && acceptDrops());
}

void TQtFormWidget::dragMoveEvent(QDragMoveEvent* E) {
    AnswerFileDrag(E, Control && acceptDrops());
}

void TQtFormWidget::dropEvent(QDropEvent* E) {
    std::vector<std::string> files = TakeDroppedFiles(E, Control && acceptDrops());
    if (files.empty())
        return;
    QPoint at = E->position().toPoint();
    // Below a menu bar 20 pixels high, a drop at (5, 10) in the frame becomes (5, -10): drops on
    // the bar have a negative y.
    if (QWidget* client = centralWidget())
        at = client->mapFrom(this, at);
    Control->PerformDropFiles(files, at.x(), at.y());
}

TQtClientArea::TQtClientArea(QWidget* Parent) : QWidget(Parent) {}

void TQtClientArea::dragEnterEvent(QDragEnterEvent* E) {
    AnswerFileDrag(E, Control && acceptDrops());
}

void TQtClientArea::dragMoveEvent(QDragMoveEvent* E) {
    AnswerFileDrag(E, Control && acceptDrops());
}

void TQtClientArea::dropEvent(QDropEvent* E) {
    std::vector<std::string> files = TakeDroppedFiles(E, Control && acceptDrops());
    if (files.empty())
        return;
    QPoint at = E->position().toPoint();
    Control->PerformDropFiles(files, at.x(), at.y());
}

void TQtClientArea::resizeEvent(QResizeEvent* E) {
    QWidget::resizeEvent(E);
    // A form hears the size of its client area, without menu bar and frame, whereas a custom
    // control hears its outer size.
    if (Control)
        Control->PerformResize(width(), height());
}

void TQtClientArea::keyPressEvent(QKeyEvent* E) {
    if (!Control) {
        QWidget::keyPressEvent(E);
        return;
    }
    // The client area takes no focus itself; keys arrive here when a child such as a button has
    // left them unhandled, and the form's shortcuts get their turn.
    TQtKeyPress press = KeyPressFromQt(*E);
    bool taken = false;
    // If the call throws, taken stays false and the key goes on to the base class as an ordinary
    // one.
    Guarded([&] { taken = Control->TopLevel()->IsShortCut(press.Key, press.Shift); });
    if (taken)
        E->accept();
    else
        QWidget::keyPressEvent(E);
}

TQtFormPeer::TQtFormPeer(TForm* Form, const TCreateParams& Params)
    : TQtWindowPeer(Form, new TQtFormWidget), FForm(Form) {
    QMainWindow* window = Window();
    FClient = new TQtClientArea(window);
    // The base constructor linked only the frame window, so the client area inside it is linked by
    // hand, and the destructor clears these links again.
    FClient->Control = Form;
    FClient->Peer = this;
    FClient->setFocusPolicy(Qt::NoFocus);
    window->setCentralWidget(FClient);
    // Keeps the menu bar inside the window on platforms that would move it to a bar shared by the
    // desktop; SetClientSize counts on it being there.
    window->menuBar()->setNativeMenuBar(false);
    SetAcceptFiles(Params.ExStyle & WS_EX_ACCEPTFILES);
    if (Form->BorderStyle == bsDialog)
        window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint);
    if (Form->FormStyle == fsStayOnTop)
        window->setWindowFlag(Qt::WindowStaysOnTopHint);
    PropertiesChanged();
}

TQtFormPeer::~TQtFormPeer() {
    // A form freed while it is shown modally must end its loop, or RunModal would go on waiting
    // for an EndModal that cannot come.
    if (FLoop)
        FLoop->quit();
    if (FClient) {
        FClient->Control = nullptr;
        FClient->Peer = nullptr;
    }
}

QMainWindow* TQtFormPeer::Window() const {
    return static_cast<QMainWindow*>(FWidget.data());
}

void TQtFormPeer::PropertiesChanged() {
    if (!FClient)
        return;
    QPalette palette = FClient->palette();
    palette.setColor(QPalette::Window, QColorFromTColor(FForm->GetColor()));
    FClient->setPalette(palette);
    // A child widget does not paint its palette's window colour unless it is told to, so without
    // this the form's colour would not show.
    FClient->setAutoFillBackground(true);
    FClient->setFont(QFontFromTFont(*FForm->Font()));
}

void TQtFormPeer::SetAcceptFiles(bool Accept) {
    if (FClient)
        FClient->setAcceptDrops(Accept);
    if (FWidget)
        FWidget->setAcceptDrops(Accept);
}

void TQtFormPeer::SetBounds(int Left, int Top, int Width, int Height) {
    // An empty size is ignored and does not count as sized, so PlaceFirstTime still picks one.
    if (!FWidget || Width <= 0 || Height <= 0)
        return;
    FWidget->setGeometry(Left, Top, Width, Height);
    FSized = true;
}

void TQtFormPeer::SetClientSize(int Width, int Height) {
    QMainWindow* window = Window();
    if (!window || !FClient)
        return;
    FSized = true;
    if (FForm->BorderStyle == bsDialog) {
        // A dialog is sized from the inside out: the client area is fixed first, then the window
        // takes the size its layout asks for, menu bar included, and is fixed there.
        FClient->setFixedSize(Width, Height);
        window->adjustSize();
        window->setFixedSize(window->sizeHint());
    } else {
        // resize() covers the menu bar, so its height is added: a client of 400 by 300 under a bar
        // of 22 needs 400 by 322. The form's menu is asked as well, because before the window is
        // shown the bar does not count as visible.
        int bar = window->menuBar()->isVisible() || FForm->Menu()
                      ? window->menuBar()->sizeHint().height()
                      : 0;
        window->resize(Width, Height + bar);
    }
}

void TQtFormPeer::PlaceFirstTime() {
    if (FPlaced)
        return;
    // Set once and never cleared, so a form that is hidden and shown again stays where the user
    // has moved it.
    FPlaced = true;
    QMainWindow* window = Window();
    QScreen* screen = QGuiApplication::primaryScreen();
    // The fixed rectangle stands in when there is no screen to ask.
    QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The window system has no size of its own to offer; take a share of the screen.
    if (!FSized)
        window->resize(available.width() * 2 / 3, available.height() * 2 / 3);
    if (FForm->Position == poScreenCenter) {
        QSize size = window->frameGeometry().size();
        // On an area of 1920 by 1040 the centre is (959, 519), so a window of 800 by 600 goes to
        // (559, 219).
        window->move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

void TQtFormPeer::ShowWindow(bool Visible) {
    QMainWindow* window = Window();
    if (!window)
        return;
    if (!Visible) {
        window->hide();
        return;
    }
    // Size and place are settled before the window is shown, so it does not jump on the screen.
    PlaceFirstTime();
    window->show();
    window->raise();
    window->activateWindow();
}

bool TQtFormPeer::WindowVisible() const {
    return FWidget && FWidget->isVisible();
}

void TQtFormPeer::MenuChanged() {
    QMainWindow* window = Window();
    if (!window)
        return;
    QMenuBar* bar = window->menuBar();
    TMainMenu* menu = FForm->Menu();
    SyncQtMenuBar(bar, menu ? menu->Items() : nullptr);
    // isHidden() tells whether the bar itself was hidden, while isVisible() would be false for any
    // bar in a window not shown yet. The two sides are equal just when the bar is in the wrong
    // state.
    if (bar->isHidden() == (menu != nullptr))
        bar->setVisible(menu != nullptr);
}

void TQtFormPeer::RunModal() {
    QMainWindow* window = Window();
    // EndModal may come before the loop runs, for example while the form is being shown. The flag
    // it leaves makes this call return at once and is used up by it.
    if (!window || FModalEnded) {
        FModalEnded = false;
        return;
    }
    // Qt applies a new modality only when a window is shown, so a visible one has to be hidden and
    // shown again.
    if (!window->isModal()) {
        window->hide();
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
    }
    QEventLoop loop;
    // The pointer to the local loop is how EndModal and the destructor can end it; it is cleared
    // as soon as exec returns, before the loop goes out of scope.
    FLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    FLoop = nullptr;
    FModalEnded = false;
    if (FWidget) {
        window->hide();
        window->setWindowModality(Qt::NonModal);
    }
}

void TQtFormPeer::EndModal() {
    // With a loop running it is told to quit; without one the request is kept for the next
    // RunModal.
    if (FLoop)
        FLoop->quit();
    else
        FModalEnded = true;
}

// ---- small controls --------------------------------------------------------------------

namespace {

constexpr Qt::Alignment LabelAlignment = Qt::AlignLeft | Qt::AlignTop;

Qt::Alignment HorizontalAlignment(TAlignment Alignment) {
    switch (Alignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// Shows a label's caption in a QLabel. PropertiesChanged copies all properties at once, so it
// serves both the constructor and later changes.
class TQtLabelPeer : public TQtWindowPeer {
public:
    explicit TQtLabelPeer(TLabel* Label)
        : TQtWindowPeer(Label, new QLabel(ContainerFor(Label))), FLabel(Label) {
        PropertiesChanged();
        Place();
    }
    void PropertiesChanged() override {
        auto* label = static_cast<QLabel*>(FWidget.data());
        if (!label)
            return;
        // QLabel would otherwise guess the format and could take a caption with tags in it for
        // rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(QStringFromCodePage(ShownCaption(FLabel->Caption())));
        label->setWordWrap(FLabel->GetWordWrap());
        label->setAlignment(HorizontalAlignment(FLabel->GetAlignment()) | Qt::AlignTop);
        label->setFont(QFontFromTFont(*FLabel->Font()));
    }

private:
    TLabel* FLabel;
};

// A push button that passes its clicks and focus changes to the control through the links. As in
// TQtControlWidget, a popup menu taking the focus does not count as a change.
class TQtButtonWidget : public QPushButton, public TQtLinked {
public:
    explicit TQtButtonWidget(QWidget* Parent) : QPushButton(Parent) {
        connect(this, &QPushButton::clicked, this, [this] {
            if (auto* button = dynamic_cast<TButton*>(Control))
                button->PerformClick();
        });
    }

protected:
    void focusInEvent(QFocusEvent* E) override {
        QPushButton::focusInEvent(E);
        if (Control && E->reason() != Qt::PopupFocusReason)
            Control->PerformFocusChange(true);
    }
    void focusOutEvent(QFocusEvent* E) override {
        QPushButton::focusOutEvent(E);
        if (Control && E->reason() != Qt::PopupFocusReason)
            Control->PerformFocusChange(false);
    }
};

class TQtButtonPeer : public TQtWindowPeer {
public:
    explicit TQtButtonPeer(TButton* Button)
        : TQtWindowPeer(Button, new TQtButtonWidget(ContainerFor(Button))), FButton(Button) {
        FWidget->setFocusPolicy(Qt::StrongFocus);
        PropertiesChanged();
        Place();
    }
    void PropertiesChanged() override {
        auto* button = static_cast<QPushButton*>(FWidget.data());
        if (!button)
            return;
        button->setText(QStringFromCodePage(FButton->Caption()));
        button->setDefault(FButton->Default);
        button->setEnabled(FButton->Enabled);
        button->setFont(QFontFromTFont(*FButton->Font()));
    }

private:
    TButton* FButton;
};

class TQtImagePeer : public TQtWindowPeer {
public:
    explicit TQtImagePeer(TImage* Image)
        : TQtWindowPeer(Image, new QLabel(ContainerFor(Image))), FImage(Image) {
        PropertiesChanged();
        Place();
    }
    void PropertiesChanged() override {
        auto* label = static_cast<QLabel*>(FWidget.data());
        if (!label)
            return;
        // At least one pixel each way, so that an image without a size yet still gets a usable
        // size for its icon.
        QSize size(std::max(FImage->GetWidth(), 1), std::max(FImage->GetHeight(), 1));
        QPixmap pixmap;
        QString file = QString::fromLocal8Bit(FImage->GetPictureFile().c_str());
        if (!file.isEmpty() && QFileInfo::exists(file))
            pixmap.load(file);
        // A missing, unnamed or unreadable file all end here: the application's icon is shown
        // instead, or the style's file icon if there is none.
        if (pixmap.isNull()) {
            QIcon icon = QApplication::windowIcon();
            if (icon.isNull())
                icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
            pixmap = icon.pixmap(size);
        }
        label->setScaledContents(FImage->GetStretch());
        label->setPixmap(pixmap);
    }

private:
    TImage* FImage;
};

class TQtBevelPeer : public TQtWindowPeer {
public:
    explicit TQtBevelPeer(TBevel* Bevel)
        : TQtWindowPeer(Bevel, new QFrame(ContainerFor(Bevel))), FBevel(Bevel) {
        // A bevel is decoration only; the mouse goes through it to whatever lies below.
        FWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
        PropertiesChanged();
        Place();
    }
    void PropertiesChanged() override {
        auto* frame = static_cast<QFrame*>(FWidget.data());
        if (!frame)
            return;
        QFrame::Shadow shadow = FBevel->GetStyle() == bsRaised ? QFrame::Raised : QFrame::Sunken;
        switch (FBevel->GetShape()) {
        case bsBox:
            frame->setFrameShape(QFrame::Box);
            break;
        case bsFrame:
            frame->setFrameShape(QFrame::Panel);
            break;
        case bsTopLine:
        case bsBottomLine:
            frame->setFrameShape(QFrame::HLine);
            break;
        case bsLeftLine:
        case bsRightLine:
            frame->setFrameShape(QFrame::VLine);
            break;
        case bsSpacer:
            frame->setFrameShape(QFrame::NoFrame);
            break;
        }
        frame->setFrameShadow(shadow);
    }

private:
    TBevel* FBevel;
};

} // namespace

// Measures with the same font conversion and text conversion as TQtLabelPeer, so a label sized by
// the result fits its text. Only the size matters; the rectangle returned starts at the origin.
TRect QtLabelTextRect(const TFont& Font, const std::string& Text, int WrapWidth) {
    // As a plain-text label lays its text out.
    QFontMetrics metrics(QFontFromTFont(Font));
    int flags = int(LabelAlignment) | (WrapWidth > 0 ? Qt::TextWordWrap : 0);
    // With a WrapWidth of 0 or less the room is as wide as a widget can be, so lines break only
    // where the text itself does; with 100, words wrap at 100 pixels.
    QRect room(0, 0, WrapWidth > 0 ? WrapWidth : QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QRect r = metrics.boundingRect(room, flags, QStringFromCodePage(Text));
    return Rect(0, 0, r.width(), r.height());
}

// The caller owns the peer; nullptr means the control is none of these four kinds and needs a peer
// from elsewhere.
std::unique_ptr<IWindowPeer> CreateQtSmallControlPeer(TWinControl* Control) {
    if (auto* label = dynamic_cast<TLabel*>(Control))
        return std::make_unique<TQtLabelPeer>(label);
    if (auto* button = dynamic_cast<TButton*>(Control))
        return std::make_unique<TQtButtonPeer>(button);
    if (auto* image = dynamic_cast<TImage*>(Control))
        return std::make_unique<TQtImagePeer>(image);
    if (auto* bevel = dynamic_cast<TBevel*>(Control))
        return std::make_unique<TQtBevelPeer>(bevel);
    return nullptr;
}
