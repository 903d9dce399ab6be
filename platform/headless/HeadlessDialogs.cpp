/*
 * Answers the program's dialogs from a script that a test fills beforehand. Each kind of modal
 * dialog has its own queue: showing one takes the front entry, compares what identifies it,
 * records the call and gives back the scripted answer. Find and replace dialogs stay open instead,
 * so the test drives them through simulated button presses, which act on the open dialog shown
 * last. A mismatch is noted with the headless backend and then thrown, so that backend must exist
 * while a script is in use.
 */
#include "platform/headless/HeadlessDialogs.h"

#include <algorithm>

namespace {

THeadlessDialogs* GCurrentDialogs = nullptr;

const char* KindName(THeadlessDialogs::TKind Kind) {
    return Kind == THeadlessDialogs::dkOpen ? "open" : "save";
}

// Names a dialog the same way in mismatch messages and in the list of dialogs never shown: dkOpen,
// "Load" and "*.txt" give open dialog "Load" [*.txt].
std::string Describe(THeadlessDialogs::TKind Kind, const std::string& Title,
                     const std::string& Filter) {
    return std::string(KindName(Kind)) + " dialog \"" + Title + "\" [" + Filter + "]";
}

std::string DescribeInput(const std::string& Caption, const std::string& Prompt) {
    return "input box \"" + Caption + "\" [" + Prompt + "]";
}

} // namespace

// The window of a find or replace dialog: it only remembers whether it is open.
class THeadlessFindPeer : public IFindDialogPeer {
public:
    THeadlessFindPeer(THeadlessDialogs& Owner, TFindDialog& Dialog)
        : FOwner(&Owner), FDialog(Dialog) {
        // The list holds plain pointers and owns nothing, so the destructor must take this one out
        // again.
        Owner.FFindPeers.push_back(this);
    }
    ~THeadlessFindPeer() override {
        // FOwner is null once the script has been destroyed, and its list with it.
        if (FOwner)
            std::erase(FOwner->FFindPeers, this);
    }
    void Show() override {
        if (FOwner) {
            // FShowing is recorded before it is set, so the entry tells whether the dialog was
            // already open when shown again.
            FOwner->FindShows.push_back({&FDialog, FShowing, FDialog.FindText, FDialog.Options});
            // Moving to the back keeps the list in order of showing: with A and B listed, showing
            // A again gives B, A, and OpenFindDialog finds A first.
            std::erase(FOwner->FFindPeers, this);
            FOwner->FFindPeers.push_back(this);
        }
        FShowing = true;
    }
    // A closed peer stays in the list; OpenFindDialog passes over it.
    void Close() override { FShowing = false; }
    bool Showing() const override { return FShowing; }
    void Refresh() override {
        if (FOwner)
            ++FOwner->FindRefreshes;
    }
    void KeepClearOf(TWinControl* Control, const TRect& ClientRect) override {
        if (FOwner)
            FOwner->KeepClearCalls.push_back({&FDialog, Control, ClientRect});
    }
    TFindDialog& Dialog() const { return FDialog; }
    // The script goes before the dialog.
    void Detach() { FOwner = nullptr; }

private:
    THeadlessDialogs* FOwner;
    TFindDialog& FDialog;
    bool FShowing = false;
};

// The service in place before is read here, ahead of the body that replaces it, so that the
// destructor can put it back.
THeadlessDialogs::THeadlessDialogs() : FPrevious(DialogService()) {
    SetDialogService(this);
    GCurrentDialogs = this;
}

THeadlessDialogs::~THeadlessDialogs() {
    // Peers belong to their dialogs and may outlive the script; without this their destructors
    // would reach into a list that is gone.
    for (THeadlessFindPeer* peer : FFindPeers)
        peer->Detach();
    // A service installed after this one stays in place.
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
    // The two blank fields are what the dialog alone knows, its options and default extension;
    // ExecuteFile fills them in when it is shown.
    FExpected.push_back({Kind, Title, Filter, {}, "", FileName, Cancelled});
}

void THeadlessDialogs::ExpectPrinterSetup(bool Accept) {
    FExpectedPrinterSetups.push_back(Accept);
}

void THeadlessDialogs::ExpectInputQuery(const std::string& Caption, const std::string& Prompt,
                                        const std::string& Answer, bool Cancelled) {
    FExpectedInputs.push_back({Caption, Prompt, "", Answer, Cancelled});
}

