#include "platform/qt/QtControlPeer.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgetSupport.h"

TQtControlPeer::TQtControlPeer(TWinControl* Control, const TCreateParams& Params)
    : TQtWindowPeer(Control, new TQtControlWidget(ContainerFor(Control))) {
    TQtControlWidget* area = Area();
    bool framed = (Params.Style & WS_BORDER) || (Params.ExStyle & WS_EX_CLIENTEDGE);
    area->setFrameShape(framed ? QFrame::StyledPanel : QFrame::NoFrame);
    FHasVert = Params.Style & WS_VSCROLL;
    FHasHorz = Params.Style & WS_HSCROLL;
    // Until the control says otherwise a bar has nothing to scroll and stays hidden.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (bool vertical : {false, true}) {
        QScrollBar* bar = Bar(vertical);
        bar->installEventFilter(area);
        // Through the widget's link: the widget may outlive this peer for a moment.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [area, vertical](int Action) {
            if (auto* peer = static_cast<TQtControlPeer*>(area->Peer))
                Guarded([&] { peer->ScrollAction(vertical, Action); });
        });
    }
    FBlinkTimer = new QTimer(area);
    QObject::connect(FBlinkTimer, &QTimer::timeout, FBlinkTimer, [area] {
        if (auto* peer = static_cast<TQtControlPeer*>(area->Peer))
            peer->Blink();
    });
    Place();
}

TQtControlPeer::~TQtControlPeer() {
    if (FBlinkTimer)
        FBlinkTimer->stop();
    HideHint();
}

QScrollBar* TQtControlPeer::Bar(bool Vertical) const {
    return Vertical ? Area()->verticalScrollBar() : Area()->horizontalScrollBar();
}

// ---- caret ---------------------------------------------------------------------------------

QRect TQtControlPeer::CaretRect() const {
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
    FPending = QRegion();
    FShownBeforePaint = FCaret.Shown;
}

void TQtControlPeer::EndPaint() {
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
    DestroyCaret();
    FCaret.Exists = true;
    FCaret.Shown = false;
    FCaret.BlinkOn = true;
    FCaret.Width = std::max(Width, 1);
    FCaret.Height = std::max(Height, 1);
}

void TQtControlPeer::DestroyCaret() {
    InvalidateCaret();
    FCaret.Exists = false;
    FCaret.Shown = false;
    FCaret.BlinkOn = true;
    if (FBlinkTimer)
        FBlinkTimer->stop();
}

void TQtControlPeer::SetCaretPos(int X, int Y) {
    if (FCaret.Pos == QPoint(X, Y))
        return;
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
    int maxPos = std::max(info.nMin, info.nMax - std::max(page - 1, 0));
    bool fits = info.nMax - info.nMin + 1 <= page || info.nMax <= info.nMin;
    {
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
    QScrollBar* bar = Bar(Vertical);
    if (int code = ScrollCodeOf(Action); code >= 0)
        FControl->PerformScroll(Vertical, code, code == SB_THUMBTRACK ? bar->sliderPosition() : 0);
    // The control sets the position it takes; Qt must not move the bar on its own.
    const TScrollInfo& info = Vertical ? FVert : FHorz;
    if (Action != QAbstractSlider::SliderMove)
        bar->setSliderPosition(std::clamp(info.nPos, bar->minimum(), bar->maximum()));
}

void TQtControlPeer::ScrollEnded(bool Vertical, bool ThumbReleased) {
    if (!FControl)
        return;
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
    QRegion band = QRegion(all) - QRegion(all.translated(DX, DY));
    FPending += band;
    FCaret.Pos += QPoint(DX, DY);
    viewport->scroll(DX, DY);
}

void TQtControlPeer::ScrollRect(const TRect& R, int DX, int DY) {
    if (!FWidget)
        return;
    QWidget* viewport = Area()->viewport();
    QRect area = QRect(R.Left, R.Top, R.Width(), R.Height()) & viewport->rect();
    if (area.isEmpty())
        return;
    QPoint by(DX, DY);
    // What waits to be painted inside the area moves with its pixels (as Qt moves the
    // widget's own dirty region); the part of the area they leave is painted anew.
    QRegion inside = FPending & area;
    FPending -= inside;
    FPending += inside.translated(by);
    FPending += QRegion(area) - QRegion(area.translated(by));
    // Drawn over the text and kept in its pixels: the caret moves along when it lies inside
    // the area; otherwise it and the copy of it that moved are painted anew, and so is the
    // composition shown at it.
    QRect caret = CaretRect();
    bool caretMoves = FCaret.Exists && area.contains(caret);
    if (caretMoves)
        FCaret.Pos += by;
    viewport->scroll(DX, DY, area);
    QRect preedit = Area()->PreeditRect();
    for (QRect shown : {caretMoves ? QRect() : caret, preedit})
        if (!shown.isEmpty() && shown.intersects(area)) {
            viewport->update(shown);
            viewport->update(shown.translated(by));
            FPending += shown;
            FPending += shown.translated(by);
        }
}

int TQtControlPeer::WheelScrollLines() const {
    return QApplication::wheelScrollLines();
}

// ---- hint window ---------------------------------------------------------------------------

namespace {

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

QWidget* GHintOwner = nullptr;

} // namespace

TRect TQtControlPeer::CalcHintRect(int MaxWidth, const std::string& Text) {
    QFontMetrics metrics(QToolTip::font());
    QSize size = metrics.size(0, QStringFromCodePage(Text)) + QSize(8, 6);
    return Rect(0, 0, std::min(size.width(), std::max(MaxWidth, 0)), size.height());
}

void TQtControlPeer::ActivateHint(const TRect& R, const std::string& Text) {
    if (!FWidget)
        return;
    QLabel* label = HintLabel();
    label->setText(QStringFromCodePage(Text));
    QPoint at = Area()->viewport()->mapToGlobal(QPoint(R.Left, R.Top));
    label->setGeometry(QRect(at, QSize(R.Width(), R.Height())));
    label->show();
    label->raise();
    GHintOwner = FWidget;
}

void TQtControlPeer::HideHint() {
    if (GHintOwner && GHintOwner == FWidget.data()) {
        HintLabel()->hide();
        GHintOwner = nullptr;
    }
}

TQtControlWidget* TQtControlPeer::Area() const {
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
    FPending += r;
    TQtWindowPeer::Invalidate(R, Erase);
}

void TQtControlPeer::Update() {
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
    FCaptured = false;
    if (FControl)
        FControl->PerformCaptureLost();
}
