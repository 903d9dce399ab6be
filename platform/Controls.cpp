/*
 * Keeps the state of controls and carries traffic between a windowed control and its backend peer,
 * both ways. Setters store a value first and then call a virtual ...Changed hook, which
 * TWinControl overrides to update the peer if there is one; cursor and caption set earlier reach a
 * new peer through CreateWnd. Coming back, the peer calls a Perform... entry point, which may
 * offer the event to a running drag or a shortcut before it calls the virtual handler. Parent and
 * child hold plain pointers to each other without ownership, so the destructors on both sides undo
 * the link.
 */
#include "platform/Controls.h"

#include <algorithm>

#include "platform/Backend.h"
#include "platform/Menus.h"

// ---- TControl --------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {}

TControl::~TControl() {
    // The menu and the parent each refer to this control by plain pointer, so both must let go
    // before its memory does.
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    if (FParent)
        FParent->RemoveControl(this);
}

// Leaves the old parent before joining the new one, since InsertControl checks neither for
// duplicates nor for an earlier parent. Passing nullptr only detaches; passing the current parent
// changes nothing, so the control keeps its place in the parent's list.
void TControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent)
        return;
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
}

void TControl::SetColor(TColor Value) {
    if (FColor == Value)
        return;
    FColor = Value;
    // An explicit colour ends following the parent. The flag is cleared before the hook runs, so
    // overrides of ColorChanged see both new values; setting the colour already held leaves the
    // flag as it was.
    ParentColor = false;
    ColorChanged();
}

void TControl::SetCursor(TCursor Value) {
    if (FCursor == Value)
        return;
    FCursor = Value;
    CursorChanged();
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (FPopupMenu == Value)
        return;
    // The old menu must be deregistered while FPopupMenu still points at it.
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (FPopupMenu)
        FPopupMenu->FreeNotification(this);
}

