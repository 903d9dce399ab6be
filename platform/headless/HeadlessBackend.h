// The test backend: windows that record what the control asks of them, message boxes
// and modal forms answered from a script, manual timers and a fake message loop.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Settings.h"
#include "platform/headless/HeadlessClipboard.h"
#include "platform/headless/HeadlessLauncher.h"

class THeadlessDeviceContext;

class THeadlessWindow : public IWindowPeer {
public:
    THeadlessWindow(TWinControl* Control, const TCreateParams& Params);
    int ClientWidth() const override { return FClientWidth; }
    int ClientHeight() const override { return FClientHeight; }
    void Invalidate(const TRect* R, bool Erase) override;
    void Update() override;
    void SetFocus() override;
    bool Focused() const override { return FFocused; }
    void SetCursor(TCursor Cursor) override { FCursor = Cursor; }
    void SetText(const std::string& Text) override { FText = Text; }
    void SetAcceptFiles(bool Accept) override { FAcceptFiles = Accept; }
    bool AcceptFiles() const { return FAcceptFiles; }
    ~THeadlessWindow() override;
    // A new size reaches the control as a resize.
    void SetBounds(int Left, int Top, int Width, int Height) override;
    void SetParentWindow(IWindowPeer* Parent) override { FParentWindow = Parent; }
    void PropertiesChanged() override { ++PropertiesChangedCount; }
    IWindowPeer* ParentWindow() const { return FParentWindow; }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int PropertiesChangedCount = 0;

    // Test side: a key press as the keyboard delivers it (DispatchKey: shortcuts, KeyDown,
    // KeyPress), then its release; true when a menu shortcut took it. TypeChar presses
    // the key that makes C on a US layout, or, when no key makes it, delivers C as a
    // character without a key of its own (VK_PACKET).
    bool PressKey(uint16_t Key, TShiftState Shift = {});
    void TypeChar(char C);
    void TypeText(const std::string& Text);
    // Test side: the input method commits Text (code-page bytes), as DispatchImeResult.
    void CommitComposition(const std::string& Text);
    // The character a key makes on a US layout (the WM_CHAR code), or -1 for none.
    static int KeyChar(uint16_t Key, TShiftState Shift);

    // Test side: resize the client area (the control hears of it), take or lose focus.
    void Resize(int Width, int Height);
    void Focus(bool Gained);

    TWinControl* Control() const { return FControl; }
    const TCreateParams& Params() const { return FParams; }
    TCursor Cursor() const { return FCursor; }
    const std::string& Text() const { return FText; }

    // Invalidations since the last ClearRecord; a whole-window one is the client rect.
    // Scrolled marks the band a scroll left uncovered: the n-th such entry belongs to
    // Scrolls[n], so the two lists together keep the order of scrolls and invalidations (a
    // diagonal scroll's second band follows as a plain entry).
    struct TInvalidation {
        TRect R;
        bool Erase;
        bool Whole;
        bool Scrolled;
    };
    std::vector<TInvalidation> Invalidations;
    int UpdateCount = 0;
    void ClearRecord();

    // ---- painting: the control paints Clip into a recording device context ---------------
    // Returns the record of the draw calls (nothing when Record is off, for benchmarks).
    std::string Paint(const TRect& Clip, bool Record = true);
    // The same into a device context of the caller's (one that also rasterises, say).
    std::string Paint(const TRect& Clip, THeadlessDeviceContext& DC);
    IDeviceContext* PaintDC() override { return FPaintDC; }

    // ---- caret ----------------------------------------------------------------------------
    void CreateCaret(int Width, int Height) override;
    void DestroyCaret() override;
    void SetCaretPos(int X, int Y) override;
    bool ShowCaret() override;
    bool HideCaret() override;
    struct TCaretRecord {
        bool Exists = false;
        bool Shown = false;
        int Width = 0;
        int Height = 0;
        int X = 0;
        int Y = 0;
        int CreateCount = 0;
    };
    TCaretRecord Caret;

    // ---- scrolling ------------------------------------------------------------------------
    void SetScrollInfo(bool Vertical, const TScrollInfo& Info, bool Redraw) override;
    // Recorded, with the uncovered band invalidated and the caret moved along (by a rect
    // scroll only when it lies inside the rect).
    void ScrollWindow(int DX, int DY) override;
    void ScrollRect(const TRect& R, int DX, int DY) override;
    int WheelScrollLines() const override { return WheelLines; }
    TScrollInfo HorzScrollInfo;
    TScrollInfo VertScrollInfo;
    int ScrollInfoCount = 0;
    // R is what moved: the client rect for a ScrollWindow.
    struct TScrollCall {
        int DX;
        int DY;
        TRect R;
    };
    std::vector<TScrollCall> Scrolls;
    int WheelLines = 3;

