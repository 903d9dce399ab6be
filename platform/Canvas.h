// Bitmaps and the canvas: a device context with a brush and a pen.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DeviceContext.h"
#include "platform/Types.h"

// An image in memory: plain RGB colours (TColor layout), row by row from the top.
class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int Width, int Height, TColor Fill = clBlack);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    void SetSize(int Width, int Height, TColor Fill = clBlack);
    TColor Pixel(int X, int Y) const { return FPixels[size_t(Y) * size_t(FWidth) + size_t(X)]; }
    void SetPixel(int X, int Y, TColor Color);

    // Loads the bitmap resource of that name (see platform/Resources.h).
    void LoadFromResourceName(const std::string& Name);
    // Reads an uncompressed Windows bitmap file of 1, 4, 8, 24 or 32 bits per pixel;
    // a bad or unreadable file raises EInOutError.
    void LoadFromFile(const std::string& FileName);
    // The same from the bytes of such a file; Name names them in the error's message.
    void LoadFromMemory(std::string_view Bytes, const std::string& Name);

    // The backend's copy of the image, dropped whenever the pixels change.
    std::unique_ptr<TBackendData>& BackendData() const { return FBackendData; }

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<TColor> FPixels;
    mutable std::unique_ptr<TBackendData> FBackendData;
};

struct TBrush {
    TColor Color = clWhite;
};

struct TPen {
    TColor Color = clBlack;
};

// Drawing on a device context with the brush and pen colours (system colours allowed).
class TCanvas {
public:
    explicit TCanvas(HDC Handle = nullptr) : FHandle(Handle) {}
    HDC Handle() const { return FHandle; }
    void SetHandle(HDC Handle) { FHandle = Handle; }

    TBrush Brush;
    TPen Pen;

    void FillRect(const TRect& R);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    // Copies SourceRect of Source to Dest; both have the same size (no scaling).
    void CopyRect(const TRect& Dest, const TBitmap& Source, const TRect& SourceRect);

private:
    HDC FHandle;
};
