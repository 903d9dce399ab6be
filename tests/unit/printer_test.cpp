// The printer object and its canvas on the recording printer, the clock's texts, MulDiv.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/Printers.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessPrinter.h"

namespace {

// The printer and the recording device behind it are shared by the whole process, so each test
// starts and ends with a reset. A job that a failed assertion left open is aborted first, or the
// next test would find the printer busy.
class PrinterTest : public ::testing::Test {
protected:
    THeadlessPrinter& P = THeadlessPrinter::Current();
    TPrinter& Prn = *Printer();
    void SetUp() override { P.Reset(); }
    void TearDown() override {
        if (Prn.Printing())
            Prn.Abort();
        P.Reset();
    }
    // Runs one job step and returns the text of the EPrinter it raises, or an empty string when it
    // raises none. Other exceptions pass through and fail the test.
    std::string ErrorOf(void (TPrinter::*Step)()) {
        try {
            (Prn.*Step)();
        } catch (const EPrinter& e) {
            return e.what();
        }
        return "";
    }
};

} // namespace

TEST_F(PrinterTest, JobStepsOutOfOrderFailAndAFailingStepLeavesThePrinterIdle) {
    EXPECT_EQ(ErrorOf(&TPrinter::NewPage), "Printer is not currently printing");
    EXPECT_EQ(ErrorOf(&TPrinter::EndDoc), "Printer is not currently printing");
    EXPECT_EQ(ErrorOf(&TPrinter::Abort), "Printer is not currently printing");

    Prn.Title = "Job";
    Prn.Copies = 2;
    Prn.BeginDoc();
    EXPECT_EQ(ErrorOf(&TPrinter::BeginDoc), "Printing in progress");
    Prn.NewPage();
    // BeginDoc opens page 1, so a single NewPage makes it page 2 and the finished job has two
    // pages.
    EXPECT_EQ(Prn.PageNumber(), 2);
    Prn.EndDoc();
    ASSERT_EQ(P.Jobs.size(), 1u);
    EXPECT_EQ(P.Jobs[0].Title, "Job");
    EXPECT_EQ(P.Jobs[0].Copies, 2);
    EXPECT_EQ(P.Jobs[0].Pages.size(), 2u);
    EXPECT_FALSE(Prn.Printing());

    Prn.BeginDoc();
    // Set after BeginDoc, so that the step that fails is NewPage in a job already under way.
    P.NewPageError = "Paper jam";
    EXPECT_EQ(ErrorOf(&TPrinter::NewPage), "Paper jam");
    // Abort raises when nothing is printing, as checked at the top, so this call also shows that
    // the job is still open after the failed NewPage.
    Prn.Abort();
    EXPECT_TRUE(Prn.Aborted());
    EXPECT_FALSE(Prn.Printing());

    // The call returns the device it replaces. It has to be put back, because later tests print
    // through it.
    IPrinterDevice* device = SetPrinterDevice(nullptr);
    EXPECT_EQ(ErrorOf(&TPrinter::BeginDoc), "No printer is available");
    SetPrinterDevice(device);
}

TEST_F(PrinterTest, NewPageLetsWaitingMessagesRun) {
    bool ran = false;
    // The closure waits in the backend's queue. BeginDoc leaves it there; NewPage is the step that
    // lets it run.
    THeadlessBackend::Current().Post([&ran] { ran = true; });
    Prn.BeginDoc();
    EXPECT_FALSE(ran);
    Prn.NewPage();
    EXPECT_TRUE(ran);
    Prn.EndDoc();
}

TEST_F(PrinterTest, AScreenFontKeepsItsPointSizeOnThePrinter) {
    // The expected heights come from whole points. At 96 dots to the inch, 13 pixels are 9.75
    // points, rounded to 10, and 10 * 300 / 72 is 41.7, so 42. Scaling 13 by 300 / 96 directly
    // would give 41.
    struct TCase {
        int ScreenHeight;
        int Dpi;
        int PrinterHeight;
    } cases[] = {
        {-13, 300, -42}, // 10 points
        {-13, 600, -83},
        {-16, 72, -12},    // 12 points
        {-11, 1200, -133}, // 8 points
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.ScreenHeight) + " at " + std::to_string(c.Dpi));
        P.Paper.DpiY = c.Dpi;
        TFont screen;
        screen.SetName("Courier New");
        screen.SetHeight(c.ScreenHeight);
        screen.SetStyle({fsBold});
        Prn.Canvas()->AssignScreenFont(screen);
        EXPECT_EQ(Prn.Canvas()->Font()->GetHeight(), c.PrinterHeight);
        EXPECT_EQ(Prn.Canvas()->Font()->GetName(), "Courier New");
        EXPECT_EQ(Prn.Canvas()->Font()->GetStyle(), TFontStyles{fsBold});
    }
}

