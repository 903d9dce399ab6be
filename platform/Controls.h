// Controls and the window-peer interface through which a control talks to its backend.
//
// A control is plain data plus virtual handlers. Its window (the "handle") is a peer object
// made by the backend: the Qt backend gives a widget, the headless backend a recorder. The
// peer calls the control's Perform... entry points when something happens to the window;
// each entry point catches exceptions and hands them to the application's error box.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

class TBasicAction;
class TWinControl;
class TPopupMenu;
class IDeviceContext;

// Window style bits a control asks for when its window is made.
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
constexpr uint32_t WS_EX_ACCEPTFILES = 0x00000010;

// Scroll-bar settings: positions run from nMin to nMax - nPage + 1.
constexpr uint32_t SIF_RANGE = 0x0001;
constexpr uint32_t SIF_PAGE = 0x0002;
constexpr uint32_t SIF_POS = 0x0004;
constexpr uint32_t SIF_DISABLENOSCROLL = 0x0008;
constexpr uint32_t SIF_TRACKPOS = 0x0010;

struct TScrollInfo {
    uint32_t cbSize = 28;
    uint32_t fMask = 0;
    int nMin = 0;
    int nMax = 0;
    unsigned nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// Takes the range, page and position that Info's mask names into Bar (not the mask).
void MergeScrollInfo(TScrollInfo& Bar, const TScrollInfo& Info);

// The control character that Ctrl+Key types (Ctrl+A is 1, Ctrl+Backspace 127, Ctrl+Enter
// LF, Ctrl+[ ESC ...), or -1 when Ctrl+Key types none.
int CtrlKeyChar(uint16_t Key);

// What keys a control wants before the form takes them as dialog keys (moving the focus
// with Tab).
constexpr uint32_t DLGC_WANTARROWS = 0x0001;
constexpr uint32_t DLGC_WANTTAB = 0x0002;
constexpr uint32_t DLGC_WANTCHARS = 0x0080;

using TKeyEvent = TMethod<TObject*, uint16_t&, TShiftState>;
using TKeyPressEvent = TMethod<TObject*, char&>;

struct TCreateParams {
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TBorderStyle { bsNone, bsSingle };
// What a drag does over the control that hears DragOver.
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

using TMouseEvent = TMethod<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TMethod<TObject*, TShiftState, int, int>;
// (Sender, Source, X, Y, State, Accept)
using TDragOverEvent = TMethod<TObject*, TObject*, int, int, TDragState, bool&>;
// (Sender, Source, X, Y)
using TDragDropEvent = TMethod<TObject*, TObject*, int, int>;
// (Sender, Target, X, Y): the target is nullptr when the drag ended without a drop.
using TEndDragEvent = TMethod<TObject*, TObject*, int, int>;

// Scroll-bar request codes (low word of WM_HSCROLL / WM_VSCROLL).
enum : int {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
};

// What the backend's window offers the control. Later features (caret, scroll bars,
// drawing, capture, input method) extend this interface.
class IWindowPeer {
public:
    virtual ~IWindowPeer() = default;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // Marks a part of the client area for repainting; nullptr means all of it.
    virtual void Invalidate(const TRect* R, bool Erase) = 0;
    // Paints what is invalid now, before returning.
    virtual void Update() = 0;
    virtual void SetFocus() = 0;
    virtual bool Focused() const = 0;
    virtual void SetCursor(TCursor Cursor) = 0;
    // The window's caption (top-level windows), in UTF-8: a title shows file names as the
    // file system spells them, and code-page text must be converted to go in.
    virtual void SetText(const std::string& Text) = 0;
    // Position and size in the parent's client area; a resize reaches PerformResize.
    virtual void SetBounds(int Left, int Top, int Width, int Height) {
        (void)Left;
        (void)Top;
        (void)Width;
        (void)Height;
    }
    // Moves the window into the parent's window (made after this one).
    virtual void SetParentWindow(IWindowPeer* Parent) { (void)Parent; }
    // The control's caption, font or other shown state changed: show it anew.
    virtual void PropertiesChanged() {}
    // The device context of the paint in progress: valid inside Paint only, else nullptr.
    virtual IDeviceContext* PaintDC() { return nullptr; }
    // Whether files dropped on the window reach the control's DropFiles.
    virtual void SetAcceptFiles(bool Accept) { (void)Accept; }

    // The caret: one solid block per window, hidden until shown. Show and hide report
    // whether there was a caret to show or hide.
    virtual void CreateCaret(int Width, int Height) {
        (void)Width;
        (void)Height;
    }
    virtual void DestroyCaret() {}
    virtual void SetCaretPos(int X, int Y) {
        (void)X;
        (void)Y;
    }
    virtual bool ShowCaret() { return false; }
    virtual bool HideCaret() { return false; }

