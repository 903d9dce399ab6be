// The end-to-end cases in the offscreen Qt window, played as the keyboard's Qt events.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <deque>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/CodePage.h"
#include "platform/Forms.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtWindows.h"
#include "support/E2eCase.h"
#include "support/KeyEvents.h"

namespace {

// Plays a test case as Qt key events into the focused widget and answers the windows that open on
// the way. Script fills FAnswers, one queue for all kinds of dialog, so answers must come in the
// order the dialogs open. Modal boxes are found by the FWatch timer, which can fire while a key
// press is still being handled; find and replace dialogs are played after the press returns.
// Errors, unexpected dialogs and wrong texts gather in FProblems, and Problems adds the answers
// left over.
class TQtKeyboard : public TE2eKeyboard {
public:
    TQtKeyboard() {
        Application->OnException =
            TExceptionEvent::FromFunction([this](TObject*, const std::exception& E) {
                FProblems += std::string("error box: ") + E.what() + "\n";
            });
        // A box waits for its user: the case's answer, or it is closed and reported.
        QObject::connect(&FWatch, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget())
                AnswerModal(modal);
        });
        // A modal box runs its own event loop inside the key press that opened it, so a timer
        // polling at 20 ms is what reaches it there.
        FWatch.start(20);
    }
    // The handler captures this, so it has to go before the keyboard does.
    ~TQtKeyboard() override { Application->OnException = nullptr; }

    void Press(const TKeyStep& Key) override {
        ClickKey(Target(), UsKey(Key.Key, Key.Shift, Key.Keypad));
        AnswerOpenDialog();
    }
    void Type(const std::string& Utf8) override {
        TypeText(Target(), QString::fromStdString(Utf8));
    }
    void Compose(const std::string& Utf8) override {
        CommitText(Target(), QString::fromStdString(Utf8));
    }
    void Script(const std::vector<TDialogAnswer>& Answers) override {
        // Replaces the queue as a whole; answers left from an earlier call are dropped.
        FAnswers.assign(Answers.begin(), Answers.end());
    }
    std::string Problems() override {
        std::string problems = FProblems;
        for (const TDialogAnswer& a : FAnswers)
            problems += "no dialog took the answer: " + a.Line + "\n";
        return problems;
    }

