// The text drawer: draws runs of characters so that every character takes exactly one
// fixed cell, whatever the glyph widths of the font.
//
// TjyFontStock makes the style variants (bold, italic, underline, strike-out) of one base
// font and measures them; TjyFontsInfoManager shares those fonts and measurements between
// all stocks whose base fonts are equal, so several editors with one font make each
// variant once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Classes.h"
#include "platform/DeviceContext.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

TARVO_EXCEPTION(EjyFontStockException, Exception);
TARVO_EXCEPTION(EjyTextDrawerException, Exception);

// A style set's bits are its index into the style table: bold 1, italic 2, underline 4,
// strike-out 8; 16 is the highest index accepted.
constexpr int jyMaxStyleIndex = 16;

struct TStyleFontData {
    HFONT Handle = nullptr; // nullptr until made, and again after the handles are deleted
    int32_t CharWidth = 0;
    int32_t CharHeight = 0;
};

// Fonts and measurements shared by every stock whose base font has this comparison record.
struct TFontsInfoRecord {
    int32_t RefCount = 0;        // stocks holding the record
    int32_t ActivationCount = 0; // stocks using its font handles now
    TLogFont ComparisonLogFont = EmptyLogFont();
    TStyleFontData StyleTable[jyMaxStyleIndex + 1];
};

class TjyFontsInfoManager : public TObject {
public:
    // Releases the records from the last to the first; each must be held by one stock at
    // most. Failed checks go to the application's error box (a destructor cannot raise).
    ~TjyFontsInfoManager() override;
    std::string ClassName() const override { return "TjyFontsInfoManager"; }

    TFontsInfoRecord* AcquireFontsInfo(TFont* Font);
    void ReleaseFontsInfo(TFontsInfoRecord* Info);
    void ActivateFontsInfo(TFontsInfoRecord* Info);
    void DeactivateFontsInfo(TFontsInfoRecord* Info);

    int RecordCount() const { return int(FFontsInfo.size()); }
    TFontsInfoRecord* Records(int Index) const { return FFontsInfo.at(size_t(Index)).get(); }

protected:
    // The font's record with italic, underline and strike-out cleared and the face name
    // zero-padded: fonts that differ only in those share a record; weights do not.
    void GetComparisonLogFont(TFont* Font, TLogFont& LogFont);
    TFontsInfoRecord* LookupFontsInfo(const TLogFont& LogFont);
    TFontsInfoRecord* NewFontsInfo(const TLogFont& LogFont);
    void DeleteFontHandles(TFontsInfoRecord* Info);

private:
    std::vector<std::unique_ptr<TFontsInfoRecord>> FFontsInfo;
};

// The process's manager, made on the first call.
TjyFontsInfoManager* FontsInfoManager();
// Destroys the manager if it exists (done at process exit); the next FontsInfoManager()
// makes a new one.
void FinalizeFontsInfoManager();

class TjyFontStock : public TObject {
public:
    explicit TjyFontStock(TFont* BaseFont);
    ~TjyFontStock() override;
    std::string ClassName() const override { return "TjyFontStock"; }

    virtual HDC AcquireMeasureDC();
    virtual void ReleaseMeasureDC(HDC DC);
    virtual HFONT CreateStyledFont(TFontStyles Style);
    virtual int MeasureFont(HDC DC, int& Height);
    virtual int GetCharWidth();
    virtual int GetCharHeight();
    virtual TStyleFontData* GetStyleData(int Style);
    virtual void SetBaseFont(TFont* Font);
    virtual void SetStyle(TFontStyles Style);
    // Ends this stock's use of the shared font handles; the next SetStyle makes them again.
    virtual void ReleaseFontHandles();

    HFONT CurrentFont() const { return FCurrentFont; }
    TFontsInfoRecord* SharedInfo() const { return FSharedInfo; }
    bool HandlesActive() const { return FHandlesActive; }

protected:
    void ActivateHandles();
    void ReleaseSharedInfo();
    // Measures Font on the measuring DC into Entry's width and height.
    void MeasureStyle(TStyleFontData& Entry, HFONT Font);

    HDC FMeasureDC = nullptr;
    int32_t FMeasureDCRefs = 0;
    TFontsInfoRecord* FSharedInfo = nullptr;
    bool FHandlesActive = false;
    HFONT FCurrentFont = nullptr;
    TStyleFontData* FCurrentStyleData = nullptr;
    TLogFont FBaseLogFont = EmptyLogFont();
};

class TjyTextDrawer : public TObject {
public:
    TjyTextDrawer(TFontStyles BaseStyle, TFont* BaseFont);
    ~TjyTextDrawer() override;
    std::string ClassName() const override { return "TjyTextDrawer"; }

    // The width of one cell: the base style's character width plus the extra spacing.
    virtual int GetCharWidth();
    virtual int GetCharHeight();
    // Sets DC up for drawing (font, colours, extra spacing) on the first call; nested
    // calls on the same DC only count. EndDrawing restores the DC at the outermost end.
    virtual void BeginDrawing(HDC DC);
    virtual void EndDrawing();
    // Glyphs at their own advance.
    virtual void TextOut(int X, int Y, const char* Text, int Length);
    // Every character advances by exactly one cell.
    virtual void ExtTextOut(int X, int Y, uint32_t Options, const TRect* Rect, const char* Text,
                            int Length);
    virtual void SetBaseFont(TFont* Font);
    virtual void SetBaseStyle(TFontStyles Style);
    virtual void SetStyle(TFontStyles Style);
    virtual void SetForeColor(TColor Color);
    virtual void SetBackColor(TColor Color);
    virtual void SetCharExtra(int Value);
    virtual void ReleaseFontHandles();

    TFontStyles BaseStyle() const { return FBaseStyle; }
    TColor ForeColor() const { return FForeColor; }
    TColor BackColor() const { return FBackColor; }
    HDC TargetDC() const { return FTargetDC; }
    int DrawNesting() const { return FDrawNesting; }
    int SpacingLength() const { return FSpacingLength; }
    const int* Spacing() const { return FSpacing.get(); }
    TjyFontStock* Stock() const { return FStock; }

protected:
    virtual void FreeSpacingArray();
    virtual void SelectCurrentFont();
    virtual void ApplyCharExtra(int Value);

private:
    void GrowSpacingArray(int Length);

    HDC FTargetDC = nullptr;
    int32_t FSavedState = 0;
    TjyFontStock* FStock = nullptr; // owned
    TFontStyles FBaseStyle;
    int32_t FBaseCharWidth = 0;
    int32_t FBaseCharHeight = 0;
    HFONT FCurrentFont = nullptr;
    std::unique_ptr<int[]> FSpacing;
    int32_t FSpacingLength = 0;
    TColor FForeColor = clWindowText;
    TColor FBackColor = clWindow;
    int32_t FExtraSpacing = 0;
    int32_t FDrawNesting = 0;
};
