/*
 * Holds a font's attributes and reports changes through OnChange. The setters and Assign leave
 * equal values alone, so the event fires on a real change. Size is not stored: it is converted
 * from and to the height.
 */
#include "platform/Graphics.h"

#include <cmath>

TFont::TFont() = default;

void TFont::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TFont*>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    // Covers assigning a font to itself. Past this point the fields are written directly, so
    // several differences raise one OnChange.
    if (*this == *other)
        return;
    FName = other->FName;
    FHeight = other->FHeight;
    FStyle = other->FStyle;
    FColor = other->FColor;
    FPitch = other->FPitch;
    FCharset = other->FCharset;
    Changed();
}

bool TFont::operator==(const TFont& Other) const {
    return FName == Other.FName && FHeight == Other.FHeight && FStyle == Other.FStyle &&
           FColor == Other.FColor && FPitch == Other.FPitch && FCharset == Other.FCharset;
}

namespace {

int MulDivRound(int A, int B, int C) {
    // Doubles keep the product from overflowing an int; halves round away from zero.
    return int(std::lround(double(A) * double(B) / double(C)));
}

} // namespace

int TFont::GetSize() const {
    return -MulDivRound(FHeight, 72, ScreenPixelsPerInch);
}

void TFont::SetSize(int Value) {
    // 8 points give -lround(8 * 96 / 72) = -11, negative because it means character height;
    // GetSize turns -11 back into 8 (8.25 rounded).
    SetHeight(-MulDivRound(Value, ScreenPixelsPerInch, 72));
}

#define TFONT_SETTER(Setter, Field, Type)                                                          \
    void TFont::Setter(Type Value) {                                                               \
        if (Field == Value)                                                                        \
            return;                                                                                \
        Field = Value;                                                                             \
        Changed();                                                                                 \
    }

TFONT_SETTER(SetName, FName, const std::string&)
TFONT_SETTER(SetHeight, FHeight, int)
TFONT_SETTER(SetStyle, FStyle, TFontStyles)
TFONT_SETTER(SetColor, FColor, TColor)
TFONT_SETTER(SetPitch, FPitch, TFontPitch)
TFONT_SETTER(SetCharset, FCharset, int)

#undef TFONT_SETTER

void TFont::Changed() {
    OnChange(this);
}
