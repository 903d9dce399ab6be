// Image lists: a row of equally sized images drawn by index.
#pragma once

#include "platform/Classes.h"

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* AOwner) : TComponent(AOwner) {}
    std::string ClassName() const override { return "TImageList"; }
    int Width = 16;
    int Height = 16;
    int Count = 0;
};
