// The input method's side of a custom control's window: the composition and its place.
#include "platform/qt/QtScrollArea.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QWheelEvent>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/qt/QtControlPeer.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgetSupport.h"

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
            // A caret without height would give the input method a flat rectangle, so the font's
            // line height stands in.
            int height = caret.height() > 0 ? caret.height() : QFontMetrics(ControlFont()).height();
            // CompositionPos is in viewport coordinates and Qt asks in the widget's own, so a
            // position of 10,20 with the viewport at 2,2 is reported as 12,22.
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
    // One pixel wider than the text so that a cursor at its end is inside: text 30 wide at x 10
    // puts the cursor at 40, the last column of a rectangle 31 wide.
    return QRect(peer->CompositionPos(),
                 QSize(metrics.horizontalAdvance(FPreedit) + 1, metrics.height()));
}

void TQtControlWidget::SetPreedit(const QString& Text, int Cursor) {
    if (Text == FPreedit && Cursor == FPreeditCursor)
        return;
    FPreedit = Text;
    FPreeditCursor = Cursor;
    // The old area is repainted first, because the next line overwrites the only record of where
    // the composition was painted.
    viewport()->update(FPreeditShown);
    FPreeditShown = PreeditRect();
    viewport()->update(FPreeditShown);
}

void TQtControlWidget::DrawPreedit(QPainter& Painter) {
    QRect r = PreeditRect();
    // Keeps the area of this very paint, so SetPreedit can erase it even if the caret has moved
    // since.
    FPreeditShown = r;
    if (r.isEmpty() || !Control)
        return;
    Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QFont font = ControlFont();
    font.setUnderline(true);
    Painter.setFont(font);
    Painter.fillRect(r, QColorFromTColor(Control->GetColor()));
    Painter.setPen(QColorFromTColor(clWindowText));
    QFontMetrics metrics(font);
    Painter.drawText(r.left(), r.top() + metrics.ascent(), FPreedit);
    int x = r.left() + metrics.horizontalAdvance(FPreedit.left(FPreeditCursor));
    Painter.drawLine(x, r.top(), x, r.bottom());
}

namespace {

// Where the input method puts its cursor inside the composition (at its end when it says
// nothing).
int PreeditCursor(const QInputMethodEvent& E) {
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
        std::string text = CodePageFromUtf8(E->commitString().toStdString());
        Guarded([&] { DispatchImeResult(Control, text); });
    }
    // An event with no preedit text ends the composition: the rectangle becomes empty and the last
    // shown area is repainted without it.
    SetPreedit(E->preeditString(), PreeditCursor(*E));
}

void TQtControlPeer::SetCompositionPos(int X, int Y) {
    // A composition on the screen moves with the caret.
    bool movesComposition =
        FWidget && !Area()->Preedit().isEmpty() && FCompositionPos != QPoint(X, Y);
    if (movesComposition)
        Area()->viewport()->update(Area()->PreeditRect());
    FCompositionPos = QPoint(X, Y);
    // PreeditRect() reads FCompositionPos, so it gave the old place before the assignment and
    // gives the new one here; both need repainting.
    if (movesComposition)
        Area()->viewport()->update(Area()->PreeditRect());
    if (FWidget && FWidget->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImFont);
}
