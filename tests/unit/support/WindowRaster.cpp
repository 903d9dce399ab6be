/*
 * Replays a control's draw calls into an array of pixels and compares the result with a fresh
 * paint. Repaint turns the window's recorded scrolls and invalidations into moved pixels and a
 * waiting region, and PaintRegion hands that region to the control through a device context that
 * drops every pixel outside a mask. MatchesFreshPaint first repaints, then paints the whole window
 * into a second array and compares the two pixel by pixel. On a difference, a text report shows
 * both arrays as rows of cells. The pixel array and the region must move together, or a later
 * paint would land in the wrong place.
 */
#include "support/WindowRaster.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "editor/kxCustomEdit.h"
#include "platform/Canvas.h"
#include "platform/SysUtils.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessDeviceContext.h"

using TPixel = TWindowRaster::TPixel;

namespace {

constexpr TPixel Blank{TWindowRaster::Unpainted, 0, 0, 0, 0, 0};

// Clearing the top byte keeps every painted colour apart from Unpainted, which has that byte set.
uint32_t RGB(TColor C) {
    return uint32_t(C) & 0xFFFFFFu;
}

// Drops the flag IntersectRect returns; callers judge by the rectangle alone: PaintRegion asks
// IsEmpty, and DrawText lets its loops run over it.
TRect Intersect(const TRect& A, const TRect& B) {
    TRect r;
    IntersectRect(r, A, B);
    return r;
}

// A headless device context whose drawing also lands in a raster, inside a mask only.
class TRasterDC : public THeadlessDeviceContext {
public:
    // Both vectors are held by reference, so they must outlive the context and have Width * Height
    // entries, row after row.
    TRasterDC(std::vector<TPixel>& Pixels, const std::vector<uint8_t>& Mask, int Width, int Height)
        : FPixels(Pixels), FMask(Mask), FWidth(Width), FHeight(Height) {
        Recording = false;
    }

