// Common dialogs: open and save a file, find and replace text, printer set-up and print,
// and the input box.
//
// Each runs through the installed dialog service (the backend's); without one, Execute
// answers as a cancelled dialog.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Types.h"

class TWinControl;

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
    frShowHelp,
    // The replace dialog's "Selection only" box: checked, greyed.
    frSelectionOnly,
    frDisableSelectionOnly
};
using TFindOptions = TSet<TFindOption>;

// The options of a dialog the user can change with its controls (the direction, the boxes
// that are neither hidden nor greyed); Replace for the replace dialog, which has no
// direction but the "Selection only" box.
TFindOptions UserFindOptions(TFindOptions Options, bool Replace);

// Where a dialog at Dialog goes so that it does not cover Avoid, all three in screen
// coordinates: unchanged when it does not cover it; otherwise just below or just above
// Avoid, whichever moves it less of those that fit on Screen; unchanged when neither fits.
TRect PlaceClearOf(const TRect& Dialog, const TRect& Avoid, const TRect& Screen);

// The window of a find or replace dialog, made by the dialog service for its component.
class IFindDialogPeer {
public:
    virtual ~IFindDialogPeer() = default;
    // Shows the component's text and options and brings the dialog to the front, when it
    // is open too.
    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual bool Showing() const = 0;
    // Shows the component's texts and options anew while the dialog is open.
    virtual void Refresh() = 0;
    // Moves the dialog off a rectangle of a control's client area (see PlaceClearOf).
    virtual void KeepClearOf(TWinControl* Control, const TRect& ClientRect) = 0;
};

// A modeless dialog: Execute shows it, or brings it to the front when it is open; each
// Find Next press fires OnFind. While it is open, FindText and Options follow what the user
// types and checks. The Find Next button works only with a find text.
class TFindDialog : public TComponent {
public:
    explicit TFindDialog(TComponent* AOwner);
    ~TFindDialog() override;
    std::string ClassName() const override { return "TFindDialog"; }
    TFindOptions Options{frDown};
    std::string FindText;
    TNotifyEvent OnFind;
    // False when there is no dialog service.
    virtual bool Execute();
    void CloseDialog();
    bool Showing() const;
    // Call after changing FindText or Options of an open dialog.
    void Refresh();
    // Moves an open dialog off a part of a control, such as the text it found.
    void KeepClearOf(TWinControl* Control, const TRect& ClientRect);

    virtual bool IsReplaceDialog() const { return false; }
    // The dialog's window once it was shown, else nullptr.
    IFindDialogPeer* Peer() const { return FPeer.get(); }
    // The window's side: the user pressed Find Next (frFindNext), Replace (frReplace) or
    // Replace All (frReplaceAll). Options holds that button's flag alone of the three, then
    // the button's event fires.
    void ButtonPressed(TFindOption Button);

protected:
    // Fires the event of a pressed button.
    virtual void DoButton(TFindOption Button);

private:
    std::unique_ptr<IFindDialogPeer> FPeer;
};

// The modeless replace dialog: Replace and Replace All fire OnReplace, Find Next fires
// OnFind; Options tells which button it was.
class TReplaceDialog : public TFindDialog {
public:
    explicit TReplaceDialog(TComponent* AOwner) : TFindDialog(AOwner) { Options = {}; }
    std::string ClassName() const override { return "TReplaceDialog"; }
    std::string ReplaceText;
    TNotifyEvent OnReplace;
    bool IsReplaceDialog() const override { return true; }

protected:
    void DoButton(TFindOption Button) override;
};

// The modal input box: Caption, Prompt, an edit field holding Value (selected), OK and
// Cancel. True when the user confirmed, with Value what the field held; false leaves Value
// as it was (also without a dialog service).
bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value);
// The list dialog of the service; false when it is cancelled or there is no service.
bool ChooseItem(const std::string& Caption, const std::vector<std::string>& Items, int& Index);
// The indexes of the items that hold Filter, letters in any case; all for an empty filter.
std::vector<int> FilterItems(const std::vector<std::string>& Items, const std::string& Filter);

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
// One line of the list of keys: the keys, what they do, and where the binding lives.
struct TKeyListRow {
    std::string Keys;
    std::string Command;
    std::string Where;
};

class IDialogService {
public:
    virtual ~IDialogService() = default;
    // A modal list of key bindings with a box that filters its rows as the user types.
    virtual void ShowKeyList(const std::string& Caption, const std::vector<TKeyListRow>& Rows) {
        (void)Caption;
        (void)Rows;
    }
    virtual bool ExecuteOpen(TOpenDialog& Dialog) = 0;
    virtual bool ExecuteSave(TSaveDialog& Dialog) = 0;
    // The window of a find or replace dialog; nullptr when the backend has none.
    virtual std::unique_ptr<IFindDialogPeer> CreateFindPeer(TFindDialog& Dialog) = 0;
    virtual bool InputQuery(const std::string& Caption, const std::string& Prompt,
                            std::string& Value) = 0;
    virtual bool ExecutePrinterSetup(TPrinterSetupDialog& Dialog) = 0;
    virtual bool ExecutePrint(TPrintDialog& Dialog) = 0;
    // A list to pick one of Items from, narrowed by a filter the user types (see
    // FilterItems); Index is the item picked.
    virtual bool ChooseItem(const std::string& Caption, const std::vector<std::string>& Items,
                            int& Index) = 0;
};

// Installs the dialog service (not owned); nullptr removes it.
void SetDialogService(IDialogService* Service);
IDialogService* DialogService();
