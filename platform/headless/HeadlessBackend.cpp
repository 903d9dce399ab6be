/*
 * Plays the part of a window system in memory, so that a program can be driven and watched without
 * a screen. Keys and text go from a window through the dispatch functions to its control, while
 * repaints, scrolls, carets, popups and boxes are only recorded for the caller to inspect. Timers
 * move when Tick is called, and message boxes and modal forms are answered from queues filled
 * beforehand, with departures noted in Failures. Timers, posted calls and watches enter themselves
 * in lists of the backend and leave them when freed, so the backend must outlive them.
 */
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdlib>
#include <poll.h>

#include "platform/ExtCtrls.h"
#include "platform/FileWatch.h"
#include "platform/Forms.h"
#include "platform/headless/HeadlessForms.h"

#include "platform/headless/HeadlessDeviceContext.h"

// A window made anew (a recreate) sits where the control is, in its parent's window.
THeadlessWindow::THeadlessWindow(TWinControl* Control, const TCreateParams& Params)
    : FControl(Control), FParams(Params), FClientWidth(Control->GetWidth()),
      FClientHeight(Control->GetHeight()),
      FParentWindow(Control->Parent() ? Control->Parent()->Peer() : nullptr),
      FLeft(Control->GetLeft()), FTop(Control->GetTop()) {}

// A null R means the whole client area. The third field keeps such a request apart from a
// rectangle that merely has the same size; the fourth is set only by RecordScroll.
void THeadlessWindow::Invalidate(const TRect* R, bool Erase) {
    if (R)
        Invalidations.push_back({*R, Erase, false, false});
    else
        Invalidations.push_back({Rect(0, 0, FClientWidth, FClientHeight), Erase, true, false});
}

// Only counts the request: nothing is painted until Paint is called.
void THeadlessWindow::Update() {
    ++UpdateCount;
}

namespace {
THeadlessWindow* GFocusedWindow = nullptr;
THeadlessBackend* GCurrentBackend = nullptr;
} // namespace

// The shared pointer must not outlive the window. The control is not told of a lost focus here.
THeadlessWindow::~THeadlessWindow() {
    if (GFocusedWindow == this)
        GFocusedWindow = nullptr;
}

void THeadlessWindow::SetFocus() {
    Focus(true);
}

void THeadlessWindow::Focus(bool Gained) {
    // Asking for the state the window already has does nothing, so the control hears of real
    // changes only.
    if (FFocused == Gained)
        return;
    // One window has the focus at a time: the one that had it hears first.
    if (Gained && GFocusedWindow && GFocusedWindow != this)
        GFocusedWindow->Focus(false);
    // Flag and shared pointer are both settled before the control is told, so a handler that asks
    // for the focused window gets the new answer. While the old window's control hears of its
    // loss, no window has the focus.
    FFocused = Gained;
    if (Gained)
        GFocusedWindow = this;
    else if (GFocusedWindow == this)
        GFocusedWindow = nullptr;
    FControl->PerformFocusChange(Gained);
}

void THeadlessWindow::SetBounds(int Left, int Top, int Width, int Height) {
    FLeft = Left;
    FTop = Top;
    // A mere move is stored without telling the control; only a new size goes on to it.
    if (Width != FClientWidth || Height != FClientHeight)
        Resize(Width, Height);
}