    // ---- hint window and input method ------------------------------------------------------
    TRect CalcHintRect(int MaxWidth, const std::string& Text) override;
    void ActivateHint(const TRect& R, const std::string& Text) override;
    void HideHint() override;
    bool HintVisible = false;
    TRect HintRect{};
    std::string HintText;
    void SetCompositionPos(int X, int Y) override { CompositionPos = Point(X, Y); }
    TPoint CompositionPos;

    // ---- the mouse (HeadlessMouse.cpp) ---------------------------------------------------
    void SetCapture(bool Capture) override { Captured = Capture; }
    bool MouseCaptured() const override { return Captured; }
    TPoint GetCursorPos() const override { return Pointer; }
    TPoint DragThreshold() const override { return Point(DragDistance, DragDistance); }
    bool Captured = false;
    // Where the pointer is, in client coordinates.
    TPoint Pointer;
    int DragDistance = 4;
    // Test side: the pointer as a mouse delivers it. Each puts the pointer at (X, Y); the
    // shift state of an event holds Keys and the buttons down (a press and a release count
    // their own button). A move over the window without the capture shows the cursor for
    // the place first. DoubleClick is the second press and release of a double click, the
    // first click having come before.
    void MouseDown(TMouseButton Button, int X, int Y, TShiftState Keys = {});
    void MouseMove(int X, int Y, TShiftState Keys = {});
    void MouseUp(TMouseButton Button, int X, int Y, TShiftState Keys = {});
    void Click(int X, int Y, TShiftState Keys = {});
    void DoubleClick(int X, int Y, TShiftState Keys = {});
    // The desktop takes the capture away.
    void LoseCapture();
    TShiftState ButtonsDown;

private:
    // The scroll and the band it uncovers, in Scrolls and Invalidations.
    void RecordScroll(const TRect& Area, int DX, int DY);
    TWinControl* FControl;
    TCreateParams FParams;
    int FClientWidth;
    int FClientHeight;
    bool FFocused = false;
    TCursor FCursor = crDefault;
    std::string FText;
    bool FAcceptFiles = false;
    IWindowPeer* FParentWindow = nullptr;
    int FLeft = 0;
    int FTop = 0;
    IDeviceContext* FPaintDC = nullptr;
};

class TForm;
class TPopupMenu;
class THeadlessTimer;
class THeadlessFileWatch;
class THeadlessReadWatch;

// Raised when a script expectation fails (an unexpected message box, a modal form
// nobody expected); the failure is also kept in THeadlessBackend::Failures.
TARVO_EXCEPTION(EHeadlessScriptError, Exception);

class THeadlessBackend : public IBackend {
public:
    THeadlessBackend();
    ~THeadlessBackend() override;
    std::unique_ptr<IWindowPeer> CreateWindowPeer(TWinControl* Control,
                                                  const TCreateParams& Params) override;
    // A recording device context with the fixed metrics of HeadlessDeviceContext.h.
    std::unique_ptr<IDeviceContext> CreateScreenDC() override;
    // Labels measured with the same metrics: every character H / 2 wide (one more in bold)
    // and every line H high, H being |Font height| (16 for height 0); lines wrap at spaces.
    std::optional<TRect> CalcTextRect(const TFont& Font, const std::string& Text,
                                      int WrapWidth) override;

    // The window of a control, or nullptr.
    static THeadlessWindow* WindowOf(TWinControl* Control);
    // The installed headless backend (the one made last).
    static THeadlessBackend& Current();