private:
    static QString Typed(const std::string& CodePage) {
        return QString::fromStdString(Utf8FromCodePage(CodePage));
    }
    // The next answer when it is of that kind; otherwise the problem is noted.
    bool NextAnswer(TDialogAnswer::TKind Kind, const std::string& What, TDialogAnswer& Answer) {
        // An answer of another kind stays in front for a later dialog, and Problems reports it if
        // none takes it.
        if (FAnswers.empty() || FAnswers.front().Kind != Kind) {
            FProblems += "unexpected " + What + "\n";
            return false;
        }
        Answer = FAnswers.front();
        FAnswers.pop_front();
        return true;
    }
    void AnswerModal(QWidget* Modal) {
        const std::string title = Modal->windowTitle().toStdString();
        TDialogAnswer a;
        // A message box normally has no line edit, so it is taken out before the test for an input
        // box, which would close it.
        if (auto* box = qobject_cast<QMessageBox*>(Modal)) {
            AnswerBox(box);
            return;
        }
        auto* edit = Modal->findChild<QLineEdit*>();
        auto* label = Modal->findChild<QLabel*>();
        // The tests run left to right, so a window without a field and a label uses up no answer.
        if (!edit || !label || !NextAnswer(TDialogAnswer::daInput, "window: " + title, a)) {
            Modal->close();
            return;
        }
        // Text is the expected title and Prompt the label. A mismatch is noted, and the box is
        // answered all the same so that the case goes on.
        if (Typed(a.Text) != Modal->windowTitle() || Typed(a.Prompt) != label->text())
            FProblems += "input box " + title + " where the case answers " + a.Line + "\n";
        if (a.Cancelled) {
            QTest::keyClick(edit, Qt::Key_Escape);
            return;
        }
        // The field's text is selected: typing replaces it.
        QTest::keyClicks(edit, Typed(a.Typed));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A message box: OK, or for a question Yes or Enter, which must take No.
    void AnswerBox(QMessageBox* Box) {
        const std::string text = Box->text().toStdString();
        TDialogAnswer::TKind kind =
            FAnswers.empty() ? TDialogAnswer::daMessage : FAnswers.front().Kind;
        // With an empty queue or, say, a find answer in front, the kind becomes daMessage, so
        // NextAnswer finds no match and the box is closed as unexpected.
        if (kind != TDialogAnswer::daWarning && kind != TDialogAnswer::daQuestion)
            kind = TDialogAnswer::daMessage;
        TDialogAnswer a;
        if (!NextAnswer(kind, "message box: " + text, a)) {
            Box->close();
            return;
        }
        if (Typed(a.Text) != Box->text() ||
            (kind != TDialogAnswer::daMessage && Typed(a.Prompt) != Box->windowTitle()))
            FProblems += "message box: " + text + " where the case answers " + a.Line + "\n";
        if (kind == TDialogAnswer::daQuestion) {
            QAbstractButton* yes = Box->button(QMessageBox::Yes);
            QAbstractButton* no = Box->button(QMessageBox::No);
            if (!yes || !no || Box->defaultButton() != no)
                FProblems += "question " + text + " without Yes and No, No the default\n";
            // Yes is clicked; for No the code falls through to Return, which presses the default
            // button.
            if (a.Yes && yes) {
                yes->click();
                return;
            }
        }
        QTest::keyClick(Box, Qt::Key_Return);
    }
    // A find or replace dialog the key opened: the user fills it in, presses its buttons and
    // closes it.
    void AnswerOpenDialog() {
        auto* form = dynamic_cast<TfrmMain*>(Application->MainForm());
        if (!form)
            return;
        for (TFindDialog* dialog :
             {form->FindDialog, static_cast<TFindDialog*>(form->ReplaceDialog)}) {
            QDialog* window = QtFindWindowOf(*dialog);
            if (!window || !window->isVisible())
                continue;
            const bool replace = dialog->IsReplaceDialog();
            TDialogAnswer a;
            if (NextAnswer(replace ? TDialogAnswer::daReplace : TDialogAnswer::daFind,
                           replace ? "replace dialog" : "find dialog", a))
                PlayDialog(window, a);
            // Runs without an answer too, so that the dialog is not found open again after the
            // next key.
            Click(window, "cancel");
        }
    }
    void PlayDialog(QDialog* Window, const TDialogAnswer& A) {
        TypeOver(Window, "findText", A.Text);
        if (A.Kind == TDialogAnswer::daReplace)
            TypeOver(Window, "replaceText", A.Typed);
        const TFindOptions choices = AnswerChoices(A);
        SetBox(Window, "matchCase", choices.Contains(frMatchCase));
        SetBox(Window, "wholeWord", choices.Contains(frWholeWord));
        // The replace dialog is set by selectionOnly, the find dialog by a direction, where
        // switching one button on is enough, as radio buttons release each other.
        if (A.Kind == TDialogAnswer::daReplace)
            SetBox(Window, "selectionOnly", choices.Contains(frSelectionOnly));
        else
            SetBox(Window, choices.Contains(frDown) ? "down" : "up", true);
        for (TFindOption button : A.Buttons)
            Click(Window, button == frFindNext  ? "findNext"
                          : button == frReplace ? "replace"
                                                : "replaceAll");
    }
    void TypeOver(QDialog* Window, const char* Field, const std::string& Text) {
        auto* edit = Window->findChild<QLineEdit*>(Field);
        if (!edit) {
            FProblems += std::string("the dialog has no ") + Field + "\n";
            return;
        }
        edit->setFocus();
        edit->selectAll();
        // Typing an empty text would send no key and leave the selected text in place.
        if (Text.empty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, Typed(Text));
    }
    // A click on the box of a check box or radio button when it is not as wanted.
    void SetBox(QDialog* Window, const char* Name, bool Checked) {
        auto* box = Window->findChild<QAbstractButton*>(Name);
        if (!box || box->isChecked() == Checked)
            return;
        if (!box->isEnabled())
            FProblems += std::string("the box ") + Name + " is greyed\n";
        // At a height of 20 the click lands at (6, 10), on the mark at the left end; the middle of
        // a wide widget can lie past its caption, where a click has no effect.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    void Click(QDialog* Window, const char* Name) {
        auto* button = Window->findChild<QPushButton*>(Name);
        if (!button || !button->isEnabled()) {
            FProblems += std::string("the dialog's button ") + Name + " cannot be pressed\n";
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Where the keyboard's events go: the focused widget, as on a desktop.
    QWidget* Target() {
        if (QWidget* focused = QApplication::focusWidget())
            return focused;
        // Without a focused widget the keys go to the main form's editor; the result is nullptr if
        // there is no such form.
        auto* form = dynamic_cast<TfrmMain*>(Application->MainForm());
        return form ? QtWidgetOf(form->Editor) : nullptr;
    }
    QTimer FWatch;
    std::deque<TDialogAnswer> FAnswers;
    std::string FProblems;
};

class E2eQt : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override {
        Application->DestroyComponents();
        Application->Reset();
        // Peers delete their widgets with deleteLater, so the pending deletions are carried out
        // here, before the next case starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_P(E2eQt, Case) {
    TE2eCase c = LoadCase(GetParam());
    // Made before RunCase, so that errors and boxes are caught from the case's first step; it is
    // gone again before TearDown.
    TQtKeyboard keyboard;
    std::string failure = RunCase(c, keyboard);
    if (!failure.empty())
        ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Cases, E2eQt, ::testing::ValuesIn(CaseNames()),
                         [](const auto& Info) { return CaseTestName(Info.param); });
