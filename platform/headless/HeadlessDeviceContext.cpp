/*
 * Turns device context calls into lines of text and answers font queries by arithmetic on the
 * selected font, so results do not depend on installed fonts. State changes are logged and passed
 * to the base class, which keeps the current font that the metric methods read back. Output calls
 * put nothing on a surface; their only trace is the line in Calls, which Record joins. Switching
 * Recording off stops the lines but not the state changes, so measurements stay the same.
 */
#include "platform/headless/HeadlessDeviceContext.h"

#include <cstdlib>
#include <cstring>

#include "platform/Canvas.h"
#include "platform/SysUtils.h"

namespace {

std::string ColorText(TColor C) {
    // The mask drops the top byte, so 0x80000005 is written as 0x000005.
    return Format("0x%06X", unsigned(C) & 0xFFFFFFu);
}

std::string RectText(const TRect* R) {
    return R ? Format("(%d,%d,%d,%d)", R->Left, R->Top, R->Right, R->Bottom) : "-";
}

std::string QuotedText(const char* Text, int Length) {
    std::string s = "\"";
    for (int i = 0; i < Length; ++i) {
        // Through a signed char, byte 0xE9 would become negative and print as \xFFFFFFE9.
        unsigned char c = static_cast<unsigned char>(Text[i]);
        // The quote and the backslash are escaped too, so a quote inside the text (\x22) cannot be
        // mistaken for the closing one.
        if (c >= 32 && c < 127 && c != '"' && c != '\\')
            s += char(c);
        else
            s += Format("\\x%02X", c);
    }
    s += '"';
    return s;
}

int FontPixelHeight(HFONT Font) {
    // The sign of lfHeight is dropped: -13 and 13 both give 13.
    int h = Font ? std::abs(Font->LogFont().lfHeight) : 0;
    return h == 0 ? 16 : h;
}

bool IsRasterFace(HFONT Font) {
    return Font && std::strncmp(Font->LogFont().lfFaceName, HeadlessRasterFace, LF_FACESIZE) == 0;
}

// Fixed-pitch fonts measure their widest character as wide as the average one.
bool IsFixedPitchFace(HFONT Font) {
    if (!Font)
        return true;
    const TLogFont& lf = Font->LogFont();
    // The low two bits hold the pitch and the higher ones the family, so 0x31 still counts as
    // fixed pitch.
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH)
        return true;
    for (const char* face : HeadlessFixedFaces)
        if (std::strncmp(lf.lfFaceName, face, LF_FACESIZE) == 0)
            return true;
    return false;
}

} // namespace

void THeadlessDeviceContext::Log(std::string Line) {
    Calls.push_back(std::move(Line));
}

std::string THeadlessDeviceContext::Record() const {
    std::string s;
    for (const auto& line : Calls) {
        // The newline goes before each line but the first, so the record has no trailing newline
        // and is empty without calls.
        if (!s.empty())
            s += '\n';
        s += line;
    }
    return s;
}

int THeadlessDeviceContext::SaveDC() {
    // The base call comes first because the line includes the level it returns.
    int level = TDeviceContextBase::SaveDC();
    if (Recording)
        Log(Format("SaveDC -> %d", level));
    return level;
}

bool THeadlessDeviceContext::RestoreDC(int SavedState) {
    // Logged before the base call, so a restore that fails still leaves its line.
    if (Recording)
        Log(Format("RestoreDC %d", SavedState));
    return TDeviceContextBase::RestoreDC(SavedState);
}

HFONT THeadlessDeviceContext::SelectObject(HFONT Font) {
    if (Recording)
        Log(Font ? Format("SelectObject %s", LogFontToString(Font->LogFont()).c_str())
                 : std::string("SelectObject none"));
    return TDeviceContextBase::SelectObject(Font);
}

TColor THeadlessDeviceContext::SetTextColor(TColor Color) {
    if (Recording)
        Log(Format("SetTextColor %s", ColorText(Color).c_str()));
    return TDeviceContextBase::SetTextColor(Color);
}

TColor THeadlessDeviceContext::SetBkColor(TColor Color) {
    if (Recording)
        Log(Format("SetBkColor %s", ColorText(Color).c_str()));
    return TDeviceContextBase::SetBkColor(Color);
}

int THeadlessDeviceContext::SetTextCharacterExtra(int Extra) {
    if (Recording)
        Log(Format("SetTextCharacterExtra %d", Extra));
    return TDeviceContextBase::SetTextCharacterExtra(Extra);
}

