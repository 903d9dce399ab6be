// Basic value types shared by every layer: points, rectangles, colours, small sets,
// shift states, virtual-key codes, shortcuts and cursors.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// ---- small enum sets -------------------------------------------------------

// A set of enumeration members stored as bits; bit n is the n-th member.
template <typename E> class TSet {
public:
    constexpr TSet() = default;
    // Members may be listed twice; setting a bit again changes nothing.
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items)
            FBits |= Bit(e);
    }
    // The reverse of Bits(). The value is taken unchecked, so a bit that belongs to no member
    // stays in the set and counts in Empty() and in comparisons.
    static constexpr TSet FromBits(uint32_t bits) {
        TSet s;
        s.FBits = bits;
        return s;
    }
    constexpr uint32_t Bits() const { return FBits; }
    constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    // Changes this set and returns it, so that calls can be chained; the operators +, - and *
    // below build a new set instead.
    constexpr TSet& Include(E e) {
        FBits |= Bit(e);
        return *this;
    }
    constexpr TSet& Exclude(E e) {
        FBits &= ~Bit(e);
        return *this;
    }
    // Union: the members of either set.
    constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
    // Difference: members of o that this set lacks are ignored.
    constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
    // Intersection: the members both sets have.
    constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
    constexpr TSet& operator+=(TSet o) {
        FBits |= o.FBits;
        return *this;
    }
    constexpr TSet& operator-=(TSet o) {
        FBits &= ~o.FBits;
        return *this;
    }
    constexpr bool operator==(const TSet&) const = default;

private:
    // A member's value is its bit position and must be below 32, the width of FBits; ssCtrl, with
    // value 2, becomes 4.
    static constexpr uint32_t Bit(E e) { return uint32_t(1) << static_cast<unsigned>(e); }
    uint32_t FBits = 0;
};

// ---- geometry --------------------------------------------------------------

struct TPoint {
    int X = 0;
    int Y = 0;
    constexpr bool operator==(const TPoint&) const = default;
};

inline constexpr TPoint Point(int X, int Y) {
    return TPoint{X, Y};
}

// Right and Bottom lie just outside the rectangle, so (0,0,10,10) covers the pixels 0 to 9 and its
// width is simply 10 - 0.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    // Negative when the edges are reversed; test IsEmpty() before using it as a length.
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    // Reversed edges count as empty too, as does a rectangle with no extent in just one direction.
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Compares the edges, so two empty rectangles at different places are not equal.
    constexpr bool operator==(const TRect&) const = default;
};

inline constexpr TRect Rect(int Left, int Top, int Right, int Bottom) {
    return TRect{Left, Top, Right, Bottom};
}

// Union of two rectangles; an empty one does not count.
TRect UnionRect(const TRect& A, const TRect& B);
// R moved by DX, DY.
inline constexpr TRect OffsetRect(const TRect& R, int DX, int DY) {
    // Both edges of a pair move by the same amount, so the size stays, and an empty rectangle
    // stays empty.
    return TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}
// Intersection; returns false (and an empty result) when they do not overlap.
bool IntersectRect(TRect& Dest, const TRect& A, const TRect& B);
// The left and top edges belong to the rectangle, the right and bottom ones do not, so of two
// adjoining rectangles only one contains a point on their common edge.
bool PtInRect(const TRect& R, TPoint P);
std::string RectToString(const TRect& R);

// ---- colours ---------------------------------------------------------------

// 0x00BBGGRR for plain colours; system colours have the top bit set and the system
// colour index in the low byte.
using TColor = int32_t;

// The top bit is the sign of the 32-bit value, so each system colour is negative; ColorToRGB tells
// them from plain colours by that alone.
constexpr TColor clSystemColor = int32_t(0x80000000u);

// System colour indexes.
enum : int {
    // These numbers are positions in the colour table of Types.cpp and also the low byte of the cl
    // constants below; a change of one must be made in all three.
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    // One past the last index. It sizes the table and bounds the lookups, so it must grow with any
    // index added.
    COLOR_SYSTEM_COUNT = 25
};

