/*
 * Runs top-level windows and the program around them. Application->Run shows the main form and
 * enters the backend's message loop; Show makes the windows from the form inwards, lays out the
 * children, runs OnShow and then sets the focus. Closing asks CloseQuery and then OnClose; for a
 * modal form this happens in SetModalResult, which ends the loop that ShowModal waits in. Keys
 * enter at DispatchKey, which offers them to the popup menu and the form before the focused
 * control.
 */
#include "platform/Forms.h"

#include <algorithm>
#include <cstdio>

#include "platform/Backend.h"
#include "platform/Signals.h"
#include "platform/StdCtrls.h"

// ---- message boxes -------------------------------------------------------------------

std::string MessageBoxFlagsToText(uint32_t Flags) {
    static const char* const buttons[] = {"MB_OK",          "MB_OKCANCEL", "MB_ABORTRETRYIGNORE",
                                          "MB_YESNOCANCEL", "MB_YESNO",    "MB_RETRYCANCEL"};
    uint32_t type = Flags & MB_TYPEMASK;
    // The mask lets values up to 15 through while the table holds six names, so the rest are
    // written as numbers.
    std::string result = type < 6 ? buttons[type] : Format("MB_TYPE(%u)", type);
    switch (Flags & MB_ICONMASK) {
    case 0:
        break;
    case MB_ICONERROR:
        result += "|MB_ICONERROR";
        break;
    case MB_ICONQUESTION:
        result += "|MB_ICONQUESTION";
        break;
    case MB_ICONWARNING:
        result += "|MB_ICONWARNING";
        break;
    case MB_ICONINFORMATION:
        result += "|MB_ICONINFORMATION";
        break;
    default:
        result += Format("|MB_ICON(0x%x)", Flags & MB_ICONMASK);
    }
    // The default button is stored from zero in bits 8 to 11 but named from one: 0x0100 shifts to
    // 1 and prints MB_DEFBUTTON2. The first button is zero and prints nothing.
    if (uint32_t def = Flags & MB_DEFMASK)
        result += Format("|MB_DEFBUTTON%u", (def >> 8) + 1);
    return result;
}

// ---- TForm ---------------------------------------------------------------------------

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {}

TForm::~TForm() {
    // Children first, while the form's window still holds theirs.
    for (TControl* c : Controls())
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->DestroyHandle();
    DestroyHandle();
    // The menu and the active control may outlive the form, so the form takes itself off their
    // notification lists.
    if (FMenu)
        FMenu->RemoveFreeNotification(this);
    if (FActiveControl)
        FActiveControl->RemoveFreeNotification(this);
}

// Null while the form has no window, or when its peer is not a form peer; callers test for it.
IFormPeer* TForm::FormPeer() const {
    return dynamic_cast<IFormPeer*>(Peer());
}

std::string TForm::SavePlacement() const {
    IFormPeer* peer = FormPeer();
    return peer ? peer->SavePlacement() : "";
}

// False without a window, for empty text, or when the backend refuses the placement.
bool TForm::RestorePlacement(const std::string& Placement) {
    IFormPeer* peer = FormPeer();
    return peer && !Placement.empty() && peer->RestorePlacement(Placement);
}

void TForm::SetMenu(TMainMenu* Value) {
    if (FMenu == Value)
        return;
    if (FMenu)
        FMenu->RemoveFreeNotification(this);
    FMenu = Value;
    // Asks to be told when the menu is destroyed, so that Notification can clear the pointer
    // before it dangles.
    if (FMenu)
        FMenu->FreeNotification(this);
    MenuChanged();
}

void TForm::MenuChanged() {
    if (IFormPeer* peer = FormPeer())
        peer->MenuChanged();
}

void TForm::SetClientSize(int AWidth, int AHeight) {
    // The size is remembered even when a window exists, and CreateWnd applies it to a window made
    // later.
    FClientWidthWanted = AWidth;
    FClientHeightWanted = AHeight;
    if (IFormPeer* peer = FormPeer())
        peer->SetClientSize(AWidth, AHeight);
}

void TForm::SetActiveControl(TWinControl* Value) {
    if (FActiveControl == Value)
        return;
    if (FActiveControl)
        FActiveControl->RemoveFreeNotification(this);
    FActiveControl = Value;
    if (FActiveControl) {
        FActiveControl->FreeNotification(this);
        // Before the form shows, the control is just stored; FocusFirstControl gives it the focus
        // at the end of Show.
        if (FShowing)
            FActiveControl->SetFocus();
    }
}

void TForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // The two tests are independent of the component's type: whichever pointer matches the
    // component being removed is dropped, and the window is told when its menu goes.
    if (AComponent == FMenu) {
        FMenu = nullptr;
        MenuChanged();
    }
    if (AComponent == FActiveControl)
        FActiveControl = nullptr;
}