TEST_F(PrinterTest, TextWidthAddsTheCharactersWidths) {
    // The recording device: a character is H / 2 wide, one more in bold; a font without
    // glyph metrics has the average width H / 2 - 1 for all.
    struct TCase {
        const char* Face;
        TFontStyles Style;
        int Width;
    } cases[] = {
        {"Courier New", {}, 5 * 3},
        {"Courier New", {fsBold}, 6 * 3},
        {HeadlessRasterFace, {}, 4 * 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Face);
        TFont* font = Prn.Canvas()->Font();
        font->SetName(c.Face);
        font->SetHeight(-10);
        font->SetStyle(c.Style);
        EXPECT_EQ(Prn.Canvas()->TextWidth("abc"), c.Width);
        EXPECT_EQ(Prn.Canvas()->TextWidth(""), 0);
    }
}

TEST_F(PrinterTest, TheCanvasSelectsItsFontAndColoursOnlyWhenTheyChange) {
    TFont* font = Prn.Canvas()->Font();
    font->SetName("Courier New");
    font->SetHeight(-10);
    font->SetColor(clRed);
    Prn.Canvas()->Brush.Color = clWhite;
    Prn.BeginDoc();
    // Asking for the handle is what applies pending font and colour changes to the device.
    HDC dc = Prn.Canvas()->Handle();
    // Italic is switched on and off again between two requests for the handle, so the font is the
    // same as the one last selected and nothing is recorded.
    font->SetStyle({fsItalic});
    font->SetStyle({});
    EXPECT_EQ(Prn.Canvas()->Handle(), dc);
    font->SetColor(clBlue);
    Prn.Canvas()->Handle();
    Prn.EndDoc();
    // Colours are written with red in the lowest byte, so clRed appears as 0x0000FF and clBlue as
    // 0xFF0000. The last line stands alone: a new text colour selects neither the font nor the
    // background again.
    EXPECT_EQ(P.Jobs.at(0).Pages.at(0).Record, "SelectObject \"Courier New\" h-10 w400\n"
                                               "SetTextColor 0x0000FF\n"
                                               "SetBkColor 0xFFFFFF\n"
                                               "SetTextColor 0xFF0000");
}

TEST(ClockTest, DatesAndTimesInTheLocalesShortAndLongForms) {
    // The tests run in the C locale.
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so this is December 2024. The negative tm_isdst
    // below leaves it to mktime to find out about summer time.
    t.tm_year = 124;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 5;
    t.tm_sec = 59;
    t.tm_isdst = -1;
    TDateTime moment = std::mktime(&t);
    EXPECT_EQ(DateToStr(moment), "12/31/24");
    EXPECT_EQ(TimeToStr(moment), "23:05:59");

    // Static, so that the clock function can use it without a capture.
    static TDateTime fixed;
    fixed = moment;
    TClock previous = SetClock([] { return fixed; });
    EXPECT_EQ(Now(), moment);
    SetClock(previous);
    EXPECT_NE(Now(), moment);
}

TEST(MulDivTest, RoundsHalvesAwayFromZero) {
    // 7 / 2 is 3.5 and becomes 4, and 5 * -3 / 2 is -7.5 and becomes -8. The product 2000000000 *
    // 3 does not fit in 32 bits, though its result does. A zero divisor gives -1.
    struct TCase {
        int A, B, C, Result;
    } cases[] = {
        {5, 10000, 254, 197},
        {20, 254, 1000, 5},
        {7, 1, 2, 4},
        {-7, 1, 2, -4},
        {5, -3, 2, -8},
        {1, 1, 3, 0},
        {2000000000, 3, 4, 1500000000},
        {1, 1, 0, -1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Result) << c.A << " * " << c.B << " / " << c.C;
}
