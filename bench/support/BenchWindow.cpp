/*
 * Shows the main form and opens files through its menu handler, the dialog's answer arranged
 * beforehand.
 */
#include "support/BenchWindow.h"

TBenchWindow::TBenchWindow() {
    Application->Title = "Tarvo";
    Form = Application->CreateForm<TfrmMain>();
    Form->Show();
}

void TBenchWindow::Open(const std::string& Name) {
    Dialogs.ExpectOpen(Form->OpenDialog->Title, Form->OpenDialog->Filter, Name);
    Form->Open1Click(nullptr);
}