void TForm::AfterConstruction() {
    try {
        OnCreate(this);
    } catch (...) {
        HandleEntryPointException();
    }
}

void TForm::CreateWnd() {
    TWinControl::CreateWnd();
    IFormPeer* peer = FormPeer();
    if (!peer)
        return;
    // Both sizes start at 0, which means none was asked for, and the backend's own size then
    // stays.
    if (FClientWidthWanted > 0 && FClientHeightWanted > 0)
        peer->SetClientSize(FClientWidthWanted, FClientHeightWanted);
    peer->MenuChanged();
}

// Works from the outside in: a control has its window before its own children are visited, so they
// have a parent to attach to. A window that already exists is moved under the container's window
// instead of being made again.
void TForm::MakeChildWindows(TWinControl* Container) {
    for (TControl* c : Container->Controls()) {
        auto* w = dynamic_cast<TWinControl*>(c);
        if (!w)
            continue;
        if (w->HandleAllocated())
            w->Peer()->SetParentWindow(Container->Peer());
        else
            w->HandleNeeded();
        MakeChildWindows(w);
    }
}

void TForm::Resize() {
    Realign();
}

// Each aligned child cuts its strip off the rectangle that is left. In an 800 by 600 client area,
// an alTop child 30 high gets the full width, an alRight child 300 wide then gets x 500, y 30 and
// height 570, and an alClient child gets the remaining 500 by 570. Children of the same alignment
// stack inwards in the order of Controls(), and alNone children keep their bounds.
void TForm::Realign() {
    TRect r = Rect(0, 0, ClientWidth(), ClientHeight());
    // Strips larger than the window leave a negative remainder, which becomes a size of 0.
    auto clamp = [](int v) { return v < 0 ? 0 : v; };
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : Controls()) {
            if (!c->Visible || c->Align != align)
                continue;
            int w = c->GetWidth();
            int h = c->GetHeight();
            switch (align) {
            case alTop:
                c->SetBounds(r.Left, r.Top, clamp(r.Width()), h);
                r.Top += h;
                break;
            case alBottom:
                c->SetBounds(r.Left, r.Bottom - h, clamp(r.Width()), h);
                r.Bottom -= h;
                break;
            case alLeft:
                c->SetBounds(r.Left, r.Top, w, clamp(r.Height()));
                r.Left += w;
                break;
            case alRight:
                c->SetBounds(r.Right - w, r.Top, w, clamp(r.Height()));
                r.Right -= w;
                break;
            case alClient:
                c->SetBounds(r.Left, r.Top, clamp(r.Width()), clamp(r.Height()));
                break;
            case alNone:
                break;
            }
        }
    }
}

void TForm::DoShow() {
    OnShow(this);
}

void TForm::DoHide() {
    OnHide(this);
}

void TForm::Show() {
    if (FShowing)
        return;
    HandleNeeded();
    if (!Peer())
        return;
    MakeChildWindows(this);
    Realign();
    // A failing OnShow is reported; the window still appears.
    try {
        DoShow();
    } catch (...) {
        HandleEntryPointException();
    }
    // Set after OnShow, so a SetActiveControl in that handler stores its choice without focusing a
    // window that is not visible yet.
    FShowing = true;
    FormPeer()->ShowWindow(true);
    FocusFirstControl();
}

void TForm::Hide() {
    if (!FShowing)
        return;
    // Cleared before OnHide runs, so a Hide called from that handler returns at once.
    FShowing = false;
    if (IFormPeer* peer = FormPeer())
        peer->ShowWindow(false);
    try {
        DoHide();
    } catch (...) {
        HandleEntryPointException();
    }
}

namespace {

// The controls that take the focus in tab order.
void CollectTabStops(TWinControl* Container, std::vector<TWinControl*>& Stops) {
    for (TControl* c : Container->Controls()) {
        auto* w = dynamic_cast<TWinControl*>(c);
        // A hidden or disabled container is skipped with everything inside it.
        if (!w || !w->Visible || !w->Enabled)
            continue;
        if (w->TabStop)
            Stops.push_back(w);
        // Children follow their container directly, which makes the tab order depth first.
        CollectTabStops(w, Stops);
    }
}

} // namespace

void TForm::SelectNext(TWinControl* Current, bool Forward) {
    std::vector<TWinControl*> stops;
    CollectTabStops(this, stops);
    if (stops.empty())
        return;
    auto at = std::find(stops.begin(), stops.end(), Current);
    size_t n = stops.size();
    // A Current that is not a stop starts just outside the list. With three stops, going forward
    // starts at 2 and wraps to 0, and going backward starts at 0 and wraps to 2.
    size_t i = at == stops.end() ? (Forward ? n - 1 : 0) : size_t(at - stops.begin());
    stops[Forward ? (i + 1) % n : (i + n - 1) % n]->SetFocus();
}