    // Scroll bars: the fields of Info named by its mask; a bar whose range fits the page
    // is shown disabled when the mask holds SIF_DISABLENOSCROLL. User actions on a bar
    // reach the control's PerformScroll as SB_... codes.
    virtual void SetScrollInfo(bool Vertical, const TScrollInfo& Info, bool Redraw) {
        (void)Vertical;
        (void)Info;
        (void)Redraw;
    }
    // Moves the pixels of the whole client area (and the caret) by DX, DY and marks the
    // uncovered band for repainting.
    virtual void ScrollWindow(int DX, int DY) {
        (void)DX;
        (void)DY;
        Invalidate(nullptr, false);
    }
    // Moves the pixels inside R by DX, DY, kept within R, and marks the part of R they
    // leave uncovered for repainting. What waits to be painted inside R moves with its
    // pixels, and so does the caret when it lies inside R.
    virtual void ScrollRect(const TRect& R, int DX, int DY) {
        (void)DX;
        (void)DY;
        Invalidate(&R, false);
    }
    // The system's lines per wheel notch; -1 means a page.
    virtual int WheelScrollLines() const { return 3; }

    // Mouse capture: while it is held the window gets the mouse messages wherever the
    // pointer goes. It ends when the control releases it, or when the desktop takes it
    // away (the control hears PerformCaptureLost).
    virtual void SetCapture(bool Capture) { (void)Capture; }
    virtual bool MouseCaptured() const { return false; }
    // Where the pointer is now, in client coordinates.
    virtual TPoint GetCursorPos() const { return TPoint{}; }
    // How far the pointer must move from a press, on either axis, before it drags.
    virtual TPoint DragThreshold() const { return TPoint{4, 4}; }

    // The process's hint window, placed by a rectangle in this window's client
    // coordinates. CalcHintRect gives the size the text needs, at (0, 0).
    virtual TRect CalcHintRect(int MaxWidth, const std::string& Text) {
        (void)MaxWidth;
        return TRect{0, 0, int(Text.size()) * 8 + 8, 20};
    }
    virtual void ActivateHint(const TRect& R, const std::string& Text) {
        (void)R;
        (void)Text;
    }
    virtual void HideHint() {}

    // Where the input method shows its composition, in client coordinates.
    virtual void SetCompositionPos(int X, int Y) {
        (void)X;
        (void)Y;
    }
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;
    std::string ClassName() const override { return "TControl"; }

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    TAlign Align = alNone;
    bool Enabled = true;
    bool Visible = true;
    bool ParentFont = true;
    bool ParentColor = true;
    bool ShowHint = false;
    std::string Hint;

    int GetLeft() const { return FLeft; }
    int GetTop() const { return FTop; }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    virtual int ClientWidth() const { return FWidth; }
    virtual int ClientHeight() const { return FHeight; }

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* Value) { DoSetFont(Value); }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);

    // The caption (forms: the window title, in UTF-8) or text of a control.
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);

    // An action aimed at the control: true when the control took it. The defaults take
    // none.
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);

protected:
    virtual void DoSetFont(TFont* Value) { FFont->Assign(Value); }
    virtual void ColorChanged() {}
    virtual void CursorChanged() {}
    virtual void TextChanged() {}
    void Notification(TComponent* AComponent, TOperation Operation) override;

    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;

