/*
 * Looks for a window that takes dropped files, first the control's and then its form's, and
 * delivers them there with the point moved into that window's coordinates.
 */
#include "platform/headless/HeadlessDrop.h"

#include "platform/headless/HeadlessBackend.h"

namespace {

bool TakesFiles(TWinControl* Control) {
    THeadlessWindow* window = THeadlessBackend::WindowOf(Control);
    return window && (window->AcceptFiles() || (window->Params().ExStyle & WS_EX_ACCEPTFILES) != 0);
}

} // namespace

TWinControl* DropFilesOn(TWinControl* Control, const std::vector<std::string>& Files, int X,
                         int Y) {
    TWinControl* target = Control;
    if (!TakesFiles(target)) {
        target = Control->TopLevel();
        if (target == Control || !TakesFiles(target))
            return nullptr;
        // The point in the form's client area.
        for (TControl* c = Control; c && c != target; c = c->Parent()) {
            // For a control at Left 10 in a panel at Left 20, X = 3 becomes 33.
            X += c->GetLeft();
            Y += c->GetTop();
        }
    }
    target->PerformDropFiles(Files, X, Y);
    return target;
}
