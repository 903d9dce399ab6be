// Timers, posted calls, images and bevels.
#pragma once

#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Events.h"

class ITimerPeer;
class IPostedCallPeer;

// Fires OnTimer every Interval ms while Enabled, through the message loop.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    std::string ClassName() const override { return "TTimer"; }

    int GetInterval() const { return FInterval; }
    void SetInterval(int Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // Enables the timer and starts its interval anew (a delay that each event moves on),
    // keeping the backend's timer where it can.
    void Restart();
    // True while the backend runs the timer.
    bool Running() const { return FPeer != nullptr; }

    TNotifyEvent OnTimer;

    // The backend's entry point: runs OnTimer; exceptions go to the error box.
    void PerformTimer();

protected:
    virtual void Timer();

private:
    void UpdateTimer();

    int FInterval = 1000;
    bool FEnabled = true;
    std::unique_ptr<ITimerPeer> FPeer;
};

// Runs OnCall from the message loop once the event being handled is done, however often Post
// was called before: a refresh that the changes of one event ask for is made once. Without a
// message loop the call is made at once.
class TPostedCall : public TComponent {
public:
    explicit TPostedCall(TComponent* AOwner);
    ~TPostedCall() override;
    std::string ClassName() const override { return "TPostedCall"; }

    void Post();
    bool Pending() const { return FPending; }
    // A waiting call is not made.
    void Cancel() { FPending = false; }

    TNotifyEvent OnCall;

    // The backend's entry point: runs OnCall if a call waits; exceptions go to the error box.
    void PerformCall();

private:
    bool FPending = false;
    std::unique_ptr<IPostedCallPeer> FPeer;
};

// A picture: an image file, or the program's icon when no file is given.
class TImage : public TWinControl {
public:
    explicit TImage(TComponent* AOwner) : TWinControl(AOwner) {}
    std::string ClassName() const override { return "TImage"; }

    const std::string& GetPictureFile() const { return FPictureFile; }
    void SetPictureFile(const std::string& Value);
    // Scales the picture to the control's size.
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool Value);

private:
    std::string FPictureFile;
    bool FStretch = false;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// A sunken or raised frame or line.
class TBevel : public TWinControl {
public:
    explicit TBevel(TComponent* AOwner) : TWinControl(AOwner) {}
    std::string ClassName() const override { return "TBevel"; }

    TBevelShape GetShape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle GetStyle() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};
