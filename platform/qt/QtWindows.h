// The Qt windows of controls and forms.
//
// A peer owns its widget through a guarded pointer: Qt deletes child widgets with their
// parent, and the control may outlive its window or the other way round. Every widget
// handler that calls into our code catches exceptions and shows them in the error box.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QRegion>

#include "platform/Backend.h"

class QEventLoop;
class QLabel;
class QMenu;
class QMenuBar;
class QPainter;
class QScrollBar;
class QTimer;
class TFont;
class TForm;
class TMenuItem;
class TQtWindowPeer;

// The widget of a control's window, and the one that holds its client area (the
// viewport of a custom control, the central widget of a form); nullptr without one.
QWidget* QtWidgetOf(TWinControl* Control);
QWidget* QtClientWidgetOf(TWinControl* Control);

QFont QFontFromTFont(const TFont& Font);
QColor QColorFromTColor(TColor Color);

// Brings Menu's actions in step with the items below Item: captions with their '&'
// mnemonics and the shortcut text after a tab, separators, sub-menus, enabled states. A
// chosen item runs its Click; the key of a shortcut never reaches Qt (menu shortcuts are
// ours). Actions are kept while the list of items stays, and freed when it changes.
void SyncQtMenu(QMenu* Menu, TMenuItem* Item);
// The same for a menu bar and the top-level items below Root (nullptr: no menu).
void SyncQtMenuBar(QMenuBar* Bar, TMenuItem* Root);
// Shows a popup menu at a client point of a control (the platform's popup handler).
void QtPopup(TPopupMenu* Menu, TWinControl* Control, int X, int Y);

// What every widget of ours knows of its control; cleared when the peer goes.
class TQtLinked {
public:
    TWinControl* Control = nullptr;
    TQtWindowPeer* Peer = nullptr;
};

class TQtWindowPeer : public IWindowPeer {
public:
    TQtWindowPeer(TWinControl* Control, QWidget* Widget);
    ~TQtWindowPeer() override;

    QWidget* Widget() const { return FWidget; }
    virtual QWidget* ClientWidget() const { return FWidget; }

    int ClientWidth() const override;
    int ClientHeight() const override;
    void Invalidate(const TRect* R, bool Erase) override;
    void Update() override;
    void SetFocus() override;
    bool Focused() const override;
    void SetCursor(TCursor Cursor) override;
    void SetText(const std::string& Text) override;
    void SetBounds(int Left, int Top, int Width, int Height) override;
    void SetParentWindow(IWindowPeer* Parent) override;

protected:
    // Places a new child widget in its parent's window with the control's bounds.
    void Place();

    TWinControl* FControl;
    QPointer<QWidget> FWidget;
};

// ---- the window of a custom control (the editor) ---------------------------------------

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

class TQtControlPeer : public TQtWindowPeer {
public:
    TQtControlPeer(TWinControl* Control, const TCreateParams& Params);
    ~TQtControlPeer() override;
    QWidget* ClientWidget() const override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void Invalidate(const TRect* R, bool Erase) override;
    void Update() override;
    void SetCursor(TCursor Cursor) override;
    void SetAcceptFiles(bool Accept) override;
    IDeviceContext* PaintDC() override { return FPaintDC; }

    // The caret: a block inverted over the painted pixels, blinking at the cursor flash
    // rate while shown.
    void CreateCaret(int Width, int Height) override;
    void DestroyCaret() override;
    void SetCaretPos(int X, int Y) override;
    bool ShowCaret() override;
    bool HideCaret() override;
    // The caret's block as it is drawn now (empty when hidden or blinked off).
    QRect CaretRect() const;
    bool CaretVisibleNow() const { return FCaret.Exists && FCaret.Shown && FCaret.BlinkOn; }

    void SetScrollInfo(bool Vertical, const TScrollInfo& Info, bool Redraw) override;
    const TScrollInfo& ScrollInfo(bool Vertical) const { return Vertical ? FVert : FHorz; }
    void ScrollWindow(int DX, int DY) override;
    int WheelScrollLines() const override;

    TRect CalcHintRect(int MaxWidth, const std::string& Text) override;
    void ActivateHint(const TRect& R, const std::string& Text) override;
    void HideHint() override;

    void SetCompositionPos(int X, int Y) override;
    QPoint CompositionPos() const { return FCompositionPos; }

