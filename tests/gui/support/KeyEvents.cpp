/*
 * Builds the key events of a US keyboard from tables and sends them into a widget as if the window
 * system had delivered them. UsKey turns a virtual key code and its modifiers into a TQtKey, and
 * UsKeyForChar searches the same tables backwards by trying UsKey on each code. ClickKey and
 * TypeText turn such keys into presses and releases, which all pass through SendKey. Nothing is
 * remembered between calls: which modifiers are down travels in each TQtKey, so a caller that
 * sends single presses must keep those flags right itself.
 */
#include "support/KeyEvents.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <iterator>

namespace {

// A key of the US layout: its key code, and what it gives alone and with Shift.
struct TUsKey {
    uint16_t Vk;
    // The X key code, which names the physical key and so stays the same whether or not Shift is
    // down.
    quint32 ScanCode;
    int Key;
    // Read as Latin-1; an empty string stands for a key that types nothing, such as an arrow.
    const char* Text;
    int ShiftKey;
    const char* ShiftText;
};

// UsKey scans the whole table without stopping at a match, so a second entry with the same Vk
// would override the first.
const TUsKey UsKeys[] = {
    {'1', 10, Qt::Key_1, "1", Qt::Key_Exclam, "!"},
    {'2', 11, Qt::Key_2, "2", Qt::Key_At, "@"},
    {'3', 12, Qt::Key_3, "3", Qt::Key_NumberSign, "#"},
    {'4', 13, Qt::Key_4, "4", Qt::Key_Dollar, "$"},
    {'5', 14, Qt::Key_5, "5", Qt::Key_Percent, "%"},
    {'6', 15, Qt::Key_6, "6", Qt::Key_AsciiCircum, "^"},
    {'7', 16, Qt::Key_7, "7", Qt::Key_Ampersand, "&"},
    {'8', 17, Qt::Key_8, "8", Qt::Key_Asterisk, "*"},
    {'9', 18, Qt::Key_9, "9", Qt::Key_ParenLeft, "("},
    {'0', 19, Qt::Key_0, "0", Qt::Key_ParenRight, ")"},
    {VK_OEM_MINUS, 20, Qt::Key_Minus, "-", Qt::Key_Underscore, "_"},
    {VK_OEM_PLUS, 21, Qt::Key_Equal, "=", Qt::Key_Plus, "+"},
    {VK_OEM_4, 34, Qt::Key_BracketLeft, "[", Qt::Key_BraceLeft, "{"},
    {VK_OEM_6, 35, Qt::Key_BracketRight, "]", Qt::Key_BraceRight, "}"},
    {VK_OEM_1, 47, Qt::Key_Semicolon, ";", Qt::Key_Colon, ":"},
    {VK_OEM_7, 48, Qt::Key_Apostrophe, "'", Qt::Key_QuoteDbl, "\""},
    {VK_OEM_3, 49, Qt::Key_QuoteLeft, "`", Qt::Key_AsciiTilde, "~"},
    {VK_OEM_5, 51, Qt::Key_Backslash, "\\", Qt::Key_Bar, "|"},
    {VK_OEM_COMMA, 59, Qt::Key_Comma, ",", Qt::Key_Less, "<"},
    {VK_OEM_PERIOD, 60, Qt::Key_Period, ".", Qt::Key_Greater, ">"},
    {VK_OEM_2, 61, Qt::Key_Slash, "/", Qt::Key_Question, "?"},
    {VK_SPACE, 65, Qt::Key_Space, " ", Qt::Key_Space, " "},
    {VK_BACK, 22, Qt::Key_Backspace, "\b", Qt::Key_Backspace, "\b"},
    {VK_TAB, 23, Qt::Key_Tab, "\t", Qt::Key_Backtab, ""},
    {VK_RETURN, 36, Qt::Key_Return, "\r", Qt::Key_Return, "\r"},
    {VK_ESCAPE, 9, Qt::Key_Escape, "\x1b", Qt::Key_Escape, "\x1b"},
    {VK_PRIOR, 112, Qt::Key_PageUp, "", Qt::Key_PageUp, ""},
    {VK_NEXT, 117, Qt::Key_PageDown, "", Qt::Key_PageDown, ""},
    {VK_END, 115, Qt::Key_End, "", Qt::Key_End, ""},
    {VK_HOME, 110, Qt::Key_Home, "", Qt::Key_Home, ""},
    {VK_LEFT, 113, Qt::Key_Left, "", Qt::Key_Left, ""},
    {VK_UP, 111, Qt::Key_Up, "", Qt::Key_Up, ""},
    {VK_RIGHT, 114, Qt::Key_Right, "", Qt::Key_Right, ""},
    {VK_DOWN, 116, Qt::Key_Down, "", Qt::Key_Down, ""},
    {VK_INSERT, 118, Qt::Key_Insert, "", Qt::Key_Insert, ""},
    {VK_DELETE, 119, Qt::Key_Delete, "\x7f", Qt::Key_Delete, "\x7f"},
    {VK_SHIFT, 50, Qt::Key_Shift, "", Qt::Key_Shift, ""},
    {VK_CONTROL, 37, Qt::Key_Control, "", Qt::Key_Control, ""},
    {VK_MENU, 64, Qt::Key_Alt, "", Qt::Key_Alt, ""},
    // The keypad with Num Lock on.
    {VK_NUMPAD0, 90, Qt::Key_0, "0", Qt::Key_Insert, ""},
    {VK_NUMPAD0 + 1, 87, Qt::Key_1, "1", Qt::Key_End, ""},
    {VK_NUMPAD0 + 2, 88, Qt::Key_2, "2", Qt::Key_Down, ""},
    {VK_NUMPAD0 + 3, 89, Qt::Key_3, "3", Qt::Key_PageDown, ""},
    {VK_NUMPAD0 + 4, 83, Qt::Key_4, "4", Qt::Key_Left, ""},
    {VK_NUMPAD0 + 5, 84, Qt::Key_5, "5", Qt::Key_Clear, ""},
    {VK_NUMPAD0 + 6, 85, Qt::Key_6, "6", Qt::Key_Right, ""},
    {VK_NUMPAD0 + 7, 79, Qt::Key_7, "7", Qt::Key_Home, ""},
    {VK_NUMPAD0 + 8, 80, Qt::Key_8, "8", Qt::Key_Up, ""},
    {VK_NUMPAD9, 81, Qt::Key_9, "9", Qt::Key_PageUp, ""},
    {VK_DECIMAL, 91, Qt::Key_Period, ".", Qt::Key_Delete, "\x7f"},
    {VK_ADD, 86, Qt::Key_Plus, "+", Qt::Key_Plus, "+"},
    {VK_SUBTRACT, 82, Qt::Key_Minus, "-", Qt::Key_Minus, "-"},
    {VK_MULTIPLY, 63, Qt::Key_Asterisk, "*", Qt::Key_Asterisk, "*"},
    {VK_DIVIDE, 106, Qt::Key_Slash, "/", Qt::Key_Slash, "/"},
};

// The keypad with Num Lock off: the key that gives Vk there.
struct TKeypadKey {
    uint16_t Vk;
    quint32 ScanCode;
    int Key;
    const char* Text;
};

// These share key codes with the Num Lock entries above: 79 is Home here and the digit 7 there,
// and just the Qt key and the text differ.
const TKeypadKey KeypadKeys[] = {
    {VK_HOME, 79, Qt::Key_Home, ""},         {VK_UP, 80, Qt::Key_Up, ""},
    {VK_PRIOR, 81, Qt::Key_PageUp, ""},      {VK_LEFT, 83, Qt::Key_Left, ""},
    {VK_CLEAR, 84, Qt::Key_Clear, ""},       {VK_RIGHT, 85, Qt::Key_Right, ""},
    {VK_END, 87, Qt::Key_End, ""},           {VK_DOWN, 88, Qt::Key_Down, ""},
    {VK_NEXT, 89, Qt::Key_PageDown, ""},     {VK_INSERT, 90, Qt::Key_Insert, ""},
    {VK_DELETE, 91, Qt::Key_Delete, "\x7f"}, {VK_RETURN, 104, Qt::Key_Enter, "\r"},
};

// The letter keys by their place.
const char LetterRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
// A letter's key code is this plus its index in LetterRows. The NULs fill the gaps between the
// rows: A has index 14 and so code 38, Z has index 28 and so code 52.
constexpr quint32 FirstLetterScanCode = 24;

Qt::KeyboardModifiers ModifiersOf(TShiftState Shift) {
    Qt::KeyboardModifiers m;
    if (Shift.Contains(ssShift))
        m |= Qt::ShiftModifier;
    if (Shift.Contains(ssCtrl))
        m |= Qt::ControlModifier;
    if (Shift.Contains(ssAlt))
        m |= Qt::AltModifier;
    return m;
}

// Covers the keypad's operators and decimal key as well as its digits, since VK_MULTIPLY to
// VK_DIVIDE is one run of codes.
bool IsKeypadDigit(uint16_t Vk) {
    return (Vk >= VK_NUMPAD0 && Vk <= VK_NUMPAD9) || (Vk >= VK_MULTIPLY && Vk <= VK_DIVIDE);
}

TQtKey LetterKey(uint16_t Vk, TShiftState Shift) {
    TQtKey key;
    // Qt's codes for the letter keys equal their capital ASCII codes, as the virtual key codes do,
    // so no table is needed.
    key.Key = Vk;
    // The size less one leaves out the closing NUL; the filler NULs inside cannot match, as Vk is
    // a letter here.
    for (quint32 i = 0; i < sizeof LetterRows - 1; ++i)
        if (LetterRows[i] == char(Vk))
            key.ScanCode = FirstLetterScanCode + i;
    // Vk is the capital letter, so without Shift it is moved to lower case: 'C' is 67 - 65 + 97 =
    // 99, 'c'. With Ctrl this result is dropped and the text is 67 - 65 + 1 = 3, with or without
    // Shift.
    QChar c = QChar(Shift.Contains(ssShift) ? Vk : Vk - 'A' + 'a');
    // Ctrl turns a letter into its control character.
    key.Text = Shift.Contains(ssCtrl) ? QString(QChar(Vk - 'A' + 1)) : QString(c);
    return key;
}

} // namespace

