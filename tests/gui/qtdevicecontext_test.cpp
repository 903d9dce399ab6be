// The Qt device context drawing into an image: fixed cells in every style variant, glyph
// strip copies and metrics.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

#include "editor/kxSupportClasses.h"
#include "editor/uTextDrawer.h"
#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/qt/QtDeviceContext.h"

namespace {

// The tests paint into small white images and read the pixels back, so a misplaced glyph or a
// wrong edge shows as a difference in colour. Render draws one text in three ways, and comparing
// whole images proves the cell positions without knowing any glyph's shape. Painter and device
// context live in an inner scope, so that painting has ended before the pixels are read. Text
// drawers use font records from a shared manager, which the fixture expects to be empty after each
// test and then finalizes.
constexpr int ImageWidth = 400;
constexpr int ImageHeight = 24;
constexpr int X0 = 5;

QImage BlankImage() {
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    // A new QImage has undefined pixels; without the fill neither comparisons nor HasInk would
    // mean anything.
    image.fill(Qt::white);
    return image;
}

std::unique_ptr<TFont> CourierNew() {
    auto f = std::make_unique<TFont>();
    f->SetName("Courier New");
    // By the Windows convention a negative height sets the character size without internal
    // leading, so the full text height may exceed 16.
    f->SetHeight(-16);
    f->SetPitch(fpFixed);
    return f;
}

// The run in one call, and the same characters each drawn alone at its cell.
struct TRenderings {
    QImage Run;
    QImage OneByOne;
    QImage OffByOne; // cells one pixel wider: must differ from the run
};

TRenderings Render(TjyTextDrawer& Drawer, TFontStyles Style, const std::string& Text) {
    TRenderings r{BlankImage(), BlankImage(), BlankImage()};
    int cell = Drawer.GetCharWidth();
    auto draw = [&](QImage& Image, int Cell, bool Whole) {
        QPainter painter(&Image);
        TQtDeviceContext dc(&painter);
        Drawer.BeginDrawing(&dc);
        Drawer.SetStyle(Style);
        Drawer.SetForeColor(clBlack);
        if (Whole) {
            Drawer.ExtTextOut(X0, 2, 0, nullptr, Text.data(), int(Text.size()));
        } else {
            // With a cell of 10 the third character starts at 5 + 2 * 10 = 25; in OffByOne, with
            // 11, it starts at 27.
            for (size_t i = 0; i < Text.size(); ++i)
                Drawer.ExtTextOut(X0 + int(i) * Cell, 2, 0, nullptr, Text.data() + i, 1);
        }
        Drawer.EndDrawing();
    };
    draw(r.Run, cell, true);
    draw(r.OneByOne, cell, false);
    draw(r.OffByOne, cell + 1, false);
    return r;
}

// Right is exclusive, so neighbouring cells can be tested without overlap.
bool HasInk(const QImage& Image, int Left, int Right) {
    for (int y = 0; y < Image.height(); ++y)
        for (int x = Left; x < Right; ++x)
            if (Image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

class QtDeviceContext : public ::testing::Test {
protected:
    // The drawer measures on the installed backend's screen context.
    void SetUp() override { ASSERT_NE(Backend(), nullptr); }
    void TearDown() override {
        // Drawers are locals of the test bodies and are gone by now, so a record still counted was
        // not given back.
        EXPECT_EQ(FontsInfoManager()->RecordCount(), 0);
        FinalizeFontsInfoManager();
    }
};

} // namespace

TEST_F(QtDeviceContext, EveryCharacterStartsAtItsCellInAllVariants) {
    // Wide and narrow glyphs are mixed, with one byte beyond ASCII, so a renderer using each
    // glyph's own width would drift off the cells.
    const std::string text = "Wij|Mm.@\x80";
    auto font = CourierNew();
    TFontStyles variants[] = {{}, {fsBold}, {fsItalic}, {fsBold, fsItalic}};
    for (TFontStyles style : variants) {
        SCOPED_TRACE(style.Bits());
        TjyTextDrawer drawer(style, font.get());
        int cell = drawer.GetCharWidth();
        ASSERT_GE(cell, 8);
        ASSERT_LE(cell, 12);
        TRenderings r = Render(drawer, style, text);
        EXPECT_TRUE(r.Run == r.OneByOne) << "a character is off its cell";
        // The control: if even cells one pixel wider gave the same image, the equality above would
        // prove nothing.
        EXPECT_FALSE(r.Run == r.OffByOne) << "the comparison cannot see a shift";
        for (size_t i = 0; i < text.size(); ++i)
            EXPECT_TRUE(HasInk(r.Run, X0 + int(i) * cell, X0 + int(i + 1) * cell)) << i;
        // One cell after the text is left out of the check, as a slanted glyph may lean past its
        // own cell.
        EXPECT_FALSE(HasInk(r.Run, X0 + int(text.size() + 1) * cell, ImageWidth));
    }
}

TEST_F(QtDeviceContext, WiderCellsSpreadTheGlyphsNotTheirShapes) {
    auto font = CourierNew();
    TjyTextDrawer drawer({}, font.get());
    int natural = drawer.GetCharWidth();
    drawer.SetCharExtra(5);
    EXPECT_EQ(drawer.GetCharWidth(), natural + 5);
    TRenderings r = Render(drawer, {}, "abcdef");
    EXPECT_TRUE(r.Run == r.OneByOne);
    for (int i = 0; i < 6; ++i) {
        int left = X0 + i * (natural + 5);
        // With a natural width of 10 the cells are 15 wide: the second starts at 20, and columns
        // 31 to 34 must be white. Column 30 is left out, which allows a glyph one pixel of
        // overhang.
        EXPECT_FALSE(HasInk(r.Run, left + natural + 1, left + natural + 5)) << "gap after " << i;
    }
}

TEST_F(QtDeviceContext, OpaqueAndClippedOutput) {
    QImage image = BlankImage();
    auto font = CourierNew();
    TjyTextDrawer drawer({}, font.get());
    {
        QPainter painter(&image);
        TQtDeviceContext dc(&painter);
        drawer.BeginDrawing(&dc);
        drawer.SetForeColor(clBlack);
        drawer.SetBackColor(clYellow);
        TRect fill = Rect(0, 0, 40, 20);
        // With no characters to draw, ETO_OPAQUE still fills the rectangle. Its right and bottom
        // edges are exclusive: 39,19 is yellow and column 40 stays white.
        drawer.ExtTextOut(0, 0, ETO_OPAQUE, &fill, "", 0);
        // The rectangle is 4 pixels wide, less than a single M, so unclipped text would show far
        // to the right of it.
        TRect clip = Rect(100, 0, 104, 20);
        drawer.ExtTextOut(100, 2, ETO_OPAQUE | ETO_CLIPPED, &clip, "MMMM", 4);
        drawer.EndDrawing();
    }
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(39, 19), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(40, 0), qRgb(255, 255, 255));
    EXPECT_FALSE(HasInk(image, 104, ImageWidth)) << "clipped to its rectangle";
    EXPECT_FALSE(HasInk(image, 41, 100));
}

TEST_F(QtDeviceContext, MetricsOfTheFixedFace) {
    // The temporary font lives until the end of this statement, and lf keeps its description by
    // value.
    TLogFont lf = LogFontOf(*CourierNew());
    HFONT font = CreateFontIndirect(lf);
    auto screen = CreateQtScreenDC();
    screen->SelectObject(font);
    TTextMetric tm;
    ASSERT_TRUE(screen->GetTextMetrics(tm));
    EXPECT_GE(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    TABC m, i; // 'M' and '.'
    ASSERT_TRUE(screen->GetCharABCWidths('M', 'M', &m));
    ASSERT_TRUE(screen->GetCharABCWidths('.', '.', &i));
    // A + B + C is the full advance, equal for all characters of a fixed face; B alone is the
    // inked width, so M exceeds the dot.
    EXPECT_EQ(m.abcA + m.abcB + m.abcC, i.abcA + i.abcB + i.abcC) << "a fixed-pitch face";
    EXPECT_GT(m.abcB, i.abcB);
    // The font is deselected first, since a font must not be deleted while a context uses it.
    screen->SelectObject(nullptr);
    DeleteObject(font);
}

TEST_F(QtDeviceContext, GlyphStripCopiesItsPixels) {
    TkxInternalImage strip("kxeInternalImages", 10);
    const TBitmap& bitmap = *TkxInternalImage::Bitmap();
    QImage image = BlankImage();
    {
        QPainter painter(&image);
        TQtDeviceContext dc(&painter);
        TCanvas canvas(&dc);
        strip.DrawGlyph(&canvas, 7, 20, 0, 18);
    }
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 11; ++x) {
            // Glyphs are 11 pixels wide, so glyph 7 starts at column 7 * 11 = 77. Its 14 rows are
            // expected centred in the height of 18, (18 - 14) / 2 = 2 rows down.
            TColor c = bitmap.Pixel(77 + x, y);
            ASSERT_EQ(image.pixel(20 + x, 2 + y), qRgb(GetRValue(c), GetGValue(c), GetBValue(c)))
                << x << "," << y;
        }
    // The pixels just above and just right of the glyph must be untouched.
    EXPECT_EQ(image.pixel(20, 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(31, 2), qRgb(255, 255, 255));
}

TEST_F(QtDeviceContext, LinesLeaveOutTheirEndPoint) {
    QImage image = BlankImage();
    {
        QPainter painter(&image);
        TQtDeviceContext dc(&painter);
        TCanvas canvas(&dc);
        canvas.Pen.Color = clRed;
        canvas.MoveTo(10, 2);
        canvas.LineTo(10, 12);
        canvas.Brush.Color = clBlue;
        canvas.FillRect(Rect(30, 0, 32, 4));
    }
    // The line from row 2 to row 12 colours rows 2 to 11, ten pixels; row 12 is its end point.
    for (int y = 2; y < 12; ++y)
        EXPECT_EQ(image.pixel(10, y), qRgb(255, 0, 0)) << y;
    EXPECT_EQ(image.pixel(10, 12), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(11, 5), qRgb(255, 255, 255));
    // The filled rectangle leaves out its right edge too: columns 30 and 31 are blue, 32 is not.
    EXPECT_EQ(image.pixel(31, 3), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(32, 3), qRgb(255, 255, 255));
}
