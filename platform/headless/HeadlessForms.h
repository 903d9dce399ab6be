// The headless window of a form: shown or hidden, menu updates counted, modal loops
// answered from the backend's script.
#pragma once

#include "platform/headless/HeadlessBackend.h"

class THeadlessFormWindow : public THeadlessWindow, public IFormPeer {
public:
    // A form without a size gets this client area.
    static constexpr int DefaultClientWidth = 640;
    static constexpr int DefaultClientHeight = 480;

    THeadlessFormWindow(TForm* Form, const TCreateParams& Params);

    void ShowWindow(bool Visible) override { FVisible = Visible; }
    bool WindowVisible() const override { return FVisible; }
    void SetClientSize(int Width, int Height) override { Resize(Width, Height); }
    void MenuChanged() override { ++MenuChangedCount; }
    void RunModal() override;
    void EndModal() override { FModalEnded = true; }
    // "left top width height maximised", as the test backend keeps a window's place.
    std::string SavePlacement() const override;
    bool RestorePlacement(const std::string& Placement) override;
    bool Maximized = false;

    int MenuChangedCount = 0;

private:
    TForm* FForm;
    bool FVisible = false;
    bool FModalEnded = false;
};
