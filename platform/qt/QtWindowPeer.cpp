/*
 * Implements the base peer that ties a control to its Qt widget, with the conversions of fonts,
 * colours, cursors and rectangles that go with it. Calls about place, title and focus go to the
 * widget itself; painting, client size and cursor go to ClientWidget(), which a derived peer may
 * override. The widget can vanish before the peer when Qt deletes it with its parent, so methods
 * test the guarded pointer before they use it. A control without a peer of this type yields
 * nullptr from the lookups.
 */
#include "platform/qt/QtWindowPeer.h"

#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgetSupport.h"

TQtWindowPeer* QtPeerOf(TWinControl* Control) {
    return Control ? dynamic_cast<TQtWindowPeer*>(Control->Peer()) : nullptr;
}

// Control must not be null. Without a parent the result is nullptr, which makes the new widget a
// top-level one.
QWidget* ContainerFor(TWinControl* Control) {
    return Control->Parent() ? QtClientWidgetOf(Control->Parent()) : nullptr;
}

Qt::CursorShape CursorShape(TCursor Cursor) {
    switch (Cursor) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    // Qt names the diagonals by the slash they resemble: BDiag runs like a slash, FDiag like a
    // backslash.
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

TRect ToTRect(const QRect& R) {
    // QRect::right() is the last column inside, TRect's Right the first one outside: left 10 and
    // width 5 give right() 14 and Right 15.
    return Rect(R.left(), R.top(), R.right() + 1, R.bottom() + 1);
}

// ---- helpers -------------------------------------------------------------------------

QWidget* QtWidgetOf(TWinControl* Control) {
    TQtWindowPeer* peer = QtPeerOf(Control);
    return peer ? peer->Widget() : nullptr;
}

QWidget* QtClientWidgetOf(TWinControl* Control) {
    TQtWindowPeer* peer = QtPeerOf(Control);
    return peer ? peer->ClientWidget() : nullptr;
}

QFont QFontFromTFont(const TFont& Font) {
    QFont font(QStringFromCodePage(Font.GetName()));
    int height = Font.GetHeight();
    // A negative height counts by its size and 0 falls back to 13, since Qt needs a pixel size
    // above 0: -16 gives 16, 0 gives 13.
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

// ---- TQtWindowPeer ---------------------------------------------------------------------

TQtWindowPeer::TQtWindowPeer(TWinControl* Control, QWidget* Widget)
    : FControl(Control), FWidget(Widget) {
    if (auto* linked = dynamic_cast<TQtLinked*>(Widget)) {
        linked->Control = Control;
        linked->Peer = this;
    }
}

TQtWindowPeer::~TQtWindowPeer() {
    if (!FWidget)
        return;
    // Handlers that still run on the widget before its deletion find null here instead of a
    // control that is gone.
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
    // A widget without a parent stays hidden, or it would open as a window of its own.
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
    // update() asks for a paint later and lets Qt merge requests, unlike repaint() in Update,
    // which paints before it returns.
    if (QWidget* w = ClientWidget()) {
        if (R)
            w->update(QRect(R->Left, R->Top, R->Width(), R->Height()));
        else
            w->update();
    }
}

void TQtWindowPeer::Update() {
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

void TQtWindowPeer::SetText(const std::string& Text) {
    if (FWidget)
        FWidget->setWindowTitle(QString::fromUtf8(Text.data(), qsizetype(Text.size())));
}

void TQtWindowPeer::SetBounds(int Left, int Top, int Width, int Height) {
    if (FWidget)
        FWidget->setGeometry(Left, Top, Width, Height);
}

void TQtWindowPeer::SetParentWindow(IWindowPeer* Parent) {
    auto* parent = dynamic_cast<TQtWindowPeer*>(Parent);
    QWidget* container = parent ? parent->ClientWidget() : nullptr;
    if (!FWidget || !container || FWidget->parentWidget() == container)
        return;
    // setParent hides the widget and resets its position, so Place has to follow to give it bounds
    // and show it again.
    FWidget->setParent(container);
    Place();
}
