#include "platform/qt/QtScrollArea.h"

#include <QPainter>
#include <QPointingDevice>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/qt/QtControlPeer.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtWidgetSupport.h"

// ---- the custom control's window ---------------------------------------------------------

TQtControlWidget::TQtControlWidget(QWidget* Parent) : QAbstractScrollArea(Parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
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

namespace {

// Past this many rectangles a region is painted as its bounding rectangle.
constexpr int MaxPaintRects = 8;

} // namespace

void TQtControlWidget::paintEvent(QPaintEvent* E) {
    if (!Control)
        return;
    auto* peer = static_cast<TQtControlPeer*>(Peer);
    QPainter painter(viewport());
    TQtDeviceContext dc(&painter);
    peer->BeginPaint(&dc);
    // Each rectangle of the region alone: a strip down the side and a band across would
    // otherwise ask for the whole of their bounding rectangle.
    const QRegion& region = E->region();
    std::vector<TRect> rects;
    if (region.rectCount() <= MaxPaintRects)
        for (const QRect& r : region)
            rects.push_back(ToTRect(r));
    else
        rects.push_back(ToTRect(E->rect()));
    // The control may draw past the rectangle it paints, which the next one would then
    // find drawn over.
    QColor background = QColorFromTColor(Control->GetColor());
    bool opaque = Control->PaintsOpaque();
    Control->PerformPaint(rects, [&](const TRect& R) {
        QRect r(R.Left, R.Top, R.Width(), R.Height());
        dc.SetClip(r);
        if (!opaque)
            painter.fillRect(r, background);
    });
    painter.setClipping(false);
    peer->EndPaint();
    if (Peer && peer->CaretVisibleNow()) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(peer->CaretRect(), Qt::white);
    }
    DrawPreedit(painter);
}

QFont TQtControlWidget::ControlFont() const {
    return Control ? QFontFromTFont(*Control->Font()) : font();
}

bool TQtControlWidget::eventFilter(QObject* Watched, QEvent* E) {
    auto* peer = static_cast<TQtControlPeer*>(Peer);
    bool vertical = Watched == verticalScrollBar();
    if (!peer || (!vertical && Watched != horizontalScrollBar()))
        return QAbstractScrollArea::eventFilter(Watched, E);
    if (E->type() == QEvent::MouseButtonRelease) {
        auto* bar = static_cast<QScrollBar*>(Watched);
        Guarded([&] { peer->ScrollEnded(vertical, bar->isSliderDown()); });
    } else if (E->type() == QEvent::Wheel) {
        // The wheel scrolls through the control, wherever the pointer is.
        DeliverWheel(*static_cast<QWheelEvent*>(E));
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
        int first = press.Chars.empty() ? -1 : (unsigned char)press.Chars[0];
        if (DispatchKey(Control, press.Key, press.Shift, first))
            return;
        // Further characters of one key press (a composed sequence) follow as characters.
        for (size_t i = 1; i < press.Chars.size() && Control; ++i)
            Control->PerformKeyPress(press.Chars[i]);
    });
}

void TQtControlWidget::keyReleaseEvent(QKeyEvent* E) {
    E->accept();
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
    Control->PerformFocusChange(false);
    // Another window took the focus, and the mouse with it.
    if (auto* peer = static_cast<TQtControlPeer*>(Peer); peer && Control)
        peer->CaptureLost();
}

namespace {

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

bool OurButton(Qt::MouseButton Button) {
    return Button == Qt::LeftButton || Button == Qt::RightButton || Button == Qt::MiddleButton;
}

} // namespace

void TQtControlWidget::NotePointer(const QMouseEvent& E) {
    if (auto* peer = static_cast<TQtControlPeer*>(Peer))
        peer->NotePointer(E.globalPosition());
}

void TQtControlWidget::mousePressEvent(QMouseEvent* E) {
    NotePointer(*E);
    if (!Control || !OurButton(E->button()))
        return;
    QPoint p = E->position().toPoint();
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
    if (!Control)
        return;
    QPoint p = E->position().toPoint();
    TShiftState shift = ShiftFromQt(E->modifiers(), E->buttons());
    shift.Include(ssDouble);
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
    QPoint p = viewport()->mapFromGlobal(E.globalPosition().toPoint());
    TShiftState shift = ShiftFromQt(E.modifiers(), E.buttons());
    QPoint delta = E.angleDelta();
    // A touchpad scrolls by the line as its deltas add up; a wheel by the notch.
    const QPointingDevice* device = E.pointingDevice();
    if ((device && device->type() == QInputDevice::DeviceType::TouchPad) ||
        !E.pixelDelta().isNull()) {
        Control->PerformPreciseScroll(delta.x(), delta.y(), shift, p.x(), p.y());
        return;
    }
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