    // A user action on a scroll bar, as the control hears it.
    void ScrollAction(bool Vertical, int Action);
    void ScrollEnded(bool Vertical, bool ThumbReleased);
    // One step of the caret's blink.
    void Blink();

    bool AcceptFiles() const { return FAcceptFiles; }

    // The capture lasts while a button holds it: Qt sends the mouse to the pressed window
    // wherever the pointer goes, until the release.
    void SetCapture(bool Capture) override { FCaptured = Capture; }
    bool MouseCaptured() const override;
    // The pointer as the window's mouse messages last placed it: while a button is down the
    // desktop sends the window every move, wherever the pointer goes.
    TPoint GetCursorPos() const override;
    void NotePointer(const QPointF& Global) {
        FPointer = Global.toPoint();
        FHasPointer = true;
    }
    TPoint DragThreshold() const override;
    // The desktop took the mouse away (the window lost the focus or was deactivated).
    void CaptureLost();

    // The paint handler's side: the region painted now and the context it paints on.
    void BeginPaint(IDeviceContext* DC);
    void EndPaint();

private:
    struct TCaret {
        bool Exists = false;
        bool Shown = false;
        bool BlinkOn = true;
        int Width = 0;
        int Height = 0;
        QPoint Pos;
    };
    TQtControlWidget* Area() const;
    QScrollBar* Bar(bool Vertical) const;
    void ApplyScrollInfo(bool Vertical);
    void InvalidateCaret();
    // The caret was shown or hidden: its blink starts or stops.
    void CaretShownChanged();

    TCaret FCaret;
    QTimer* FBlinkTimer = nullptr;
    TScrollInfo FHorz;
    TScrollInfo FVert;
    bool FHasHorz = false;
    bool FHasVert = false;
    QPoint FCompositionPos;
    IDeviceContext* FPaintDC = nullptr;
    bool FShownBeforePaint = false;
    QRegion FPending;
    bool FAcceptFiles = false;
    bool FCaptured = false;
    QPoint FPointer;
    bool FHasPointer = false;
};

// ---- forms ---------------------------------------------------------------------------

class TQtFormWidget : public QMainWindow, public TQtLinked {
public:
    TQtFormWidget();

protected:
    void closeEvent(QCloseEvent* E) override;
    void dragEnterEvent(QDragEnterEvent* E) override;
    void dragMoveEvent(QDragMoveEvent* E) override;
    void dropEvent(QDropEvent* E) override;
};

class TQtClientArea : public QWidget, public TQtLinked {
public:
    explicit TQtClientArea(QWidget* Parent);

protected:
    void resizeEvent(QResizeEvent* E) override;
    // Keys no child took: the form's shortcuts, default and cancel buttons.
    void keyPressEvent(QKeyEvent* E) override;
    // Files dropped on the form (WS_EX_ACCEPTFILES) reach its DropFiles.
    void dragEnterEvent(QDragEnterEvent* E) override;
    void dragMoveEvent(QDragMoveEvent* E) override;
    void dropEvent(QDropEvent* E) override;
};

class TQtFormPeer : public TQtWindowPeer, public IFormPeer {
public:
    TQtFormPeer(TForm* Form, const TCreateParams& Params);
    ~TQtFormPeer() override;

    QWidget* ClientWidget() const override { return FClient; }
    QMainWindow* Window() const;
    void SetBounds(int Left, int Top, int Width, int Height) override;
    void SetParentWindow(IWindowPeer* Parent) override { (void)Parent; }
    void PropertiesChanged() override;
    void SetAcceptFiles(bool Accept) override;

    void ShowWindow(bool Visible) override;
    bool WindowVisible() const override;
    void SetClientSize(int Width, int Height) override;
    void MenuChanged() override;
    void RunModal() override;
    void EndModal() override;

private:
    void PlaceFirstTime();

    TForm* FForm;
    QPointer<TQtClientArea> FClient;
    QEventLoop* FLoop = nullptr;
    bool FModalEnded = false;
    bool FPlaced = false;
    bool FSized = false;
};

// ---- small controls ------------------------------------------------------------------

// Labels, buttons, images and bevels: native widgets showing the control's properties.
std::unique_ptr<IWindowPeer> CreateQtSmallControlPeer(TWinControl* Control);
// The room a label's widget needs for Text in Font (IBackend::CalcTextRect).
TRect QtLabelTextRect(const TFont& Font, const std::string& Text, int WrapWidth);
