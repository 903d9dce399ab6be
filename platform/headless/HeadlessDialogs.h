// The common dialogs of the test backend, answered from a script like its message boxes:
// each open or save dialog must be expected with its title and filter and is answered with
// a file name or as cancelled; each printer set-up dialog with OK or Cancel; each input box
// must be expected with its caption and prompt and is answered with a text or as cancelled.
// The modeless find and replace dialogs are recorded when shown, and the test plays their
// user: it fills in the open one and presses its buttons. Anything else (the print dialog, a
// press the dialog would not allow) fails the test (the backend's Failures) and throws
// EHeadlessScriptError.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/headless/HeadlessBackend.h"

class THeadlessFindPeer;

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

    // The lists of keys shown, each with its caption (closed at once).
    struct TKeyList {
        std::string Caption;
        std::vector<TKeyListRow> Rows;
    };
    std::vector<TKeyList> KeyLists;
    void ShowKeyList(const std::string& Caption, const std::vector<TKeyListRow>& Rows) override {
        KeyLists.push_back({Caption, Rows});
    }

    // The next printer set-up dialog is answered with OK (Accept) or Cancel.
    void ExpectPrinterSetup(bool Accept);
    // Printer set-up dialogs shown.
    int PrinterSetups = 0;
    // The next input box must show this caption and prompt; the user types Answer over its
    // field and confirms, or cancels.
    void ExpectInputQuery(const std::string& Caption, const std::string& Prompt,
                          const std::string& Answer, bool Cancelled = false);
    void ExpectInputQueryCancelled(const std::string& Caption, const std::string& Prompt) {
        ExpectInputQuery(Caption, Prompt, "", true);
    }
    // Every input box shown: Shown is the text its field held when it opened.
    struct TInputQueryCall {
        std::string Caption;
        std::string Prompt;
        std::string Shown;
        std::string Answer;
        bool Cancelled;
    };
    std::vector<TInputQueryCall> InputQueries;
    // The next list dialog must show this caption; the user types Filter and picks the
    // Row-th item (from 0) of what the filter leaves, or cancels.
    void ExpectChooseItem(const std::string& Caption, const std::string& Filter, int Row,
                          bool Cancelled = false);
    // Every list dialog shown, with its items and the answer.
    struct TChooseCall {
        std::string Caption;
        std::string Filter;
        int Row;
        bool Cancelled;
        std::vector<std::string> Items;
    };
    std::vector<TChooseCall> Choices;

    // ---- the find and replace dialogs ------------------------------------------------
    // The open dialog brought to the front last, or nullptr.
    TFindDialog* OpenFindDialog() const;
    // Every Execute of a find or replace dialog: whether it was open already, and the text
    // and options it showed.
    struct TFindShow {
        TFindDialog* Dialog;
        bool WasOpen;
        std::string FindText;
        TFindOptions Options;
    };
    std::vector<TFindShow> FindShows;
    // The user fills in the open dialog and presses a button: the find text (and replace
    // text) typed, and the boxes the dialog offers (UserFindOptions) set as in Choices.
    // Fails when no dialog is open, when it lacks the button, when the find text is empty
    // (the buttons are greyed then) or when Choices changes a box the dialog does not offer.
    void FindNext(const std::string& FindText, TFindOptions Choices);
    void Replace(const std::string& FindText, const std::string& ReplaceText, TFindOptions Choices);
    void ReplaceAll(const std::string& FindText, const std::string& ReplaceText,
                    TFindOptions Choices);
    // The user closes the open dialog (Cancel, Esc or its close box).
    void CancelFindDialog();
    // What the window asked the open dialogs to keep clear of.
    struct TKeepClearCall {
        TFindDialog* Dialog;
        TWinControl* Control;
        TRect Rect;
    };
    std::vector<TKeepClearCall> KeepClearCalls;
    int FindRefreshes = 0;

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
    std::unique_ptr<IFindDialogPeer> CreateFindPeer(TFindDialog& Dialog) override;
    bool InputQuery(const std::string& Caption, const std::string& Prompt,
                    std::string& Value) override;
    bool ExecutePrinterSetup(TPrinterSetupDialog& Dialog) override;
    bool ExecutePrint(TPrintDialog& Dialog) override;
    bool ChooseItem(const std::string& Caption, const std::vector<std::string>& Items,
                    int& Index) override;

private:
    friend class THeadlessFindPeer;
    bool ExecuteFile(TKind Kind, TOpenDialog& Dialog);
    void Press(TFindOption Button, const std::string& FindText, const std::string* ReplaceText,
               TFindOptions Choices);
    [[noreturn]] void Unexpected(const std::string& What);

    IDialogService* FPrevious;
    std::deque<TFileDialogCall> FExpected;
    std::deque<bool> FExpectedPrinterSetups;
    std::deque<TInputQueryCall> FExpectedInputs;
    std::deque<TChooseCall> FExpectedChoices;
    // The find dialogs' windows, the one brought to the front last at the end.
    std::vector<THeadlessFindPeer*> FFindPeers;
};
