// The pointer, the key state and the waits of the test backend.
#include <algorithm>

#include "platform/headless/HeadlessBackend.h"

namespace {

TShiftStateMember ButtonState(TMouseButton Button) {
    switch (Button) {
    case mbRight:
        return ssRight;
    case mbMiddle:
        return ssMiddle;
    // Any button other than right and middle counts as left.
    default:
        return ssLeft;
    }
}

} // namespace

void THeadlessWindow::MouseDown(TMouseButton Button, int X, int Y, TShiftState Keys) {
    Pointer = Point(X, Y);
    // Included before the event, so the shift state contains the button being pressed, along with
    // others still held.
    ButtonsDown.Include(ButtonState(Button));
    Control()->PerformMouseDown(Button, Keys + ButtonsDown, X, Y);
}

void THeadlessWindow::MouseMove(int X, int Y, TShiftState Keys) {
    Pointer = Point(X, Y);
    // The cursor is asked for only inside the client area and without capture: at a width of 100,
    // X = 99 counts as inside and X = 100 does not.
    if (!Captured && X >= 0 && Y >= 0 && X < ClientWidth() && Y < ClientHeight())
        Control()->PerformSetCursor();
    Control()->PerformMouseMove(Keys + ButtonsDown, X, Y);
}

void THeadlessWindow::MouseUp(TMouseButton Button, int X, int Y, TShiftState Keys) {
    Pointer = Point(X, Y);
    // The released button is still in the state sent with its own release, even without a
    // MouseDown before it, but is gone from later events.
    TShiftState shift = Keys + ButtonsDown;
    shift.Include(ButtonState(Button));
    ButtonsDown.Exclude(ButtonState(Button));
    Control()->PerformMouseUp(Button, shift, X, Y);
}

void THeadlessWindow::Click(int X, int Y, TShiftState Keys) {
    MouseDown(mbLeft, X, Y, Keys);
    MouseUp(mbLeft, X, Y, Keys);
}

void THeadlessWindow::DoubleClick(int X, int Y, TShiftState Keys) {
    // As a double click arrives: the double-click message, then the press marked double.
    Pointer = Point(X, Y);
    Control()->PerformDblClick();
    ButtonsDown.Include(ssLeft);
    TShiftState shift = Keys + ButtonsDown;
    shift.Include(ssDouble);
    Control()->PerformMouseDown(mbLeft, shift, X, Y);
    MouseUp(mbLeft, X, Y, Keys);
}

void THeadlessWindow::LoseCapture() {
    // Cleared before the control is told, so its handler already finds the capture gone.
    Captured = false;
    Control()->PerformCaptureLost();
}

void THeadlessBackend::Sleep(int Ms) {
    // Does not wait; the requested time is only noted, which keeps tests fast.
    Sleeps.push_back(Ms);
}

bool THeadlessBackend::KeyPressed(uint16_t Key) const {
    return std::find(KeysDown.begin(), KeysDown.end(), Key) != KeysDown.end();
}
