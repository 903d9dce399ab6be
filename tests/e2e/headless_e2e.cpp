// The end-to-end cases on the headless backend, played on its keyboard.
#include <gtest/gtest.h>

#include <deque>

#include "platform/CodePage.h"
#include "platform/Forms.h"
#include "support/E2eCase.h"
#include "support/HeadlessTest.h"

namespace {

// Plays a test case's keys and texts into the headless window that has the focus, and answers the
// dialogs they open. Script comes first: it hands message and input boxes to the scripts of the
// backend and of FDialogs, and queues find and replace answers in FFinds. Press then sends a key
// and plays the dialog it left open from the front of that queue. What goes wrong is collected as
// text, and Problems joins it with the answers left unused.
class THeadlessKeyboard : public TE2eKeyboard {
public:
    explicit THeadlessKeyboard(THeadlessBackend& Backend) : FBackend(Backend) {}

    void Press(const TKeyStep& Key) override {
        if (THeadlessWindow* window = Focused(Key.Token))
            window->PressKey(Key.Key, Key.Shift);
        AnswerOpenDialog();
    }
    void Type(const std::string& Utf8) override {
        if (THeadlessWindow* window = Focused(Utf8))
            window->TypeText(CodePageFromUtf8(Utf8));
    }
    void Compose(const std::string& Utf8) override {
        if (THeadlessWindow* window = Focused(Utf8))
            window->CommitComposition(CodePageFromUtf8(Utf8));
    }
    // Message boxes and input boxes are answered from the backend's script; a find or
    // replace dialog is played once the key that opened it is done, as a user goes on.
    void Script(const std::vector<TDialogAnswer>& Answers) override {
        for (const TDialogAnswer& a : Answers) {
            switch (a.Kind) {
            case TDialogAnswer::daMessage:
                FBackend.ExpectMessageBox(a.Text, Application->Title, MB_OK, IDOK);
                break;
            case TDialogAnswer::daWarning:
                // In warnings and questions Prompt holds the caption; a plain message has the
                // application's title.
                FBackend.ExpectMessageBox(a.Text, a.Prompt, MB_OK | MB_ICONWARNING, IDOK);
                break;
            case TDialogAnswer::daQuestion:
                // MB_DEFBUTTON2 makes No, the second button, the one expected as default.
                FBackend.ExpectMessageBox(a.Text, a.Prompt,
                                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2,
                                          a.Yes ? IDYES : IDNO);
                break;
            case TDialogAnswer::daInput:
                FDialogs.ExpectInputQuery(a.Text, a.Prompt, a.Typed, a.Cancelled);
                break;
            case TDialogAnswer::daFind:
            case TDialogAnswer::daReplace:
                FFinds.push_back(a);
                break;
            }
        }
    }
    std::string Problems() override {
        // An empty result means that no problem was noted and no answer is left over.
        std::string problems =
            FProblems + FBackend.ExpectAllAnswered() + FDialogs.ExpectAllAnswered();
        for (const TDialogAnswer& a : FFinds)
            problems += "no dialog took the answer: " + a.Line + "\n";
        for (const std::string& box : FBackend.ErrorBoxes)
            problems += "error box: " + box + "\n";
        return problems;
    }

private:
    void AnswerOpenDialog() {
        TFindDialog* dialog = FDialogs.OpenFindDialog();
        if (!dialog)
            return;
        const bool replace = dialog->IsReplaceDialog();
        const auto kind = replace ? TDialogAnswer::daReplace : TDialogAnswer::daFind;
        // Answers are used strictly in order. If a find dialog opens while a replace answer is in
        // front, the dialog is cancelled and the answer stays queued, so Problems reports both
        // unless a later dialog takes it.
        if (FFinds.empty() || FFinds.front().Kind != kind) {
            FProblems += std::string("the ") + (replace ? "replace" : "find") +
                         " dialog opened without its answer\n";
            FDialogs.CancelFindDialog();
            return;
        }
        TDialogAnswer a = FFinds.front();
        FFinds.pop_front();
        // A press the dialog refuses is among the backend's failures, with the reason.
        try {
            // A refused press throws and skips the buttons after it; the dialog is still cancelled
            // below.
            for (TFindOption button : a.Buttons) {
                if (button == frFindNext)
                    FDialogs.FindNext(a.Text, AnswerChoices(a));
                else if (button == frReplace)
                    FDialogs.Replace(a.Text, a.Typed, AnswerChoices(a));
                else
                    FDialogs.ReplaceAll(a.Text, a.Typed, AnswerChoices(a));
            }
        } catch (const EHeadlessScriptError&) {
        }
        FDialogs.CancelFindDialog();
    }
    // What is the key or text that found no window, for the report; the caller then skips its
    // input.
    THeadlessWindow* Focused(const std::string& What) {
        THeadlessWindow* window = THeadlessBackend::FocusedWindow();
        if (!window)
            FProblems += "no window has the focus for " + What + "\n";
        return window;
    }
    THeadlessBackend& FBackend;
    THeadlessDialogs& FDialogs = THeadlessDialogs::Current();
    std::deque<TDialogAnswer> FFinds;
    std::string FProblems;
};

// The parameter is a case's name. WithParamInterface fits here because THeadlessTest already
// brings the gtest fixture base, which may not come in twice.
class E2eHeadless : public THeadlessTest, public ::testing::WithParamInterface<std::string> {};

} // namespace

TEST_P(E2eHeadless, Case) {
    TE2eCase c = LoadCase(GetParam());
    THeadlessKeyboard keyboard(Headless);
    std::string failure = RunCase(c, keyboard);
    if (!failure.empty())
        ADD_FAILURE() << failure;
    // Whatever the case left unanswered is in its report already.
    Headless.ResetScript();
    Dialogs.ResetScript();
}

// Makes one test per name from CaseNames(), so a failing case shows under its own name.
INSTANTIATE_TEST_SUITE_P(Cases, E2eHeadless, ::testing::ValuesIn(CaseNames()),
                         [](const auto& Info) { return CaseTestName(Info.param); });