    // With no options, rectangle or advances, DrawText fills no background and clips to the raster
    // alone.
    bool TextOut(int X, int Y, const char* Text, int Length) override {
        DrawText(X, Y, 0, nullptr, Text, Length, nullptr);
        return THeadlessDeviceContext::TextOut(X, Y, Text, Length);
    }
    bool ExtTextOut(int X, int Y, uint32_t Options, const TRect* R, const char* Text, int Length,
                    const int* Advances) override {
        DrawText(X, Y, Options, R, Text, Length, Advances);
        return THeadlessDeviceContext::ExtTextOut(X, Y, Options, R, Text, Length, Advances);
    }
    void FillRect(const TRect& R, TColor Color) override {
        Fill(R, RGB(Color));
        THeadlessDeviceContext::FillRect(R, Color);
    }
    // The pen position is read before the base call, because that call moves the pen to the end
    // point.
    void LineTo(int X, int Y) override {
        TPoint from = PenPosition();
        THeadlessDeviceContext::LineTo(X, Y);
        // The end point itself is not drawn.
        int dx = X - from.X, dy = Y - from.Y;
        // The longer side sets the number of steps, so the line has no gaps: from (0,0) to (4,2)
        // it sets (0,0), (1,0), (2,1) and (3,1). A line of no length takes no step, and so never
        // divides by zero.
        int steps = std::max(std::abs(dx), std::abs(dy));
        for (int i = 0; i < steps; ++i)
            Set(from.X + dx * i / steps, from.Y + dy * i / steps,
                [&](TPixel& P) { P = TPixel{RGB(PenColor()), 0, 0, 0, 0, 0}; });
    }
    void BitBlt(int X, int Y, int Width, int Height, const TBitmap& Source, int SrcX,
                int SrcY) override {
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                int sx = SrcX + x, sy = SrcY + y;
                // A point outside the bitmap leaves the destination pixel as it was.
                if (sx < 0 || sy < 0 || sx >= Source.Width() || sy >= Source.Height())
                    continue;
                Set(X + x, Y + y,
                    [&](TPixel& P) { P = TPixel{RGB(Source.Pixel(sx, sy)), 0, 0, 0, 0, 0}; });
            }
        THeadlessDeviceContext::BitBlt(X, Y, Width, Height, Source, SrcX, SrcY);
    }

private:
    // Every drawing method here ends in Set, which holds both limits: a pixel outside the raster
    // or outside the mask is left alone. The bounds test must come first, since the index is valid
    // only after it.
    template <typename TChange> void Set(int X, int Y, TChange&& Change) {
        if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight)
            return;
        size_t i = size_t(Y) * size_t(FWidth) + size_t(X);
        if (FMask[i])
            Change(FPixels[i]);
    }
    // Replaces the whole pixel, so a fill also wipes the character that stood there. Right and
    // Bottom are not part of the rectangle.
    void Fill(const TRect& R, uint32_t Color) {
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                Set(x, y, [&](TPixel& P) { P = TPixel{Color, 0, 0, 0, 0, 0}; });
    }
    // The bits are those of TPixel::Style, so a bold italic font gives 1 + 2 = 3; with no font
    // selected the style is 0.
    uint8_t FontStyle() const {
        HFONT font = CurrentFont();
        if (!font)
            return 0;
        const TLogFont& lf = font->LogFont();
        return uint8_t((lf.lfWeight >= FW_BOLD ? 1 : 0) | (lf.lfItalic ? 2 : 0) |
                       (lf.lfUnderline ? 4 : 0) | (lf.lfStrikeOut ? 8 : 0));
    }
    // What a character advances without an advance array: its own width and the extra.
    int DefaultAdvance(unsigned char C) {
        TABC abc;
        // The parts A and C are the space before and after the glyph and may be negative; 1 + 6 +
        // 1 with an extra of 2 advances 10 pixels.
        if (GetCharABCWidths(C, C, &abc))
            return abc.abcA + abc.abcB + abc.abcC + CharacterExtra();
        // Without widths of its own, the character advances by the font's average width.
        TTextMetric tm;
        GetTextMetrics(tm);
        return tm.tmAveCharWidth + CharacterExtra();
    }
    // Opaque text fills its rectangle first; each character covers its cell (its advance
    // wide, the font's height high), clipped to the rectangle when asked.
    void DrawText(int X, int Y, uint32_t Options, const TRect* R, const char* Text, int Length,
                  const int* Advances) {
        if ((Options & ETO_OPAQUE) && R)
            Fill(*R, RGB(BkColor()));
        TTextMetric tm;
        GetTextMetrics(tm);
        TRect clip = (Options & ETO_CLIPPED) && R ? *R : Rect(0, 0, FWidth, FHeight);
        uint32_t ink = RGB(TextColor());
        uint8_t style = FontStyle();
        int x = X;
        for (int i = 0; i < Length; ++i) {
            unsigned char c = static_cast<unsigned char>(Text[i]);
            // An advance from the caller is taken as it stands; the character extra is added only
            // to the default one.
            int advance = Advances ? Advances[i] : DefaultAdvance(c);
            // A space leaves no ink unless a line runs through it.
            bool blank = c == ' ' && !(style & (4 | 8));
            // A blank gets a cell of no width, so the loops below skip it, but x still moves on by
            // its advance. An underlined or struck-out space keeps its full cell.
            TRect cell = Intersect(Rect(x, Y, x + (blank ? 0 : advance), Y + tm.tmHeight), clip);
            // No glyph shape is drawn: each pixel of the cell records which character covers it
            // and at what offset, so text shifted by a single pixel already differs from a fresh
            // paint.
            for (int y = cell.Top; y < cell.Bottom; ++y)
                for (int px = cell.Left; px < cell.Right; ++px)
                    Set(px, y, [&](TPixel& P) {
                        // Back is not touched, so the colour painted earlier stays behind the
                        // character.
                        P.Ink = ink;
                        P.Glyph = uint16_t(c + 1);
                        // Measured from the character's start, not from the clipped edge: for a
                        // character at x 8 clipped from 11, the first pixel gets 3, as it would in
                        // a full paint.
                        P.GX = uint16_t(px - x);
                        P.GY = uint16_t(y - Y);
                        P.Style = style;
                    });
            x += advance;
        }
    }

    std::vector<TPixel>& FPixels;
    const std::vector<uint8_t>& FMask;
    int FWidth;
    int FHeight;
};