private:
    friend class TWinControl;
    TWinControl* FParent = nullptr;
    std::unique_ptr<TFont> FFont;
    TColor FColor = clBtnFace;
    TCursor FCursor = crDefault;
    TPopupMenu* FPopupMenu = nullptr;
    std::string FCaption;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;
    std::string ClassName() const override { return "TWinControl"; }

    // The window exists; most window operations do nothing (or defer) until it does.
    bool HandleAllocated() const { return FPeer != nullptr; }
    // Makes the window through the current backend if it does not exist yet.
    void HandleNeeded();
    // Destroys the window (if any) and makes it anew with fresh create params.
    void RecreateWnd();
    void DestroyHandle();
    IWindowPeer* Peer() const { return FPeer.get(); }

    int ClientWidth() const override;
    int ClientHeight() const override;
    // Also moves the window, if it exists.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    void Invalidate();
    void InvalidateRect(const TRect& R, bool Erase);
    void Update();
    void SetFocus();
    bool Focused() const;
    bool TabStop = false;

    const std::vector<TControl*>& Controls() const { return FControls; }

    // Fired by the default KeyDown, KeyUp and KeyPress; a handler may change the key.
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    // The DLGC_ keys the control takes for a key press with Shift held; a plain control
    // takes arrows, Tab and characters.
    virtual uint32_t GetDlgCode(TShiftState Shift);

    // The top-level control (a form) that holds this one, or this one itself.
    TWinControl* TopLevel();
    // Asked before a key reaches the focused control: true when the key is a
    // shortcut that was taken (menus take their keys even when disabled).
    virtual bool IsShortCut(uint16_t Key, TShiftState Shift);

    // ---- the mouse ----------------------------------------------------------------------
    bool MouseCapture() const;
    void SetMouseCapture(bool Value);
    // The pointer now, in client coordinates.
    TPoint CursorPos() const;
    // A drag of this control inside the application. With Immediate it starts at once,
    // otherwise once the pointer is Threshold pixels (-1: the system's drag distance) away,
    // on either axis, from where the mouse message being handled found it. Meanwhile the
    // control's mouse moves and its release belong to the drag: the control under the
    // pointer hears DragOver, and DragDrop on release when it accepted; Esc cancels. The
    // source hears DoEndDrag last.
    void BeginDrag(bool Immediate, int Threshold = -1);
    void EndDrag(bool Drop);
    bool Dragging() const;
    // The cursor while this control accepts a drag.
    TCursor DragCursor = crDrag;
    // Fired by the default mouse and drag handlers.
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnDblClick;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    // Fired after the control took a new size.
    TNotifyEvent OnResize;

    // ---- entry points called by the window peer -------------------------------------
    void PerformPaint(const TRect& Clip);
    // Whether a paint covers every pixel of its clip, so that the window need not fill the
    // clip with the control's colour first.
    virtual bool PaintsOpaque() const { return false; }
    // The rectangles of one paint in turn, each after Prepare (which clips the drawing to
    // it); a fault in one ends the paint.
    void PerformPaint(const std::vector<TRect>& Rects,
                      const std::function<void(const TRect&)>& Prepare);
    void PerformResize(int AWidth, int AHeight);
    void PerformFocusChange(bool Gained);
    // Returns true when the key was consumed (by a shortcut or the control).
    bool PerformKeyDown(uint16_t Key, TShiftState Shift);
    void PerformKeyUp(uint16_t Key, TShiftState Shift);
    void PerformKeyPress(char Key);
    // The result string of the input method, in the code page (the characters of the string
    // follow as key presses, see DispatchImeResult).
    void PerformImeResult(const std::string& Text);
    void PerformMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void PerformMouseMove(TShiftState Shift, int X, int Y);
    void PerformMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    void PerformDblClick();
    void PerformContextMenu(int X, int Y);
    void PerformScroll(bool Vertical, int Code, int Pos);
    void PerformMouseWheel(int WheelDelta, TShiftState Shift, int X, int Y);
    // A sideways wheel; a positive delta turns toward the start of the lines (left).
    void PerformMouseHWheel(int WheelDelta, TShiftState Shift, int X, int Y);
    // A touchpad's scroll, in the wheel's units (120 a notch); positive is up and left.
    void PerformPreciseScroll(int DeltaX, int DeltaY, TShiftState Shift, int X, int Y);
    void PerformDropFiles(const std::vector<std::string>& Files, int X, int Y);
    // The pointer moved over the window while no button holds the capture: the control
    // shows its cursor for the place.
    void PerformSetCursor();
    void PerformCaptureLost();

protected:
    friend class TControl;
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWnd();
    virtual void DestroyWnd();

    // Handlers behind the entry points; the defaults do nothing.
    virtual void Paint(const TRect& Clip);
    virtual void Resize();
    virtual void FocusChanged(bool Gained);
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);
    virtual void KeyUp(uint16_t& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    virtual void ImeResult(const std::string& Text);
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DblClick();
    virtual void ContextMenu(int X, int Y);
    virtual void Scroll(bool Vertical, int Code, int Pos);
    virtual void MouseWheel(int WheelDelta, TShiftState Shift, int X, int Y);
    virtual void MouseHWheel(int WheelDelta, TShiftState Shift, int X, int Y);
    virtual void PreciseScroll(int DeltaX, int DeltaY, TShiftState Shift, int X, int Y);
    virtual void DropFiles(const std::vector<std::string>& Files, int X, int Y);
    // The default shows the control's Cursor.
    virtual void WMSetCursor();
    virtual void CaptureLost();
    // The default accepts only with an OnDragOver handler, which decides.
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void DragDrop(TObject* Source, int X, int Y);
    virtual void DoEndDrag(TObject* Target, int X, int Y);

    void ColorChanged() override;
    void CursorChanged() override;
    void TextChanged() override;

    const TCreateParams& CurrentParams() const { return FParams; }

private:
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    // The drag from this control takes its mouse moves, release and keys (true when it
    // did); ForgetDrag ends it without a word when the source or the target goes.
    bool DragMouseMove(int X, int Y);
    bool DragMouseUp(int X, int Y);
    bool DragKey(uint16_t Key, bool Down);
    void ForgetDrag();

    std::unique_ptr<IWindowPeer> FPeer;
    // Where the mouse message being handled found the pointer.
    TPoint FMousePos;
    TCreateParams FParams;
    std::vector<TControl*> FControls;
};

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
    std::string ClassName() const override { return "TCustomControl"; }
};

// Shows an exception in the application's error box; every entry point ends in it.
void HandleEntryPointException();
