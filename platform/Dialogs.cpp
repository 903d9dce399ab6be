/*
 * Hands dialog requests to the one installed service; with none, the calls return false. Find and
 * replace dialogs are modeless: the first successful Execute gets a window from the service and
 * keeps it, and that window reports presses through ButtonPressed, which updates Options and then
 * fires an event. UserFindOptions, PlaceClearOf and FilterItems are plain computations that need
 * no service.
 */
#include "platform/Dialogs.h"

#include <cstdlib>

#include "platform/Controls.h"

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

// ---- find and replace -----------------------------------------------------------------

TFindOptions UserFindOptions(TFindOptions Options, bool Replace) {
    // The result is a mask of changeable options, not their current values: for a find dialog with
    // only frHideMatchCase set it is {frWholeWord, frDown}.
    TFindOptions user;
    auto offer = [&](TFindOption Option, TFindOption Hide, TFindOption Disable) {
        if (!Options.Contains(Hide) && !Options.Contains(Disable))
            user.Include(Option);
    };
    offer(frMatchCase, frHideMatchCase, frDisableMatchCase);
    offer(frWholeWord, frHideWholeWord, frDisableWholeWord);
    if (Replace) {
        if (!Options.Contains(frDisableSelectionOnly))
            user.Include(frSelectionOnly);
    } else {
        offer(frDown, frHideUpDown, frDisableUpDown);
    }
    return user;
}

TRect PlaceClearOf(const TRect& Dialog, const TRect& Avoid, const TRect& Screen) {
    TRect overlap;
    if (!IntersectRect(overlap, Dialog, Avoid))
        return Dialog;
    const int height = Dialog.Height();
    const TRect below{Dialog.Left, Avoid.Bottom, Dialog.Right, Avoid.Bottom + height};
    const TRect above{Dialog.Left, Avoid.Top - height, Dialog.Right, Avoid.Top};
    auto fits = [&](const TRect& R) { return R.Top >= Screen.Top && R.Bottom <= Screen.Bottom; };
    // Only the vertical position changes, and only the vertical fit is tested. With a dialog from
    // 100 to 200 and Avoid from 150 to 170, below moves it by 70 and above by 50, so above wins if
    // both fit. On a tie below stays, being tried first.
    const TRect* best = nullptr;
    for (const TRect* place : {&below, &above})
        if (fits(*place) &&
            (!best || std::abs(place->Top - Dialog.Top) < std::abs(best->Top - Dialog.Top)))
            best = place;
    return best ? *best : Dialog;
}

TFindDialog::TFindDialog(TComponent* AOwner) : TComponent(AOwner) {}

TFindDialog::~TFindDialog() = default;

bool TFindDialog::Execute() {
    // The window outlives CloseDialog, so it is made once; after a null result the next Execute
    // asks again.
    if (!FPeer && GDialogService)
        FPeer = GDialogService->CreateFindPeer(*this);
    if (!FPeer)
        return false;
    FPeer->Show();
    return true;
}

void TFindDialog::CloseDialog() {
    if (FPeer)
        FPeer->Close();
}

bool TFindDialog::Showing() const {
    return FPeer && FPeer->Showing();
}

void TFindDialog::Refresh() {
    if (Showing())
        FPeer->Refresh();
}

void TFindDialog::KeepClearOf(TWinControl* Control, const TRect& ClientRect) {
    if (Showing())
        FPeer->KeepClearOf(Control, ClientRect);
}

void TFindDialog::ButtonPressed(TFindOption Button) {
    // A flag left from the previous press would show the handler two buttons, so all three go
    // first.
    Options -= {frFindNext, frReplace, frReplaceAll};
    Options.Include(Button);
    // The caller is the dialog's window, so exceptions from a handler end here.
    try {
        DoButton(Button);
    } catch (...) {
        HandleEntryPointException();
    }
}

void TFindDialog::DoButton(TFindOption) {
    OnFind(this);
}

void TReplaceDialog::DoButton(TFindOption Button) {
    if (Button == frFindNext)
        OnFind(this);
    else
        OnReplace(this);
}

// ---- the rest -------------------------------------------------------------------------

bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value) {
    return GDialogService && GDialogService->InputQuery(ACaption, APrompt, Value);
}

bool ChooseItem(const std::string& Caption, const std::vector<std::string>& Items, int& Index) {
    return GDialogService && GDialogService->ChooseItem(Caption, Items, Index);
}

std::vector<int> FilterItems(const std::vector<std::string>& Items, const std::string& Filter) {
    // Only ASCII letters are folded; other bytes must match exactly.
    auto lower = [](std::string S) {
        for (char& c : S)
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
        return S;
    };
    std::string filter = lower(Filter);
    std::vector<int> shown;
    // The indexes point into Items in rising order, so a row of the narrowed list maps back to its
    // item: "Open", "Save", "Reopen" with the filter "OPEN" give {0, 2}.
    for (size_t i = 0; i < Items.size(); ++i)
        if (filter.empty() || lower(Items[i]).find(filter) != std::string::npos)
            shown.push_back(int(i));
    return shown;
}

bool TPrinterSetupDialog::Execute() {
    return GDialogService && GDialogService->ExecutePrinterSetup(*this);
}

bool TPrintDialog::Execute() {
    return GDialogService && GDialogService->ExecutePrint(*this);
}