void TForm::FocusFirstControl() {
    TWinControl* target = FActiveControl;
    if (!target) {
        std::vector<TWinControl*> stops;
        CollectTabStops(this, stops);
        target = stops.empty() ? nullptr : stops.front();
    }
    if (target)
        target->SetFocus();
}

TModalResult TForm::ShowModal() {
    // FModal is tested as well as FShowing because a modal form hidden by its own handler is still
    // inside its loop.
    if (FModal || FShowing)
        throw EInvalidOperation("Cannot make a visible window modal");
    FModalResult = mrNone;
    Show();
    IFormPeer* peer = FormPeer();
    if (!peer)
        throw EInvalidOperation("The backend makes no form windows");
    FModal = true;
    try {
        // OnShow may already have set a result. FModal was false at that point, so SetModalResult
        // merely stored the value, and entering the loop now would wait for an end that was
        // already given.
        if (FModalResult == mrNone)
            peer->RunModal();
    } catch (...) {
        // The form leaves the modal state and is hidden before the exception travels on, so it can
        // be shown again later.
        FModal = false;
        Hide();
        throw;
    }
    FModal = false;
    Hide();
    // A loop ended from outside (the application terminating) counts as a cancel.
    if (FModalResult == mrNone)
        FModalResult = mrCancel;
    return FModalResult;
}

void TForm::SetModalResult(TModalResult Value) {
    FModalResult = Value;
    // Outside a modal loop the value is stored and nobody is asked.
    if (!FModal || Value == mrNone)
        return;
    TCloseAction action = caHide;
    if (CloseQuery())
        OnClose(this, action);
    else
        action = caNone;
    if (action == caNone) {
        // A refusal by OnCloseQuery or caNone from OnClose takes the result back, so the loop goes
        // on and a later button can try again.
        FModalResult = mrNone;
        return;
    }
    if (IFormPeer* peer = FormPeer())
        peer->EndModal();
}

bool TForm::CloseQuery() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close() {
    // SetModalResult asks CloseQuery and OnClose itself, so returning here keeps the questions
    // from being asked twice.
    if (FModal) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    OnClose(this, action);
    if (action == caNone)
        return;
    Hide();
    // Hiding any other form leaves the message loop running.
    if (Application->MainForm() == this)
        Application->Terminate();
}

namespace {

// Searches depth first and returns the first visible, enabled button with the wanted property, so
// of two default buttons the earlier one wins.
TButton* FindDialogButton(TWinControl* Container, bool Default) {
    for (TControl* c : Container->Controls()) {
        if (auto* b = dynamic_cast<TButton*>(c)) {
            if (b->Visible && b->Enabled && (Default ? b->Default : b->Cancel))
                return b;
        } else if (auto* w = dynamic_cast<TWinControl*>(c)) {
            if (TButton* inner = FindDialogButton(w, Default))
                return inner;
        }
    }
    return nullptr;
}

} // namespace

bool TForm::ClickDialogButton(bool Default) {
    TButton* b = FindDialogButton(this, Default);
    // False lets the key go on to the focused control when there is no such button.
    if (!b)
        return false;
    b->Click();
    return true;
}

bool TForm::IsShortCut(uint16_t Key, TShiftState Shift) {
    if (FMenu && FMenu->IsShortCut(Key, Shift))
        return true;
    // The set product keeps the modifiers held down; with any of them, Enter and Esc do not press
    // the dialog buttons. The menu was asked before this, so a menu shortcut on Enter wins over
    // the default button.
    if (!(Shift * TShiftState{ssShift, ssCtrl, ssAlt}).Empty())
        return false;
    if (Key == VK_RETURN)
        return ClickDialogButton(true);
    if (Key == VK_ESCAPE)
        return ClickDialogButton(false);
    return false;
}

// ---- TApplication --------------------------------------------------------------------

namespace {

void ApplicationExceptionHandler(const std::exception& E) {
    // The error box must never throw back into the window system's event dispatch.
    try {
        Application->HandleException(E);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n(while showing: %s)\n", e.what(), E.what());
    } catch (...) {
        std::fprintf(stderr, "%s\n", E.what());
    }
}

} // namespace

TApplication* Application = new TApplication(nullptr);

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
    // Registered as soon as the application object exists, so exceptions caught at entry points
    // reach HandleException.
    SetExceptionHandler(&ApplicationExceptionHandler);
}

TApplication::~TApplication() {
    SetExceptionHandler(nullptr);
}

