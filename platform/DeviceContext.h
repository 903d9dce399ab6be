// Device contexts: the surface text and simple shapes are drawn on, with the GDI-style state
// the editor's text drawer relies on (selected font, colours, character extra, saved states).
//
// A device context is an object of a backend; HDC is a plain pointer to it and 0 (nullptr)
// means none. Fonts are made from a LOGFONT-like record and are independent of any device
// context: a backend realises them lazily and keeps its realisation with the font.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

class TFont;
class TBitmap;

// ---- font records ----------------------------------------------------------

constexpr int LF_FACESIZE = 32;

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// lfPitchAndFamily, low two bits.
constexpr uint8_t DEFAULT_PITCH = 0;
constexpr uint8_t FIXED_PITCH = 1;
constexpr uint8_t VARIABLE_PITCH = 2;

// The description a font is made from. The layout has no padding (60 bytes), so two
// records can be compared byte for byte.
struct TLogFont {
    int32_t lfHeight; // < 0: character height in pixels; > 0: cell height; 0: default
    int32_t lfWidth;  // 0: the face's own width
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight; // FW_NORMAL, FW_BOLD
    uint8_t lfItalic; // 0 or 1, and so on
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE]; // NUL-terminated
};
static_assert(sizeof(TLogFont) == 60, "TLogFont must have no padding");

// A zero-filled record.
TLogFont EmptyLogFont();
// The record of a font: face, height, weight (bold), italic, underline, strike-out,
// character set and pitch. The face name is cut to LF_FACESIZE - 1 bytes.
TLogFont LogFontOf(const TFont& Font);
std::string LogFontToString(const TLogFont& LF);

// Data a backend keeps with one of our objects (its own font or image for it).
class TBackendData {
public:
    virtual ~TBackendData() = default;
};

// A font made from a record. Owned by whoever made it (DeleteObject frees it).
class TFontHandle {
public:
    explicit TFontHandle(const TLogFont& LF) : FLogFont(LF) {}
    const TLogFont& LogFont() const { return FLogFont; }
    // The backend's realisation, made on first use by the backend that draws with it.
    std::unique_ptr<TBackendData>& BackendData() const { return FBackendData; }

private:
    TLogFont FLogFont;
    mutable std::unique_ptr<TBackendData> FBackendData;
};

using HFONT = TFontHandle*;

HFONT CreateFontIndirect(const TLogFont& LF);
void DeleteObject(HFONT Font);

// ---- measurements ----------------------------------------------------------

struct TTextMetric {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
    int tmOverhang = 0;
};

// Horizontal extent of one character: A before the glyph, B the glyph, C after it.
struct TABC {
    int abcA = 0;
    int abcB = 0;
    int abcC = 0;
};

// GetDeviceCaps indexes.
constexpr int HORZRES = 8;           // width of the printable area, in pixels
constexpr int VERTRES = 10;          // height of the printable area, in pixels
constexpr int LOGPIXELSX = 88;       // pixels per inch across
constexpr int LOGPIXELSY = 90;       // pixels per inch down
constexpr int PHYSICALWIDTH = 110;   // width of the paper, in pixels
constexpr int PHYSICALHEIGHT = 111;  // height of the paper, in pixels
constexpr int PHYSICALOFFSETX = 112; // from the paper's left edge to the printable area
constexpr int PHYSICALOFFSETY = 113; // from the paper's top edge to the printable area

// ExtTextOut options.
constexpr uint32_t ETO_OPAQUE = 0x0002;
constexpr uint32_t ETO_CLIPPED = 0x0004;

// ---- device contexts -------------------------------------------------------

class IDeviceContext {
public:
    virtual ~IDeviceContext() = default;

    // Pushes the drawing state (font, colours, character extra, pen) and returns its
    // level (1 for the first); RestoreDC(n) returns to the state saved as level n, and a
    // negative n counts back from the top (-1 the last one saved).
    virtual int SaveDC() = 0;
    virtual bool RestoreDC(int SavedState) = 0;

    // Selects a font and returns the one selected before (nullptr if none was).
    virtual HFONT SelectObject(HFONT Font) = 0;
    virtual HFONT CurrentFont() const = 0;
    // Colours are plain RGB values (no system colours); the previous one is returned.
    virtual TColor SetTextColor(TColor Color) = 0;
    virtual TColor SetBkColor(TColor Color) = 0;
    // Extra pixels after each character of TextOut and of ExtTextOut without advances.
    virtual int SetTextCharacterExtra(int Extra) = 0;
    virtual TColor SetPenColor(TColor Color) = 0;

    // A capability of the device (an index above). The default answers as the screen does:
    // ScreenPixelsPerInch for the resolutions, 0 for everything else.
    virtual int GetDeviceCaps(int Index) const;

    // Metrics of the selected font.
    virtual bool GetTextMetrics(TTextMetric& TM) = 0;
    // False when the font has no glyph metrics (the caller then uses average widths).
    virtual bool GetCharABCWidths(unsigned First, unsigned Last, TABC* ABC) = 0;

    // Text in the 8-bit code page. Glyphs advance by their own widths.
    virtual bool TextOut(int X, int Y, const char* Text, int Length) = 0;
    // Text with options (ETO_OPAQUE fills Rect with the background colour first,
    // ETO_CLIPPED clips to Rect); Rect may be nullptr. Advances, when given, hold one
    // entry per character: the distance to the next character's origin.
    virtual bool ExtTextOut(int X, int Y, uint32_t Options, const TRect* Rect, const char* Text,
                            int Length, const int* Advances) = 0;

    // Fills with a plain RGB colour, leaving the DC's colours alone.
    virtual void FillRect(const TRect& R, TColor Color) = 0;
    // One-pixel lines in the pen colour; the end point is not drawn.
    virtual void MoveTo(int X, int Y) = 0;
    virtual void LineTo(int X, int Y) = 0;
    // Copies the Width x Height block at (SrcX, SrcY) of Source to (X, Y).
    virtual void BitBlt(int X, int Y, int Width, int Height, const TBitmap& Source, int SrcX,
                        int SrcY) = 0;
};

using HDC = IDeviceContext*;

// The screen's device context for measuring (no drawing surface). Every GetScreenDC must
// be paired with ReleaseScreenDC.
HDC GetScreenDC();
void ReleaseScreenDC(HDC DC);

// The state part that every backend's device context shares: the selected objects, the
// colours and the stack of saved states. Backends draw with the current values.
class TDeviceContextBase : public IDeviceContext {
public:
    int SaveDC() override;
    bool RestoreDC(int SavedState) override;
    HFONT SelectObject(HFONT Font) override;
    HFONT CurrentFont() const override { return FState.Font; }
    TColor SetTextColor(TColor Color) override;
    TColor SetBkColor(TColor Color) override;
    int SetTextCharacterExtra(int Extra) override;
    TColor SetPenColor(TColor Color) override;
    void MoveTo(int X, int Y) override;

    TColor TextColor() const { return FState.TextColor; }
    TColor BkColor() const { return FState.BkColor; }
    int CharacterExtra() const { return FState.CharExtra; }
    TColor PenColor() const { return FState.PenColor; }
    TPoint PenPosition() const { return FState.PenPos; }

protected:
    // Called after the selected font changed (by SelectObject or RestoreDC).
    virtual void FontChanged() {}

private:
    struct TState {
        HFONT Font = nullptr;
        TColor TextColor = clBlack;
        TColor BkColor = clWhite;
        TColor PenColor = clBlack;
        int CharExtra = 0;
        TPoint PenPos;
    };
    TState FState;
    std::vector<TState> FSaved;
};