void THeadlessDialogs::ExpectChooseItem(const std::string& Caption, const std::string& Filter,
                                        int Row, bool Cancelled) {
    FExpectedChoices.push_back({Caption, Filter, Row, Cancelled, {}});
}

// Row counts in the filtered list, while Index counts in Items. If the filter keeps items 0 and 2,
// Row 1 sets Index to 2.
bool THeadlessDialogs::ChooseItem(const std::string& Caption, const std::vector<std::string>& Items,
                                  int& Index) {
    std::string shown = "list dialog \"" + Caption + "\"";
    if (FExpectedChoices.empty())
        Unexpected("unexpected " + shown);
    TChooseCall expected = FExpectedChoices.front();
    FExpectedChoices.pop_front();
    // Only the caption is compared, since the filter stands for what the user types and the
    // program never supplies it.
    if (expected.Caption != Caption)
        Unexpected(shown + " where the script expects list dialog \"" + expected.Caption + "\"");
    expected.Items = Items;
    // Recorded before the answer is worked out, so cancelled dialogs and those with a bad row are
    // in Choices too.
    Choices.push_back(expected);
    if (expected.Cancelled)
        return false;
    std::vector<int> rows = FilterItems(Items, expected.Filter);
    if (expected.Row < 0 || expected.Row >= int(rows.size()))
        Unexpected(shown + " has no row " + std::to_string(expected.Row) + " for \"" +
                   expected.Filter + "\"");
    Index = rows[size_t(expected.Row)];
    return true;
}

// Lists what is still queued. An entry that met the wrong dialog has already been taken off, so it
// shows up in the backend's failures and not here.
std::string THeadlessDialogs::ExpectAllAnswered() const {
    std::string result;
    for (const TFileDialogCall& d : FExpected)
        result += "dialog never shown: " + Describe(d.Kind, d.Title, d.Filter) + "\n";
    for (size_t i = 0; i < FExpectedPrinterSetups.size(); ++i)
        result += "dialog never shown: printer setup dialog\n";
    for (const TInputQueryCall& q : FExpectedInputs)
        result += "dialog never shown: " + DescribeInput(q.Caption, q.Prompt) + "\n";
    for (const TChooseCall& c : FExpectedChoices)
        result += "dialog never shown: list dialog \"" + c.Caption + "\"\n";
    return result;
}

// FFindPeers is left alone: its dialogs still exist and take themselves out when they go.
void THeadlessDialogs::ResetScript() {
    FExpected.clear();
    FileDialogs.clear();
    FExpectedPrinterSetups.clear();
    PrinterSetups = 0;
    FExpectedInputs.clear();
    InputQueries.clear();
    FExpectedChoices.clear();
    Choices.clear();
    KeyLists.clear();
    FindShows.clear();
    KeepClearCalls.clear();
    FindRefreshes = 0;
}

// Always ends in a throw, and callers rely on it: they read the front of a queue or use a dialog
// pointer straight after the check. The failure is noted first, so it survives even if the program
// catches the exception.
void THeadlessDialogs::Unexpected(const std::string& What) {
    THeadlessBackend::Current().Fail(What);
    throw EHeadlessScriptError(What);
}

