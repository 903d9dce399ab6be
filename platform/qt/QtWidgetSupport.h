// What the Qt windows' sources share: the error guard of every handler, the peer of a
// control, the widget a new child goes into, cursor shapes and rectangles.
#pragma once

#include <QRect>

#include "platform/Backend.h"
#include "platform/Forms.h"

class QWidget;
class TQtWindowPeer;

// Runs glue code of a Qt handler; what it throws goes to the error box.
template <typename F> void Guarded(F&& Body) {
    try {
        Body();
    } catch (...) {
        HandleEntryPointException();
    }
}

TQtWindowPeer* QtPeerOf(TWinControl* Control);
QWidget* ContainerFor(TWinControl* Control);
Qt::CursorShape CursorShape(TCursor Cursor);
TRect ToTRect(const QRect& R);
