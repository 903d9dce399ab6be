// The pixels of a headless window as its paints have left them, to check that a control
// repaints everything a change alters on the screen.
//
// A real window keeps its pixels between paints. Invalidations gather into one region; a
// scroll moves the pixels, together with the region still waiting, and adds the band it
// uncovers; the next paint asks the control to draw the region's bounding rectangle, but only
// the pixels inside the region change. TWindowRaster does the same with the draw calls the
// control makes on the headless backend: text, fills, lines and bitmap copies, each pixel with
// its colour and which part of which character covers it (a space leaves no ink unless
// underlined or struck out). After any change the raster must equal a fresh paint of the whole
// window; a missing invalidation leaves stale pixels behind and the two differ.
//
//   TWindowRaster raster(*Window);            // starts from a full paint
//   Edit->Lines()->Put(3, "changed");
//   EXPECT_TRUE(raster.MatchesFreshPaint()) << "after Put";
//
// The raster takes the invalidations and scrolls the window records (it empties those lists
// as it uses them), so a test that reads them itself should do so before the check. A new
// client size counts as a whole-window invalidation, as the windowing system repaints a
// resized window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

class THeadlessWindow;

class TWindowRaster {
public:
    // One pixel: its colour, and the character that covers it, if any.
    struct TPixel {
        uint32_t Back;  // RGB (behind the character), or Unpainted
        uint32_t Ink;   // the character's colour
        uint16_t Glyph; // 0 none, else the character's code + 1
        uint16_t GX;    // where in the character's cell the pixel lies
        uint16_t GY;
        uint8_t Style; // bold 1, italic 2, underline 4, strike-out 8 of the character's font
        bool operator==(const TPixel&) const = default;
    };
    static constexpr uint32_t Unpainted = 0xFF000000u;

    // Starts from a full paint of the window.
    explicit TWindowRaster(THeadlessWindow& Window);

    // Paints what the window has invalidated since the last paint, as the windowing system
    // would: scrolls move the kept pixels, and the paint changes the invalid region only.
    void Repaint();
    // Repaints, then compares with a fresh paint of the whole window. On a mismatch the
    // message shows both rasters as text, with the differing cells marked, and the raster
    // then takes the fresh paint, so that one fault does not fail every later check. A fresh
    // paint that leaves pixels unpainted fails too, and so does a paint that raised.
    ::testing::AssertionResult MatchesFreshPaint();

private:
    void Resize(int Width, int Height);
    void Scroll(const TRect& R, int DX, int DY);
    // Paints the region's bounding rectangle into Pixels, changing the region's pixels only.
    void PaintRegion(const std::vector<TRect>& Region, std::vector<TPixel>& Pixels);

    THeadlessWindow& FWindow;
    int FWidth = 0;
    int FHeight = 0;
    std::vector<TPixel> FPixels;
    // Invalid since the last paint, in client coordinates.
    std::vector<TRect> FRegion;
    // What the error box showed during paints since the last check.
    std::vector<std::string> FPaintErrors;
};
