#include "platform/headless/HeadlessDialogs.h"

namespace {

THeadlessDialogs* GCurrentDialogs = nullptr;

const char* KindName(THeadlessDialogs::TKind Kind) {
    return Kind == THeadlessDialogs::dkOpen ? "open" : "save";
}

std::string Describe(THeadlessDialogs::TKind Kind, const std::string& Title,
                     const std::string& Filter) {
    return std::string(KindName(Kind)) + " dialog \"" + Title + "\" [" + Filter + "]";
}

} // namespace

THeadlessDialogs::THeadlessDialogs() : FPrevious(DialogService()) {
    SetDialogService(this);
    GCurrentDialogs = this;
}

THeadlessDialogs::~THeadlessDialogs() {
    if (DialogService() == this)
        SetDialogService(FPrevious);
    if (GCurrentDialogs == this)
        GCurrentDialogs = nullptr;
}

THeadlessDialogs& THeadlessDialogs::Current() {
    if (!GCurrentDialogs)
        throw EInvalidOperation("No headless dialog script is installed");
    return *GCurrentDialogs;
}

void THeadlessDialogs::ExpectFileDialog(TKind Kind, const std::string& Title,
                                        const std::string& Filter, const std::string& FileName,
                                        bool Cancelled) {
    FExpected.push_back({Kind, Title, Filter, {}, "", FileName, Cancelled});
}

void THeadlessDialogs::ExpectPrinterSetup(bool Accept) {
    FExpectedPrinterSetups.push_back(Accept);
}

std::string THeadlessDialogs::ExpectAllAnswered() const {
    std::string result;
    for (const TFileDialogCall& d : FExpected)
        result += "dialog never shown: " + Describe(d.Kind, d.Title, d.Filter) + "\n";
    for (size_t i = 0; i < FExpectedPrinterSetups.size(); ++i)
        result += "dialog never shown: printer setup dialog\n";
    return result;
}

void THeadlessDialogs::ResetScript() {
    FExpected.clear();
    FileDialogs.clear();
    FExpectedPrinterSetups.clear();
    PrinterSetups = 0;
}

void THeadlessDialogs::Unexpected(const std::string& What) {
    THeadlessBackend::Current().Fail(What);
    throw EHeadlessScriptError(What);
}

bool THeadlessDialogs::ExecuteFile(TKind Kind, TOpenDialog& Dialog) {
    std::string shown = Describe(Kind, Dialog.Title, Dialog.Filter);
    if (FExpected.empty())
        Unexpected("unexpected " + shown);
    TFileDialogCall expected = FExpected.front();
    FExpected.pop_front();
    if (expected.Kind != Kind || expected.Title != Dialog.Title || expected.Filter != Dialog.Filter)
        Unexpected(shown + " where the script expects " +
                   Describe(expected.Kind, expected.Title, expected.Filter));
    expected.Options = Dialog.Options;
    expected.DefaultExt = Dialog.DefaultExt;
    FileDialogs.push_back(expected);
    if (expected.Cancelled)
        return false;
    Dialog.FileName = expected.FileName;
    return true;
}

bool THeadlessDialogs::ExecuteOpen(TOpenDialog& Dialog) {
    return ExecuteFile(dkOpen, Dialog);
}

bool THeadlessDialogs::ExecuteSave(TSaveDialog& Dialog) {
    return ExecuteFile(dkSave, Dialog);
}

// The find and print dialogs have no script of their own yet: any use is unexpected.
bool THeadlessDialogs::ExecuteFind(TFindDialog&) {
    Unexpected("unexpected find dialog");
}

void THeadlessDialogs::CloseFind(TFindDialog&) {}

bool THeadlessDialogs::ExecutePrinterSetup(TPrinterSetupDialog&) {
    if (FExpectedPrinterSetups.empty())
        Unexpected("unexpected printer setup dialog");
    bool accept = FExpectedPrinterSetups.front();
    FExpectedPrinterSetups.pop_front();
    ++PrinterSetups;
    return accept;
}

bool THeadlessDialogs::ExecutePrint(TPrintDialog&) {
    Unexpected("unexpected print dialog");
}
