// Small classes the editor control is built from: the gutter settings, the colours of
// selected text and the strip of bookmark glyphs.
#pragma once

#include <string>

#include "platform/Canvas.h"
#include "platform/Classes.h"
#include "platform/Events.h"
#include "platform/Types.h"

// The gutter at the left of the editor: visibility, colour, width, line numbers and their
// format. The setters fire OnChange when a value really changes (Cursor never does).
class TkxGutter : public TPersistent {
public:
    TkxGutter() = default;
    std::string ClassName() const override { return "TkxGutter"; }
    // From another gutter: every setting but Cursor and UseFontStyle, then one OnChange.
    void Assign(TPersistent* Source) override;

    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Value) { FCursor = Value; }
    // Clamped to 2..12; also resets the digits in use.
    int GetDigitCount() const { return FDigitCount; }
    void SetDigitCount(int Value);
    bool GetLeadingZeros() const { return FLeadingZeros; }
    void SetLeadingZeros(bool Value);
    // Offsets and Width are at least 0.
    int GetLeftOffset() const { return FLeftOffset; }
    void SetLeftOffset(int Value);
    int GetRightOffset() const { return FRightOffset; }
    void SetRightOffset(int Value);
    bool GetShowLineNumbers() const { return FShowLineNumbers; }
    void SetShowLineNumbers(bool Value);
    bool GetUseFontStyle() const { return FUseFontStyle; }
    void SetUseFontStyle(bool Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    int GetWidth() const { return FWidth; }
    void SetWidth(int Value);
    bool GetZeroStart() const { return FZeroStart; }
    void SetZeroStart(bool Value);
    // The digit positions the numbers take now (DigitCount or more while auto-sizing).
    int GetDigitsInUse() const { return FDigitsInUse; }

    // Widens the number field to the digits of the last line number while auto-sizing
    // numbers are shown; otherwise goes back to DigitCount (without an event).
    void FitDigitCount(int LineCount);
    // The number of Line, right-aligned in the digits in use (never cut).
    std::string LineNumberText(int Line) const;
    // The width in pixels with cells of CharWidth; 0 when hidden.
    int GetGutterWidth(int CharWidth) const;
    // The same for a text of LineCount lines: while numbers are shown, also wide enough for
    // every digit of the last line's number, which LineNumberText never cuts.
    int GetGutterWidth(int CharWidth, int LineCount) const;

    TNotifyEvent OnChange;

private:
    void Changed();
    // The digits of the last line's number (a minus sign counts as one).
    int LastNumberDigits(int LineCount) const;

    TColor FColor = clBtnFace;
    int FWidth = 30;
    bool FShowLineNumbers = false;
    int FDigitCount = 4;
    bool FLeadingZeros = false;
    bool FZeroStart = false;
    int FLeftOffset = 16;
    int FRightOffset = 2;
    TCursor FCursor = crDefault;
    bool FVisible = true;
    bool FUseFontStyle = false;
    bool FAutoSize = false;
    int FDigitsInUse = 4;
};

// The colours of selected text.
class TkxSelectedColor : public TPersistent {
public:
    TkxSelectedColor() = default;
    std::string ClassName() const override { return "TkxSelectedColor"; }

    TColor GetBackground() const { return FBackground; }
    void SetBackground(TColor Value);
    TColor GetForeground() const { return FForeground; }
    void SetForeground(TColor Value);

    TNotifyEvent OnChange;

private:
    TColor FBackground = clHighlight;
    TColor FForeground = clHighlightText;
};

// The strip of bookmark glyphs, loaded once per process and shared by every instance.
class TkxInternalImage : public TObject {
public:
    // Loads the named bitmap resource when this is the only instance; a missing resource
    // raises EResNotFound.
    TkxInternalImage(const std::string& ResourceName, int Count);
    ~TkxInternalImage() override;
    std::string ClassName() const override { return "TkxInternalImage"; }

    // Copies glyph Number to (X, Y), centred in a line of LineHeight pixels or cut to its
    // middle band when the line is lower; numbers outside the strip draw nothing.
    void DrawGlyph(TCanvas* Canvas, int Number, int X, int Y, int LineHeight) const;

    static int GlyphWidth();
    static int GlyphHeight();
    static int GlyphCount();
    static int InstanceCount();
    static const TBitmap* Bitmap();
};
