// The peer of a custom control: caret, scroll bars, hint window, capture and pointer.
#pragma once

#include <QRegion>

#include "platform/qt/QtScrollArea.h"

class QScrollBar;
class QTimer;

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
    void ScrollRect(const TRect& R, int DX, int DY) override;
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
