/*
 * Draws text for the editor in fixed-width cells with fonts shared between drawers. A drawer asks
 * its stock for a style; the stock looks in a process-wide record keyed by the base font, and
 * creates and measures the font only when that record has no handle for the style. Two counts
 * govern a record: references keep it in the manager, activations keep its font handles alive, so
 * a stock must deactivate before it releases. Colours, font and spacing set outside BeginDrawing
 * and EndDrawing are only remembered, and reach the DC when the outermost BeginDrawing attaches
 * it.
 */
#include "editor/uTextDrawer.h"

#include <cstdlib>
#include <cstring>

#include "platform/Controls.h"

namespace {

const char* const SBaseFontMissing = "SetBaseFont: 'Value' must be specified.";

// A destructor cannot raise: a failed check there goes to the application's error box.
#define TARVO_DESTRUCTOR_ASSERT(cond)                                                              \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            try {                                                                                  \
                ::AssertionFailed(__FILE__, __LINE__);                                             \
            } catch (...) {                                                                        \
                HandleEntryPointException();                                                       \
            }                                                                                      \
        }                                                                                          \
    } while (0)

TjyFontsInfoManager* GFontsInfoManager = nullptr;

// Unit finalization: destroys the manager at process exit.
struct TFontsInfoManagerFinalizer {
    ~TFontsInfoManagerFinalizer() { FinalizeFontsInfoManager(); }
} GFontsInfoManagerFinalizer;

// The bits of the style set serve directly as the index into StyleTable, so each combination of
// styles has its own entry.
int StyleIndex(TFontStyles Style) {
    return int(Style.Bits());
}

} // namespace

// ---- TjyFontsInfoManager ---------------------------------------------------

TjyFontsInfoManager* FontsInfoManager() {
    if (!GFontsInfoManager)
        GFontsInfoManager = new TjyFontsInfoManager;
    return GFontsInfoManager;
}

void FinalizeFontsInfoManager() {
    TjyFontsInfoManager* manager = GFontsInfoManager;
    delete manager;
}

// The global pointer is cleared first, so that a later FontsInfoManager() builds a new manager
// instead of returning this one.
TjyFontsInfoManager::~TjyFontsInfoManager() {
    if (GFontsInfoManager == this)
        GFontsInfoManager = nullptr;
    for (size_t i = FFontsInfo.size(); i-- > 0;) {
        TFontsInfoRecord* info = FFontsInfo[i].get();
        TARVO_DESTRUCTOR_ASSERT(info->RefCount == 1);
        TARVO_DESTRUCTOR_ASSERT(info->ActivationCount < info->RefCount);
        DeleteFontHandles(info);
    }
    FFontsInfo.clear();
}

// Builds the lookup key. Italic, underline and strike-out are zeroed because one record holds
// those variants in its StyleTable; the weight stays in the key.
void TjyFontsInfoManager::GetComparisonLogFont(TFont* Font, TLogFont& LogFont) {
    LogFont = LogFontOf(*Font);
    LogFont.lfItalic = 0;
    LogFont.lfUnderline = 0;
    LogFont.lfStrikeOut = 0;
    // Keys are compared byte by byte, so whatever follows the end of the face name must be zero,
    // or equal names could fail to match.
    size_t used = strnlen(LogFont.lfFaceName, LF_FACESIZE);
    std::memset(LogFont.lfFaceName + used, 0, LF_FACESIZE - used);
}

TFontsInfoRecord* TjyFontsInfoManager::LookupFontsInfo(const TLogFont& LogFont) {
    for (const auto& info : FFontsInfo)
        if (std::memcmp(&info->ComparisonLogFont, &LogFont, sizeof LogFont) == 0)
            return info.get();
    return nullptr;
}

// The list holds owning pointers, so the returned address stays valid when the list grows; it ends
// when ReleaseFontsInfo erases the record.
TFontsInfoRecord* TjyFontsInfoManager::NewFontsInfo(const TLogFont& LogFont) {
    auto info = std::make_unique<TFontsInfoRecord>();
    info->ComparisonLogFont = LogFont;
    FFontsInfo.push_back(std::move(info));
    return FFontsInfo.back().get();
}

// Each call adds a reference, also when the record already existed, and needs its own
// ReleaseFontsInfo.
TFontsInfoRecord* TjyFontsInfoManager::AcquireFontsInfo(TFont* Font) {
    TARVO_ASSERT(Font != nullptr);
    TLogFont lf;
    GetComparisonLogFont(Font, lf);
    TFontsInfoRecord* info = LookupFontsInfo(lf);
    if (!info)
        info = NewFontsInfo(lf);
    ++info->RefCount;
    return info;
}

