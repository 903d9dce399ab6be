/*
 * Checks the gutter's settings and widths, the selected-colour pair and the glyph strip that
 * internal images share. Settings tests bind a counter to OnChange, run setters and compare both
 * the values and the number of notifications, setting the counter back to zero after setup steps
 * that fire too. Width tests build on the digit count: setters and line-count fits choose the
 * digits in use, which the number texts and pixel widths then follow. Image tests read a bitmap
 * and an instance count that are static to the process, so each one must destroy its images before
 * the next test starts.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/kxSupportClasses.h"
#include "platform/Resources.h"
#include "platform/headless/HeadlessDeviceContext.h"

namespace {

// The event is bound to the address of a counter, so the counter must stay in place for as long as
// the watched object can fire.
struct TChangeCounter {
    int Count = 0;
    void Changed(TObject*) { ++Count; }
};

TkxGutter* Watched(TkxGutter& G, TChangeCounter& C) {
    G.OnChange = TNotifyEvent::Bind<&TChangeCounter::Changed>(&C);
    return &G;
}

} // namespace

TEST(Gutter, InitialValues) {
    TkxGutter g;
    EXPECT_FALSE(g.GetAutoSize());
    EXPECT_EQ(g.GetColor(), clBtnFace);
    EXPECT_EQ(g.GetCursor(), crDefault);
    EXPECT_EQ(g.GetDigitCount(), 4);
    EXPECT_EQ(g.GetDigitsInUse(), 4);
    EXPECT_FALSE(g.GetLeadingZeros());
    EXPECT_EQ(g.GetLeftOffset(), 16);
    EXPECT_EQ(g.GetRightOffset(), 2);
    EXPECT_FALSE(g.GetShowLineNumbers());
    EXPECT_FALSE(g.GetUseFontStyle());
    EXPECT_TRUE(g.GetVisible());
    EXPECT_EQ(g.GetWidth(), 30);
    EXPECT_FALSE(g.GetZeroStart());
}

TEST(Gutter, SettersClampAndFireOnlyOnChange) {
    TkxGutter g;
    TChangeCounter changes;
    Watched(g, changes);
    // 1 is raised to the lower limit 2. That differs from the initial 4, so it counts as the first
    // change, and the digits in use follow at once.
    g.SetDigitCount(1);
    EXPECT_EQ(g.GetDigitCount(), 2);
    EXPECT_EQ(g.GetDigitsInUse(), 2);
    g.SetDigitCount(20);
    EXPECT_EQ(g.GetDigitCount(), 12);
    g.SetDigitCount(13); // clamps to the value already there
    g.SetWidth(-5);
    EXPECT_EQ(g.GetWidth(), 0);
    // Clamps to 0, which is already the width. The comparison has to be made after clamping, or
    // this call would fire.
    g.SetWidth(-1);
    g.SetLeftOffset(-3);
    EXPECT_EQ(g.GetLeftOffset(), 0);
    g.SetRightOffset(-3);
    EXPECT_EQ(g.GetRightOffset(), 0);
    // The five are digit count to 2 and to 12, width to 0, left offset to 0 and right offset to 0.
    EXPECT_EQ(changes.Count, 5);
    changes.Count = 0;
    g.SetVisible(true);
    g.SetColor(clBtnFace);
    g.SetShowLineNumbers(true);
    g.SetShowLineNumbers(true);
    g.SetAutoSize(true);
    g.SetLeadingZeros(true);
    g.SetZeroStart(true);
    g.SetUseFontStyle(true);
    g.SetCursor(crIBeam);
    EXPECT_EQ(g.GetCursor(), crIBeam);
    // The five are the first SetShowLineNumbers, AutoSize, LeadingZeros, ZeroStart and
    // UseFontStyle. Visible and the colour were given their initial values.
    EXPECT_EQ(changes.Count, 5) << "unchanged values and the cursor fire nothing";
}

TEST(Gutter, FitDigitCountFollowsTheLineCount) {
    TkxGutter g;
    TChangeCounter changes;
    Watched(g, changes);
    g.SetShowLineNumbers(true);
    g.SetAutoSize(true);
    // The two setters above have fired already; from here on only the fits are counted.
    changes.Count = 0;
    g.FitDigitCount(12345);
    EXPECT_EQ(g.GetDigitsInUse(), 5);
    // 12000 needs five digits just like 12345, so the digits in use stay and no second event
    // comes.
    g.FitDigitCount(12000);
    EXPECT_EQ(changes.Count, 1);
    g.FitDigitCount(12);
    EXPECT_EQ(g.GetDigitsInUse(), 4) << "never below DigitCount";
    g.SetZeroStart(true);
    g.FitDigitCount(10000);
    EXPECT_EQ(g.GetDigitsInUse(), 4) << "9999 has four digits";
    g.FitDigitCount(10001);
    EXPECT_EQ(g.GetDigitsInUse(), 5);
    // turning auto-size off keeps the width until the next fit
    changes.Count = 0;
    g.SetAutoSize(false);
    EXPECT_EQ(g.GetDigitsInUse(), 5);
    // With auto-size off the fit ignores the line count: it falls back to DigitCount, 4, although
    // 10001 lines would need five digits, and it does so silently.
    g.FitDigitCount(10001);
    EXPECT_EQ(g.GetDigitsInUse(), 4);
    EXPECT_EQ(changes.Count, 1) << "only the AutoSize setter fired";
}

TEST(Gutter, LineNumberTexts) {
    TkxGutter g;
    EXPECT_EQ(g.LineNumberText(7), "   7");
    // The digits in use are a minimum width for padding; a longer number is written in full, never
    // cut.
    EXPECT_EQ(g.LineNumberText(12345), "12345");
    g.SetZeroStart(true);
    // ZeroStart subtracts one from the line passed in, so callers keep counting lines from 1.
    EXPECT_EQ(g.LineNumberText(1), "   0");
    g.SetLeadingZeros(true);
    EXPECT_EQ(g.LineNumberText(1), "0000");
    g.SetZeroStart(false);
    EXPECT_EQ(g.LineNumberText(7), "0007");
    EXPECT_EQ(g.LineNumberText(12345), "12345");
    // DigitCount also sets the digits in use while auto-size is off, so the padding shrinks from
    // four places to two.
    g.SetDigitCount(2);
    EXPECT_EQ(g.LineNumberText(3), "03");
}

TEST(Gutter, WidthInPixels) {
    TkxGutter g;
    // Without line numbers the set width, 30, is used and the character width of 9 has no effect.
    EXPECT_EQ(g.GetGutterWidth(9), 30);
    g.SetShowLineNumbers(true);
    // The 20 is the left offset 16, the right offset 2 and a further 2 pixels; four digits of 9
    // pixels bring it to 56.
    EXPECT_EQ(g.GetGutterWidth(9), 20 + 4 * 9);
    g.SetAutoSize(true);
    g.FitDigitCount(123456);
    EXPECT_EQ(g.GetGutterWidth(8), 16 + 2 + 6 * 8 + 2);
    g.SetVisible(false);
    EXPECT_EQ(g.GetGutterWidth(8), 0);
}

TEST(Gutter, WidthForALineCountHoldsTheLastNumber) {
    struct TCase {
        const char* Name;
        bool Numbers, ZeroStart, AutoSized, Visible;
        int Lines;
        int Width; // with cells of 8 pixels
    };
    // Expected widths use the larger of the digits in use and the digits of the last number. For
    // example, 126230 lines need six digits, 20 + 48 = 68, while 10000 lines from zero end at 9999
    // and stay at 20 + 32 = 52. Auto-size is off in each case when the width is asked for, so the
    // line count alone has to widen the gutter.
    const TCase cases[] = {
        {"one line", true, false, false, true, 1, 20 + 4 * 8},
        {"9999 lines", true, false, false, true, 9999, 20 + 4 * 8},
        {"10000 lines", true, false, false, true, 10000, 20 + 5 * 8},
        {"126230 lines", true, false, false, true, 126230, 20 + 6 * 8},
        {"10000 lines from zero", true, true, false, true, 10000, 20 + 4 * 8},
        {"10001 lines from zero", true, true, false, true, 10001, 20 + 5 * 8},
        {"auto-sized to 6 digits, 12 lines", true, false, true, true, 12, 20 + 6 * 8},
        {"no numbers", false, false, false, true, 126230, 30},
        {"hidden", true, false, false, false, 126230, 0},
    };
    for (const TCase& c : cases) {
        TkxGutter g;
        g.SetShowLineNumbers(c.Numbers);
        // Auto-size is on just long enough to raise the digits in use to six. Switching it off
        // keeps them, so the case shows that 12 lines do not narrow the gutter.
        if (c.AutoSized) {
            g.SetAutoSize(true);
            g.FitDigitCount(123456);
            g.SetAutoSize(false);
        }
        g.SetZeroStart(c.ZeroStart);
        g.SetVisible(c.Visible);
        EXPECT_EQ(g.GetGutterWidth(8, c.Lines), c.Width) << c.Name;
    }
}

TEST(Gutter, AssignCopiesAllButCursorAndFontStyleAndFiresOnce) {
    // Each value set here differs from a new gutter's, so a property that Assign leaves out shows
    // up in the checks below.
    TkxGutter source;
    source.SetColor(clRed);
    source.SetVisible(false);
    source.SetWidth(44);
    source.SetShowLineNumbers(true);
    source.SetLeadingZeros(true);
    source.SetZeroStart(true);
    source.SetLeftOffset(3);
    source.SetDigitCount(6);
    source.SetRightOffset(5);
    source.SetCursor(crHandPoint);
    source.SetUseFontStyle(true);
    TkxGutter g;
    TChangeCounter changes;
    Watched(g, changes);
    g.Assign(&source);
    // Nine properties set above are taken over, yet the listener hears of the copy once and not
    // once for each property.
    EXPECT_EQ(changes.Count, 1);
    EXPECT_EQ(g.GetColor(), clRed);
    EXPECT_FALSE(g.GetVisible());
    EXPECT_EQ(g.GetWidth(), 44);
    EXPECT_TRUE(g.GetShowLineNumbers());
    EXPECT_TRUE(g.GetLeadingZeros());
    EXPECT_TRUE(g.GetZeroStart());
    EXPECT_EQ(g.GetLeftOffset(), 3);
    EXPECT_EQ(g.GetDigitCount(), 6);
    EXPECT_EQ(g.GetDigitsInUse(), 6);
    EXPECT_EQ(g.GetRightOffset(), 5);
    EXPECT_EQ(g.GetCursor(), crDefault);
    EXPECT_FALSE(g.GetUseFontStyle());
    TkxSelectedColor other;
    // Neither another class nor null is taken as a source; both end in the same conversion error.
    EXPECT_THROW(g.Assign(&other), EConvertError);
    EXPECT_THROW(g.Assign(nullptr), EConvertError);
}

TEST(SelectedColor, DefaultsAndChanges) {
    TkxSelectedColor c;
    TChangeCounter changes;
    c.OnChange = TNotifyEvent::Bind<&TChangeCounter::Changed>(&changes);
    EXPECT_EQ(c.GetBackground(), clHighlight);
    EXPECT_EQ(c.GetForeground(), clHighlightText);
    c.SetBackground(clHighlight);
    c.SetForeground(clWhite);
    c.SetForeground(clWhite);
    c.SetBackground(clNavy);
    EXPECT_EQ(c.GetForeground(), clWhite);
    EXPECT_EQ(c.GetBackground(), clNavy);
    // Only the first white and the navy count; setting a colour that is already there fires
    // nothing.
    EXPECT_EQ(changes.Count, 2);
}

TEST(InternalImage, StripIsLoadedOncePerProcess) {
    // Holds only if no earlier test in the process left an image alive.
    ASSERT_EQ(TkxInternalImage::InstanceCount(), 0);
    {
        TkxInternalImage a("kxeInternalImages", 10);
        const TBitmap* bitmap = TkxInternalImage::Bitmap();
        ASSERT_NE(bitmap, nullptr);
        TkxInternalImage b("kxeInternalImages", 10);
        // The same address shows that the second image joined the loaded strip instead of loading
        // its own.
        EXPECT_EQ(TkxInternalImage::Bitmap(), bitmap);
        EXPECT_EQ(TkxInternalImage::InstanceCount(), 2);
        EXPECT_EQ(bitmap->Width(), 110);
        EXPECT_EQ(bitmap->Height(), 14);
        EXPECT_EQ(TkxInternalImage::GlyphWidth(), 11);
        EXPECT_EQ(TkxInternalImage::GlyphHeight(), 14);
        EXPECT_EQ(TkxInternalImage::GlyphCount(), 10);
    }
    // The last image frees the strip, so a pointer taken from Bitmap must not be used after that.
    EXPECT_EQ(TkxInternalImage::Bitmap(), nullptr);
}

TEST(InternalImage, GlyphsAreRaisedButtonsWithTheirDigit) {
    // Must stay alive to the end of the test, because b refers to the strip it keeps loaded.
    TkxInternalImage image("kxeInternalImages", 10);
    const TBitmap& b = *TkxInternalImage::Bitmap();
    for (int n = 0; n < 10; ++n) {
        int x0 = n * 11;
        EXPECT_EQ(b.Pixel(x0, 0), clWhite) << n;
        EXPECT_EQ(b.Pixel(x0, 12), clWhite) << n;
        EXPECT_EQ(b.Pixel(x0 + 10, 5), clGray) << n;
        EXPECT_EQ(b.Pixel(x0 + 5, 13), clGray) << n;
        EXPECT_EQ(b.Pixel(x0 + 1, 1), clSilver) << n;
        int black = 0;
        // Counts inside the border only, columns 1 to 9 and rows 1 to 12, so that just the digit
        // can supply black pixels.
        for (int y = 1; y < 13; ++y)
            for (int x = 1; x < 10; ++x)
                black += b.Pixel(x0 + x, y) == clBlack;
        EXPECT_GT(black, 6) << "digit " << n;
    }
    // "1" and "8" differ, so the digits are not one repeated glyph
    int differing = 0;
    // Glyph n starts at column 11 * n, which puts the 1 at 11 and the 8 at 88.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 11; ++x)
            differing += b.Pixel(11 + x, y) != b.Pixel(88 + x, y);
    EXPECT_GT(differing, 4);
}

TEST(InternalImage, DrawGlyphCentresOrCutsToTheLine) {
    TkxInternalImage image("kxeInternalImages", 10);
    THeadlessDeviceContext dc;
    TCanvas canvas(&dc);
    // The line is 18 high and the glyph 14, so half of the spare 4 pixels goes above it: 100 + 2 =
    // 102.
    image.DrawGlyph(&canvas, 3, 4, 100, 18);
    // A line of 10 is 4 pixels too low. The copy skips 2 rows at the top of the glyph and takes
    // 10, which leaves 2 off at the bottom as well.
    image.DrawGlyph(&canvas, 0, 4, 100, 10);
    image.DrawGlyph(&canvas, 9, 4, 100, 14);
    // Valid glyphs are 0 to 9; 10 and -1 draw nothing, so the record holds three copies for five
    // calls.
    image.DrawGlyph(&canvas, 10, 4, 100, 14);
    image.DrawGlyph(&canvas, -1, 4, 100, 14);
    EXPECT_EQ(dc.Record(), "BitBlt 4,102 11x14 <- 33,0 of 110x14\n"
                           "BitBlt 4,100 11x10 <- 0,2 of 110x14\n"
                           "BitBlt 4,100 11x14 <- 99,0 of 110x14");
}

TEST(InternalImage, MissingResourceFailsAndLeavesNoInstance) {
    EXPECT_THROW(TkxInternalImage("noSuchImages", 10), EResNotFound);
    // No destructor runs for an object whose constructor threw, so the constructor itself must
    // leave the count at 0. Otherwise the strip could never be freed again.
    EXPECT_EQ(TkxInternalImage::InstanceCount(), 0);
    TkxInternalImage image("kxeInternalImages", 10);
    EXPECT_NE(TkxInternalImage::Bitmap(), nullptr);
}
