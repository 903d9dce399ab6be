// The window of a custom control (the editor): a scroll area whose viewport the control
// paints, and whose keys, mouse, wheel, input method and drops go to the control.
#pragma once

#include <QAbstractScrollArea>

#include "platform/qt/QtWindowPeer.h"

class QPainter;

class TQtControlWidget : public QAbstractScrollArea, public TQtLinked {
public:
    explicit TQtControlWidget(QWidget* Parent);

    // The input method's composition not committed yet: shown at the caret in the control's
    // font, over the text and apart from it.
    const QString& Preedit() const { return FPreedit; }
    // Where the composition shows in the viewport (empty without one).
    QRect PreeditRect() const;

protected:
    bool event(QEvent* E) override;
    void paintEvent(QPaintEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void keyReleaseEvent(QKeyEvent* E) override;
    void focusInEvent(QFocusEvent* E) override;
    void focusOutEvent(QFocusEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseDoubleClickEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void wheelEvent(QWheelEvent* E) override;
    void contextMenuEvent(QContextMenuEvent* E) override;
    void inputMethodEvent(QInputMethodEvent* E) override;
    void dragEnterEvent(QDragEnterEvent* E) override;
    void dragMoveEvent(QDragMoveEvent* E) override;
    void dropEvent(QDropEvent* E) override;
    // The control asked for dropped files; otherwise the window around it takes them.
    bool TakesFiles() const;
    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;
    // The scroll bars' mouse releases and wheel turns.
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    // A wheel turn or a touchpad's scroll over the window or its scroll bars.
    void DeliverWheel(const QWheelEvent& E);
    void NotePointer(const QMouseEvent& E);
    // True when our layer takes the key before any Qt shortcut: all keys but the Alt
    // mnemonics of the menu bar, unless a menu item has that very shortcut.
    bool TakesKey(const QKeyEvent& E) const;
    QFont ControlFont() const;
    void SetPreedit(const QString& Text, int Cursor);
    void DrawPreedit(QPainter& Painter);
    QSize FLastSize;
    QSize FLastClientSize;
    QString FPreedit;
    int FPreeditCursor = 0;
    QRect FPreeditShown;
};