// ---- the report --------------------------------------------------------------------------

std::string ColorText(uint32_t C) {
    return C == TWindowRaster::Unpainted ? "never painted" : Format("0x%06X", C);
}

// Gives, for a bold A, text such as 'A' 0x000000 bold at +2,+5 on 0xFFFFFF. A code outside 32 to
// 126 is written in hex, and a pixel without a character gives its colour alone.
std::string PixelText(const TPixel& P) {
    std::string s = ColorText(P.Back);
    if (P.Glyph == 0)
        return s;
    int c = P.Glyph - 1;
    std::string ch = c >= 32 && c < 127 ? Format("'%c'", c) : Format("\\x%02X", c);
    return ch + " " + ColorText(P.Ink) + (P.Style & 1 ? " bold" : "") +
           (P.Style & 2 ? " italic" : "") + Format(" at +%d,+%d on ", P.GX, P.GY) + s;
}

// The cells the report shows: the editor's character cells, lined up with its text; 8 x 16
// for any other control.
struct TGrid {
    int CellW = 8;
    int CellH = 16;
    int First = 0; // x of the first column of cells, 0 or left of the window
    int Columns = 0;
    int Rows = 0;
};

TGrid GridOf(const THeadlessWindow& Window, int Width, int Height) {
    TGrid g;
    if (auto* edit = dynamic_cast<TkxCustomEdit*>(Window.Control())) {
        // At least 1, because the sizes are divisors below.
        g.CellW = std::max(edit->CellWidth(), 1);
        g.CellH = std::max(edit->LineHeight(), 1);
        // The second remainder makes a negative origin positive: with cells 8 wide, -3 gives 5 and
        // First becomes -3; an origin of 10 gives 2 and First -6.
        int offset = ((edit->TextOrigin() % g.CellW) + g.CellW) % g.CellW;
        g.First = offset > 0 ? offset - g.CellW : 0;
    }
    // Rounded up so that a cut-off last column counts: a width of 100 from First -3 in cells of 8
    // gives 110 / 8 = 13 columns.
    g.Columns = (Width - g.First + g.CellW - 1) / g.CellW;
    g.Rows = (Height + g.CellH - 1) / g.CellH;
    return g;
}

// Holds both rasters by reference, so they must outlive it, and both must have the given size. One
// table of letters serves both sides, so a colour has the same letter in each.
class TReport {
public:
    TReport(const std::vector<TPixel>& Kept, const std::vector<TPixel>& Fresh, int Width,
            int Height, const TGrid& Grid)
        : FKept(Kept), FFresh(Fresh), FWidth(Width), FHeight(Height), FGrid(Grid) {}

