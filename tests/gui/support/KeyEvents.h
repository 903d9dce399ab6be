// Key events as a keyboard sends them through Qt on Linux (the X keyboard extension), to
// drive widgets the way a user does: with the native key code of the key, the Qt key of
// what it types on the layout, and the text.
#pragma once

#include <QString>
#include <Qt>
#include <cstdint>

#include "platform/Types.h"

class QWidget;

struct TQtKey {
    int Key = 0;
    Qt::KeyboardModifiers Modifiers;
    // The key code of the key (0: a press that does not say which key it came from).
    quint32 ScanCode = 0;
    QString Text;
};

// What a US keyboard sends for the key Vk with the modifiers in Shift. Keypad: the key of
// the keypad with Num Lock off (Home, arrows, Enter...); the keypad digits are VK_NUMPAD0..9.
TQtKey UsKey(uint16_t Vk, TShiftState Shift, bool Keypad = false);
// The US key that types C (with Shift when needed); false when no key types it.
bool UsKeyForChar(QChar C, TQtKey& Key);

// One press as Qt delivers it: the shortcut override first, then the press itself (unless
// a Qt shortcut took it).
void SendKeyPress(QWidget* W, const TQtKey& Key, bool AutoRepeat = false);
void SendKeyRelease(QWidget* W, const TQtKey& Key, bool AutoRepeat = false);
// A user's click of the key: the modifier keys go down first and up last.
void ClickKey(QWidget* W, const TQtKey& Key);
// Types Text on a US keyboard; a character without a key arrives as text alone.
void TypeText(QWidget* W, const QString& Text);
// The input method commits Commit, leaving Preedit open behind it.
void CommitText(QWidget* W, const QString& Commit, const QString& Preedit = QString());
