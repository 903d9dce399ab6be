// The status bar's window: one label per panel in a row.
#pragma once

#include <memory>

#include "platform/Backend.h"

class TStatusBar;

// Labels named "panel0", "panel1", ...; panel 0 stretches, the others are framed.
std::unique_ptr<IWindowPeer> CreateQtStatusBarPeer(TStatusBar* Bar);
