/*
 * Checks how text drawers share font data and which device calls their drawing makes. Stocks and
 * drawers take records from one global manager, so the fixture starts each test without a manager
 * and afterwards expects that no record is left; objects that hold records must be gone by then.
 * Errors that reach the application's handler are collected, and a test that provokes one has to
 * clear the list itself. Drawing runs between BeginDrawing and EndDrawing, and the tests compare
 * the calls recorded by the headless device context.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/uTextDrawer.h"
#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/headless/HeadlessDeviceContext.h"

namespace {

// A negative height asks for a character height and a positive one for a cell height, as in a
// Windows LOGFONT.
std::unique_ptr<TFont> MakeFont(const std::string& Name = "Courier New", int Height = -16,
                                TFontStyles Style = {}) {
    auto f = std::make_unique<TFont>();
    f->SetName(Name);
    f->SetHeight(Height);
    f->SetStyle(Style);
    f->SetPitch(fpFixed);
    return f;
}

// Captures what reaches the application's error box.
std::vector<std::string>* GErrors = nullptr;
// Uses GErrors unchecked, so it may be installed only while the fixture has the pointer set.
void CaptureError(const std::exception& E) {
    GErrors->push_back(E.what());
}

class TextDrawer : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops whatever an earlier test left in the manager; the next call of FontsInfoManager
        // gets a new one.
        FinalizeFontsInfoManager();
        GErrors = &Errors;
        SetExceptionHandler(&CaptureError);
    }
    void TearDown() override {
        // The handler goes before the pointer it uses, so no late error can reach a null GErrors.
        SetExceptionHandler(nullptr);
        GErrors = nullptr;
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(Errors.empty()) << Errors.front();
        EXPECT_EQ(FontsInfoManager()->RecordCount(), 0) << "a record outlived its stocks";
        // Comes after the count, which would otherwise be read from a new and empty manager.
        FinalizeFontsInfoManager();
    }
    std::vector<std::string> Errors;
};

} // namespace

TEST_F(TextDrawer, DrawersOnEqualFontsShareOneRecord) {
    auto font = MakeFont();
    auto same = MakeFont();
    {
        TjyTextDrawer a({fsBold}, font.get());
        TjyTextDrawer b({fsBold}, same.get());
        // The two fonts are separate objects with equal settings, so records are matched by
        // content and not by address.
        ASSERT_EQ(FontsInfoManager()->RecordCount(), 1);
        TFontsInfoRecord* info = a.Stock()->SharedInfo();
        EXPECT_EQ(info, b.Stock()->SharedInfo());
        EXPECT_EQ(info->RefCount, 2);
        EXPECT_EQ(info->ActivationCount, 2);
        // each style variant is made once for both
        EXPECT_EQ(a.Stock()->CurrentFont(), b.Stock()->CurrentFont());
        // The table is indexed by the bits of the style set, one entry for each combination of
        // styles.
        EXPECT_NE(info->StyleTable[TFontStyles{fsBold}.Bits()].Handle, nullptr);
    }
    // Each drawer gives back its activation and its reference on destruction, and the second one
    // takes the record away.
    EXPECT_EQ(FontsInfoManager()->RecordCount(), 0);
}

TEST_F(TextDrawer, ItalicUnderlineAndStrikeOutShareARecordBoldDoesNot) {
    auto plain = MakeFont();
    auto slanted = MakeFont("Courier New", -16, {fsItalic, fsUnderline, fsStrikeOut});
    auto bold = MakeFont("Courier New", -16, {fsBold});
    auto taller = MakeFont("Courier New", -17);
    TjyFontStock a(plain.get()), b(slanted.get()), c(bold.get()), d(taller.get());
    EXPECT_EQ(a.SharedInfo(), b.SharedInfo());
    EXPECT_NE(a.SharedInfo(), c.SharedInfo());
    EXPECT_NE(a.SharedInfo(), d.SharedInfo());
    // The three are the one shared by a and b, the bold one and the one with height -17. Italic,
    // underline and strike-out are left out of the match because a record keeps such variants in
    // its style table.
    EXPECT_EQ(FontsInfoManager()->RecordCount(), 3);
    // the stock starts in the font's own style
    EXPECT_EQ(b.CurrentFont()->LogFont().lfItalic, 1);
    EXPECT_EQ(a.CurrentFont()->LogFont().lfItalic, 0);
}

TEST_F(TextDrawer, SetBaseFontWithTheCurrentFontChangesNothing) {
    auto font = MakeFont();
    TjyFontStock stock(font.get());
    stock.SetStyle({fsBold});
    HFONT bold = stock.CurrentFont();
    // Another font object with equal settings counts as the current font. The record is not
    // acquired a second time, and the bold style chosen above is not reset to the font's own.
    stock.SetBaseFont(MakeFont().get());
    EXPECT_EQ(stock.SharedInfo()->RefCount, 1);
    EXPECT_EQ(stock.CurrentFont(), bold);
}

TEST_F(TextDrawer, FontHandlesLiveWhileActivated) {
    auto font = MakeFont();
    TjyFontStock a(font.get()), b(font.get());
    TFontsInfoRecord* info = a.SharedInfo();
    a.SetStyle({fsItalic});
    int italic = TFontStyles{fsItalic}.Bits();
    ASSERT_NE(info->StyleTable[italic].Handle, nullptr);
    EXPECT_EQ(info->StyleTable[TFontStyles{fsBold}.Bits()].Handle, nullptr) << "made lazily";
    // Only lowers the activation count from 2 to 1. Handles belong to the record, so destroying
    // them here would pull the font away from b.
    a.ReleaseFontHandles();
    EXPECT_NE(info->StyleTable[italic].Handle, nullptr) << "b still uses the handles";
    b.ReleaseFontHandles();
    EXPECT_EQ(info->ActivationCount, 0);
    // The last release clears the whole table, not just the style in use.
    for (const TStyleFontData& entry : info->StyleTable)
        EXPECT_EQ(entry.Handle, nullptr);
    // The 10 is the regular 8 plus the italic overhang of 2. It outlives the handle, so the record
    // still knows the width while no font exists.
    EXPECT_EQ(info->StyleTable[italic].CharWidth, 10) << "measurements stay";
    // a released stock makes its font again on the next SetStyle
    a.SetStyle({fsItalic});
    EXPECT_NE(a.CurrentFont(), nullptr);
    EXPECT_EQ(a.CurrentFont(), info->StyleTable[italic].Handle);
}

TEST_F(TextDrawer, ManagerChecksTheReleaseOrder) {
    auto font = MakeFont();
    TjyFontsInfoManager* manager = FontsInfoManager();
    TFontsInfoRecord* info = manager->AcquireFontsInfo(font.get());
    // Acquire and activate are separate counts and have to be undone in reverse: deactivate first,
    // then release.
    manager->ActivateFontsInfo(info);
    try {
        manager->ReleaseFontsInfo(info);
        FAIL() << "released while activated";
    } catch (const EAssertionFailed& e) {
        std::string message = e.what();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The line number that follows is left open, so that edits to the source do
        // not break it.
        EXPECT_EQ(message.rfind("Call DeactivateFontsInfo before calling this. (uTextDrawer.cpp, "
                                "line ",
                                0),
                  0u)
            << message;
        EXPECT_EQ(message.find('/'), std::string::npos) << "the build's folders: " << message;
    }
    // The refused release changed nothing, so the same record can still be given back in the
    // proper order.
    manager->DeactivateFontsInfo(info);
    manager->ReleaseFontsInfo(info);
    EXPECT_EQ(manager->RecordCount(), 0);
    EXPECT_THROW(manager->AcquireFontsInfo(nullptr), EAssertionFailed);
    EXPECT_THROW(manager->ReleaseFontsInfo(nullptr), EAssertionFailed);
}

TEST_F(TextDrawer, ManagerDestroyedWithARecordHeldTwiceReportsIt) {
    auto font = MakeFont();
    FontsInfoManager()->AcquireFontsInfo(font.get());
    FontsInfoManager()->AcquireFontsInfo(font.get());
    // Destroys the manager while the record still has two references. The failure is handed to the
    // exception handler rather than thrown, so the test goes on and finds it in Errors.
    FinalizeFontsInfoManager();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].rfind("Assertion failure (", 0), 0u) << Errors[0];
    EXPECT_NE(Errors[0].find("uTextDrawer.cpp, line "), std::string::npos) << Errors[0];
    // The error was expected; left in the list it would fail the check in TearDown.
    Errors.clear();
}

TEST_F(TextDrawer, CellIsMeasuredOnTheBaseStyle) {
    // The headless metrics: ABC widths 8 regular, 9 bold, plus an overhang of 2 for italic.
    struct {
        // The cell takes both additions: bold italic is 9 + 2 = 11. Measuring on the base style
        // leaves room for the widest style that the drawer is set up for.
        TFontStyles BaseStyle;
        int Width;
    } cases[] = {{{}, 8}, {{fsBold}, 9}, {{fsItalic}, 10}, {{fsBold, fsItalic}, 11}};
    auto font = MakeFont();
    for (const auto& c : cases) {
        TjyTextDrawer drawer(c.BaseStyle, font.get());
        EXPECT_EQ(drawer.GetCharWidth(), c.Width) << c.BaseStyle.Bits();
        EXPECT_EQ(drawer.GetCharHeight(), 16);
    }
    TjyTextDrawer drawer({}, font.get());
    drawer.SetBaseStyle({fsBold});
    EXPECT_EQ(drawer.GetCharWidth(), 9);
    // Extra spacing is part of the cell width, so the bold 9 becomes 11 for callers that compute
    // columns from it.
    drawer.SetCharExtra(2);
    EXPECT_EQ(drawer.GetCharWidth(), 11);
}

TEST_F(TextDrawer, FontWithoutGlyphMetricsMeasuresTheAverageWidth) {
    auto raster = MakeFont(HeadlessRasterFace, 16);
    TjyTextDrawer drawer({}, raster.get());
    // This face supplies no ABC widths, so the cell falls back to the font's average character
    // width.
    EXPECT_EQ(drawer.GetCharWidth(), 7);
    EXPECT_EQ(drawer.GetCharHeight(), 16);
}

TEST_F(TextDrawer, CharacterHeightGivenMeasuresAPositiveHeight) {
    auto font = MakeFont("Courier New", -20);
    TjyTextDrawer drawer({}, font.get());
    // The sign only says how the height is meant; the measured cell is 20 high and, in these
    // metrics, half as wide.
    EXPECT_EQ(drawer.GetCharHeight(), 20);
    EXPECT_EQ(drawer.GetCharWidth(), 10);
}

TEST_F(TextDrawer, NilFontsRaiseAndKeepThePreviousFont) {
    auto font = MakeFont();
    TjyTextDrawer drawer({}, font.get());
    HFONT before = drawer.Stock()->CurrentFont();
    try {
        // The drawer and its stock use the same text but different exception classes, so each
        // handler below shows which of them refused the null font.
        drawer.SetBaseFont(nullptr);
        FAIL();
    } catch (const EjyTextDrawerException& e) {
        EXPECT_STREQ(e.what(), "SetBaseFont: 'Value' must be specified.");
    }
    try {
        drawer.Stock()->SetBaseFont(nullptr);
        FAIL();
    } catch (const EjyFontStockException& e) {
        EXPECT_STREQ(e.what(), "SetBaseFont: 'Value' must be specified.");
    }
    // The null font is refused before anything is given up: the old handle and the old width of 8
    // are still in use.
    EXPECT_EQ(drawer.Stock()->CurrentFont(), before);
    EXPECT_EQ(drawer.GetCharWidth(), 8);
    EXPECT_THROW(TjyFontStock(nullptr), EjyFontStockException);
}

TEST_F(TextDrawer, StyleIndexesUpToSixteen) {
    auto font = MakeFont();
    TjyFontStock stock(font.get());
    EXPECT_NO_THROW(stock.SetStyle(TFontStyles::FromBits(16)));
    EXPECT_THROW(stock.SetStyle(TFontStyles::FromBits(17)), EAssertionFailed);
}

TEST_F(TextDrawer, NestedDrawingSetsUpAndRestoresTheDCOnce) {
    auto font = MakeFont();
    TjyTextDrawer drawer({}, font.get());
    // No device context is attached yet, so the colours are only kept; BeginDrawing sends them.
    drawer.SetForeColor(clNavy);
    drawer.SetBackColor(clYellow);
    THeadlessDeviceContext dc;
    drawer.BeginDrawing(&dc);
    // The state is saved before anything is selected, so that the restore can undo all of it.
    // Colour values hold blue in the high byte, which is why navy reads 0x800000 and yellow
    // 0x00FFFF.
    EXPECT_EQ(dc.Record(), "SaveDC -> 1\n"
                           "SelectObject \"Courier New\" h-16 w400\n"
                           "SetTextColor 0x800000\n"
                           "SetBkColor 0x00FFFF\n"
                           "SetTextCharacterExtra 0");
    dc.ClearRecord();
    drawer.BeginDrawing(&dc);
    drawer.EndDrawing();
    EXPECT_EQ(dc.Record(), "") << "the inner pair only counts";
    EXPECT_EQ(drawer.TargetDC(), &dc);
    drawer.SetStyle({fsBold});
    // Navy is already set, so this makes no call; only red appears in the record.
    drawer.SetForeColor(clNavy);
    drawer.SetForeColor(clRed);
    // This closes the outer pair. It restores state 1, which undoes the font and both colours in
    // one call, and lets go of the device context.
    drawer.EndDrawing();
    EXPECT_EQ(dc.Record(), "SelectObject \"Courier New\" h-16 w700\n"
                           "SetTextColor 0x0000FF\n"
                           "RestoreDC 1");
    EXPECT_EQ(drawer.TargetDC(), nullptr);
    EXPECT_EQ(drawer.DrawNesting(), 0);
    EXPECT_EQ(dc.CurrentFont(), nullptr) << "the DC is back in its own state";
}

TEST_F(TextDrawer, BrokenDrawingOrderFailsAssertions) {
    auto font = MakeFont();
    TjyTextDrawer drawer({}, font.get());
    THeadlessDeviceContext first, second;
    EXPECT_THROW(drawer.EndDrawing(), EAssertionFailed);
    EXPECT_THROW(drawer.BeginDrawing(nullptr), EAssertionFailed);
    drawer.BeginDrawing(&first);
    try {
        // Nested drawing must stay on the device context of the outer pair.
        drawer.BeginDrawing(&second);
        FAIL();
    } catch (const EAssertionFailed& e) {
        std::string m = e.what();
        EXPECT_EQ(m.rfind("Assertion failure (", 0), 0u) << m;
        EXPECT_NE(m.find("uTextDrawer.cpp, line "), std::string::npos) << m;
    }
    // The refused call did not raise the nesting, so a single EndDrawing is enough to finish.
    EXPECT_EQ(drawer.DrawNesting(), 1);
    drawer.EndDrawing();
    EXPECT_THROW(drawer.EndDrawing(), EAssertionFailed);
}

TEST_F(TextDrawer, AdvanceArrayGrowsInStepsOf64) {
    auto font = MakeFont();
    TjyTextDrawer drawer({fsBold}, font.get());
    const std::string text(300, 'x');
    struct {
        int Length;
        int Expected;
    } fromEmpty[] = {{0, 0}, {1, 64}, {63, 64}, {64, 128}, {65, 128}, {200, 256}};
    for (const auto& c : fromEmpty) {
        // A new drawer for each length, because an array that has grown does not shrink again.
        TjyTextDrawer fresh({fsBold}, font.get());
        fresh.ExtTextOut(0, 0, ETO_OPAQUE, nullptr, text.data(), c.Length);
        EXPECT_EQ(fresh.SpacingLength(), c.Expected) << c.Length;
    }
    // grown only when too short, keeping what is there
    int sequence[][2] = {{10, 64}, {64, 64}, {65, 128}, {3, 128}, {257, 320}};
    for (const auto& step : sequence) {
        drawer.ExtTextOut(0, 0, ETO_OPAQUE, nullptr, text.data(), step[0]);
        EXPECT_EQ(drawer.SpacingLength(), step[1]) << step[0];
    }
    // Each entry holds the bold cell width, including those added by later growth.
    for (int i = 0; i < drawer.SpacingLength(); ++i)
        ASSERT_EQ(drawer.Spacing()[i], 9) << i;
    // a new base style discards the array, since the cell may change
    drawer.SetBaseStyle({});
    EXPECT_EQ(drawer.SpacingLength(), 0);
    drawer.ExtTextOut(0, 0, 0, nullptr, text.data(), 3);
    // A kept array would still say 9, and the regular text would be spaced for bold.
    EXPECT_EQ(drawer.Spacing()[0], 8);
    // so does new extra spacing
    drawer.SetCharExtra(2);
    drawer.ExtTextOut(0, 0, 0, nullptr, text.data(), 3);
    EXPECT_EQ(drawer.Spacing()[0], 10);
}

TEST_F(TextDrawer, ExtTextOutGivesEveryCharacterOneCell) {
    auto font = MakeFont();
    TjyTextDrawer drawer({fsBold}, font.get());
    THeadlessDeviceContext dc;
    drawer.BeginDrawing(&dc);
    // Drops the setup calls of BeginDrawing, so that the record starts with the text output.
    dc.ClearRecord();
    // Four bold cells of 9 pixels from 10 end at 46, so the rectangle fits the text exactly.
    TRect r = Rect(10, 0, 46, 16);
    drawer.ExtTextOut(10, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "abcd", 4);
    TRect empty = Rect(46, 0, 80, 16);
    // An empty text is still sent on, without advances, because the opaque rectangle paints the
    // background behind the last character.
    drawer.ExtTextOut(46, 0, ETO_OPAQUE, &empty, "", 0);
    drawer.EndDrawing();
    EXPECT_EQ(dc.Record(), "ExtTextOut 10,0 opaque clipped (10,0,46,16) \"abcd\" adv=9,9,9,9\n"
                           "ExtTextOut 46,0 opaque (46,0,80,16) \"\"\n"
                           "RestoreDC 1");
}
