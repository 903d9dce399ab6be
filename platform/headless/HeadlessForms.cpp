/*
 * Runs a form's modal loop through the backend, sharing a flag that EndModal sets.
 */
#include "platform/headless/HeadlessForms.h"

#include "platform/Forms.h"

THeadlessFormWindow::THeadlessFormWindow(TForm* Form, const TCreateParams& Params)
    : THeadlessWindow(Form, Params), FForm(Form) {}

void THeadlessFormWindow::RunModal() {
    // Cleared first, or an earlier EndModal would still count.
    FModalEnded = false;
    THeadlessBackend::Current().RunModal(*FForm, FModalEnded);
}