// A Vk that no branch knows gives a key with code 0, scan code 0 and no text, but still with its
// modifiers.
TQtKey UsKey(uint16_t Vk, TShiftState Shift, bool Keypad) {
    TQtKey key;
    if (Keypad) {
        for (const TKeypadKey& k : KeypadKeys)
            if (k.Vk == Vk)
                key = {k.Key, {}, k.ScanCode, QString::fromLatin1(k.Text)};
        key.Modifiers |= Qt::KeypadModifier;
    } else if (Vk >= 'A' && Vk <= 'Z') {
        key = LetterKey(Vk, Shift);
    } else if (Vk >= VK_F1 && Vk <= VK_F12) {
        key.Key = Qt::Key_F1 + (Vk - VK_F1);
        // The X codes of the function keys are not one run: F1 to F10 are 67 to 76, F11 and F12
        // are 95 and 96.
        key.ScanCode = Vk <= VK_F10 ? 67 + (Vk - VK_F1) : 95 + (Vk - VK_F11);
    } else {
        // Shift leaves the keypad's Num Lock keys on their plain columns: VK_NUMPAD7 with ssShift
        // still gives "7", with the Shift flag added below.
        bool shifted = Shift.Contains(ssShift) && !IsKeypadDigit(Vk);
        for (const TUsKey& k : UsKeys)
            if (k.Vk == Vk)
                key = {shifted ? k.ShiftKey : k.Key,
                       {},
                       k.ScanCode,
                       QString::fromLatin1(shifted ? k.ShiftText : k.Text)};
        if (IsKeypadDigit(Vk))
            key.Modifiers |= Qt::KeypadModifier;
    }
    // Added rather than assigned, so that the keypad flag set above stays.
    key.Modifiers |= ModifiersOf(Shift);
    return key;
}