// Red is in the lowest byte, the reverse of the usual web notation: clRed is 0x0000FF and clBlue
// 0xFF0000.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
// This and clDefault are markers, not colours. Their top bit is clear, so ColorToRGB returns them
// unchanged, and code that draws has to test for them first.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// From here on each value is the system bit with an index: clHighlight is 0x80000000 | 13, or
// 0x8000000D. The real colour is known only at the time of the lookup, so a change by
// SetSystemColor reaches later lookups.
constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR;
constexpr TColor clBackground = clSystemColor | COLOR_BACKGROUND;
constexpr TColor clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION;
constexpr TColor clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION;
constexpr TColor clMenu = clSystemColor | COLOR_MENU;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clCaptionText = clSystemColor | COLOR_CAPTIONTEXT;
constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;
constexpr TColor clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER;
constexpr TColor clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
constexpr TColor cl3DLight = clSystemColor | COLOR_3DLIGHT;
constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;

// The RGB value of a colour; system colours are looked up in the current table.
TColor ColorToRGB(TColor Color);
// Replaces one entry of the system colour table (the Qt backend fills it from its palette).
void SetSystemColor(int Index, TColor RGB);
// The three readers expect a plain colour. For a system colour the low byte is its table index, so
// pass it through ColorToRGB first.
inline constexpr int GetRValue(TColor C) {
    return C & 0xFF;
}
inline constexpr int GetGValue(TColor C) {
    return (C >> 8) & 0xFF;
}
inline constexpr int GetBValue(TColor C) {
    return (C >> 16) & 0xFF;
}
// Each part must be within 0..255, since nothing is masked and a larger one would spill into its
// neighbour. RGB(255, 255, 225) gives 0xE1FFFF.
inline constexpr TColor RGB(int R, int G, int B) {
    return TColor(R | (G << 8) | (B << 16));
}

// ---- arithmetic ------------------------------------------------------------

// A * B / C with a 64-bit product, the quotient rounded halves away from zero; -1 when C is 0.
int MulDiv(int A, int B, int C);

// ---- fonts -----------------------------------------------------------------

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

enum TFontPitch { fpDefault, fpVariable, fpFixed };

constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SYMBOL_CHARSET = 2;

// ---- keyboard --------------------------------------------------------------

enum TShiftStateMember { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateMember>;

// Virtual-key codes.
enum : uint16_t {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_CANCEL = 0x03,
    VK_MBUTTON = 0x04,
    // Backspace, Tab, Enter and Escape have the same numbers as their control characters 8, 9, 13
    // and 27.
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SELECT = 0x29,
    VK_PRINT = 0x2A,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
    // '0'..'9' are 0x30..0x39, 'A'..'Z' are 0x41..0x5A
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    // The ten keypad digits are consecutive up to VK_NUMPAD9, so a digit is found by subtracting
    // this value.
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    // F1 to F12 must stay consecutive: KeyName numbers them by subtraction, as in VK_F5 - VK_F1 +
    // 1 = 5.
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F5 = 0x74,
    VK_F6 = 0x75,
    VK_F7 = 0x76,
    VK_F8 = 0x77,
    VK_F9 = 0x78,
    VK_F10 = 0x79,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    // The VK_OEM_ codes stand for punctuation keys; the headless window gives them the characters
    // of a US keyboard.
    VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0,
    VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE,
    // A character typed without a key of its own (an injected or forwarded character).
    VK_PACKET = 0xE7,
};

// A shortcut: virtual-key code plus scShift, scCtrl and scAlt.
using TShortCut = uint16_t;
// The three modifier bits lie above the low byte that holds the key code, so both can be joined
// with | and parted with a mask.
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
// Also what ShortCut returns for a key code above 0xFF.
constexpr TShortCut scNone = 0;

// Only Shift, Ctrl and Alt are carried over; mouse buttons and ssDouble in the state are dropped.
// 'N' with ssCtrl gives 0x404E.
TShortCut ShortCut(uint16_t Key, TShiftState Shift);
// Takes apart what ShortCut joined. Both outputs are overwritten, so nothing of an earlier Shift
// remains.
void ShortCutToKey(TShortCut ShortCut, uint16_t& Key, TShiftState& Shift);
// "Ctrl+N", "Shift+Ctrl+P", "F3": the text a menu shows beside its caption.
std::string ShortCutToText(TShortCut ShortCut);

// ---- cursors ---------------------------------------------------------------

using TCursor = int16_t;
// The numbers below skip -5, -14, -15, -17 and -20, so not every value in the range has a name.
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHandPoint = -21;