    // Both rasters side by side, a row of cells per text line: the characters whose cells
    // start in each cell, the colour most of the cell has, and ^ under cells that differ.
    std::string Rasters() {
        // The heading is padded to the columns plus the three characters of "| |", which puts
        // "fresh paint" above the second raster once there are 24 columns or more.
        std::string kept = "kept by the window's paints";
        kept.resize(std::max(kept.size(), size_t(FGrid.Columns) + 3), ' ');
        std::string out = "       " + kept + "fresh paint\n";
        for (int row = 0; row < FGrid.Rows; ++row) {
            std::string marks;
            for (int col = 0; col < FGrid.Columns; ++col)
                marks += CellDiffers(col, row) ? '^' : ' ';
            out += Format("%4d  |", row) + Chars(FKept, row) + "| |" + Chars(FFresh, row) + "|\n";
            out += "      |" + Colors(FKept, row) + "| |" + Colors(FFresh, row) + "|\n";
            if (marks.find('^') != std::string::npos)
                out += "       " + marks + "   " + marks + "\n";
        }
        // The legend has to come after the rows, since Colors hands out the letters while the rows
        // are built.
        out += "colours:";
        for (const auto& [color, letter] : FLetters)
            out += Format(" %c %s,", letter, ColorText(color).c_str());
        out.back() = '\n';
        return out;
    }

private:
    // Cells at the edges are cut to the window, so Visit gets valid indexes only; with First -3
    // and cells of 8, the first column covers x 0 to 4.
    template <typename TVisit> void ForCell(int Col, int Row, TVisit&& Visit) const {
        int x0 = std::max(FGrid.First + Col * FGrid.CellW, 0);
        int x1 = std::min(FGrid.First + (Col + 1) * FGrid.CellW, FWidth);
        int y0 = Row * FGrid.CellH, y1 = std::min((Row + 1) * FGrid.CellH, FHeight);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Visit(size_t(y) * size_t(FWidth) + size_t(x));
    }
    // Compares whole pixels, so a cell can be marked although its character and colour letter look
    // alike on both sides, for example when only the ink or the offset differs.
    bool CellDiffers(int Col, int Row) const {
        bool differs = false;
        ForCell(Col, Row, [&](size_t I) { differs |= !(FKept[I] == FFresh[I]); });
        return differs;
    }
    std::string Chars(const std::vector<TPixel>& P, int Row) const {
        std::string s;
        for (int col = 0; col < FGrid.Columns; ++col) {
            // The character whose cell starts here, wherever in the cell it still shows.
            char c = ' ';
            int x0 = FGrid.First + col * FGrid.CellW;
            ForCell(col, Row, [&](size_t I) {
                int g = P[I].Glyph;
                // Taking the offsets away leads back to the character's top left corner: a pixel
                // at x 13 with GX 3 belongs to a character starting at 10, shown in the cell from
                // 8 to 15 and not again in the next.
                int x = int(I % size_t(FWidth)) - P[I].GX;
                int y = int(I / size_t(FWidth)) - P[I].GY;
                if (g > 0 && g <= 256 && x >= x0 && x < x0 + FGrid.CellW && y >= Row * FGrid.CellH)
                    c = g - 1 >= 32 && g - 1 < 127 ? char(g - 1) : '.';
            });
            s += c;
        }
        return s;
    }
    std::string Colors(const std::vector<TPixel>& P, int Row) {
        std::string s;
        for (int col = 0; col < FGrid.Columns; ++col) {
            std::map<uint32_t, int> counts;
            ForCell(col, Row, [&](size_t I) { ++counts[P[I].Back]; });
            // In a tie the lower colour value wins, as the map is sorted by colour, so Unpainted
            // loses to any painted colour. A cell without pixels gives a blank.
            auto most = std::max_element(counts.begin(), counts.end(),
                                         [](auto& A, auto& B) { return A.second < B.second; });
            s += most == counts.end() ? ' ' : Letter(most->first);
        }
        return s;
    }
    // Letters go out in the order colours first turn up. After the 52 letters every further colour
    // shares '*', and unpainted pixels show '?' without an entry in the legend.
    char Letter(uint32_t Color) {
        if (Color == TWindowRaster::Unpainted)
            return '?';
        auto it = FLetters.find(Color);
        if (it != FLetters.end())
            return it->second;
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        char c = FLetters.size() < sizeof(letters) - 1 ? letters[FLetters.size()] : '*';
        FLetters[Color] = c;
        return c;
    }

