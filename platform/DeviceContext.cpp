/*
 * Turns TFont settings into font descriptors, creates and frees font handles and screen contexts,
 * and keeps the drawing state shared by device contexts. That state lives in one FState value,
 * which SaveDC pushes on a stack and RestoreDC brings back. Setters return the former value so
 * that a caller can put it back, and FontChanged runs only when the selected handle differs.
 */
#include "platform/DeviceContext.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

int IDeviceContext::GetDeviceCaps(int Index) const {
    // Only the two pixel densities are answered; any other index gives 0.
    return Index == LOGPIXELSX || Index == LOGPIXELSY ? ScreenPixelsPerInch : 0;
}

TLogFont EmptyLogFont() {
    TLogFont lf;
    std::memset(&lf, 0, sizeof lf);
    return lf;
}

namespace {

uint8_t PitchOf(TFontPitch Pitch) {
    switch (Pitch) {
    case fpFixed:
        return FIXED_PITCH;
    case fpVariable:
        return VARIABLE_PITCH;
    default:
        return DEFAULT_PITCH;
    }
}

} // namespace

TLogFont LogFontOf(const TFont& Font) {
    TLogFont lf = EmptyLogFont();
    TFontStyles style = Font.GetStyle();
    lf.lfHeight = Font.GetHeight();
    lf.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = style.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = style.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = uint8_t(Font.GetCharset());
    lf.lfPitchAndFamily = PitchOf(Font.GetPitch());
    const std::string& name = Font.GetName();
    // A long name is cut to leave the last byte alone: the zero that EmptyLogFont put there ends
    // the string.
    std::memcpy(lf.lfFaceName, name.data(), std::min<size_t>(name.size(), LF_FACESIZE - 1));
    return lf;
}

std::string LogFontToString(const TLogFont& LF) {
    // The precision stops the read at the array's end, even if the name has no terminator.
    return Format("\"%.*s\" h%d w%d%s%s%s", LF_FACESIZE, LF.lfFaceName, LF.lfHeight, LF.lfWeight,
                  LF.lfItalic ? " italic" : "", LF.lfUnderline ? " underline" : "",
                  LF.lfStrikeOut ? " strikeout" : "");
}

HFONT CreateFontIndirect(const TLogFont& LF) {
    // The caller owns the handle and gives it back through DeleteObject.
    return new TFontHandle(LF);
}

void DeleteObject(HFONT Font) {
    delete Font;
}

HDC GetScreenDC() {
    IBackend* backend = Backend();
    if (!backend)
        throw EInvalidOperation("No backend is installed");
    // Ownership passes to the caller, who ends it with ReleaseScreenDC.
    return backend->CreateScreenDC().release();
}

void ReleaseScreenDC(HDC DC) {
    delete DC;
}

// ---- TDeviceContextBase ----------------------------------------------------

int TDeviceContextBase::SaveDC() {
    FSaved.push_back(FState);
    return int(FSaved.size());
}

bool TDeviceContextBase::RestoreDC(int SavedState) {
    // Negative values count back from the newest: with three saved, -1 gives level 3 and -3 level
    // 1, while 0 and -4 are refused.
    int level = SavedState < 0 ? int(FSaved.size()) + 1 + SavedState : SavedState;
    if (level < 1 || level > int(FSaved.size()))
        return false;
    HFONT before = FState.Font;
    FState = FSaved[size_t(level - 1)];
    // Drops the restored level and all those above it.
    FSaved.resize(size_t(level - 1));
    if (FState.Font != before)
        FontChanged();
    return true;
}

HFONT TDeviceContextBase::SelectObject(HFONT Font) {
    HFONT previous = FState.Font;
    // Only the pointer is stored, so a font must outlive its selection and any saved state holding
    // it.
    FState.Font = Font;
    if (Font != previous)
        FontChanged();
    return previous;
}

TColor TDeviceContextBase::SetTextColor(TColor Color) {
    return std::exchange(FState.TextColor, Color);
}

TColor TDeviceContextBase::SetBkColor(TColor Color) {
    return std::exchange(FState.BkColor, Color);
}

int TDeviceContextBase::SetTextCharacterExtra(int Extra) {
    return std::exchange(FState.CharExtra, Extra);
}

TColor TDeviceContextBase::SetPenColor(TColor Color) {
    return std::exchange(FState.PenColor, Color);
}

void TDeviceContextBase::MoveTo(int X, int Y) {
    FState.PenPos = Point(X, Y);
}