TColor THeadlessDeviceContext::SetPenColor(TColor Color) {
    if (Recording)
        Log(Format("SetPenColor %s", ColorText(Color).c_str()));
    return TDeviceContextBase::SetPenColor(Color);
}

bool THeadlessDeviceContext::GetTextMetrics(TTextMetric& TM) {
    HFONT font = CurrentFont();
    int h = FontPixelHeight(font);
    TM = TTextMetric{};
    TM.tmHeight = h;
    TM.tmDescent = h / 4;
    // Taking the remainder keeps ascent plus descent equal to the height despite integer division:
    // 13 gives 3 and 10.
    TM.tmAscent = h - TM.tmDescent;
    TM.tmExternalLeading = 1;
    TM.tmAveCharWidth = IsRasterFace(font) ? h / 2 - 1 : h / 2;
    // The raster face is among the fixed faces, so its maximum is also the reduced average, 7 at
    // height 16.
    TM.tmMaxCharWidth = IsFixedPitchFace(font) ? TM.tmAveCharWidth : h;
    TM.tmWeight = font ? font->LogFont().lfWeight : FW_NORMAL;
    TM.tmOverhang = font && font->LogFont().lfItalic ? 2 : 0;
    return true;
}

bool THeadlessDeviceContext::GetCharABCWidths(unsigned First, unsigned Last, TABC* ABC) {
    HFONT font = CurrentFont();
    // On failure ABC is left unwritten.
    if (IsRasterFace(font) || Last < First)
        return false;
    int h = FontPixelHeight(font);
    bool bold = font && font->LogFont().lfWeight >= FW_BOLD;
    // ABC is indexed from First and needs Last - First + 1 entries. At height 16 each gets 1 + 6 +
    // 1 = 8, or 9 in bold.
    for (unsigned c = First; c <= Last; ++c)
        ABC[c - First] = TABC{1, h / 2 - 2 + (bold ? 1 : 0), 1};
    return true;
}

bool THeadlessDeviceContext::TextOut(int X, int Y, const char* Text, int Length) {
    if (Recording)
        Log(Format("TextOut %d,%d %s", X, Y, QuotedText(Text, Length).c_str()));
    return true;
}

bool THeadlessDeviceContext::ExtTextOut(int X, int Y, uint32_t Options, const TRect* Rect,
                                        const char* Text, int Length, const int* Advances) {
    // Leaves early because the line is built in pieces, which would be wasted work with recording
    // off.
    if (!Recording)
        return true;
    std::string line = Format("ExtTextOut %d,%d ", X, Y);
    if (Options & ETO_OPAQUE)
        line += "opaque ";
    if (Options & ETO_CLIPPED)
        line += "clipped ";
    line += RectText(Rect);
    line += ' ';
    line += QuotedText(Text, Length);
    // Advances is read once per byte of Text, so it must hold Length entries.
    if (Advances && Length > 0) {
        line += " adv=";
        for (int i = 0; i < Length; ++i) {
            if (i)
                line += ',';
            line += std::to_string(Advances[i]);
        }
    }
    Log(std::move(line));
    return true;
}

void THeadlessDeviceContext::FillRect(const TRect& R, TColor Color) {
    if (Recording)
        Log(Format("FillRect %s %s", RectText(&R).c_str(), ColorText(Color).c_str()));
}

void THeadlessDeviceContext::MoveTo(int X, int Y) {
    if (Recording)
        Log(Format("MoveTo %d,%d", X, Y));
    TDeviceContextBase::MoveTo(X, Y);
}

void THeadlessDeviceContext::LineTo(int X, int Y) {
    if (Recording)
        Log(Format("LineTo %d,%d", X, Y));
    // The base only needs the new current position. The qualified call bypasses this class's
    // MoveTo, which would log a second line.
    TDeviceContextBase::MoveTo(X, Y);
}

void THeadlessDeviceContext::BitBlt(int X, int Y, int Width, int Height, const TBitmap& Source,
                                    int SrcX, int SrcY) {
    // Just the bitmap's size is recorded, so blits from different bitmaps of equal size give the
    // same line.
    if (Recording)
        Log(Format("BitBlt %d,%d %dx%d <- %d,%d of %dx%d", X, Y, Width, Height, SrcX, SrcY,
                   Source.Width(), Source.Height()));
}