    const std::vector<TPixel>& FKept;
    const std::vector<TPixel>& FFresh;
    int FWidth;
    int FHeight;
    TGrid FGrid;
    std::map<uint32_t, char> FLetters;
};

} // namespace

TWindowRaster::TWindowRaster(THeadlessWindow& Window) : FWindow(Window) {
    // What the window recorded before is covered by the first, whole paint.
    FWindow.Invalidations.clear();
    FWindow.Scrolls.clear();
    // Resize puts the whole client area into FRegion, which makes the Repaint after it a full one.
    Resize(Window.ClientWidth(), Window.ClientHeight());
    Repaint();
}

// Throws away the kept pixels as well as the waiting region; a negative size counts as 0 and gives
// an empty raster.
void TWindowRaster::Resize(int Width, int Height) {
    FWidth = std::max(Width, 0);
    FHeight = std::max(Height, 0);
    FPixels.assign(size_t(FWidth) * size_t(FHeight), Blank);
    FRegion = {Rect(0, 0, FWidth, FHeight)};
}

void TWindowRaster::Scroll(const TRect& R, int DX, int DY) {
    // The kept pixels inside the area move, kept within it, and so does what still waits to
    // be painted there.
    TRect area;
    IntersectRect(area, R, Rect(0, 0, FWidth, FHeight));
    // The move reads from FPixels and writes to a copy, so overlapping source and target rows
    // cannot mix.
    std::vector<TPixel> moved(FPixels);
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x) {
            // Each target pixel looks back to its source: with DY -16, row 10 takes row 26. A
            // source outside the area gives Blank, which stays until the uncovered band is
            // painted.
            int sx = x - DX, sy = y - DY;
            bool inside = sx >= area.Left && sy >= area.Top && sx < area.Right && sy < area.Bottom;
            moved[size_t(y) * size_t(FWidth) + size_t(x)] =
                inside ? FPixels[size_t(sy) * size_t(FWidth) + size_t(sx)] : Blank;
        }
    FPixels.swap(moved);
    std::vector<TRect> region;
    for (const TRect& r : FRegion) {
        TRect in;
        if (!IntersectRect(in, r, area)) {
            region.push_back(r);
            continue;
        }
        // With the area from y 20 to 200 and DY 10, a waiting (0,0,100,50) splits: (0,20,100,50)
        // moves to (0,30,100,60), and (0,0,100,20) stays.
        region.push_back(OffsetRect(in, DX, DY));
        // The parts outside the area stay: above, below, left and right of it.
        for (TRect out :
             {Rect(r.Left, r.Top, r.Right, in.Top), Rect(r.Left, in.Bottom, r.Right, r.Bottom),
              Rect(r.Left, in.Top, in.Left, in.Bottom), Rect(in.Right, in.Top, r.Right, in.Bottom)})
            if (!out.IsEmpty())
                region.push_back(out);
    }
    FRegion.swap(region);
}

void TWindowRaster::Repaint() {
    // The two records in the order they were made: a scroll's band follows its move.
    size_t scroll = 0;
    for (const THeadlessWindow::TInvalidation& inv : FWindow.Invalidations) {
        // Each scrolled invalidation uses up the next scroll call. The move must run before its
        // band is added, because the band is already in the coordinates after the scroll and would
        // otherwise be moved too.
        if (inv.Scrolled && scroll < FWindow.Scrolls.size()) {
            const THeadlessWindow::TScrollCall& call = FWindow.Scrolls[scroll];
            Scroll(call.R, call.DX, call.DY);
            ++scroll;
        }
        FRegion.push_back(inv.R);
    }
    // Cleared before the paint, so that this code does not discard what the paint itself may
    // invalidate.
    FWindow.Invalidations.clear();
    FWindow.Scrolls.clear();
    // A new size repaints everything, whatever came before it.
    if (FWindow.ClientWidth() != FWidth || FWindow.ClientHeight() != FHeight)
        Resize(FWindow.ClientWidth(), FWindow.ClientHeight());
    std::vector<TRect> region;
    region.swap(FRegion);
    PaintRegion(region, FPixels);
}

