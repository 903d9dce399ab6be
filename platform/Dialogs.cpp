#include "platform/Dialogs.h"

namespace {
IDialogService* GDialogService = nullptr;
}

void SetDialogService(IDialogService* Service) {
    GDialogService = Service;
}

IDialogService* DialogService() {
    return GDialogService;
}

bool TOpenDialog::Execute() {
    return GDialogService && GDialogService->ExecuteOpen(*this);
}

bool TSaveDialog::Execute() {
    return GDialogService && GDialogService->ExecuteSave(*this);
}

bool TFindDialog::Execute() {
    return GDialogService && GDialogService->ExecuteFind(*this);
}

void TFindDialog::CloseDialog() {
    if (GDialogService)
        GDialogService->CloseFind(*this);
}

bool TPrinterSetupDialog::Execute() {
    return GDialogService && GDialogService->ExecutePrinterSetup(*this);
}

bool TPrintDialog::Execute() {
    return GDialogService && GDialogService->ExecutePrint(*this);
}
