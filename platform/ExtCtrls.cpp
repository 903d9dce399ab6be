/*
 * Connects timers, posted calls, images and bevels to their backend peers. A timer holds a peer
 * just while it should run; a posted call gets its peer at the first Post and keeps it. The
 * backend calls back through PerformTimer and PerformCall, and the property setters skip equal
 * values before notifying a peer.
 */
#include "platform/ExtCtrls.h"

#include "platform/Backend.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    UpdateTimer();
}

TTimer::~TTimer() {
    FPeer.reset();
}

void TTimer::SetInterval(int Value) {
    if (FInterval == Value)
        return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::SetEnabled(bool Value) {
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::Restart() {
    if (!FEnabled) {
        SetEnabled(true);
        return;
    }
    // A peer that cannot restart itself is replaced by a new one, which also starts a full
    // interval.
    if (!FPeer || !FPeer->Restart())
        UpdateTimer();
}

void TTimer::UpdateTimer() {
    // The old peer goes first, so an interval of 0 or less, or no backend, leaves the timer
    // stopped though still enabled.
    FPeer.reset();
    if (FEnabled && FInterval > 0 && Backend())
        FPeer = Backend()->StartTimer(this, FInterval);
}

void TTimer::PerformTimer() {
    try {
        Timer();
    } catch (...) {
        HandleEntryPointException();
    }
}

void TTimer::Timer() {
    OnTimer(this);
}

TPostedCall::TPostedCall(TComponent* AOwner) : TComponent(AOwner) {}

TPostedCall::~TPostedCall() {
    FPeer.reset();
}

void TPostedCall::Post() {
    if (FPending)
        return;
    FPending = true;
    if (!FPeer && Backend())
        FPeer = Backend()->CreatePostedCall(this);
    if (FPeer)
        FPeer->Post();
    else
        PerformCall();
}

void TPostedCall::PerformCall() {
    // Cancel only clears the flag, so a call already posted to the peer still arrives and ends
    // here.
    if (!FPending)
        return;
    // Cleared before the handler runs, so that OnCall can Post again.
    FPending = false;
    try {
        OnCall(this);
    } catch (...) {
        HandleEntryPointException();
    }
}

void TImage::SetPictureFile(const std::string& Value) {
    if (FPictureFile == Value)
        return;
    FPictureFile = Value;
    if (Peer())
        Peer()->PropertiesChanged();
}

void TImage::SetStretch(bool Value) {
    if (FStretch == Value)
        return;
    FStretch = Value;
    if (Peer())
        Peer()->PropertiesChanged();
}

void TBevel::SetShape(TBevelShape Value) {
    if (FShape == Value)
        return;
    FShape = Value;
    if (Peer())
        Peer()->PropertiesChanged();
}

void TBevel::SetStyle(TBevelStyle Value) {
    if (FStyle == Value)
        return;
    FStyle = Value;
    if (Peer())
        Peer()->PropertiesChanged();
}
