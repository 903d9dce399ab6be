/*
 * Stores bitmaps as one row-by-row array of colours, decodes Windows bitmap bytes into it, and
 * forwards canvas drawing to a device context. Loading by resource name or by file ends in
 * LoadFromMemory, which reads through a bounds-checked reader. Whatever changes the pixels also
 * resets FBackendData, so a stale backend copy is not drawn. A canvas without a handle ignores
 * drawing calls.
 */
#include "platform/Canvas.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "platform/Resources.h"
#include "platform/SysUtils.h"

TBitmap::TBitmap(int Width, int Height, TColor Fill) {
    SetSize(Width, Height, Fill);
}

// Negative sizes count as 0. The old image is not kept: every pixel becomes Fill.
void TBitmap::SetSize(int Width, int Height, TColor Fill) {
    FWidth = Width < 0 ? 0 : Width;
    FHeight = Height < 0 ? 0 : Height;
    FPixels.assign(size_t(FWidth) * size_t(FHeight), Fill);
    FBackendData.reset();
}

// X and Y must lie inside the bitmap, as nothing checks them here. In a bitmap 10 wide, (3, 2) is
// entry 2 * 10 + 3 = 23.
void TBitmap::SetPixel(int X, int Y, TColor Color) {
    FPixels[size_t(Y) * size_t(FWidth) + size_t(X)] = Color;
    FBackendData.reset();
}

void TBitmap::LoadFromResourceName(const std::string& Name) {
    LoadFromMemory(ResourceBytes(Name, ".bmp"), Name);
}

namespace {

// Little-endian reads from a byte buffer with bounds checks.
class TBmpReader {
public:
    TBmpReader(std::string_view Data, std::string FileName)
        : FData(Data), FFileName(std::move(FileName)) {}

    // Need takes the offset just past the last byte read: U32(10) asks for 14 bytes.
    uint32_t U32(size_t At) const {
        Need(At + 4);
        return Raw(At) | Raw(At + 1) << 8 | Raw(At + 2) << 16 | Raw(At + 3) << 24;
    }
    uint16_t U16(size_t At) const {
        Need(At + 2);
        return uint16_t(Raw(At) | Raw(At + 1) << 8);
    }
    uint8_t U8(size_t At) const {
        Need(At + 1);
        return uint8_t(Raw(At));
    }
    [[noreturn]] void Fail() const {
        throw EInOutError(Format("%s is not a readable bitmap", FFileName.c_str()));
    }

private:
    // The cast to uint8_t prevents sign extension; a char of 0xFF could otherwise widen to
    // 0xFFFFFFFF and spoil the bytes it is combined with.
    uint32_t Raw(size_t At) const { return uint8_t(FData[At]); }
    void Need(size_t End) const {
        if (End > FData.size())
            Fail();
    }
    std::string_view FData;
    std::string FFileName;
};

// Entries are four bytes long, in the order blue, green, red and one unused, so entry 3 starts 12
// bytes into the palette. An index at or beyond Count fails the load.
TColor PaletteEntry(const TBmpReader& R, size_t PaletteAt, unsigned Index, unsigned Count) {
    if (Index >= Count)
        R.Fail();
    size_t at = PaletteAt + size_t(Index) * 4;
    return RGB(R.U8(at + 2), R.U8(at + 1), R.U8(at));
}

} // namespace

void TBitmap::LoadFromFile(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        throw EInOutError(Format("Cannot open %s", FileName.c_str()));
    // The temporary string outlives the call, which is as long as the view of it is needed.
    LoadFromMemory(std::string(std::istreambuf_iterator<char>(in), {}), FileName);
}

void TBitmap::LoadFromMemory(std::string_view Bytes, const std::string& Name) {
    TBmpReader r(Bytes, Name);

    // File and info headers: uncompressed only.
    if (r.U16(0) != 0x4D42)
        r.Fail();
    uint32_t pixelsAt = r.U32(10);
    uint32_t headerSize = r.U32(14);
    int32_t width = int32_t(r.U32(18));
    int32_t height = int32_t(r.U32(22));
    unsigned bits = r.U16(28);
    uint32_t compression = r.U32(30);
    uint32_t colorsUsed = r.U32(46);
    bool topDown = height < 0;
    if (topDown)
        height = -height;
    // Checked before the pixel array is allocated, which limits it to 32768 * 32768 entries.
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 || compression != 0)
        r.Fail();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        r.Fail();
    size_t paletteAt = 14 + size_t(headerSize);
    // A colour count of 0 stands for the full palette: 16 entries at 4 bits. Above 8 bits the
    // pixels hold their colours themselves.
    unsigned paletteCount = bits <= 8 ? (colorsUsed ? colorsUsed : 1u << bits) : 0;

    // Rows are padded to four bytes and stored bottom-up unless the height is negative.
    size_t stride = (size_t(width) * bits + 31) / 32 * 4;
    // Decoding fills a separate bitmap, so a failure part-way throws while this one still has its
    // old size and pixels.
    TBitmap result(width, height);
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file of 3 rows, y = 0 reads stored row 2. A row of 10 pixels at 24 bits
        // takes 32 bytes: 30 of colour and 2 of padding.
        size_t row = pixelsAt + size_t(topDown ? y : height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            TColor c;
            if (bits >= 24) {
                size_t at = row + size_t(x) * (bits / 8);
                // Colours are stored blue first; at 32 bits the fourth byte is skipped.
                c = RGB(r.U8(at + 2), r.U8(at + 1), r.U8(at));
            } else {
                size_t bitPos = size_t(x) * bits;
                unsigned byte = r.U8(row + bitPos / 8);
                // The leftmost pixel is in the highest bits. At 4 bits, x = 1 gives bitPos 4, a
                // shift of 8 - 4 - 4 = 0 and a mask of 15, which picks the low half of the byte.
                unsigned index = (byte >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
                c = PaletteEntry(r, paletteAt, index, paletteCount);
            }
            result.FPixels[size_t(y) * size_t(width) + size_t(x)] = c;
        }
    }
    FWidth = result.FWidth;
    FHeight = result.FHeight;
    FPixels = std::move(result.FPixels);
    FBackendData.reset();
}

// ---- TCanvas ---------------------------------------------------------------

void TCanvas::FillRect(const TRect& R) {
    if (FHandle)
        FHandle->FillRect(R, ColorToRGB(Brush.Color));
}

void TCanvas::MoveTo(int X, int Y) {
    if (FHandle)
        FHandle->MoveTo(X, Y);
}

void TCanvas::LineTo(int X, int Y) {
    if (!FHandle)
        return;
    // The pen colour is sent with every line, so a change to Pen.Color takes effect at the next
    // LineTo.
    FHandle->SetPenColor(ColorToRGB(Pen.Color));
    FHandle->LineTo(X, Y);
}

// The size comes from Dest; SourceRect gives only its top left corner.
void TCanvas::CopyRect(const TRect& Dest, const TBitmap& Source, const TRect& SourceRect) {
    if (FHandle)
        FHandle->BitBlt(Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Source, SourceRect.Left,
                        SourceRect.Top);
}
