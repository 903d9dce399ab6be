// Labels, buttons, images and bevels.
#pragma once

#include <memory>
#include <string>

#include "platform/Backend.h"

class TFont;

// Labels, buttons, images and bevels: native widgets showing the control's properties.
std::unique_ptr<IWindowPeer> CreateQtSmallControlPeer(TWinControl* Control);
// The room a label's widget needs for Text in Font (IBackend::CalcTextRect).
TRect QtLabelTextRect(const TFont& Font, const std::string& Text, int WrapWidth);
