// Fonts (and, later, the canvas and bitmaps).
#pragma once

#include <string>

#include "platform/Classes.h"
#include "platform/Types.h"

// Logical pixels per inch of the screen; sizes in points convert through it.
constexpr int ScreenPixelsPerInch = 96;

class TFont : public TPersistent {
public:
    TFont();
    std::string ClassName() const override { return "TFont"; }
    void Assign(TPersistent* Source) override;

    const std::string& GetName() const { return FName; }
    void SetName(const std::string& Value);
    // Negative: character height in pixels; positive: cell height.
    int GetHeight() const { return FHeight; }
    void SetHeight(int Value);
    // Points, derived from the height at ScreenPixelsPerInch.
    int GetSize() const;
    void SetSize(int Value);
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TFontPitch GetPitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    int GetCharset() const { return FCharset; }
    void SetCharset(int Value);

    bool operator==(const TFont& Other) const;

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    std::string FName = "MS Sans Serif";
    int FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    TFontPitch FPitch = fpDefault;
    int FCharset = DEFAULT_CHARSET;
};