bool UsKeyForChar(QChar C, TQtKey& Key) {
    for (uint16_t vk = 1; vk < 0xFF; ++vk) {
        // The keypad would type the same digits and operators; skipping it makes '5' or '+' come
        // from the main block.
        if (IsKeypadDigit(vk))
            continue;
        // Each key is tried plain before shifted, so a space is found without Shift. Ctrl is not
        // tried, so "\r" is found at Return but "\n" is not found at all.
        for (TShiftState shift : {TShiftState{}, TShiftState{ssShift}}) {
            TQtKey key = UsKey(vk, shift);
            if (key.Text.size() == 1 && key.Text[0] == C) {
                Key = key;
                return true;
            }
        }
    }
    return false;
}

namespace {

void SendKey(QWidget* W, QEvent::Type Type, const TQtKey& Key, bool AutoRepeat) {
    QKeyEvent event(Type, Key.Key, Key.Modifiers, Key.ScanCode, 0, 0, Key.Text, AutoRepeat);
    // Widgets can tell events of the window system from those a program sends; this flag makes
    // ours count as the former.
    QSpontaneKeyEvent::setSpontaneous(&event);
    if (Type == QEvent::KeyPress &&
        qt_sendShortcutOverrideEvent(W, event.timestamp(), Key.Key, Key.Modifiers, Key.Text,
                                     AutoRepeat))
        return;
    // QCoreApplication::sendEvent would clear the spontaneous flag again, so the event goes
    // straight to notify.
    QApplication::instance()->notify(W, &event);
}

// The modifier keys of Key, in the order a user presses them.
std::vector<TQtKey> ModifierKeys(const TQtKey& Key) {
    std::vector<TQtKey> keys;
    // Each modifier's own event carries just those already down before it: for Ctrl+Shift, the
    // Shift event has none and the Ctrl event has Shift.
    Qt::KeyboardModifiers held;
    for (auto [modifier, vk] : {std::pair{Qt::ShiftModifier, VK_SHIFT},
                                {Qt::ControlModifier, VK_CONTROL},
                                {Qt::AltModifier, VK_MENU}}) {
        if (!(Key.Modifiers & modifier))
            continue;
        TQtKey k = UsKey(vk, {});
        k.Modifiers = held;
        keys.push_back(k);
        held |= modifier;
    }
    return keys;
}

} // namespace