bool THeadlessDialogs::ExecuteFile(TKind Kind, TOpenDialog& Dialog) {
    std::string shown = Describe(Kind, Dialog.Title, Dialog.Filter);
    if (FExpected.empty())
        Unexpected("unexpected " + shown);
    // Taken as a copy and removed before the comparison, so a mismatch uses up its entry as well.
    TFileDialogCall expected = FExpected.front();
    FExpected.pop_front();
    if (expected.Kind != Kind || expected.Title != Dialog.Title || expected.Filter != Dialog.Filter)
        Unexpected(shown + " where the script expects " +
                   Describe(expected.Kind, expected.Title, expected.Filter));
    expected.Options = Dialog.Options;
    expected.DefaultExt = Dialog.DefaultExt;
    FileDialogs.push_back(expected);
    // A cancelled dialog leaves FileName as the program set it.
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

bool THeadlessDialogs::InputQuery(const std::string& Caption, const std::string& Prompt,
                                  std::string& Value) {
    std::string shown = DescribeInput(Caption, Prompt);
    if (FExpectedInputs.empty())
        Unexpected("unexpected " + shown);
    TInputQueryCall expected = FExpectedInputs.front();
    FExpectedInputs.pop_front();
    if (expected.Caption != Caption || expected.Prompt != Prompt)
        Unexpected(shown + " where the script expects " +
                   DescribeInput(expected.Caption, expected.Prompt));
    // Keeps the text the box opened with, before the answer overwrites Value.
    expected.Shown = Value;
    InputQueries.push_back(expected);
    if (expected.Cancelled)
        return false;
    Value = expected.Answer;
    return true;
}

std::unique_ptr<IFindDialogPeer> THeadlessDialogs::CreateFindPeer(TFindDialog& Dialog) {
    return std::make_unique<THeadlessFindPeer>(*this, Dialog);
}

// Searches from the back, where Show puts the peer shown last; nullptr when every find dialog is
// closed.
TFindDialog* THeadlessDialogs::OpenFindDialog() const {
    for (auto it = FFindPeers.rbegin(); it != FFindPeers.rend(); ++it)
        if ((*it)->Showing())
            return &(*it)->Dialog();
    return nullptr;
}

void THeadlessDialogs::FindNext(const std::string& FindText, TFindOptions Choices) {
    Press(frFindNext, FindText, nullptr, Choices);
}

void THeadlessDialogs::Replace(const std::string& FindText, const std::string& ReplaceText,
                               TFindOptions Choices) {
    Press(frReplace, FindText, &ReplaceText, Choices);
}

void THeadlessDialogs::ReplaceAll(const std::string& FindText, const std::string& ReplaceText,
                                  TFindOptions Choices) {
    Press(frReplaceAll, FindText, &ReplaceText, Choices);
}

void THeadlessDialogs::CancelFindDialog() {
    TFindDialog* dialog = OpenFindDialog();
    if (!dialog)
        Unexpected("no find dialog is open to cancel");
    dialog->CloseDialog();
}

// Presses a button as a user could: all checks come before the first change, so a refused press
// leaves the dialog as it was. A null ReplaceText keeps the dialog's replacement text.
void THeadlessDialogs::Press(TFindOption Button, const std::string& FindText,
                             const std::string* ReplaceText, TFindOptions Choices) {
    const char* name = Button == frFindNext  ? "Find Next"
                       : Button == frReplace ? "Replace"
                                             : "Replace All";
    TFindDialog* dialog = OpenFindDialog();
    if (!dialog)
        Unexpected(std::string("no find dialog is open to press ") + name);
    const bool replace = dialog->IsReplaceDialog();
    // This check also makes the cast to TReplaceDialog below valid, as only the replace buttons
    // bring a ReplaceText.
    if (Button != frFindNext && !replace)
        Unexpected(std::string("the find dialog has no ") + name + " button");
    if (FindText.empty())
        Unexpected(std::string(name) + " is greyed while the find text is empty");
    // Splits the four boxes into those the user may change and those fixed. Choices must repeat
    // the fixed ones as they stand: if frWholeWord is locked and set, leaving it out fails just as
    // adding a locked one that is clear does.
    const TFindOptions user = UserFindOptions(dialog->Options, replace);
    const TFindOptions locked =
        TFindOptions{frDown, frMatchCase, frWholeWord, frSelectionOnly} - user;
    if (Choices * locked != dialog->Options * locked)
        Unexpected(std::string("pressing ") + name + " changes a box the dialog does not offer");
    dialog->FindText = FindText;
    if (ReplaceText)
        static_cast<TReplaceDialog*>(dialog)->ReplaceText = *ReplaceText;
    // Replaces only the user's part. With Options {frMatchCase, frWholeWord}, user {frDown,
    // frMatchCase} and Choices {frDown, frWholeWord}, frWholeWord stays, frMatchCase goes and
    // frDown comes in.
    dialog->Options = (dialog->Options - user) + (Choices * user);
    // Comes last, so that whatever handles the button sees the new texts and options.
    dialog->ButtonPressed(Button);
}

// Nothing of the dialog is compared or changed; the queue supplies just the order and the answers.
bool THeadlessDialogs::ExecutePrinterSetup(TPrinterSetupDialog&) {
    if (FExpectedPrinterSetups.empty())
        Unexpected("unexpected printer setup dialog");
    bool accept = FExpectedPrinterSetups.front();
    FExpectedPrinterSetups.pop_front();
    ++PrinterSetups;
    return accept;
}

// A print dialog cannot be scripted, so showing one is a failure; the throw stands in for a return
// value.
bool THeadlessDialogs::ExecutePrint(TPrintDialog&) {
    Unexpected("unexpected print dialog");
}