void TjyFontsInfoManager::ReleaseFontsInfo(TFontsInfoRecord* Info) {
    TARVO_ASSERT(Info != nullptr);
    // The holder that is leaving must not still count as active. With two active stocks the counts
    // are 2 and 2, and a release is refused; after one deactivates they are 1 and 2, and it
    // passes.
    if (Info->ActivationCount >= Info->RefCount)
        throw EAssertionFailed(Format("Call DeactivateFontsInfo before calling this. (%s, line %d)",
                                      ExtractFileName(__FILE__).c_str(), __LINE__));
    if (Info->RefCount >= 2) {
        --Info->RefCount;
        return;
    }
    // This was the last reference. The check above then allows only an activation count below 1,
    // so the handles were already deleted by DeactivateFontsInfo and the record can simply go.
    for (auto it = FFontsInfo.begin(); it != FFontsInfo.end(); ++it)
        if (it->get() == Info) {
            FFontsInfo.erase(it);
            return;
        }
}

void TjyFontsInfoManager::ActivateFontsInfo(TFontsInfoRecord* Info) {
    ++Info->ActivationCount;
}

void TjyFontsInfoManager::DeactivateFontsInfo(TFontsInfoRecord* Info) {
    // The test sees the count before the decrement: going from 2 to 1 keeps the handles for the
    // other user, going from 1 to 0 deletes them.
    if (Info->ActivationCount-- == 1)
        DeleteFontHandles(Info);
}

void TjyFontsInfoManager::DeleteFontHandles(TFontsInfoRecord* Info) {
    for (TStyleFontData& entry : Info->StyleTable)
        if (entry.Handle) {
            DeleteObject(entry.Handle);
            // Clearing the handle marks the entry as not created, which makes the next
            // TjyFontStock::SetStyle build and measure the font again.
            entry.Handle = nullptr;
        }
}

// ---- TjyFontStock ----------------------------------------------------------

TjyFontStock::TjyFontStock(TFont* BaseFont) {
    SetBaseFont(BaseFont);
}

TjyFontStock::~TjyFontStock() {
    try {
        ReleaseSharedInfo();
    } catch (...) {
        HandleEntryPointException();
    }
    TARVO_DESTRUCTOR_ASSERT(FMeasureDCRefs == 0);
}

// Nested calls share one screen DC: the first gets it, and the matching last ReleaseMeasureDC
// gives it back.
HDC TjyFontStock::AcquireMeasureDC() {
    if (FMeasureDCRefs == 0) {
        TARVO_ASSERT(FMeasureDC == nullptr);
        FMeasureDC = GetScreenDC();
    }
    ++FMeasureDCRefs;
    return FMeasureDC;
}

void TjyFontStock::ReleaseMeasureDC(HDC DC) {
    if (--FMeasureDCRefs > 0)
        return;
    TARVO_ASSERT(DC == FMeasureDC);
    ReleaseScreenDC(FMeasureDC);
    FMeasureDC = nullptr;
}

// Sets all four style fields on each call, because FBaseLogFont is reused and would otherwise
// carry over the previous style.
HFONT TjyFontStock::CreateStyledFont(TFontStyles Style) {
    FBaseLogFont.lfWeight = Style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    FBaseLogFont.lfItalic = Style.Contains(fsItalic) ? 1 : 0;
    FBaseLogFont.lfUnderline = Style.Contains(fsUnderline) ? 1 : 0;
    FBaseLogFont.lfStrikeOut = Style.Contains(fsStrikeOut) ? 1 : 0;
    return CreateFontIndirect(FBaseLogFont);
}

int TjyFontStock::MeasureFont(HDC DC, int& Height) {
    TTextMetric tm;
    DC->GetTextMetrics(tm);
    TABC abc;
    // The cell width is the full advance of 'M' plus the overhang: A = 1, B = 8, C = 1 and
    // overhang 0 give 10.
    int width = DC->GetCharABCWidths('M', 'M', &abc)
                    ? abc.abcA + abc.abcB + abc.abcC + tm.tmOverhang
                    : tm.tmAveCharWidth; // fonts without glyph metrics
    Height = std::abs(tm.tmHeight);
    return width;
}

int TjyFontStock::GetCharWidth() {
    return FCurrentStyleData ? FCurrentStyleData->CharWidth : 0;
}

int TjyFontStock::GetCharHeight() {
    return FCurrentStyleData ? FCurrentStyleData->CharHeight : 0;
}

TStyleFontData* TjyFontStock::GetStyleData(int Style) {
    return &FSharedInfo->StyleTable[Style];
}