void TWindowRaster::PaintRegion(const std::vector<TRect>& Region, std::vector<TPixel>& Pixels) {
    // The mask of the region, and the rectangle the control is asked to paint.
    std::vector<uint8_t> mask(Pixels.size(), 0);
    TRect bounds{};
    bool any = false;
    for (const TRect& r : Region) {
        TRect c = Intersect(r, Rect(0, 0, FWidth, FHeight));
        if (c.IsEmpty())
            continue;
        // The first visible rectangle replaces the empty start value, so the corner (0,0) is not
        // drawn into the bounds by mistake.
        bounds = any ? UnionRect(bounds, c) : c;
        any = true;
        for (int y = c.Top; y < c.Bottom; ++y)
            for (int x = c.Left; x < c.Right; ++x) {
                size_t i = size_t(y) * size_t(FWidth) + size_t(x);
                mask[i] = 1;
                // What the paint leaves out shows as never painted.
                Pixels[i] = Blank;
            }
    }
    // With no visible part invalid, the control is not asked to paint at all.
    if (!any)
        return;
    TRasterDC dc(Pixels, mask, FWidth, FHeight);
    // A paint that raises ends in the application's error box.
    std::vector<std::string>& errors = THeadlessBackend::Current().ErrorBoxes;
    // Remembers the length of the list, so only errors added by this paint are collected; the
    // backend's own list is left as it is.
    size_t before = errors.size();
    // The control may draw anywhere in the bounds, but the mask decides what sticks: for
    // (0,0,10,10) and (50,50,60,60) the bounds hold 3600 pixels, of which 200 can change.
    FWindow.Paint(bounds, dc);
    for (size_t i = before; i < errors.size(); ++i)
        FPaintErrors.push_back(errors[i]);
}

::testing::AssertionResult TWindowRaster::MatchesFreshPaint() {
    // Pending changes are painted first; otherwise they would show up as differences.
    Repaint();
    std::vector<TPixel> fresh(FPixels.size(), Blank);
    PaintRegion({Rect(0, 0, FWidth, FHeight)}, fresh);
    // The pixels that differ, and those no paint reached.
    std::string details;
    int differing = 0, unpainted = 0;
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x) {
            size_t i = size_t(y) * size_t(FWidth) + size_t(x);
            // Counted in the fresh paint alone; a pixel left blank just in the kept raster is
            // found as a difference.
            unpainted += fresh[i].Back == Unpainted;
            if (FPixels[i] == fresh[i])
                continue;
            // All differing pixels are counted, but only the first eight are described.
            if (++differing <= 8)
                details += Format("  (%d,%d) kept %s, fresh %s\n", x, y,
                                  PixelText(FPixels[i]).c_str(), PixelText(fresh[i]).c_str());
        }
    std::vector<std::string> errors;
    // The swap empties the member, so each error is reported by one check only. The list covers
    // paints since the last check, including the fresh one above.
    errors.swap(FPaintErrors);
    if (differing == 0 && unpainted == 0 && errors.empty())
        return ::testing::AssertionSuccess();
    TReport report(FPixels, fresh, FWidth, FHeight, GridOf(FWindow, FWidth, FHeight));
    std::string what =
        differing > 0
            ? Format("%d pixels of the window differ from a fresh paint", differing)
            : Format("a fresh paint of the whole window leaves %d pixels unpainted", unpainted);
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (const std::string& e : errors)
        result << "a paint raised: " << e << "\n";
    // With errors alone the two rasters are equal, so there is no picture to show and no need to
    // swap.
    if (differing == 0 && unpainted == 0)
        return result;
    result << what << "\n" << report.Rasters();
    if (differing > 0)
        result << "first differing pixels:\n" << details;
    // The next check starts from what the screen would show after a full repaint.
    FPixels.swap(fresh);
    return result;
}
