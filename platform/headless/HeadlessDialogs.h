// The common dialogs of the test backend, answered from a script like its message boxes:
// each open or save dialog must be expected with its title and filter and is answered with
// a file name or as cancelled, each printer set-up dialog with OK or Cancel. Any other dialog
// fails the test (the backend's Failures) and throws EHeadlessScriptError.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/headless/HeadlessBackend.h"

class THeadlessDialogs : public IDialogService {
public:
    // Installs itself as the dialog service; the destructor puts the previous one back.
    THeadlessDialogs();
    ~THeadlessDialogs() override;
    THeadlessDialogs(const THeadlessDialogs&) = delete;
    THeadlessDialogs& operator=(const THeadlessDialogs&) = delete;
    // The installed one (the one made last).
    static THeadlessDialogs& Current();

    enum TKind { dkOpen, dkSave };
    // The next file dialog must be of this kind, title and filter. It answers with
    // FileName, or as cancelled when Cancelled is true.
    void ExpectFileDialog(TKind Kind, const std::string& Title, const std::string& Filter,
                          const std::string& FileName, bool Cancelled = false);
    void ExpectOpen(const std::string& Title, const std::string& Filter,
                    const std::string& FileName) {
        ExpectFileDialog(dkOpen, Title, Filter, FileName);
    }
    void ExpectOpenCancelled(const std::string& Title, const std::string& Filter) {
        ExpectFileDialog(dkOpen, Title, Filter, "", true);
    }
    void ExpectSave(const std::string& Title, const std::string& Filter,
                    const std::string& FileName) {
        ExpectFileDialog(dkSave, Title, Filter, FileName);
    }
    void ExpectSaveCancelled(const std::string& Title, const std::string& Filter) {
        ExpectFileDialog(dkSave, Title, Filter, "", true);
    }

    // The next printer set-up dialog is answered with OK (Accept) or Cancel.
    void ExpectPrinterSetup(bool Accept);
    // Printer set-up dialogs shown.
    int PrinterSetups = 0;

    // "" when every expected dialog came; else one line for each that did not.
    std::string ExpectAllAnswered() const;
    void ResetScript();

    // Every file dialog shown, as it was when it opened, with the answer given.
    struct TFileDialogCall {
        TKind Kind;
        std::string Title;
        std::string Filter;
        TOpenOptions Options;
        std::string DefaultExt;
        std::string FileName;
        bool Cancelled;
    };
    std::vector<TFileDialogCall> FileDialogs;

    bool ExecuteOpen(TOpenDialog& Dialog) override;
    bool ExecuteSave(TSaveDialog& Dialog) override;
    bool ExecuteFind(TFindDialog& Dialog) override;
    void CloseFind(TFindDialog& Dialog) override;
    bool ExecutePrinterSetup(TPrinterSetupDialog& Dialog) override;
    bool ExecutePrint(TPrintDialog& Dialog) override;

private:
    bool ExecuteFile(TKind Kind, TOpenDialog& Dialog);
    [[noreturn]] void Unexpected(const std::string& What);

    IDialogService* FPrevious;
    std::deque<TFileDialogCall> FExpected;
    std::deque<bool> FExpectedPrinterSetups;
};
