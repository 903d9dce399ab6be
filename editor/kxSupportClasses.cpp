/*
 * Holds the gutter's settings and measurements, a pair of selection colors, and a strip of glyph
 * images shared by the whole process. Gutter and color setters raise OnChange only for a real
 * change, so the listener is not called for nothing. The gutter keeps two digit counts: the
 * configured minimum and the one in use, which FitDigitCount widens to suit the text and which
 * both the number text and the width are computed from. The glyph strip is loaded by the first
 * TkxInternalImage and released with the last.
 */
#include "editor/kxSupportClasses.h"

#include <memory>

#include "editor/kxSupportProcs.h"
#include "platform/SysUtils.h"

// ---- TkxGutter -------------------------------------------------------------

void TkxGutter::Changed() {
    OnChange(this);
}

#define KX_GUTTER_SETTER(Setter, Field, Type)                                                      \
    void TkxGutter::Setter(Type Value) {                                                           \
        if (Field == Value)                                                                        \
            return;                                                                                \
        Field = Value;                                                                             \
        Changed();                                                                                 \
    }

KX_GUTTER_SETTER(SetAutoSize, FAutoSize, bool)
KX_GUTTER_SETTER(SetColor, FColor, TColor)
KX_GUTTER_SETTER(SetLeadingZeros, FLeadingZeros, bool)
KX_GUTTER_SETTER(SetShowLineNumbers, FShowLineNumbers, bool)
KX_GUTTER_SETTER(SetUseFontStyle, FUseFontStyle, bool)
KX_GUTTER_SETTER(SetVisible, FVisible, bool)
KX_GUTTER_SETTER(SetZeroStart, FZeroStart, bool)

#undef KX_GUTTER_SETTER

void TkxGutter::SetDigitCount(int Value) {
    // Limited before the comparison: with 12 digits set, a request for 20 becomes 12 and counts as
    // no change.
    Value = ClampInt(Value, 2, 12);
    if (Value == FDigitCount)
        return;
    FDigitCount = Value;
    // The count in use starts again from the new minimum; the next FitDigitCount widens it if the
    // text needs more.
    FDigitsInUse = Value;
    Changed();
}

void TkxGutter::SetLeftOffset(int Value) {
    Value = IntMax(0, Value);
    if (Value == FLeftOffset)
        return;
    FLeftOffset = Value;
    Changed();
}

void TkxGutter::SetRightOffset(int Value) {
    Value = IntMax(0, Value);
    if (Value == FRightOffset)
        return;
    FRightOffset = Value;
    Changed();
}

void TkxGutter::SetWidth(int Value) {
    Value = IntMax(0, Value);
    if (Value == FWidth)
        return;
    FWidth = Value;
    Changed();
}

void TkxGutter::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TkxGutter*>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    // Copied field by field so that Changed is called once and not for each setting.
    FColor = other->FColor;
    FVisible = other->FVisible;
    FWidth = other->FWidth;
    FShowLineNumbers = other->FShowLineNumbers;
    FLeadingZeros = other->FLeadingZeros;
    FZeroStart = other->FZeroStart;
    FLeftOffset = other->FLeftOffset;
    FDigitCount = other->FDigitCount;
    FRightOffset = other->FRightOffset;
    FAutoSize = other->FAutoSize;
    FDigitsInUse = other->FDigitsInUse;
    Changed();
}

// Call when the number of lines changes. With a minimum of 4, 12345 lines give 5 digits, and going
// back to 500 lines gives 4 again.
void TkxGutter::FitDigitCount(int LineCount) {
    if (!(FVisible && FAutoSize && FShowLineNumbers)) {
        FDigitsInUse = FDigitCount;
        return;
    }
    int digits = IntMax(LastNumberDigits(LineCount), FDigitCount);
    if (digits == FDigitsInUse)
        return;
    FDigitsInUse = digits;
    Changed();
}

std::string TkxGutter::LineNumberText(int Line) const {
    int number = FZeroStart ? Line - 1 : Line;
    std::string s = Format("%*d", FDigitsInUse, number);
    if (FLeadingZeros)
        for (int i = 0; i < FDigitsInUse - 1 && s[size_t(i)] == ' '; ++i)
            s[size_t(i)] = '0';
    return s;
}

// Numbering from zero makes the last number one less: 1000 lines end at 999 and need 3 digits, not
// 4.
int TkxGutter::LastNumberDigits(int LineCount) const {
    return int(std::to_string(FZeroStart ? LineCount - 1 : LineCount).size());
}

