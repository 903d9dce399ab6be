// Qt keyboard and mouse events in the platform's terms: virtual-key codes, shift states
// and the 8-bit characters keys make.
#pragma once

#include <Qt>
#include <cstdint>
#include <string>

#include "platform/Types.h"

class QKeyEvent;

// One key press as the control hears it: the key's own virtual-key code with the modifiers,
// then the characters it types, in the code page, one KeyPress each.
struct TQtKeyPress {
    uint16_t Key = 0;
    TShiftState Shift;
    std::string Chars;
};

// The key of a press is the key itself on any layout: the digit row gives its digits also
// when Qt names the shifted symbol, a letter key the letter of the layout, other character
// keys the code of their place on the keyboard. A character typed with AltGr runs no
// Ctrl+Alt binding. Text without a key of its own comes as VK_PACKET.
TQtKeyPress KeyPressFromQt(const QKeyEvent& Event);
// The virtual-key code of a press or release (0 when the key has none).
uint16_t VirtualKeyFromQt(const QKeyEvent& Event);
TShiftState ShiftFromQt(Qt::KeyboardModifiers Modifiers);
// Modifiers plus the mouse buttons held.
TShiftState ShiftFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);
