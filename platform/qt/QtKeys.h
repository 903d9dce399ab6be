// Qt keyboard and mouse events in the platform's terms: virtual-key codes, shift states
// and the 8-bit characters keys make.
#pragma once

#include <Qt>
#include <cstdint>

#include "platform/Types.h"

class QKeyEvent;

// The virtual-key code of a key (0 when it has none, e.g. a letter with an accent).
uint16_t VirtualKeyFromQt(int QtKey, Qt::KeyboardModifiers Modifiers);
TShiftState ShiftFromQt(Qt::KeyboardModifiers Modifiers);
// Modifiers plus the mouse buttons held.
TShiftState ShiftFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);
// The character a key press delivers as KeyPress (the Windows-1252 byte; control codes
// for Ctrl+letter, Backspace, Enter, Esc and Tab), or -1 for none. A character the code
// page lacks arrives as '?'.
int CharFromQt(const QKeyEvent& Event, uint16_t Key, TShiftState Shift);
