#include "platform/qt/QtKeys.h"

#include <QKeyEvent>
#include <iterator>

#include "platform/CodePage.h"
#include "platform/Controls.h"

namespace {

struct TKeyPair {
    int QtKey;
    uint16_t Key;
};

// Keys that type no character, or a blank.
const TKeyPair NamedKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},     {Qt::Key_Pause, VK_PAUSE},     {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},      {Qt::Key_Select, VK_SELECT},   {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},   {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},      {Qt::Key_Super_L, VK_LWIN},    {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS},      {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
};

// The character keys of a US layout by the symbols they type, for a press that does not say
// which key it came from (a synthesized one).
const TKeyPair UsSymbolKeys[] = {
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

template <size_t N> uint16_t Lookup(const TKeyPair (&Table)[N], int QtKey) {
    for (const TKeyPair& p : Table)
        if (p.QtKey == QtKey)
            return p.Key;
    return 0;
}

uint16_t KeypadKey(int QtKey) {
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
        return uint16_t(VK_NUMPAD0 + (QtKey - Qt::Key_0));
    switch (QtKey) {
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return VK_DECIMAL;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    default:
        return 0;
    }
}

// The keys of the main block by their place, from the digit row down: the key codes of the
// X keyboard extension from FirstPlace on (what Qt gives as the native scan code on Linux),
// each with the virtual key of that place on a US layout (0: a key that types nothing).
constexpr uint32_t FirstPlace = 10;
// clang-format off
const uint16_t PlaceKeys[] = {
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', VK_OEM_MINUS, VK_OEM_PLUS, 0, 0,
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', VK_OEM_4, VK_OEM_6, 0, 0,
    'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', VK_OEM_1, VK_OEM_7, VK_OEM_3, 0, VK_OEM_5,
    'Z', 'X', 'C', 'V', 'B', 'N', 'M', VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2,
};
// clang-format on

uint16_t PlaceKey(uint32_t ScanCode) {
    if (ScanCode < FirstPlace || ScanCode >= FirstPlace + std::size(PlaceKeys))
        return 0;
    return PlaceKeys[ScanCode - FirstPlace];
}

uint16_t KeyOf(int QtKey, Qt::KeyboardModifiers Modifiers, uint32_t ScanCode) {
    if (Modifiers & Qt::KeypadModifier)
        if (uint16_t key = KeypadKey(QtKey))
            return key;
    if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9))
        return uint16_t(QtKey);
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
        return uint16_t(VK_F1 + (QtKey - Qt::Key_F1));
    if (uint16_t key = Lookup(NamedKeys, QtKey))
        return key;
    // A symbol (a shifted digit, an AltGr character, a letter of another script) is the key
    // of its place, whatever the layout puts there.
    if (uint16_t key = PlaceKey(ScanCode))
        return key;
    return Lookup(UsSymbolKeys, QtKey);
}

// What the key types by itself in lower case, for telling AltGr characters apart.
int OwnCharacter(uint16_t Key) {
    if (Key >= 'A' && Key <= 'Z')
        return Key - 'A' + 'a';
    if (Key >= '0' && Key <= '9')
        return Key;
    return -1;
}

// Text that is one printable character.
bool IsPrintable(const QString& Text) {
    return !Text.isEmpty() && Text[0].unicode() >= 32 && Text[0].unicode() != 127;
}

// Where AltGr arrives as Ctrl+Alt, the character it types is not the key's own.
bool IsAltGrCharacter(const QKeyEvent& Event, uint16_t Key, TShiftState Shift) {
    if (!Shift.Contains(ssCtrl) || !Shift.Contains(ssAlt) || !IsPrintable(Event.text()))
        return false;
    int own = OwnCharacter(Key);
    return own < 0 || Event.text().toLower() != QString(QChar(own));
}

std::string TypedText(const QString& Text) {
    QString printable;
    for (QChar c : Text)
        if (c.unicode() >= 32 && c.unicode() != 127)
            printable += c;
    return CodePageFromUtf8(printable.toStdString());
}

std::string CharsOf(const QKeyEvent& Event, uint16_t Key, TShiftState Shift) {
    bool ctrl = Shift.Contains(ssCtrl);
    bool alt = Shift.Contains(ssAlt);
    if (ctrl && !alt) {
        int c = CtrlKeyChar(Key);
        return c < 0 ? "" : std::string(1, char(c));
    }
    // Alt keys make system characters (the menu's), Ctrl+Alt keys none.
    if (alt)
        return "";
    switch (Key) {
    case VK_BACK:
        return "\b";
    case VK_RETURN:
        return "\r";
    case VK_ESCAPE:
        return "\x1b";
    case VK_TAB:
        return "\t";
    default:
        return TypedText(Event.text());
    }
}

} // namespace

uint16_t VirtualKeyFromQt(const QKeyEvent& Event) {
    return KeyOf(Event.key(), Event.modifiers(), Event.nativeScanCode());
}

TQtKeyPress KeyPressFromQt(const QKeyEvent& Event) {
    TQtKeyPress press;
    press.Key = VirtualKeyFromQt(Event);
    press.Shift = ShiftFromQt(Event.modifiers());
    if (Event.key() == Qt::Key_Backtab)
        press.Shift.Include(ssShift);
    if (IsAltGrCharacter(Event, press.Key, press.Shift))
        press.Shift -= TShiftState{ssCtrl, ssAlt};
    press.Chars = CharsOf(Event, press.Key, press.Shift);
    if (press.Key == 0 && !press.Chars.empty())
        press.Key = VK_PACKET;
    return press;
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers Modifiers) {
    TShiftState shift;
    if (Modifiers & Qt::ShiftModifier)
        shift.Include(ssShift);
    if (Modifiers & Qt::ControlModifier)
        shift.Include(ssCtrl);
    if (Modifiers & Qt::AltModifier)
        shift.Include(ssAlt);
    return shift;
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
    TShiftState shift = ShiftFromQt(Modifiers);
    if (Buttons & Qt::LeftButton)
        shift.Include(ssLeft);
    if (Buttons & Qt::RightButton)
        shift.Include(ssRight);
    if (Buttons & Qt::MiddleButton)
        shift.Include(ssMiddle);
    return shift;
}
