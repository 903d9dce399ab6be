/*
 * Keeps a form's placement as five numbers in one line of text, such as "10 20 640 480 0", and
 * runs its modal loop through the test backend, passing it the flag that EndModal sets.
 */
#include "platform/headless/HeadlessForms.h"

#include <sstream>

#include "platform/Forms.h"

THeadlessFormWindow::THeadlessFormWindow(TForm* Form, const TCreateParams& Params)
    : THeadlessWindow(Form, Params), FForm(Form) {}

void THeadlessFormWindow::RunModal() {
    FModalEnded = false;
    THeadlessBackend::Current().RunModal(*FForm, FModalEnded);
}

std::string THeadlessFormWindow::SavePlacement() const {
    return std::to_string(Left()) + " " + std::to_string(Top()) + " " +
           std::to_string(ClientWidth()) + " " + std::to_string(ClientHeight()) + " " +
           (Maximized ? "1" : "0");
}

bool THeadlessFormWindow::RestorePlacement(const std::string& Placement) {
    std::istringstream in(Placement);
    int left, top, width, height, maximized;
    // Nothing is changed until the whole text has passed, so a bad one leaves the window as it
    // was.
    if (!(in >> left >> top >> width >> height >> maximized) || width <= 0 || height <= 0 ||
        !(in >> std::ws).eof())
        return false;
    SetBounds(left, top, width, height);
    Maximized = maximized != 0;
    return true;
}
