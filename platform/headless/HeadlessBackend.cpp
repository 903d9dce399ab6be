#include "platform/headless/HeadlessBackend.h"

#include "platform/headless/HeadlessDeviceContext.h"

THeadlessWindow::THeadlessWindow(TWinControl* Control, const TCreateParams& Params)
    : FControl(Control), FParams(Params), FClientWidth(Control->GetWidth()),
      FClientHeight(Control->GetHeight()) {}

void THeadlessWindow::Invalidate(const TRect* R, bool Erase) {
    if (R)
        Invalidations.push_back({*R, Erase, false});
    else
        Invalidations.push_back({Rect(0, 0, FClientWidth, FClientHeight), Erase, true});
}

void THeadlessWindow::Update() { ++UpdateCount; }

void THeadlessWindow::SetFocus() { Focus(true); }

void THeadlessWindow::Focus(bool Gained) {
    if (FFocused == Gained)
        return;
    FFocused = Gained;
    FControl->PerformFocusChange(Gained);
}

void THeadlessWindow::Resize(int Width, int Height) {
    FClientWidth = Width;
    FClientHeight = Height;
    FControl->PerformResize(Width, Height);
}

void THeadlessWindow::ClearRecord() {
    Invalidations.clear();
    UpdateCount = 0;
}

THeadlessBackend::THeadlessBackend() : FPrevious(SetBackend(this)) {}

THeadlessBackend::~THeadlessBackend() { SetBackend(FPrevious); }

std::unique_ptr<IWindowPeer> THeadlessBackend::CreateWindowPeer(TWinControl* Control,
                                                                const TCreateParams& Params) {
    return std::make_unique<THeadlessWindow>(Control, Params);
}

std::unique_ptr<IDeviceContext> THeadlessBackend::CreateScreenDC() {
    return std::make_unique<THeadlessDeviceContext>();
}

THeadlessWindow* THeadlessBackend::WindowOf(TWinControl* Control) {
    return dynamic_cast<THeadlessWindow*>(Control->Peer());
}