    // ---- application services ------------------------------------------------------
    std::unique_ptr<ITimerPeer> StartTimer(TTimer* Timer, int Interval) override;
    std::unique_ptr<IPostedCallPeer> CreatePostedCall(TPostedCall* Call) override;
    int MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) override;
    void ShowExceptionBox(const std::string& Message, const std::string& Caption) override;
    void RunMessageLoop() override;
    void QuitMessageLoop() override;
    void ProcessMessages() override;
    // Records the wait and returns at once.
    void Sleep(int Ms) override;
    bool KeyPressed(uint16_t Key) const override;
    std::vector<int> Sleeps;
    // The keys held down (VK_CONTROL, ...), as the test says.
    std::vector<uint16_t> KeysDown;

    // ---- the clipboards: installed while the backend is ------------------------------
    THeadlessClipboard SystemClipboard;
    THeadlessClipboard Selection;
    // Whether the desktop has a primary selection (it has until a test says otherwise).
    void SetHasPrimarySelection(bool Value);
    // The windows started as other processes, installed while the backend is.
    THeadlessLauncher Launcher;
    // The settings, in memory, installed while the backend is; emptied by ResetScript.
    TMemorySettings Store;

    // ---- the script ------------------------------------------------------------------
    // The next message box must show exactly this text, caption and flags; it is
    // answered with Answer. Any other box fails the test (Failures) and throws.
    void ExpectMessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags,
                          int Answer);
    // The next ShowModal runs Handler, which should end the form (a button, ModalResult).
    using TModalHandler = std::function<void(TForm& Form)>;
    void ExpectModal(TModalHandler Handler);
    // "" when every expected box and modal form came and nothing failed; else what went
    // wrong, one line each.
    std::string ExpectAllAnswered() const;
    // Forgets script, records and failures (between tests).
    void ResetScript();
    void Fail(const std::string& What);

    struct TMessageBoxCall {
        std::string Text;
        std::string Caption;
        uint32_t Flags;
        int Answer;
    };
    std::vector<TMessageBoxCall> MessageBoxes; // every box shown, with the answer given
    std::vector<std::string> ErrorBoxes;       // messages shown by the error box
    std::vector<std::string> Failures;

    // Called by the form window's RunModal.
    void RunModal(TForm& Form, const bool& Ended);

    // ---- timers: nothing fires until a test says so ----------------------------------
    // Lets Ms pass: each running timer fires once for every whole interval elapsed.
    void Tick(int Ms);
    // Fires every running timer once.
    void FireTimers();
    int TimerCount() const { return int(FTimers.size()); }

    // ---- the message loop ------------------------------------------------------------
    // Posted calls wait for the end of the key or typed text being handled (the event
    // loop turns after it), and are made at once outside one.
    int PostedCallsWaiting() const { return int(FPostedCalls.size()); }
    // Queues a message; RunMessageLoop and ProcessMessages run the queue in order.
    void Post(std::function<void()> Message);
    int LoopDepth() const { return FLoopDepth; }

    // ---- the system around the program ------------------------------------------------
    // Test side: the system says Path changed; every watch of it hears so at once. Returns
    // how many watches that were (0: nobody watches Path).
    int RaiseFileChange(const std::string& Path);
    // Every path watched now, in the order the watches started.
    std::vector<std::string> WatchedPaths() const;
    // Descriptors watched for reading are looked at by ProcessMessages and by the message
    // loop when it has no message waiting.
    std::unique_ptr<IFileWatchPeer> StartFileWatch(TFileWatch* Watch,
                                                   const std::vector<std::string>& Paths) override;
    std::unique_ptr<ITimerPeer> WatchReadable(int Fd, std::function<void()> Ready) override;

    // ---- popups and keys -------------------------------------------------------------
    struct TPopupCall {
        TPopupMenu* Menu;
        TWinControl* Control;
        int X;
        int Y;
    };
    std::vector<TPopupCall> Popups;
    // The window that has the focus, or nullptr.
    static THeadlessWindow* FocusedWindow();
    // Presses a key in the focused window (a failure when none has the focus).
    bool PressKey(uint16_t Key, TShiftState Shift = {});

private:
    friend class THeadlessTimer;
    friend class THeadlessPostedCall;
    friend class THeadlessInputEvent;
    // Makes the calls posted while a key was handled.
    void RunPostedCalls();
    friend class THeadlessFileWatch;
    friend class THeadlessReadWatch;
    void RunPosted(std::function<void()>& Message);
    // Runs the handlers of the watched descriptors that can be read now; true when any could.
    bool RunReadable();

    IBackend* FPrevious;
    ILauncher* FPreviousLauncher = nullptr;
    ISettings* FPreviousSettings = nullptr;
    std::deque<TMessageBoxCall> FExpectedBoxes;
    std::deque<TModalHandler> FModalScript;
    std::vector<THeadlessTimer*> FTimers;
    std::vector<THeadlessFileWatch*> FFileWatches;
    std::vector<THeadlessReadWatch*> FReadWatches;
    int FNextTimerId = 1;
    std::deque<std::function<void()>> FPosted;
    std::vector<class THeadlessPostedCall*> FPostedCalls;
    int FInputDepth = 0;
    bool FQuit = false;
    int FLoopDepth = 0;
};
