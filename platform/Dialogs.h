// Common dialogs: open and save a file, find text, printer set-up and print.
//
// Each runs through the installed dialog service (the backend's); without one, Execute
// answers as a cancelled dialog.
#pragma once

#include <string>

#include "platform/Classes.h"

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing
};
using TOpenOptions = TSet<TOpenOption>;

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}
    std::string ClassName() const override { return "TOpenDialog"; }
    // "Description|pattern" pairs separated by '|'.
    std::string Filter;
    std::string Title;
    std::string FileName;
    std::string InitialDir;
    std::string DefaultExt;
    TOpenOptions Options{ofHideReadOnly, ofEnableSizing};
    // True when the user chose a file (FileName holds it).
    virtual bool Execute();
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;
    std::string ClassName() const override { return "TSaveDialog"; }
    bool Execute() override;
};

enum TFindOption {
    frDown,
    frFindNext,
    frHideMatchCase,
    frHideWholeWord,
    frHideUpDown,
    frMatchCase,
    frDisableMatchCase,
    frDisableUpDown,
    frDisableWholeWord,
    frReplace,
    frReplaceAll,
    frWholeWord,
    frShowHelp
};
using TFindOptions = TSet<TFindOption>;

// A modeless dialog: Execute shows it, and each Find Next press fires OnFind.
class TFindDialog : public TComponent {
public:
    explicit TFindDialog(TComponent* AOwner) : TComponent(AOwner) {}
    std::string ClassName() const override { return "TFindDialog"; }
    TFindOptions Options{frDown};
    std::string FindText;
    TNotifyEvent OnFind;
    virtual bool Execute();
    void CloseDialog();
};

class TPrinterSetupDialog : public TComponent {
public:
    explicit TPrinterSetupDialog(TComponent* AOwner) : TComponent(AOwner) {}
    std::string ClassName() const override { return "TPrinterSetupDialog"; }
    virtual bool Execute();
};

enum TPrintDialogOption {
    poPrintToFile,
    poPageNums,
    poSelection,
    poWarning,
    poHelp,
    poDisablePrintToFile
};
using TPrintDialogOptions = TSet<TPrintDialogOption>;

class TPrintDialog : public TComponent {
public:
    explicit TPrintDialog(TComponent* AOwner) : TComponent(AOwner) {}
    std::string ClassName() const override { return "TPrintDialog"; }
    TPrintDialogOptions Options;
    virtual bool Execute();
};

// What a backend gives the dialogs. Each returns false for a cancelled dialog.
class IDialogService {
public:
    virtual ~IDialogService() = default;
    virtual bool ExecuteOpen(TOpenDialog& Dialog) = 0;
    virtual bool ExecuteSave(TSaveDialog& Dialog) = 0;
    virtual bool ExecuteFind(TFindDialog& Dialog) = 0;
    virtual void CloseFind(TFindDialog& Dialog) = 0;
    virtual bool ExecutePrinterSetup(TPrinterSetupDialog& Dialog) = 0;
    virtual bool ExecutePrint(TPrintDialog& Dialog) = 0;
};

// Installs the dialog service (not owned); nullptr removes it.
void SetDialogService(IDialogService* Service);
IDialogService* DialogService();