void TjyFontStock::SetBaseFont(TFont* Font) {
    if (!Font)
        throw EjyFontStockException(SBaseFontMissing);
    // The new record is acquired before the old one is released, so the two can be compared and a
    // failure here leaves the stock as it was.
    TFontsInfoRecord* info = FontsInfoManager()->AcquireFontsInfo(Font);
    if (info == FSharedInfo) {
        // Same record: only the surplus reference goes back. The current style is left alone, even
        // if Font has another one.
        FontsInfoManager()->ReleaseFontsInfo(info);
        return;
    }
    ReleaseSharedInfo();
    FSharedInfo = info;
    FBaseLogFont = info->ComparisonLogFont;
    SetStyle(Font->GetStyle());
}

void TjyFontStock::SetStyle(TFontStyles Style) {
    TARVO_ASSERT(StyleIndex(Style) <= jyMaxStyleIndex);
    // Activation comes before any handle is used or created, so that another stock's deactivation
    // cannot delete the handles this one relies on.
    ActivateHandles();
    TStyleFontData* entry = GetStyleData(StyleIndex(Style));
    if (entry == FCurrentStyleData)
        return;
    FCurrentStyleData = entry;
    if (entry->Handle) {
        FCurrentFont = entry->Handle;
        return;
    }
    HFONT font = CreateStyledFont(Style);
    try {
        MeasureStyle(*entry, font);
    } catch (...) {
        // The font is not in the table yet, so nobody else would delete it. The current entry is
        // reset too; otherwise the next call for this style would return early without a font.
        DeleteObject(font);
        FCurrentStyleData = nullptr;
        FCurrentFont = nullptr;
        throw;
    }
    entry->Handle = font;
    FCurrentFont = font;
}

void TjyFontStock::MeasureStyle(TStyleFontData& Entry, HFONT Font) {
    HDC dc = AcquireMeasureDC();
    HFONT previous = dc->SelectObject(Font);
    try {
        Entry.CharWidth = MeasureFont(dc, Entry.CharHeight);
    } catch (...) {
        dc->SelectObject(previous);
        ReleaseMeasureDC(dc);
        throw;
    }
    // The old font goes back before the DC is released, so the DC no longer holds a font that the
    // caller may delete.
    dc->SelectObject(previous);
    ReleaseMeasureDC(dc);
}

// Gives up the handles but keeps the shared record, so a later SetStyle can activate it and create
// the fonts again.
void TjyFontStock::ReleaseFontHandles() {
    if (!FHandlesActive)
        return;
    FontsInfoManager()->DeactivateFontsInfo(FSharedInfo);
    FHandlesActive = false;
    // The current handle may be deleted now; the next SetStyle selects afresh.
    FCurrentStyleData = nullptr;
    FCurrentFont = nullptr;
}

void TjyFontStock::ActivateHandles() {
    if (FHandlesActive)
        return;
    FontsInfoManager()->ActivateFontsInfo(FSharedInfo);
    FHandlesActive = true;
}

void TjyFontStock::ReleaseSharedInfo() {
    if (!FSharedInfo)
        return;
    // Deactivation must come first, since ReleaseFontsInfo raises when the activations are not
    // below the references.
    ReleaseFontHandles();
    TFontsInfoRecord* info = FSharedInfo;
    FSharedInfo = nullptr;
    FCurrentStyleData = nullptr;
    FCurrentFont = nullptr;
    FontsInfoManager()->ReleaseFontsInfo(info);
}

// ---- TjyTextDrawer ---------------------------------------------------------

TjyTextDrawer::TjyTextDrawer(TFontStyles BaseStyle, TFont* BaseFont)
    : FStock(new TjyFontStock(BaseFont)), FBaseStyle(BaseStyle) {
    try {
        SetBaseFont(BaseFont);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the stock is deleted here.
        delete FStock;
        throw;
    }
    FForeColor = clWindowText;
    FBackColor = clWindow;
}

TjyTextDrawer::~TjyTextDrawer() {
    delete FStock;
    FreeSpacingArray();
}

void TjyTextDrawer::FreeSpacingArray() {
    FSpacing.reset();
    FSpacingLength = 0;
}

void TjyTextDrawer::SelectCurrentFont() {
    if (FTargetDC)
        FTargetDC->SelectObject(FCurrentFont);
}

void TjyTextDrawer::ApplyCharExtra(int Value) {
    if (FTargetDC)
        FTargetDC->SetTextCharacterExtra(Value);
}

int TjyTextDrawer::GetCharWidth() {
    return FBaseCharWidth + FExtraSpacing;
}

int TjyTextDrawer::GetCharHeight() {
    return FBaseCharHeight;
}

