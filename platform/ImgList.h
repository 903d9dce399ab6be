// Image lists: a row of equally sized images drawn by index.
#pragma once

#include "platform/Canvas.h"
#include "platform/Classes.h"

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* AOwner) : TComponent(AOwner) {}
    std::string ClassName() const override { return "TImageList"; }
    int Width = 16;
    int Height = 16;
    int Count = 0;
    // The images side by side, Width x Height each.
    TBitmap Strip;

    // Copies image Index to (X, Y); indexes outside the list draw nothing. A disabled
    // image is drawn as it is.
    void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) const {
        (void)Enabled;
        if (!Canvas || Index < 0 || Index >= Count || (Index + 1) * Width > Strip.Width() ||
            Height > Strip.Height())
            return;
        Canvas->CopyRect(Rect(X, Y, X + Width, Y + Height), Strip,
                         Rect(Index * Width, 0, (Index + 1) * Width, Height));
    }
};