void SendKeyPress(QWidget* W, const TQtKey& Key, bool AutoRepeat) {
    SendKey(W, QEvent::KeyPress, Key, AutoRepeat);
}

void SendKeyRelease(QWidget* W, const TQtKey& Key, bool AutoRepeat) {
    SendKey(W, QEvent::KeyRelease, Key, AutoRepeat);
}

void ClickKey(QWidget* W, const TQtKey& Key) {
    std::vector<TQtKey> modifiers = ModifierKeys(Key);
    for (const TQtKey& m : modifiers)
        SendKeyPress(W, m);
    SendKeyPress(W, Key);
    SendKeyRelease(W, Key);
    // Released in reverse order with the same flags as their presses, so the release of Ctrl in
    // Ctrl+Shift still shows Shift held.
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
        SendKeyRelease(W, *m);
}

void TypeText(QWidget* W, const QString& Text) {
    for (QChar c : Text) {
        // Without a US key the event has scan code 0 and the capital's code as its Qt key: "é"
        // arrives as key 0xC9 with the text "é".
        TQtKey key;
        if (!UsKeyForChar(c, key))
            key = {Qt::Key(c.toUpper().unicode()), {}, 0, QString(c)};
        ClickKey(W, key);
    }
}

// With an empty Preedit the event also ends a composition that was open; with an empty Commit it
// changes the composition alone.
void CommitText(QWidget* W, const QString& Commit, const QString& Preedit) {
    QInputMethodEvent event(Preedit, {});
    event.setCommitString(Commit);
    QApplication::sendEvent(W, &event);
}