void TControl::SetCaption(const std::string& Value) {
    if (FCaption == Value)
        return;
    FCaption = Value;
    TextChanged();
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // A menu that is being freed must not stay in FPopupMenu, or the destructor and SetPopupMenu
    // would call into a dead object.
    if (Operation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

// ---- TWinControl -----------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// Children are orphaned, not deleted. Their FParent is cleared directly because RemoveControl
// would erase from the list being walked. The peer goes without a call to DestroyWnd, which from a
// destructor could not reach a derived override anyway.
TWinControl::~TWinControl() {
    ForgetDrag();
    for (TControl* c : FControls)
        c->FParent = nullptr;
    FControls.clear();
    FPeer.reset();
}

// Does nothing if the window exists or no backend is set. Parameters start from defaults each
// time, so style bits from an earlier window don't linger, and they stay in FParams for
// CurrentParams. FPeer is still null while CreateWindowPeer runs, so a call back into the control
// during it finds no handle.
void TWinControl::HandleNeeded() {
    if (FPeer || !Backend())
        return;
    FParams = TCreateParams{};
    CreateParams(FParams);
    FPeer = Backend()->CreateWindowPeer(this, FParams);
    if (FPeer)
        CreateWnd();
}

void TWinControl::DestroyHandle() {
    if (!FPeer)
        return;
    // DestroyWnd runs first so that overrides can still use the peer.
    DestroyWnd();
    FPeer.reset();
}

// Without a window there is nothing to redo: the next HandleNeeded asks CreateParams anyway. State
// held only by the peer is lost here, so overrides of CreateWnd have to apply it again.
void TWinControl::RecreateWnd() {
    if (!FPeer)
        return;
    DestroyHandle();
    HandleNeeded();
}

void TWinControl::CreateParams(TCreateParams& Params) {
    (void)Params;
}

// Needs a live FPeer, which HandleNeeded has checked. Hands over what the setters could only store
// while there was no window.
void TWinControl::CreateWnd() {
    FPeer->SetCursor(GetCursor());
    FPeer->SetText(Caption());
}

void TWinControl::DestroyWnd() {}

int TWinControl::ClientWidth() const {
    // Before the window exists the outer size stands in for the client size.
    return FPeer ? FPeer->ClientWidth() : FWidth;
}

int TWinControl::ClientHeight() const {
    return FPeer ? FPeer->ClientHeight() : FHeight;
}

// The fields are updated before the peer is told, so a PerformResize that the peer sends back
// finds them current. Without a peer, Resize isn't called.
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FPeer)
        FPeer->SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TWinControl::Invalidate() {
    if (FPeer)
        FPeer->Invalidate(nullptr, false);
}

void TWinControl::InvalidateRect(const TRect& R, bool Erase) {
    if (FPeer)
        FPeer->Invalidate(&R, Erase);
}

void TWinControl::Update() {
    if (FPeer)
        FPeer->Update();
}

void TWinControl::SetFocus() {
    if (FPeer)
        FPeer->SetFocus();
}

bool TWinControl::Focused() const {
    return FPeer && FPeer->Focused();
}

bool TWinControl::MouseCapture() const {
    return FPeer && FPeer->MouseCaptured();
}

void TWinControl::SetMouseCapture(bool Value) {
    if (FPeer)
        FPeer->SetCapture(Value);
}

TPoint TWinControl::CursorPos() const {
    return FPeer ? FPeer->GetCursorPos() : TPoint{};
}

// Never returns nullptr: a control without a parent is its own top level.
TWinControl* TWinControl::TopLevel() {
    TWinControl* c = this;
    while (c->Parent())
        c = c->Parent();
    return c;
}

uint32_t TWinControl::GetDlgCode(TShiftState Shift) {
    (void)Shift;
    return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
}

bool TWinControl::IsShortCut(uint16_t Key, TShiftState Shift) {
    (void)Key;
    (void)Shift;
    return false;
}

void TWinControl::ColorChanged() {
    Invalidate();
}

void TWinControl::CursorChanged() {
    if (FPeer)
        FPeer->SetCursor(GetCursor());
}

void TWinControl::TextChanged() {
    if (FPeer)
        FPeer->SetText(Caption());
}

void TWinControl::InsertControl(TControl* AControl) {
    FControls.push_back(AControl);
    AControl->FParent = this;
}

void TWinControl::RemoveControl(TControl* AControl) {
    // A control that isn't in the list leaves the list unchanged.
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    AControl->FParent = nullptr;
}

// ---- entry points ------------------------------------------------------------

#define ENTRY_POINT(body)                                                                          \
    try {                                                                                          \
        body;                                                                                      \
    } catch (...) {                                                                                \
        HandleEntryPointException();                                                               \
    }

// Exceptions stop at the entry point, so none from the handler passes into the peer's code.
void TWinControl::PerformPaint(const TRect& Clip) {
    ENTRY_POINT(Paint(Clip))
}

void TWinControl::PerformPaint(const std::vector<TRect>& Rects,
                               const std::function<void(const TRect&)>& Prepare) {
    ENTRY_POINT(for (const TRect& r
                     : Rects) {
        Prepare(r);
        Paint(r);
    })
}

void TWinControl::PerformResize(int AWidth, int AHeight) {
    // Writes the fields directly, as SetBounds would send the size back to the peer. They are set
    // before Resize so handlers read the new size. The body is a single macro argument and braces
    // don't shield commas, so a declaration like "int a, b;" in it would not compile.
    ENTRY_POINT({
        FWidth = AWidth;
        FHeight = AHeight;
        Resize();
    })
}

void TWinControl::PerformFocusChange(bool Gained) {
    ENTRY_POINT(FocusChanged(Gained))
}

// A drag gets the key first, then the top-level control's shortcuts, then KeyDown. The handler
// works on a copy and marks the key as consumed by setting it to 0; changing 'A' to 'B' still
// returns false, and the 'B' goes no further.
bool TWinControl::PerformKeyDown(uint16_t Key, TShiftState Shift) {
    try {
        if (DragKey(Key, true))
            return true;
        if (TopLevel()->IsShortCut(Key, Shift))
            return true;
        uint16_t k = Key;
        KeyDown(k, Shift);
        return k == 0;
    } catch (...) {
        HandleEntryPointException();
        // A key whose handler threw counts as consumed, so the caller doesn't process it further.
        return true;
    }
}

void TWinControl::PerformKeyUp(uint16_t Key, TShiftState Shift) {
    ENTRY_POINT({
        if (DragKey(Key, false))
            return;
        uint16_t k = Key;
        KeyUp(k, Shift);
    })
}

void TWinControl::PerformKeyPress(char Key) {
    ENTRY_POINT({
        char c = Key;
        KeyPress(c);
    })
}

void TWinControl::PerformImeResult(const std::string& Text) {
    ENTRY_POINT(ImeResult(Text))
}

void TWinControl::PerformMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    ENTRY_POINT({
        FMousePos = Point(X, Y);
        MouseDown(Button, Shift, X, Y);
    })
}

void TWinControl::PerformMouseMove(TShiftState Shift, int X, int Y) {
    ENTRY_POINT({
        FMousePos = Point(X, Y);
        if (!DragMouseMove(X, Y))
            MouseMove(Shift, X, Y);
    })
}

void TWinControl::PerformMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Only a left release can finish a drag. The button test comes first, so DragMouseUp isn't
    // even called for the others, and their MouseUp arrives during a drag too.
    ENTRY_POINT({
        FMousePos = Point(X, Y);
        if (Button != mbLeft || !DragMouseUp(X, Y))
            MouseUp(Button, Shift, X, Y);
    })
}

void TWinControl::PerformDblClick() {
    ENTRY_POINT(DblClick())
}

void TWinControl::PerformContextMenu(int X, int Y) {
    ENTRY_POINT(ContextMenu(X, Y))
}

void TWinControl::PerformScroll(bool Vertical, int Code, int Pos) {
    ENTRY_POINT(Scroll(Vertical, Code, Pos))
}

void TWinControl::PerformMouseWheel(int WheelDelta, TShiftState Shift, int X, int Y) {
    ENTRY_POINT(MouseWheel(WheelDelta, Shift, X, Y))
}