// Calls may nest on the same DC; only the first saves its state and applies the remembered font,
// colours and spacing. Each call needs its EndDrawing.
void TjyTextDrawer::BeginDrawing(HDC DC) {
    if (DC != FTargetDC) {
        TARVO_ASSERT(FTargetDC == nullptr && DC != nullptr && FDrawNesting == 0);
        FTargetDC = DC;
        FSavedState = DC->SaveDC();
        SelectCurrentFont();
        DC->SetTextColor(ColorToRGB(FForeColor));
        DC->SetBkColor(ColorToRGB(FBackColor));
        ApplyCharExtra(FExtraSpacing);
    } else {
        TARVO_ASSERT(FTargetDC != nullptr);
    }
    ++FDrawNesting;
}

void TjyTextDrawer::EndDrawing() {
    TARVO_ASSERT(FDrawNesting > 0);
    if (--FDrawNesting > 0)
        return;
    // Restoring the saved state undoes the font, colours and spacing chosen while drawing.
    if (FTargetDC)
        FTargetDC->RestoreDC(FSavedState);
    FSavedState = 0;
    FTargetDC = nullptr;
    FDrawNesting = 0;
}

void TjyTextDrawer::TextOut(int X, int Y, const char* Text, int Length) {
    if (FTargetDC)
        FTargetDC->TextOut(X, Y, Text, Length);
}

void TjyTextDrawer::GrowSpacingArray(int Length) {
    // Rounds up to a multiple of 64 that is always above Length: 100 gives 128, and 64 also gives
    // 128.
    int newLength = (Length & ~63) + 64;
    auto grown = std::make_unique<int[]>(size_t(newLength));
    // Old entries can be kept because the array is dropped whenever the cell width changes, so
    // they equal the width filled in below.
    if (FSpacingLength > 0)
        std::memcpy(grown.get(), FSpacing.get(), size_t(FSpacingLength) * sizeof(int));
    int width = GetCharWidth();
    for (int i = FSpacingLength; i < newLength; ++i)
        grown[size_t(i)] = width;
    FSpacing = std::move(grown);
    FSpacingLength = newLength;
}

void TjyTextDrawer::ExtTextOut(int X, int Y, uint32_t Options, const TRect* Rect, const char* Text,
                               int Length) {
    // The array gives each character the same advance, which keeps styles with other glyph widths
    // on the cell grid.
    if (FSpacingLength < Length)
        GrowSpacingArray(Length);
    if (FTargetDC)
        FTargetDC->ExtTextOut(X, Y, Options, Rect, Text, Length, FSpacing.get());
}

void TjyTextDrawer::SetBaseFont(TFont* Font) {
    if (!Font)
        throw EjyTextDrawerException(SBaseFontMissing);
    FreeSpacingArray();
    FStock->SetBaseFont(Font);
    // The cell size is measured in the base style, whatever style Font has; only afterwards is the
    // font's own style selected for drawing.
    FStock->SetStyle(FBaseStyle);
    FBaseCharWidth = FStock->GetCharWidth();
    FBaseCharHeight = FStock->GetCharHeight();
    SetStyle(Font->GetStyle());
}

// Changes the cell size only; the font used for drawing stays until the next SetStyle.
void TjyTextDrawer::SetBaseStyle(TFontStyles Style) {
    if (Style == FBaseStyle)
        return;
    FBaseStyle = Style;
    FreeSpacingArray();
    FStock->SetStyle(Style);
    FBaseCharWidth = FStock->GetCharWidth();
    FBaseCharHeight = FStock->GetCharHeight();
}

void TjyTextDrawer::SetStyle(TFontStyles Style) {
    FStock->SetStyle(Style);
    FCurrentFont = FStock->CurrentFont();
    SelectCurrentFont();
}

void TjyTextDrawer::SetForeColor(TColor Color) {
    if (Color == FForeColor)
        return;
    FForeColor = Color;
    if (FTargetDC)
        FTargetDC->SetTextColor(ColorToRGB(Color));
}

void TjyTextDrawer::SetBackColor(TColor Color) {
    if (Color == FBackColor)
        return;
    FBackColor = Color;
    if (FTargetDC)
        FTargetDC->SetBkColor(ColorToRGB(Color));
}

void TjyTextDrawer::SetCharExtra(int Value) {
    if (Value == FExtraSpacing)
        return;
    FExtraSpacing = Value;
    // The advances filled so far hold the old cell width.
    FreeSpacingArray();
    ApplyCharExtra(Value);
}

// The cell size survives, but SetStyle must be called before text is drawn again.
void TjyTextDrawer::ReleaseFontHandles() {
    FStock->ReleaseFontHandles();
    // The DC must not keep a font that may be deleted now.
    FCurrentFont = nullptr;
    SelectCurrentFont();
}