// Gives the character a key press produces, or -1 for none, as on a US keyboard. Alt is tested
// before Ctrl, so the two together give -1.
int THeadlessWindow::KeyChar(uint16_t Key, TShiftState Shift) {
    bool shift = Shift.Contains(ssShift);
    bool ctrl = Shift.Contains(ssCtrl);
    if (Shift.Contains(ssAlt))
        return -1; // a system character, not a WM_CHAR
    if (ctrl)
        return CtrlKeyChar(Key);
    if (Key >= 'A' && Key <= 'Z')
        return shift ? Key : Key - 'A' + 'a';
    // The string is indexed by the digit, starting at 0: Shift with '2' picks the third character,
    // '@'.
    if (Key >= '0' && Key <= '9')
        return shift ? ")!@#$%^&*("[Key - '0'] : Key;
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
        return '0' + (Key - VK_NUMPAD0);
    struct TPair {
        uint16_t Key;
        char Plain;
        char Shifted;
    };
    static const TPair pairs[] = {
        {VK_SPACE, ' ', ' '},     {VK_RETURN, 13, 13},
        {VK_BACK, 8, 8},          {VK_TAB, 9, 9},
        {VK_ESCAPE, 27, 27},      {VK_OEM_1, ';', ':'},
        {VK_OEM_PLUS, '=', '+'},  {VK_OEM_COMMA, ',', '<'},
        {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'},
        {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},
        {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},
        {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
        {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},
        {VK_SUBTRACT, '-', '-'},  {VK_DECIMAL, '.', '.'},
        {VK_DIVIDE, '/', '/'},
    };
    for (const TPair& p : pairs)
        if (p.Key == Key)
            return shift ? p.Shifted : p.Plain;
    return -1;
}

// A key or a text handled as one event: the calls posted meanwhile are made at its end.
class THeadlessInputEvent {
public:
    THeadlessInputEvent() : FBackend(THeadlessBackend::Current()) { ++FBackend.FInputDepth; }
    // Events nest: TypeChar opens one and its PressKey another, and only the outermost runs the
    // waiting calls. The depth is already 0 by then, so a call posted from one of them is made at
    // once instead of waiting.
    ~THeadlessInputEvent() {
        if (--FBackend.FInputDepth == 0)
            FBackend.RunPostedCalls();
    }
    // A copy would lower the depth on its end without having raised it.
    THeadlessInputEvent(const THeadlessInputEvent&) = delete;
    THeadlessInputEvent& operator=(const THeadlessInputEvent&) = delete;

private:
    THeadlessBackend& FBackend;
};

bool THeadlessWindow::PressKey(uint16_t Key, TShiftState Shift) {
    THeadlessInputEvent event;
    // Held in a local so that the key-up needs no member of this window after the dispatch, whose
    // handlers may have replaced it. The key-up is sent whatever the dispatch returned.
    TWinControl* control = FControl;
    bool taken = DispatchKey(control, Key, Shift, KeyChar(Key, Shift));
    control->PerformKeyUp(Key, Shift);
    return taken;
}

void THeadlessWindow::TypeChar(char C) {
    THeadlessInputEvent event;
    // Takes the first key code that gives C, unshifted before shifted. So '*' is typed as Shift+8,
    // whose code comes before that of the keypad's multiply key.
    for (uint16_t key = 1; key < 0xFF; ++key)
        for (TShiftState shift : {TShiftState{}, TShiftState{ssShift}})
            if (KeyChar(key, shift) == (unsigned char)C) {
                PressKey(key, shift);
                return;
            }
    // No key gives this character, so it is sent under VK_PACKET, which carries a character rather
    // than a key.
    TWinControl* control = FControl;
    DispatchKey(control, VK_PACKET, {}, (unsigned char)C);
    control->PerformKeyUp(VK_PACKET, {});
}

void THeadlessWindow::TypeText(const std::string& Text) {
    // Goes byte by byte, so a UTF-8 letter outside ASCII arrives in several pieces. Each byte is
    // its own input event, and posted calls run between them unless an outer event is open.
    for (char c : Text)
        TypeChar(c);
}

void THeadlessWindow::CommitComposition(const std::string& Text) {
    // The whole text is one event, unlike in TypeText: calls posted on the way wait until all of
    // it is in.
    THeadlessInputEvent event;
    DispatchImeResult(FControl, Text);
}

void THeadlessWindow::Resize(int Width, int Height) {
    // The size is stored first, so that a handler invalidating the whole window already covers the
    // new area.
    FClientWidth = Width;
    FClientHeight = Height;
    FControl->PerformResize(Width, Height);
}

// Clears what was counted and listed. The caret, the scroll bars and the hint are present state,
// not a record, and stay.
void THeadlessWindow::ClearRecord() {
    Invalidations.clear();
    UpdateCount = 0;
    Scrolls.clear();
    ScrollInfoCount = 0;
}

std::string THeadlessWindow::Paint(const TRect& Clip, bool Record) {
    THeadlessDeviceContext dc;
    dc.Recording = Record;
    return Paint(Clip, dc);
}

std::string THeadlessWindow::Paint(const TRect& Clip, THeadlessDeviceContext& DC) {
    // The device context is on loan for this one call; outside PerformPaint the pointer is null.
    // The clip is the caller's choice: Invalidations is neither read nor emptied here.
    FPaintDC = &DC;
    FControl->PerformPaint(Clip);
    FPaintDC = nullptr;
    return DC.Record();
}

void THeadlessWindow::CreateCaret(int Width, int Height) {
    // A new caret starts hidden and keeps the old position until SetCaretPos is called.
    Caret.Exists = true;
    Caret.Shown = false;
    Caret.Width = Width;
    Caret.Height = Height;
    ++Caret.CreateCount;
}

void THeadlessWindow::DestroyCaret() {
    Caret.Exists = false;
    Caret.Shown = false;
}

void THeadlessWindow::SetCaretPos(int X, int Y) {
    Caret.X = X;
    Caret.Y = Y;
}

bool THeadlessWindow::ShowCaret() {
    if (!Caret.Exists)
        return false;
    // A plain flag: unlike on Windows, hides do not add up, so one ShowCaret undoes several
    // HideCaret calls.
    Caret.Shown = true;
    return true;
}

bool THeadlessWindow::HideCaret() {
    if (!Caret.Exists)
        return false;
    Caret.Shown = false;
    return true;
}

void THeadlessWindow::SetScrollInfo(bool Vertical, const TScrollInfo& Info, bool Redraw) {
    (void)Redraw;
    TScrollInfo& bar = Vertical ? VertScrollInfo : HorzScrollInfo;
    MergeScrollInfo(bar, Info);
    // The mask bits add up over the calls, since one call may set just some of the fields.
    bar.fMask |= Info.fMask;
    ++ScrollInfoCount;
}

void THeadlessWindow::ScrollWindow(int DX, int DY) {
    // The caret rides along with the pixels. Here the whole window moves, so it moves wherever it
    // stands; ScrollRect must first check that it lies inside.
    Caret.X += DX;
    Caret.Y += DY;
    RecordScroll(Rect(0, 0, FClientWidth, FClientHeight), DX, DY);
}

void THeadlessWindow::ScrollRect(const TRect& R, int DX, int DY) {
    TRect area;
    // The result is not needed: without an overlap the area is empty, and the scroll is still
    // recorded.
    IntersectRect(area, R, Rect(0, 0, FClientWidth, FClientHeight));
    // Only a caret wholly inside moves: with the right edge at 100, one 2 wide moves from X 98 but
    // not from 99.
    if (Caret.X >= area.Left && Caret.Y >= area.Top && Caret.X + Caret.Width <= area.Right &&
        Caret.Y + Caret.Height <= area.Bottom) {
        Caret.X += DX;
        Caret.Y += DY;
    }
    RecordScroll(area, DX, DY);
}

void THeadlessWindow::RecordScroll(const TRect& Area, int DX, int DY) {
    Scrolls.push_back({DX, DY, Area});
    // What the system repaints: the band the moved pixels left uncovered, one strip for
    // each direction they moved in.
    TRect across = Area, along = Area;
    // In an area from 0 to 80, a DY of -20 moves the pixels up and uncovers 60 to 80, while 20
    // uncovers 0 to 20. The limits keep the band inside the area when the distance is larger than
    // the area itself.
    if (DY > 0)
        across.Bottom = std::min(Area.Top + DY, Area.Bottom);
    else if (DY < 0)
        across.Top = std::max(Area.Bottom + DY, Area.Top);
    if (DX > 0)
        along.Right = std::min(Area.Left + DX, Area.Right);
    else if (DX < 0)
        along.Left = std::max(Area.Right + DX, Area.Left);
    std::vector<TRect> bands;
    if (DY != 0)
        bands.push_back(across);
    if (DX != 0)
        bands.push_back(along);
    // A scroll by nothing still leaves one entry, an empty one, so that each scroll has its
    // invalidation. Only the first band is flagged, so a diagonal scroll with two bands counts
    // once.
    if (bands.empty())
        bands.push_back(TRect{});
    for (size_t i = 0; i < bands.size(); ++i)
        Invalidations.push_back({bands[i], false, false, i == 0});
}

TRect THeadlessWindow::CalcHintRect(int MaxWidth, const std::string& Text) {
    // Cells of 8 x 16 with a border of 3 pixels, cut to the width.
    return Rect(0, 0, std::min(MaxWidth, int(Text.size()) * 8 + 6), 22);
}

void THeadlessWindow::ActivateHint(const TRect& R, const std::string& Text) {
    HintVisible = true;
    HintRect = R;
    HintText = Text;
}

void THeadlessWindow::HideHint() {
    HintVisible = false;
    HintRect = TRect{};
    HintText.clear();
}

// ---- timers --------------------------------------------------------------------------

class THeadlessTimer : public ITimerPeer {
public:
    THeadlessTimer(THeadlessBackend* Owner, TTimer* Timer, int Interval)
        : Id(Owner->FNextTimerId++), Timer(Timer), Interval(Interval), FOwner(Owner) {
        FOwner->FTimers.push_back(this);
    }
    ~THeadlessTimer() override {
        auto& list = FOwner->FTimers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    const int Id;
    TTimer* const Timer;
    const int Interval;
    int Elapsed = 0;
    bool Restart() override {
        Elapsed = 0;
        return true;
    }

private:
    THeadlessBackend* FOwner;
};

namespace {

void RecordPopup(TPopupMenu* Menu, TWinControl* Control, int X, int Y) {
    THeadlessBackend::Current().Popups.push_back({Menu, Control, X, Y});
}

} // namespace

// SetBackend returns the backend it replaces, which the destructor puts back. The same goes for
// the launcher and the settings, while the clipboards and the popup handler go back to null.
THeadlessBackend::THeadlessBackend() : FPrevious(SetBackend(this)) {
    GCurrentBackend = this;
    SetPopupHandler(&RecordPopup);
    SetClipboard(&SystemClipboard);
    SetPrimarySelection(&Selection);
    FPreviousLauncher = SetLauncher(&Launcher);
    FPreviousSettings = SetSettings(&Store);
}

THeadlessBackend::~THeadlessBackend() {
    SetLauncher(FPreviousLauncher);
    SetSettings(FPreviousSettings);
    SetClipboard(nullptr);
    SetPrimarySelection(nullptr);
    SetPopupHandler(nullptr);
    if (GCurrentBackend == this)
        GCurrentBackend = nullptr;
    SetBackend(FPrevious);
}

THeadlessBackend& THeadlessBackend::Current() {
    // Finds the backend made last; once that one is gone, there is none to find.
    if (!GCurrentBackend)
        throw EInvalidOperation("No headless backend is installed");
    return *GCurrentBackend;
}

std::unique_ptr<IWindowPeer> THeadlessBackend::CreateWindowPeer(TWinControl* Control,
                                                                const TCreateParams& Params) {
    if (auto* form = dynamic_cast<TForm*>(Control)) {
        // Must come before the window is made, because its constructor reads the size from the
        // control. One side of 0 or less is enough to replace position and size together.
        if (form->GetWidth() <= 0 || form->GetHeight() <= 0)
            form->SetBounds(0, 0, THeadlessFormWindow::DefaultClientWidth,
                            THeadlessFormWindow::DefaultClientHeight);
        return std::make_unique<THeadlessFormWindow>(form, Params);
    }
    return std::make_unique<THeadlessWindow>(Control, Params);
}

std::unique_ptr<ITimerPeer> THeadlessBackend::StartTimer(TTimer* Timer, int Interval) {
    return std::make_unique<THeadlessTimer>(this, Timer, Interval);
}

class THeadlessPostedCall : public IPostedCallPeer {
public:
    THeadlessPostedCall(THeadlessBackend* Owner, TPostedCall* Call) : FOwner(Owner), FCall(Call) {}
    ~THeadlessPostedCall() override { Drop(); }
    void Post() override {
        // Outside an input event nothing would come along to run the call, so it is made before
        // Post returns.
        if (FOwner->FInputDepth == 0) {
            FCall->PerformCall();
            return;
        }
        // A call waits at most once, in the place of its latest post: A, B, A runs as B, A.
        Drop();
        FOwner->FPostedCalls.push_back(this);
    }
    void Perform() { FCall->PerformCall(); }

private:
    void Drop() {
        auto& list = FOwner->FPostedCalls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    THeadlessBackend* FOwner;
    TPostedCall* FCall;
};

std::unique_ptr<IPostedCallPeer> THeadlessBackend::CreatePostedCall(TPostedCall* Call) {
    return std::make_unique<THeadlessPostedCall>(this, Call);
}

void THeadlessBackend::RunPostedCalls() {
    // A call may post again, or free another waiting one.
    while (!FPostedCalls.empty()) {
        THeadlessPostedCall* call = FPostedCalls.front();
        // Taken off before it runs: the call may change the list, and erasing the front afterwards
        // could then drop a different one.
        FPostedCalls.erase(FPostedCalls.begin());
        call->Perform();
    }
}

// Moves simulated time on by Ms. The timers take their turns one after another, each through the
// whole span: with intervals of 10 and 15, Tick(30) fires the first three times and then the
// second twice. Timers started by a handler are not in the list of ids and wait for the next Tick.
void THeadlessBackend::Tick(int Ms) {
    std::vector<int> ids;
    for (THeadlessTimer* t : FTimers)
        ids.push_back(t->Id);
    // A handler may stop or restart any timer, so each is looked up again before use.
    auto find = [this](int Id) -> THeadlessTimer* {
        for (THeadlessTimer* t : FTimers)
            if (t->Id == Id)
                return t;
        return nullptr;
    };
    for (int id : ids) {
        THeadlessTimer* t = find(id);
        if (!t)
            continue;
        t->Elapsed += Ms;
        // With an interval of 100, Tick(250) fires twice and leaves 50 for the next time. An
        // interval of 0 would keep this going until the handler stops the timer.
        while ((t = find(id)) && t->Elapsed >= t->Interval) {
            // Subtracted before the handler runs, so that a Restart made in it stands; afterwards
            // it would push Elapsed below 0.
            t->Elapsed -= t->Interval;
            t->Timer->PerformTimer();
        }
    }
}

// Fires each timer once whatever its interval, and leaves the elapsed time alone.
void THeadlessBackend::FireTimers() {
    std::vector<int> ids;
    for (THeadlessTimer* t : FTimers)
        ids.push_back(t->Id);
    for (int id : ids)
        for (THeadlessTimer* t : FTimers)
            if (t->Id == id) {
                t->Timer->PerformTimer();
                // The handler may have changed the list, so the walk over it must end here.
                break;
            }
}

// ---- message boxes and modal forms -----------------------------------------------------

namespace {

std::string DescribeBox(const std::string& Text, const std::string& Caption, uint32_t Flags) {
    return "\"" + Text + "\" / \"" + Caption + "\" / " + MessageBoxFlagsToText(Flags);
}

} // namespace

void THeadlessBackend::Fail(const std::string& What) {
    // Kept here even where the caller also throws, because an exception may be caught on its way,
    // as RunPosted does, and the mismatch would go unseen.
    Failures.push_back(What);
}

void THeadlessBackend::ExpectMessageBox(const std::string& Text, const std::string& Caption,
                                        uint32_t Flags, int Answer) {
    FExpectedBoxes.push_back({Text, Caption, Flags, Answer});
}

// Boxes must come in the order expected, with equal text, caption and flags. One that does not is
// recorded with the answer 0 and throws, as there is no answer to carry on with.
int THeadlessBackend::MessageBox(const std::string& Text, const std::string& Caption,
                                 uint32_t Flags) {
    std::string shown = DescribeBox(Text, Caption, Flags);
    if (FExpectedBoxes.empty()) {
        Fail("unexpected message box " + shown);
        MessageBoxes.push_back({Text, Caption, Flags, 0});
        throw EHeadlessScriptError("unexpected message box " + shown);
    }
    TMessageBoxCall expected = FExpectedBoxes.front();
    // Taken off before the comparison, so a box that differs uses up its entry too.
    FExpectedBoxes.pop_front();
    if (expected.Text != Text || expected.Caption != Caption || expected.Flags != Flags) {
        std::string what = "message box " + shown + " where the script expects " +
                           DescribeBox(expected.Text, expected.Caption, expected.Flags);
        Fail(what);
        MessageBoxes.push_back({Text, Caption, Flags, 0});
        throw EHeadlessScriptError(what);
    }
    MessageBoxes.push_back(expected);
    return expected.Answer;
}

void THeadlessBackend::ShowExceptionBox(const std::string& Message, const std::string& Caption) {
    (void)Caption;
    // Needs no expectation and counts as no failure; whoever cares must look in ErrorBoxes.
    ErrorBoxes.push_back(Message);
}

void THeadlessBackend::ExpectModal(TModalHandler Handler) {
    FModalScript.push_back(std::move(Handler));
}

void THeadlessBackend::RunModal(TForm& Form, const bool& Ended) {
    if (FModalScript.empty()) {
        std::string what = "unexpected modal form \"" + Form.Caption() + "\"";
        Fail(what);
        throw EHeadlessScriptError(what);
    }
    // Moved out and taken off before it runs, since the handler may open a further modal form,
    // which then gets the next handler.
    TModalHandler handler = std::move(FModalScript.front());
    FModalScript.pop_front();
    handler(Form);
    // Ended is a reference to the caller's flag, so this reads what the handler has made of it.
    if (!Ended)
        Fail("modal form \"" + Form.Caption() + "\" left open by its script");
}

// Empty when all went as expected. Otherwise it gives one line for each failure and each box still
// waiting, and a count for the forms, whose handlers have no text to show.
std::string THeadlessBackend::ExpectAllAnswered() const {
    std::string result;
    for (const std::string& f : Failures)
        result += f + "\n";
    for (const TMessageBoxCall& b : FExpectedBoxes)
        result += "message box never shown: " + DescribeBox(b.Text, b.Caption, b.Flags) + "\n";
    if (!FModalScript.empty())
        result += std::to_string(FModalScript.size()) + " expected modal form(s) never shown\n";
    return result;
}

// Timers, watches and waiting posted calls are left alone, since they belong to objects that may
// still be alive.
void THeadlessBackend::ResetScript() {
    FExpectedBoxes.clear();
    FModalScript.clear();
    MessageBoxes.clear();
    ErrorBoxes.clear();
    Failures.clear();
    Popups.clear();
    FPosted.clear();
    FQuit = false;
    Sleeps.clear();
    KeysDown.clear();
    SystemClipboard.Reset();
    Selection.Reset();
    Launcher.Started.clear();
    Store.Clear();
    SetHasPrimarySelection(true);
}

// ---- the message loop ------------------------------------------------------------------

void THeadlessBackend::Post(std::function<void()> Message) {
    // These messages wait for RunMessageLoop or ProcessMessages; they are a separate queue from
    // FPostedCalls, which runs at the end of an input event.
    FPosted.push_back(std::move(Message));
}

void THeadlessBackend::RunPosted(std::function<void()>& Message) {
    try {
        Message();
    } catch (...) {
        HandleEntryPointException();
    }
}

// ---- the system around the program ---------------------------------------------------------

class THeadlessFileWatch : public IFileWatchPeer {
public:
    THeadlessFileWatch(THeadlessBackend* Owner, TFileWatch* Watch, std::vector<std::string> Paths)
        : Watch(Watch), Paths(std::move(Paths)), FOwner(Owner) {
        // The disk is not watched: a change is reported only through RaiseFileChange.
        FOwner->FFileWatches.push_back(this);
    }
    ~THeadlessFileWatch() override {
        auto& list = FOwner->FFileWatches;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    TFileWatch* const Watch;
    const std::vector<std::string> Paths;

private:
    THeadlessBackend* FOwner;
};

class THeadlessReadWatch : public ITimerPeer {
public:
    THeadlessReadWatch(THeadlessBackend* Owner, int Fd, std::function<void()> Ready)
        : Fd(Fd), Ready(std::move(Ready)), FOwner(Owner) {
        FOwner->FReadWatches.push_back(this);
    }
    ~THeadlessReadWatch() override {
        auto& list = FOwner->FReadWatches;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    const int Fd;
    const std::function<void()> Ready;

private:
    THeadlessBackend* FOwner;
};

std::unique_ptr<IFileWatchPeer>
THeadlessBackend::StartFileWatch(TFileWatch* Watch, const std::vector<std::string>& Paths) {
    return std::make_unique<THeadlessFileWatch>(this, Watch, Paths);
}

std::unique_ptr<ITimerPeer> THeadlessBackend::WatchReadable(int Fd, std::function<void()> Ready) {
    return std::make_unique<THeadlessReadWatch>(this, Fd, std::move(Ready));
}

int THeadlessBackend::RaiseFileChange(const std::string& Path) {
    // A handler may stop or start watches: the ones to tell are chosen first.
    std::vector<TFileWatch*> reached;
    for (THeadlessFileWatch* w : FFileWatches)
        if (std::find(w->Paths.begin(), w->Paths.end(), Path) != w->Paths.end())
            reached.push_back(w->Watch);
    for (TFileWatch* watch : reached)
        watch->PerformChange();
    return int(reached.size());
}

std::vector<std::string> THeadlessBackend::WatchedPaths() const {
    std::vector<std::string> paths;
    for (const THeadlessFileWatch* w : FFileWatches)
        paths.insert(paths.end(), w->Paths.begin(), w->Paths.end());
    return paths;
}

bool THeadlessBackend::RunReadable() {
    std::vector<std::function<void()>> ready;
    for (const THeadlessReadWatch* w : FReadWatches) {
        pollfd p{w->Fd, POLLIN, 0};
        // A timeout of 0 makes this a look, not a wait. The handlers are copied and run after the
        // walk, so one may free its own watch while it runs.
        if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN))
            ready.push_back(w->Ready);
    }
    for (auto& handler : ready)
        RunPosted(handler);
    return !ready.empty();
}

void THeadlessBackend::RunMessageLoop() {
    FQuit = false;
    ++FLoopDepth;
    while (!FQuit) {
        // Descriptors are looked at only when no message waits. After their handlers ran, the loop
        // starts over, as they may have posted a message or asked to quit.
        if (FPosted.empty() && RunReadable())
            continue;
        // With nothing left to do, a real loop would wait for the user; here nobody would come, so
        // it ends with a failure. Timers are not fired from this loop.
        if (FPosted.empty()) {
            Fail("the message loop ran out of messages before it was ended");
            break;
        }
        std::function<void()> message = std::move(FPosted.front());
        FPosted.pop_front();
        RunPosted(message);
    }
    --FLoopDepth;
    // Cleared on leaving, so that a quit meant for a nested loop does not end the outer one too.
    FQuit = false;
}

void THeadlessBackend::QuitMessageLoop() {
    FQuit = true;
}

void THeadlessBackend::ProcessMessages() {
    RunPostedCalls();
    RunReadable();
    // Only what waits now; messages posted meanwhile wait for the next call.
    size_t count = FPosted.size();
    // The queue is tested as well as the count, since a message may itself process or clear the
    // ones behind it.
    for (size_t i = 0; i < count && !FPosted.empty(); ++i) {
        std::function<void()> message = std::move(FPosted.front());
        FPosted.pop_front();
        RunPosted(message);
    }
}

// ---- keys --------------------------------------------------------------------------------

THeadlessWindow* THeadlessBackend::FocusedWindow() {
    return GFocusedWindow;
}

bool THeadlessBackend::PressKey(uint16_t Key, TShiftState Shift) {
    // A key without a focused window is noted as a failure, not thrown, and counts as not taken.
    if (!GFocusedWindow) {
        Fail("a key was pressed while no window had the focus");
        return false;
    }
    return GFocusedWindow->PressKey(Key, Shift);
}

std::unique_ptr<IDeviceContext> THeadlessBackend::CreateScreenDC() {
    return std::make_unique<THeadlessDeviceContext>();
}

namespace {

// The lines of Text, split at its line breaks and, when Width is above 0, at the spaces
// where the next word would not fit; a word longer than the width keeps a line of its own.
std::vector<std::string> WrappedLines(const std::string& Text, int CharWidth, int Width) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        // Without a further break, the search gives npos and the minimum turns it into the end of
        // the text. A text ending in a break therefore gets an empty last line, and an empty text
        // gives one empty line.
        size_t end = std::min(Text.find_first_of("\r\n", start), Text.size());
        std::string line;
        for (size_t at = start, word = 0;; ++word) {
            // Two spaces in a row have an empty word between them, which keeps both spaces when
            // the line is joined again.
            size_t wordEnd = std::min(Text.find(' ', at), end);
            std::string next = Text.substr(at, wordEnd - at);
            if (word == 0)
                line = next;
            else if (Width <= 0 || int(line.size() + 1 + next.size()) * CharWidth <= Width)
                line += ' ' + next;
            else {
                lines.push_back(line);
                line = next;
            }
            if (wordEnd == end)
                break;
            at = wordEnd + 1;
        }
        lines.push_back(line);
        if (end == Text.size())
            return lines;
        // A CR LF pair is one break; a CR or LF alone is one as well.
        start = end + (Text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

} // namespace

std::optional<TRect> THeadlessBackend::CalcTextRect(const TFont& Font, const std::string& Text,
                                                    int WrapWidth) {
    // A font height may be negative, so its size is what counts, and 0 falls back to 16. Bold
    // cells are one pixel wider: "Save" at -16 in bold takes 4 * 9 = 36 by 16. The result can be
    // wider than WrapWidth when a single word is.
    int height = Font.GetHeight() != 0 ? std::abs(Font.GetHeight()) : 16;
    int charWidth = height / 2 + (Font.GetStyle().Contains(fsBold) ? 1 : 0);
    std::vector<std::string> lines = WrappedLines(Text, charWidth, WrapWidth);
    size_t widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, line.size());
    return Rect(0, 0, int(widest) * charWidth, int(lines.size()) * height);
}

THeadlessWindow* THeadlessBackend::WindowOf(TWinControl* Control) {
    // Null when the control has no peer, or one of another kind.
    return dynamic_cast<THeadlessWindow*>(Control->Peer());
}