int TkxGutter::GetGutterWidth(int CharWidth) const {
    if (!FVisible)
        return 0;
    if (FShowLineNumbers)
        return FLeftOffset + FRightOffset + FDigitsInUse * CharWidth + 2;
    return FWidth;
}

// The width the gutter would have for LineCount lines, leaving FDigitsInUse as it is. With 4
// digits in use, 12345 lines add one CharWidth; fewer lines never make it narrower.
int TkxGutter::GetGutterWidth(int CharWidth, int LineCount) const {
    int width = GetGutterWidth(CharWidth);
    if (!FVisible || !FShowLineNumbers)
        return width;
    int needed = LastNumberDigits(LineCount) - FDigitsInUse;
    return needed > 0 ? width + needed * CharWidth : width;
}

// ---- TkxSelectedColor ------------------------------------------------------

void TkxSelectedColor::SetBackground(TColor Value) {
    if (Value == FBackground)
        return;
    FBackground = Value;
    OnChange(this);
}

void TkxSelectedColor::SetForeground(TColor Value) {
    if (Value == FForeground)
        return;
    FForeground = Value;
    OnChange(this);
}

// ---- TkxInternalImage ------------------------------------------------------

namespace {

// Shared by every instance in the process.
struct TGlyphStrip {
    std::unique_ptr<TBitmap> Bitmap;
    int RefCount = 0;
    int GlyphWidth = 0;
    int GlyphHeight = 0;
    int GlyphCount = 0;
};

TGlyphStrip GStrip;

} // namespace

// Only the first instance loads anything; while it or another lives, later ones share its strip
// and their arguments are ignored.
TkxInternalImage::TkxInternalImage(const std::string& ResourceName, int Count) {
    if (++GStrip.RefCount > 1)
        return;
    try {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromResourceName(ResourceName);
        int count = IntMax(1, Count);
        // Rounds to the nearest pixel: a strip 58 wide with 10 glyphs gives (58 + 5) / 10 = 6. The
        // maximum with 1 above avoids a division by zero.
        GStrip.GlyphWidth = (bitmap->Width() + count / 2) / count;
        GStrip.GlyphHeight = bitmap->Height();
        GStrip.GlyphCount = Count;
        GStrip.Bitmap = std::move(bitmap);
    } catch (...) {
        // No instance came to be: the next one tries again.
        --GStrip.RefCount;
        throw;
    }
}

TkxInternalImage::~TkxInternalImage() {
    // The sizes and the glyph count keep their last values; only the bitmap goes, which is why
    // DrawGlyph tests it separately.
    if (--GStrip.RefCount == 0)
        GStrip.Bitmap.reset();
}

void TkxInternalImage::DrawGlyph(TCanvas* Canvas, int Number, int X, int Y, int LineHeight) const {
    if (Number < 0 || Number >= GStrip.GlyphCount || !GStrip.Bitmap || !Canvas)
        return;
    int w = GStrip.GlyphWidth;
    int h = GStrip.GlyphHeight;
    // A line tall enough gets the whole glyph, centered: height 11 in a line of 20 starts (20 -
    // 11) / 2 = 4 pixels down.
    if (LineHeight >= h) {
        Canvas->CopyRect(Rect(X, Y + (LineHeight - h) / 2, X + w, Y + (LineHeight - h) / 2 + h),
                         *GStrip.Bitmap, Rect(Number * w, 0, (Number + 1) * w, h));
        return;
    }
    // A lower line shows the middle of the glyph, so that it does not paint over the next line:
    // height 11 in a line of 7 skips the top 2 rows and copies 7.
    int top = (h - LineHeight) / 2;
    Canvas->CopyRect(Rect(X, Y, X + w, Y + LineHeight), *GStrip.Bitmap,
                     Rect(Number * w, top, (Number + 1) * w, top + LineHeight));
}

int TkxInternalImage::GlyphWidth() {
    return GStrip.GlyphWidth;
}
int TkxInternalImage::GlyphHeight() {
    return GStrip.GlyphHeight;
}
int TkxInternalImage::GlyphCount() {
    return GStrip.GlyphCount;
}
int TkxInternalImage::InstanceCount() {
    return GStrip.RefCount;
}
// Still owned by the strip: null without an instance, and not to be kept beyond the last one.
const TBitmap* TkxInternalImage::Bitmap() {
    return GStrip.Bitmap.get();
}