void TApplication::Run() {
    if (!FMainForm || FTerminated)
        return;
    FMainForm->Show();
    // OnShow may have called Terminate; starting the loop after that could miss the request to
    // quit.
    if (!FTerminated && Backend())
        Backend()->RunMessageLoop();
}

void TApplication::Terminate() {
    FTerminated = true;
    if (Backend())
        Backend()->QuitMessageLoop();
}

void TApplication::PerformActivate() {
    try {
        OnActivate(this);
    } catch (...) {
        HandleEntryPointException();
    }
}

void TApplication::PerformEndSession() {
    try {
        OnEndSession(this);
    } catch (...) {
        HandleEntryPointException();
    }
    // Outside the try block, so a failing handler does not keep the program from ending.
    Terminate();
}

void TApplication::HandleTerminationSignals() {
    int fd = InstallTerminationSignals();
    // The signal is noticed as a readable descriptor in the message loop, where OnEndSession can
    // run ordinary code that a signal handler may not. FSignalWatch holds the watch for as long as
    // the application needs it.
    if (Backend())
        FSignalWatch = Backend()->WatchReadable(fd, [this] {
            if (TakeTerminationSignal())
                PerformEndSession();
        });
}

void TApplication::ProcessMessages() {
    if (Backend())
        Backend()->ProcessMessages();
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) {
    // There is no button to return without a backend, so this throws instead of inventing an
    // answer.
    if (!Backend())
        throw EInvalidOperation("No backend to show a message box");
    return Backend()->MessageBox(Text, Caption, Flags);
}

void TApplication::ShowException(const std::exception& E) {
    if (dynamic_cast<const EAbort*>(&E))
        return;
    if (Backend())
        Backend()->ShowExceptionBox(E.what(), Title);
    else
        std::fprintf(stderr, "%s\n", E.what());
}

void TApplication::HandleException(const std::exception& E) {
    if (dynamic_cast<const EAbort*>(&E))
        return;
    if (OnException)
        OnException(this, E);
    else
        ShowException(E);
}

void TApplication::DestroyComponents() {
    // Deletes the newest component first and reads the count again each round, so a destructor
    // that takes other components along does no harm.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    FMainForm = nullptr;
}

void TApplication::Reset() {
    DestroyComponents();
    FTerminated = false;
    OnException = nullptr;
    OnActivate = nullptr;
    OnEndSession = nullptr;
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // A main form that is deleted directly must not stay behind as a dangling pointer for Run or
    // Close.
    if (Operation == opRemove && AComponent == FMainForm)
        FMainForm = nullptr;
}

void ShowMessage(const std::string& Text) {
    Application->MessageBox(Text, Application->Title, MB_OK);
}

// ---- keys ----------------------------------------------------------------------------

namespace {

// Whether the form takes the key to move the focus: a Tab the control does not want.
bool IsDialogTab(TWinControl* Control, uint16_t Key, TShiftState Shift) {
    return Key == VK_TAB && !(Control->GetDlgCode(Shift) & DLGC_WANTTAB);
}

bool TakenBeforeControl(TWinControl* Control, uint16_t Key, TShiftState Shift) {
    TPopupMenu* popup = Control->PopupMenu();
    // Key 0 stands for a key without a virtual-key code and is not compared with shortcuts. The
    // control's popup menu comes before the form.
    if (Key != 0 &&
        ((popup && popup->IsShortCut(Key, Shift)) || Control->TopLevel()->IsShortCut(Key, Shift)))
        return true;
    if (!IsDialogTab(Control, Key, Shift))
        return false;
    if (auto* form = dynamic_cast<TForm*>(Control->TopLevel()))
        form->SelectNext(Control, !Shift.Contains(ssShift));
    // The Tab counts as taken even when the top-level control is not a form and no focus moves.
    return true;
}

} // namespace

bool DispatchKey(TWinControl* Control, uint16_t Key, TShiftState Shift, int Char) {
    bool taken;
    try {
        taken = TakenBeforeControl(Control, Key, Shift);
    } catch (...) {
        HandleEntryPointException();
        // After a failed shortcut handler the key counts as taken, so the control does not act on
        // it as well.
        taken = true;
    }
    if (taken)
        return true;
    Control->PerformKeyDown(Key, Shift);
    // Char is an int so that a negative value can mean no character; 0 is still delivered.
    if (Char >= 0)
        Control->PerformKeyPress(char(Char));
    return false;
}

void DispatchImeResult(TWinControl* Control, const std::string& Text) {
    Control->PerformImeResult(Text);
    // Goes byte by byte, so a character encoded in two bytes makes two key presses.
    for (char c : Text)
        Control->PerformKeyPress(c);
}
