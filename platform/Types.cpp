/*
 * Does small sums on the values the program passes around: rectangles, colours, scaled integers
 * and key combinations. The functions depend on their arguments alone, except that ColorToRGB and
 * SetSystemColor share one colour table, so a replaced entry shows at the next lookup. A shortcut
 * is one number, a key code with modifier flags: ShortCut packs it, ShortCutToKey unpacks it and
 * ShortCutToText spells it out.
 */
#include "platform/Types.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

TRect UnionRect(const TRect& A, const TRect& B) {
    // An empty rectangle adds nothing; without these tests its corner would stretch the union
    // towards it. When both are empty, B comes back as it is.
    if (A.IsEmpty())
        return B;
    if (B.IsEmpty())
        return A;
    return Rect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                std::max(A.Bottom, B.Bottom));
}

bool IntersectRect(TRect& Dest, const TRect& A, const TRect& B) {
    Dest = Rect(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                std::min(A.Bottom, B.Bottom));
    if (Dest.IsEmpty()) {
        Dest = TRect{};
        return false;
    }
    return true;
}

bool PtInRect(const TRect& R, TPoint P) {
    // Right and Bottom lie outside: from 0 to 10 the points 0 to 9 count, so two rectangles
    // sharing an edge never both hold a point.
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

std::string RectToString(const TRect& R) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%d,%d,%d,%d)", R.Left, R.Top, R.Right, R.Bottom);
    return buf;
}

namespace {

// The classic desktop palette; the Qt backend replaces entries from its own palette.
std::array<TColor, COLOR_SYSTEM_COUNT>& SystemColors() {
    static std::array<TColor, COLOR_SYSTEM_COUNT> table = {
        RGB(200, 200, 200), // scroll bar
        RGB(0, 128, 128),   // background
        RGB(0, 0, 128),     // active caption
        RGB(128, 128, 128), // inactive caption
        RGB(192, 192, 192), // menu
        RGB(255, 255, 255), // window
        RGB(0, 0, 0),       // window frame
        RGB(0, 0, 0),       // menu text
        RGB(0, 0, 0),       // window text
        RGB(255, 255, 255), // caption text
        RGB(192, 192, 192), // active border
        RGB(192, 192, 192), // inactive border
        RGB(128, 128, 128), // app workspace
        RGB(0, 0, 128),     // highlight
        RGB(255, 255, 255), // highlight text
        RGB(192, 192, 192), // button face
        RGB(128, 128, 128), // button shadow
        RGB(128, 128, 128), // grey text
        RGB(0, 0, 0),       // button text
        RGB(192, 192, 192), // inactive caption text
        RGB(255, 255, 255), // button highlight
        RGB(0, 0, 0),       // 3D dark shadow
        RGB(223, 223, 223), // 3D light
        RGB(0, 0, 0),       // info text
        RGB(255, 255, 225), // info background
    };
    return table;
}

} // namespace

TColor ColorToRGB(TColor Color) {
    // A negative colour stands for a system colour, with its index in the low byte; an index past
    // the table gives black.
    if (Color < 0) {
        int index = Color & 0xFF;
        if (index < COLOR_SYSTEM_COUNT)
            return SystemColors()[index];
        return clBlack;
    }
    return Color;
}

// Value should be a plain RGB colour, since ColorToRGB hands out the entry without resolving it
// again. An index outside the table is ignored.
void SetSystemColor(int Index, TColor Value) {
    if (Index >= 0 && Index < COLOR_SYSTEM_COUNT)
        SystemColors()[Index] = Value;
}

int MulDiv(int A, int B, int C) {
    if (C == 0)
        return -1;
    // The product is taken in 64 bits, where two ints cannot overflow. Division cuts towards zero,
    // so a remainder of at least half of C moves the quotient one away from zero: 7 * 1 / 2 gives
    // 3, remainder 1, hence 4, and -7 gives -4.
    int64_t product = int64_t(A) * int64_t(B);
    int64_t quotient = product / C;
    int64_t remainder = product % C;
    if (2 * std::llabs(remainder) >= std::llabs(int64_t(C)))
        quotient += ((product < 0) != (C < 0)) ? -1 : 1;
    return int(quotient);
}

TShortCut ShortCut(uint16_t Key, TShiftState Shift) {
    // The key must fit in the low byte, or its upper bits would mix with the modifier flags.
    if (Key & 0xFF00)
        return scNone;
    TShortCut result = Key;
    if (Shift.Contains(ssShift))
        result |= scShift;
    if (Shift.Contains(ssCtrl))
        result |= scCtrl;
    if (Shift.Contains(ssAlt))
        result |= scAlt;
    return result;
}

void ShortCutToKey(TShortCut Value, uint16_t& Key, TShiftState& Shift) {
    Key = Value & ~(scShift | scCtrl | scAlt);
    Shift = TShiftState{};
    if (Value & scShift)
        Shift.Include(ssShift);
    if (Value & scCtrl)
        Shift.Include(ssCtrl);
    if (Value & scAlt)
        Shift.Include(ssAlt);
}

namespace {

std::string KeyName(uint16_t Key) {
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        return std::string(1, char(Key));
    if (Key >= VK_F1 && Key <= VK_F12)
        return "F" + std::to_string(Key - VK_F1 + 1);
    switch (Key) {
    case VK_BACK:
        return "BkSp";
    case VK_TAB:
        return "Tab";
    case VK_RETURN:
        return "Enter";
    case VK_ESCAPE:
        return "Esc";
    case VK_SPACE:
        return "Space";
    case VK_PRIOR:
        return "PgUp";
    case VK_NEXT:
        return "PgDn";
    case VK_END:
        return "End";
    case VK_HOME:
        return "Home";
    case VK_LEFT:
        return "Left";
    case VK_UP:
        return "Up";
    case VK_RIGHT:
        return "Right";
    case VK_DOWN:
        return "Down";
    case VK_INSERT:
        return "Ins";
    case VK_DELETE:
        return "Del";
    case VK_OEM_PLUS:
        return "=";
    case VK_OEM_MINUS:
        return "-";
    default:
        return "";
    }
}

} // namespace

std::string ShortCutToText(TShortCut Value) {
    if (Value == scNone)
        return "";
    std::string name = KeyName(Value & 0xFF);
    // A key without a name gives no text at all, rather than a bare "Ctrl+". Otherwise the order
    // is fixed: Shift, Ctrl, Alt, key.
    if (name.empty())
        return "";
    std::string result;
    if (Value & scShift)
        result += "Shift+";
    if (Value & scCtrl)
        result += "Ctrl+";
    if (Value & scAlt)
        result += "Alt+";
    result += name;
    return result;
}