void TWinControl::PerformMouseHWheel(int WheelDelta, TShiftState Shift, int X, int Y) {
    ENTRY_POINT(MouseHWheel(WheelDelta, Shift, X, Y))
}

void TWinControl::PerformPreciseScroll(int DeltaX, int DeltaY, TShiftState Shift, int X, int Y) {
    ENTRY_POINT(PreciseScroll(DeltaX, DeltaY, Shift, X, Y))
}

void TWinControl::PerformDropFiles(const std::vector<std::string>& Files, int X, int Y) {
    ENTRY_POINT(DropFiles(Files, X, Y))
}

void TWinControl::PerformSetCursor() {
    // A drag shows its own cursor.
    ENTRY_POINT({
        if (!Dragging())
            WMSetCursor();
    })
}

void TWinControl::PerformCaptureLost() {
    // The drag is cancelled without a drop before CaptureLost runs, so that handler no longer
    // finds it in progress.
    ENTRY_POINT({
        if (Dragging())
            EndDrag(false);
        CaptureLost();
    })
}

#undef ENTRY_POINT

// ---- default handlers ----------------------------------------------------------

void TWinControl::Paint(const TRect& Clip) {
    (void)Clip;
}
void TWinControl::Resize() {
    if (OnResize)
        OnResize(this);
}
void TWinControl::FocusChanged(bool Gained) {
    (void)Gained;
}
void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    // Key goes on by reference, so a 0 written by the event handler gets back to PerformKeyDown.
    OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
    OnKeyUp(this, Key, Shift);
}
void TWinControl::KeyPress(char& Key) {
    OnKeyPress(this, Key);
}
void TWinControl::ImeResult(const std::string& Text) {
    (void)Text;
}
void TWinControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    OnMouseDown(this, Button, Shift, X, Y);
}
void TWinControl::MouseMove(TShiftState Shift, int X, int Y) {
    OnMouseMove(this, Shift, X, Y);
}
void TWinControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    OnMouseUp(this, Button, Shift, X, Y);
}
void TWinControl::DblClick() {
    OnDblClick(this);
}

void TWinControl::ContextMenu(int X, int Y) {
    if (PopupMenu())
        PopupMenu()->Popup(this, X, Y);
}

void TWinControl::Scroll(bool Vertical, int Code, int Pos) {
    (void)Vertical;
    (void)Code;
    (void)Pos;
}
void TWinControl::MouseWheel(int WheelDelta, TShiftState Shift, int X, int Y) {
    (void)WheelDelta;
    (void)Shift;
    (void)X;
    (void)Y;
}
void TWinControl::MouseHWheel(int WheelDelta, TShiftState Shift, int X, int Y) {
    (void)WheelDelta;
    (void)Shift;
    (void)X;
    (void)Y;
}
void TWinControl::PreciseScroll(int DeltaX, int DeltaY, TShiftState Shift, int X, int Y) {
    (void)DeltaX;
    (void)DeltaY;
    (void)Shift;
    (void)X;
    (void)Y;
}
void TWinControl::DropFiles(const std::vector<std::string>& Files, int X, int Y) {
    (void)Files;
    (void)X;
    (void)Y;
}
void TWinControl::WMSetCursor() {
    if (FPeer)
        FPeer->SetCursor(GetCursor());
}
void TWinControl::CaptureLost() {}
void TWinControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // Refuses without a handler. With one, Accept is preset to true, so a handler that leaves it
    // alone accepts and must clear it to refuse.
    Accept = false;
    if (OnDragOver) {
        Accept = true;
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}
void TWinControl::DragDrop(TObject* Source, int X, int Y) {
    OnDragDrop(this, Source, X, Y);
}
void TWinControl::DoEndDrag(TObject* Target, int X, int Y) {
    OnEndDrag(this, Target, X, Y);
}

// ---- shared by the backends ----------------------------------------------------------------

void MergeScrollInfo(TScrollInfo& Bar, const TScrollInfo& Info) {
    // Fields outside the mask keep their old values, and nothing is clamped: a bar at position 50
    // given only the range 0 to 10 still holds 50. nTrackPos isn't merged.
    if (Info.fMask & SIF_RANGE) {
        Bar.nMin = Info.nMin;
        Bar.nMax = Info.nMax;
    }
    if (Info.fMask & SIF_PAGE)
        Bar.nPage = Info.nPage;
    if (Info.fMask & SIF_POS)
        Bar.nPos = Info.nPos;
}

int CtrlKeyChar(uint16_t Key) {
    // Letter keys carry their upper-case ASCII codes: 'C' gives 67 - 65 + 1 = 3, and 'Z' gives 26.
    // Lower-case codes are other keys and fall through to the switch.
    if (Key >= 'A' && Key <= 'Z')
        return Key - 'A' + 1;
    switch (Key) {
    case VK_BACK:
        return 127;
    case VK_RETURN:
        return 10;
    case VK_OEM_4:
        return 27;
    case VK_OEM_5:
        return 28;
    case VK_OEM_6:
        return 29;
    default:
        return -1;
    }
}
