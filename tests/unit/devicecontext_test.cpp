/*
 * Drives the headless device context through font selection, saved states, text metrics and call
 * recording, then checks compiled-in resources and the bitmap loader. Device context tests select
 * fonts into a context of their own and read back what it reports. Resource tests compare
 * compiled-in bytes with files under TARVO_SOURCE_DIR, so the source tree must be present at run
 * time. The bitmap test writes a small file by hand, loads it, and then spoils it to see what a
 * failed load leaves behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Graphics.h"
#include "platform/Resources.h"
#include "platform/headless/HeadlessDeviceContext.h"

namespace {

// The caller owns the returned font and frees it with DeleteObject once no context has it
// selected. snprintf cuts a long face name to fit the array and keeps the terminating NUL.
HFONT MakeFont(const char* Face, int Height, int Weight = FW_NORMAL, bool Italic = false) {
    TLogFont lf = EmptyLogFont();
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", Face);
    lf.lfHeight = Height;
    lf.lfWeight = Weight;
    lf.lfItalic = Italic ? 1 : 0;
    return CreateFontIndirect(lf);
}

// A file that cannot be opened fails the test but does not stop it; the result is then an empty
// string. Binary mode keeps the bytes as they are on disk.
std::string SourceFile(const std::string& Name) {
    std::ifstream in(std::string(TARVO_SOURCE_DIR) + "/" + Name, std::ios::binary);
    EXPECT_TRUE(in) << Name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(DeviceContext, LogFontOfAFont) {
    TFont f;
    // Forty characters do not fit the face name array, so LogFontOf has to cut the name at 31 and
    // leave room for the NUL.
    f.SetName(std::string(40, 'F'));
    f.SetHeight(-13);
    f.SetStyle({fsBold, fsUnderline});
    f.SetPitch(fpFixed);
    f.SetCharset(ANSI_CHARSET);
    TLogFont lf = LogFontOf(f);
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(lf.lfPitchAndFamily, FIXED_PITCH);
    EXPECT_EQ(std::string(lf.lfFaceName), std::string(31, 'F')) << "cut, NUL-terminated";
}

TEST(DeviceContext, SavedStatesRestoreByLevel) {
    THeadlessDeviceContext dc;
    HFONT a = MakeFont("A", -16), b = MakeFont("B", -16);
    dc.SelectObject(a);
    dc.SetTextColor(clRed);
    EXPECT_EQ(dc.SaveDC(), 1);
    dc.SelectObject(b);
    dc.SetTextColor(clBlue);
    dc.SetTextCharacterExtra(3);
    EXPECT_EQ(dc.SaveDC(), 2);
    dc.SetBkColor(clGreen);
    // A negative level counts back from the newest save, so -1 restores level 2. That state was
    // saved before the green background but after font b was selected, hence white with b still
    // current.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.BkColor(), clWhite);
    EXPECT_EQ(dc.CurrentFont(), b);
    EXPECT_TRUE(dc.RestoreDC(1));
    EXPECT_EQ(dc.CurrentFont(), a);
    EXPECT_EQ(dc.TextColor(), clRed);
    EXPECT_EQ(dc.CharacterExtra(), 0);
    EXPECT_FALSE(dc.RestoreDC(1)) << "level 1 was used up";
    // Selecting null hands back the font that was current and leaves neither font in use, so both
    // can be deleted.
    EXPECT_EQ(dc.SelectObject(nullptr), a);
    DeleteObject(a);
    DeleteObject(b);
}

// Regular Courier New is half as wide as it is high: 16 gives 8, 20 gives 10. Bold adds 1 and
// italic adds 2, so bold italic at 16 is 11. Height 0 gives the same cell as 16.
TEST(DeviceContext, HeadlessMetricsPerVariant) {
    struct {
        const char* Face;
        int Height;
        int Weight;
        bool Italic;
        int CellWidth; // ABC + overhang, or the average width without ABC widths
        int CellHeight;
    } cases[] = {
        {"Courier New", -16, FW_NORMAL, false, 8, 16},
        {"Courier New", -16, FW_BOLD, false, 9, 16},
        {"Courier New", 16, FW_NORMAL, true, 10, 16},
        {"Courier New", -16, FW_BOLD, true, 11, 16},
        {"Courier New", 0, FW_NORMAL, false, 8, 16},
        {"Courier New", -20, FW_NORMAL, false, 10, 20},
        {HeadlessRasterFace, -16, FW_NORMAL, false, 7, 16},
    };
    THeadlessDeviceContext dc;
    for (const auto& c : cases) {
        HFONT f = MakeFont(c.Face, c.Height, c.Weight, c.Italic);
        dc.SelectObject(f);
        TTextMetric tm;
        ASSERT_TRUE(dc.GetTextMetrics(tm));
        TABC abc;
        int width = dc.GetCharABCWidths('M', 'M', &abc)
                        ? abc.abcA + abc.abcB + abc.abcC + tm.tmOverhang
                        : tm.tmAveCharWidth;
        EXPECT_EQ(width, c.CellWidth) << c.Face << " " << c.Height << " " << c.Weight;
        EXPECT_EQ(tm.tmHeight, c.CellHeight);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        // The font must leave the context before DeleteObject, or the context would still hold a
        // deleted font.
        dc.SelectObject(nullptr);
        DeleteObject(f);
    }
}

// The pen colour is recorded after MoveTo although it was set before it: the canvas passes it on
// when a line is drawn. The brush colour appears inside the FillRect entry.
TEST(DeviceContext, RecordsDrawingCallsAsText) {
    THeadlessDeviceContext dc;
    TCanvas canvas(&dc);
    canvas.Brush.Color = clSilver;
    canvas.FillRect(Rect(0, 0, 10, 16));
    canvas.Pen.Color = clGray;
    canvas.MoveTo(3, 0);
    canvas.LineTo(3, 16);
    // The quote and the byte 0x80 come out as \x22 and \x80, which keeps the record printable and
    // its quoting unambiguous.
    dc.TextOut(1, 2, "a\"\x80", 3);
    dc.ExtTextOut(5, 6, 0, nullptr, "xy", 2, nullptr);
    EXPECT_EQ(dc.Record(), "FillRect (0,0,10,16) 0xC0C0C0\n"
                           "MoveTo 3,0\n"
                           "SetPenColor 0x808080\n"
                           "LineTo 3,16\n"
                           "TextOut 1,2 \"a\\x22\\x80\"\n"
                           "ExtTextOut 5,6 - \"xy\"");
    EXPECT_EQ(dc.PenPosition(), Point(3, 16));
}

TEST(Resources, TheFilesOfTheResourceFolderAreCompiledIn) {
    EXPECT_EQ(ResourceBytes("kxeInternalImages", ".bmp"),
              SourceFile("resources/kxeInternalImages.bmp"));
    // A resource is a name, never a path, and its extension is part of it.
    for (const char* name : {"missing", "", "../resources/kxeInternalImages",
                             "resources/kxeInternalImages", "kxeInternalImages.bmp"})
        EXPECT_THROW(ResourceBytes(name, ".bmp"), EResNotFound) << name;
    EXPECT_THROW(ResourceBytes("kxeInternalImages", ".png"), EResNotFound);
}

TEST(Resources, TheProgramIconInEverySizeSmallestFirst) {
    std::vector<int> sizes;
    for (std::string_view png : ProgramIconImages()) {
        // The checks below read up to byte 23: 8 bytes of signature, 8 of chunk length and type,
        // then width at 16 and height at 20. A shorter image must stop the test here.
        ASSERT_GE(png.size(), 24u);
        ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        // The image header's width, big-endian; the icon is square.
        auto number = [&](size_t At) {
            // The casts to uint8_t stop bytes from 0x80 up being sign-extended. The bytes 0, 0, 1,
            // 0 give 256.
            return int(uint8_t(png[At])) << 24 | int(uint8_t(png[At + 1])) << 16 |
                   int(uint8_t(png[At + 2])) << 8 | int(uint8_t(png[At + 3]));
        };
        EXPECT_EQ(number(16), number(20));
        sizes.push_back(number(16));
        EXPECT_EQ(png,
                  SourceFile("resources/icons/tarvo-" + std::to_string(sizes.back()) + ".png"));
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128, 256}));
}

// Rows are padded to a multiple of four bytes: two pixels take 6 bytes plus 2 of padding. Two rows
// make 16, which with the 54 header bytes gives 70. Pixels are stored blue, green, red.
TEST(Bitmap, ReadsUncompressedBitmapsAndRejectsOthers) {
    // A 24-bit 2 x 2 bitmap, bottom-up: red, green / blue, white.
    const unsigned char bmp24[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2,
                                   0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   // bottom row: blue, white, padding
                                   255, 0, 0, 255, 255, 255, 0, 0,
                                   // top row: red, green, padding
                                   0, 0, 255, 0, 255, 0, 0, 0};
    std::string path = ::testing::TempDir() + "tarvo_bitmap_test.bmp";
    {
        // The inner block closes the stream, so the bytes are on disk before the bitmap is loaded.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bmp24), sizeof bmp24);
    }
    TBitmap b;
    b.LoadFromFile(path);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.Pixel(0, 0), clRed);
    EXPECT_EQ(b.Pixel(1, 0), clLime);
    EXPECT_EQ(b.Pixel(0, 1), clBlue);
    EXPECT_EQ(b.Pixel(1, 1), clWhite);
    {
        std::ofstream out(path, std::ios::binary);
        // Sixty bytes hold the whole header but just 6 of the 16 pixel bytes, so the failure comes
        // after the size is known.
        out.write(reinterpret_cast<const char*>(bmp24), 60); // cut short
    }
    EXPECT_THROW(b.LoadFromFile(path), EInOutError);
    EXPECT_EQ(b.Width(), 2) << "a failed load keeps the image";
    std::remove(path.c_str());
    EXPECT_THROW(b.LoadFromFile(path), EInOutError);
    EXPECT_THROW(b.LoadFromResourceName("missing"), EResNotFound);
}
