// The test backend's device context: fixed font metrics and a record of every call.
//
// Metrics of the selected font (H is |lfHeight|, or 16 when lfHeight is 0; no font
// selected counts as lfHeight 0):
//   tmHeight H, tmAscent H - H/4, tmDescent H/4, tmInternalLeading 0, tmExternalLeading 1
//   tmAveCharWidth H/2; tmMaxCharWidth H/2 for a fixed-pitch font (pitch FIXED_PITCH, a
//     face of HeadlessFixedFaces, or no font selected), else H
//   ABC widths of every character: A 1, B H/2 - 2, C 1, and B one more for a bold weight
//     (lfWeight >= 700)
//   tmOverhang 2 for an italic font, else 0
// So at H = 16 the character cell measured as ABC + overhang is 8 x 16 regular, 9 x 16 bold,
// 10 x 16 italic and 11 x 16 bold italic.
// The face "Headless Raster" has no glyph metrics: GetCharABCWidths fails, and its
// tmAveCharWidth is H/2 - 1 (7 at H = 16).
//
// The record has one line per call that changes state or draws (measurements are not
// recorded). Colours are written as 0xBBGGRR, rectangles as (left,top,right,bottom), text
// in double quotes with bytes outside 32..126 as \xNN:
//   SaveDC -> 1
//   RestoreDC 1
//   SelectObject "Courier New" h-13 w700 italic      (or: SelectObject none)
//   SetTextColor 0x000000
//   SetBkColor 0xFFFFFF
//   SetTextCharacterExtra 0
//   SetPenColor 0x808080
//   TextOut 1,2 "ab"
//   ExtTextOut 10,0 opaque clipped (10,0,42,16) "abcd" adv=8,8,8,8
//       (options only when set; "-" for no rectangle; no "adv=" without advances)
//   FillRect (0,0,10,16) 0xC0C0C0
//   MoveTo 3,0
//   LineTo 3,16
//   BitBlt 0,1 11x14 <- 22,0 of 110x14
#pragma once

#include <string>
#include <vector>

#include "platform/DeviceContext.h"

constexpr const char* HeadlessRasterFace = "Headless Raster";
// Faces the headless backend treats as fixed pitch whatever the record's pitch says.
constexpr const char* HeadlessFixedFaces[] = {"Courier New", "Courier", "Liberation Mono",
                                              HeadlessRasterFace};

class THeadlessDeviceContext : public TDeviceContextBase {
public:
    int SaveDC() override;
    bool RestoreDC(int SavedState) override;
    HFONT SelectObject(HFONT Font) override;
    TColor SetTextColor(TColor Color) override;
    TColor SetBkColor(TColor Color) override;
    int SetTextCharacterExtra(int Extra) override;
    TColor SetPenColor(TColor Color) override;

    bool GetTextMetrics(TTextMetric& TM) override;
    bool GetCharABCWidths(unsigned First, unsigned Last, TABC* ABC) override;

    bool TextOut(int X, int Y, const char* Text, int Length) override;
    bool ExtTextOut(int X, int Y, uint32_t Options, const TRect* Rect, const char* Text, int Length,
                    const int* Advances) override;
    void FillRect(const TRect& R, TColor Color) override;
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void BitBlt(int X, int Y, int Width, int Height, const TBitmap& Source, int SrcX,
                int SrcY) override;

    // Off: calls are carried out but not written down (for benchmarks).
    bool Recording = true;
    std::vector<std::string> Calls;
    // The record joined with newlines, one line per call.
    std::string Record() const;
    void ClearRecord() { Calls.clear(); }

private:
    // Callers check Recording first, so that nothing is formatted when it is off.
    void Log(std::string Line);
};
