// The test backend: windows that record what the control asks of them.
#pragma once

#include <string>
#include <vector>

#include "platform/Backend.h"

class THeadlessWindow : public IWindowPeer {
public:
    THeadlessWindow(TWinControl* Control, const TCreateParams& Params);
    int ClientWidth() const override { return FClientWidth; }
    int ClientHeight() const override { return FClientHeight; }
    void Invalidate(const TRect* R, bool Erase) override;
    void Update() override;
    void SetFocus() override;
    bool Focused() const override { return FFocused; }
    void SetCursor(TCursor Cursor) override { FCursor = Cursor; }
    void SetText(const std::string& Text) override { FText = Text; }
    void SetAcceptFiles(bool Accept) override { FAcceptFiles = Accept; }
    bool AcceptFiles() const { return FAcceptFiles; }

    // Test side: resize the client area (the control hears of it), take or lose focus.
    void Resize(int Width, int Height);
    void Focus(bool Gained);

    TWinControl* Control() const { return FControl; }
    const TCreateParams& Params() const { return FParams; }
    TCursor Cursor() const { return FCursor; }
    const std::string& Text() const { return FText; }

    // Invalidations since the last ClearRecord; a whole-window one is the client rect.
    struct TInvalidation {
        TRect R;
        bool Erase;
        bool Whole;
    };
    std::vector<TInvalidation> Invalidations;
    int UpdateCount = 0;
    void ClearRecord();

private:
    TWinControl* FControl;
    TCreateParams FParams;
    int FClientWidth;
    int FClientHeight;
    bool FFocused = false;
    TCursor FCursor = crDefault;
    std::string FText;
    bool FAcceptFiles = false;
};

class THeadlessBackend : public IBackend {
public:
    THeadlessBackend();
    ~THeadlessBackend() override;
    std::unique_ptr<IWindowPeer> CreateWindowPeer(TWinControl* Control,
                                                  const TCreateParams& Params) override;
    // A recording device context with the fixed metrics of HeadlessDeviceContext.h.
    std::unique_ptr<IDeviceContext> CreateScreenDC() override;

    // The window of a control, or nullptr.
    static THeadlessWindow* WindowOf(TWinControl* Control);

private:
    IBackend* FPrevious;
};
