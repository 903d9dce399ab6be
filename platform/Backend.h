// The services a backend (Qt or headless) gives the platform layer.
//
// One backend is installed per process: the program entry installs the Qt one, tests the
// headless one. Everything above the platform layer reaches the backend only through the
// platform's own classes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/DeviceContext.h"

class TForm;
class TTimer;
class TPostedCall;
class TFileWatch;
class IFileWatchPeer;

// A running timer; destroying it stops the timer.
class ITimerPeer {
public:
    virtual ~ITimerPeer() = default;
    // Starts the interval anew; false when this peer cannot, and is to be made anew.
    virtual bool Restart() { return false; }
};

// A call the message loop makes once the messages waiting now are handled; destroying it
// drops a call not yet made.
class IPostedCallPeer {
public:
    virtual ~IPostedCallPeer() = default;
    virtual void Post() = 0;
};

// What a top-level window offers beyond IWindowPeer. The form peer is both.
class IFormPeer {
public:
    virtual ~IFormPeer() = default;
    virtual void ShowWindow(bool Visible) = 0;
    virtual bool WindowVisible() const = 0;
    virtual void SetClientSize(int Width, int Height) = 0;
    // The form's main menu (its items, captions, shortcuts or enabled states) changed.
    virtual void MenuChanged() = 0;
    // Shows the window modal and runs a nested message loop until EndModal.
    virtual void RunModal() = 0;
    virtual void EndModal() = 0;
    // The window's place, size and maximised state as a text the same backend takes back
    // ("" when it has none to give), and that text applied before the window shows; false
    // for a text it cannot read, which changes nothing.
    virtual std::string SavePlacement() const { return ""; }
    virtual bool RestorePlacement(const std::string& Placement) {
        (void)Placement;
        return false;
    }
};

class IBackend {
public:
    virtual ~IBackend() = default;
    // Makes the window of a control; the parent's peer is given for child controls.
    virtual std::unique_ptr<IWindowPeer> CreateWindowPeer(TWinControl* Control,
                                                          const TCreateParams& Params) = 0;
    // A device context of the screen, for measuring text. The default has none to give
    // and raises EInvalidOperation.
    virtual std::unique_ptr<IDeviceContext> CreateScreenDC();
    // The rectangle at (0, 0) that Text takes drawn in Font by the backend's labels: its
    // lines (split at line breaks), each wrapped at word breaks to WrapWidth when that is
    // above 0; as wide as the widest line. The default draws no text and has none.
    virtual std::optional<TRect> CalcTextRect(const TFont& Font, const std::string& Text,
                                              int WrapWidth);

    // ---- application services (the defaults raise EInvalidOperation or do nothing) ----
    // Starts a timer that calls Timer->PerformTimer every Interval ms until the returned
    // handle is destroyed.
    virtual std::unique_ptr<ITimerPeer> StartTimer(TTimer* Timer, int Interval);
    // What calls Call->PerformCall from the message loop at each Post; the default has no
    // loop (nullptr), and the call is made at once.
    virtual std::unique_ptr<IPostedCallPeer> CreatePostedCall(TPostedCall* Call);
    // A modal message box; Flags are MB_... values, the result an ID... value. Text and
    // Caption are UTF-8, as file names are; code-page text must be converted to go in.
    virtual int MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags);
    // The application's error box for an exception that ended an event handler; the
    // message is UTF-8 as well.
    virtual void ShowExceptionBox(const std::string& Message, const std::string& Caption);
    // Runs the message loop until QuitMessageLoop is called.
    virtual void RunMessageLoop();
    virtual void QuitMessageLoop();
    // Handles the messages waiting now, then returns.
    virtual void ProcessMessages();
    // Waits Ms milliseconds. The Qt backend goes on handling messages meanwhile.
    virtual void Sleep(int Ms);
    // Whether a key is held down now (VK_SHIFT, VK_CONTROL and VK_MENU at least).
    virtual bool KeyPressed(uint16_t Key) const;

    // ---- the system around the program (the defaults watch nothing) -------------------
    // Calls Watch->PerformChange from the message loop whenever one of Paths may have
    // changed on disk (its bytes, or the file replaced, moved away, deleted or created),
    // until the returned handle is destroyed.
    virtual std::unique_ptr<IFileWatchPeer> StartFileWatch(TFileWatch* Watch,
                                                           const std::vector<std::string>& Paths);
    // Calls Ready from the message loop whenever the descriptor Fd has bytes to read, until
    // the returned handle is destroyed.
    virtual std::unique_ptr<ITimerPeer> WatchReadable(int Fd, std::function<void()> Ready);
};

// The installed backend, or nullptr when none is.
IBackend* Backend();
// Installs a backend (not owned); returns the previous one.
IBackend* SetBackend(IBackend* Value);

// Through the installed backend: waiting (a real wait without one), and the key state
// (nothing held without one).
void Sleep(int Ms);
bool KeyPressed(uint16_t Key);

// Where entry points report the exceptions they catch; the application installs it.
using TExceptionHandler = void (*)(const std::exception& E);
void SetExceptionHandler(TExceptionHandler Handler);
