// The application object, forms, message boxes and key dispatch.
//
// A form is a top-level window holding child controls. It takes the keys of its main
// menu before the focused control sees them: TWinControl::PerformKeyDown asks the form
// (IsShortCut) first, and a menu item takes its key even when it is disabled.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Menus.h"

class IFormPeer;
class ITimerPeer;

// ---- message boxes -------------------------------------------------------------------

// Buttons.
constexpr uint32_t MB_OK = 0x0000;
constexpr uint32_t MB_OKCANCEL = 0x0001;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x0002;
constexpr uint32_t MB_YESNOCANCEL = 0x0003;
constexpr uint32_t MB_YESNO = 0x0004;
constexpr uint32_t MB_RETRYCANCEL = 0x0005;
constexpr uint32_t MB_TYPEMASK = 0x000F;
// Icons; none when no icon bit is given.
constexpr uint32_t MB_ICONERROR = 0x0010;
constexpr uint32_t MB_ICONSTOP = MB_ICONERROR;
constexpr uint32_t MB_ICONHAND = MB_ICONERROR;
constexpr uint32_t MB_ICONQUESTION = 0x0020;
constexpr uint32_t MB_ICONWARNING = 0x0030;
constexpr uint32_t MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr uint32_t MB_ICONINFORMATION = 0x0040;
constexpr uint32_t MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr uint32_t MB_ICONMASK = 0x00F0;
// Which button is the default (the first when none is given).
constexpr uint32_t MB_DEFBUTTON1 = 0x0000;
constexpr uint32_t MB_DEFBUTTON2 = 0x0100;
constexpr uint32_t MB_DEFBUTTON3 = 0x0200;
constexpr uint32_t MB_DEFMASK = 0x0F00;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// A readable form of message-box flags for test messages: "MB_YESNOCANCEL|MB_ICONQUESTION".
std::string MessageBoxFlagsToText(uint32_t Flags);

// ---- forms ---------------------------------------------------------------------------

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = TMethod<TObject*, TCloseAction&>;
using TCloseQueryEvent = TMethod<TObject*, bool&>;

// The frame of a form: sizeable, or a fixed dialog frame.
enum TFormBorderStyle { bsSizeable, bsDialog };
// Where a form first appears: where the window system puts it (with the size it
// chooses), or centred on the screen with the form's own client size.
enum TPosition { poDefault, poScreenCenter };
// A window among the others, or one kept above all others.
enum TFormStyle { fsNormal, fsStayOnTop };

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;
    std::string ClassName() const override { return "TForm"; }

    TFormBorderStyle BorderStyle = bsSizeable;
    TPosition Position = poDefault;
    // Read when the window is made.
    TFormStyle FormStyle = fsNormal;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;

    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* Value);
    // Tells the window that menu items changed (captions, shortcuts, enabled states,
    // items added or removed). The Qt menus also refresh themselves before they open.
    void MenuChanged();

    // Client size asked for; applied when the window is made (and at once if it exists).
    void SetClientSize(int AWidth, int AHeight);

    // The control that takes the focus when the form is shown.
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Value);

    // Runs OnCreate (exceptions go to the error box). TApplication::CreateForm calls it
    // once the constructor of the derived form has built its components.
    void AfterConstruction();

    // Makes the window (and its children's) and shows it; OnShow runs first.
    void Show();
    void Hide();
    bool Showing() const { return FShowing; }
    // Shows the form modal and returns its ModalResult once a button or Close set it.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    // Ends a modal loop when the value is not mrNone.
    void SetModalResult(TModalResult Value);

    // Asks OnCloseQuery; true when the form may close.
    virtual bool CloseQuery();
    // Closes the form when CloseQuery allows it; closing the main form ends Application->Run.
    void Close();

    // The main menu's shortcuts, then Enter and Esc for the default and cancel buttons.
    bool IsShortCut(uint16_t Key, TShiftState Shift) override;
    // Gives the focus to the next control that takes it, after Current in the tab order
    // (before it when not Forward), wrapping around.
    void SelectNext(TWinControl* Current, bool Forward);

    // Lays out the children by their Align (top, bottom, left, right, then client).
    void Realign();

    IFormPeer* FormPeer() const;
    // The window's place and size (maximised state included) as the backend keeps it, and
    // that place given back before the window shows; see IFormPeer.
    std::string SavePlacement() const;
    bool RestorePlacement(const std::string& Placement);

protected:
    void CreateWnd() override;
    void Resize() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void DoShow();
    virtual void DoHide();

private:
    void MakeChildWindows(TWinControl* Container);
    void FocusFirstControl();
    bool ClickDialogButton(bool Default);

    TMainMenu* FMenu = nullptr;
    TWinControl* FActiveControl = nullptr;
    TModalResult FModalResult = mrNone;
    bool FShowing = false;
    bool FModal = false;
    int FClientWidthWanted = 0;
    int FClientHeightWanted = 0;
};

// ---- the application -----------------------------------------------------------------

using TExceptionEvent = TMethod<TObject*, const std::exception&>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;
    std::string ClassName() const override { return "TApplication"; }

    // Caption of the plain message box and of the error box.
    std::string Title;
    // Replaces the default error box when assigned.
    TExceptionEvent OnException;

    void Initialize() {}
    // Creates a form owned by the application; the first one becomes the main form.
    template <typename T> T* CreateForm() {
        T* form = new T(this);
        if (!FMainForm)
            FMainForm = form;
        form->AfterConstruction();
        return form;
    }
    TForm* MainForm() const { return FMainForm; }

    // Shows the main form and runs the message loop until the main form closes.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    void ProcessMessages();

    // The user came back to the program: one of its windows was activated.
    TNotifyEvent OnActivate;
    // The program is about to end without asking (the desktop session ends, or SIGTERM or
    // SIGHUP came): the handler keeps what would be lost.
    TNotifyEvent OnEndSession;
    // The backend's entry points: run the handler (exceptions go to the error box);
    // PerformEndSession then terminates the program.
    void PerformActivate();
    void PerformEndSession();
    // SIGTERM and SIGHUP end the program through PerformEndSession, from the message loop,
    // rather than at once.
    void HandleTerminationSignals();

    // Text and Caption are UTF-8 (file names go in as they are).
    int MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags = MB_OK);
    // The default error box: the exception's message under the title; EAbort shows nothing.
    void ShowException(const std::exception& E);
    // OnException when assigned, otherwise ShowException; EAbort is silent.
    void HandleException(const std::exception& E);

    // Frees every form and component the application owns (before the backend goes).
    void DestroyComponents();
    // Back to the state of a fresh process (tests): no main form, not terminated.
    void Reset();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
    std::unique_ptr<ITimerPeer> FSignalWatch;
};

extern TApplication* Application;

// The plain message box: one OK button, the application title as caption.
void ShowMessage(const std::string& Text);

// What a key press does to the focused control, as a real keyboard delivers it: the
// control's popup menu and the form's menu take their shortcuts first; a Tab the control
// does not want (GetDlgCode) moves the focus instead; otherwise KeyDown (also for a key
// without a virtual-key code, as key 0), then KeyPress with the character the key makes
// (Char < 0: none). Returns true when the key was taken before the control saw it. The
// release is separate (PerformKeyUp).
bool DispatchKey(TWinControl* Control, uint16_t Key, TShiftState Shift, int Char);
// What a string composed with the input method does to the focused control: the result
// string (PerformImeResult), then each of its bytes as a character, as the system delivers
// them after it.
void DispatchImeResult(TWinControl* Control, const std::string& Text);
