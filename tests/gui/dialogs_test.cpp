// The find and replace dialogs and the input box on offscreen Qt, driven by real key and
// mouse events.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/Dialogs.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtWindows.h"
#include "support/GuiTest.h"
#include "support/MainWindowTest.h"

namespace {

// What the window's handlers saw when the dialog's events fired.
struct TPresses {
    // The three lists grow together in Note: entry i of each belongs to the same event. Options
    // and texts are copied when the event fires, so what the user changes later does not alter
    // them.
    std::vector<std::string> Events;
    std::vector<TFindOptions> Options;
    std::vector<std::string> Texts;
    void Find(TObject* Sender) { Note("find", Sender); }
    void Replace(TObject* Sender) { Note("replace", Sender); }
    // Sender must be a TFindDialog, as the static cast does not check it. A replace dialog's text
    // is noted as both fields joined by a bar, such as "a|bb"; a find dialog's is the find text
    // alone.
    void Note(const char* Event, TObject* Sender) {
        auto* dialog = static_cast<TFindDialog*>(Sender);
        auto* replace = dynamic_cast<TReplaceDialog*>(dialog);
        Events.push_back(Event);
        Options.push_back(dialog->Options);
        Texts.push_back(dialog->FindText + (replace ? "|" + replace->ReplaceText : ""));
    }
};

class QtDialogs : public QtMainWindowTest {
protected:
    // Shows a dialog owned by the main window and waits for its window.
    QDialog* Open(TFindDialog& Dialog) {
        // The handlers are bound before the dialog is shown and point at the fixture's Presses,
        // which outlives the body of each test.
        Dialog.OnFind = TNotifyEvent::Bind<&TPresses::Find>(&Presses);
        if (auto* replace = dynamic_cast<TReplaceDialog*>(&Dialog))
            replace->OnReplace = TNotifyEvent::Bind<&TPresses::Replace>(&Presses);
        // Expectations rather than assertions, because gtest's fatal assertions work only in
        // functions that return void. The result can therefore be null, and each caller asserts on
        // it.
        EXPECT_TRUE(Dialog.Execute());
        QDialog* window = QtFindWindowOf(Dialog);
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }
    // A click on the box of a check box or radio button, as a user aims.
    static void Tick(QWidget* Button) {
        // Six pixels from the left edge lies on the indicator. The middle of the widget could
        // miss, since a layout may make it much wider than its box and caption.
        QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(6, Button->height() / 2));
    }
    // Finds by type and object name together, so a child of that name but of another class also
    // counts as missing. The null is returned after the failure is noted.
    template <typename T> static T* Child(QDialog* Window, const char* Name) {
        T* child = Window->findChild<T*>(Name);
        EXPECT_NE(child, nullptr) << Name;
        return child;
    }

    TPresses Presses;
};

} // namespace

TEST_F(QtDialogs, TheFindDialogIsModelessAndFindsWithWhatTheUserSet) {
    TFindDialog& dialog = *Form->FindDialog;
    QDialog* window = Open(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Find");
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->parentWidget(), Window) << "it stays with the main window";
    auto* text = Child<QLineEdit>(window, "findText");
    auto* findNext = Child<QPushButton>(window, "findNext");
    ASSERT_TRUE(text && findNext);
    EXPECT_TRUE(Child<QRadioButton>(window, "down")->isChecked()) << "down at first";
    EXPECT_FALSE(Child<QCheckBox>(window, "matchCase")->isChecked());
    EXPECT_FALSE(findNext->isEnabled()) << "nothing to find yet";
    EXPECT_EQ(window->findChild<QWidget*>("replaceText"), nullptr);

    // Typing goes into the component at once; Enter is Find Next.
    QTest::keyClicks(text, "foo");
    EXPECT_EQ(dialog.FindText, "foo");
    EXPECT_TRUE(findNext->isEnabled());
    QTest::keyClick(text, Qt::Key_Return);
    // Up, match case, whole word, and the button.
    Tick(Child<QRadioButton>(window, "up"));
    Tick(Child<QCheckBox>(window, "matchCase"));
    Tick(Child<QCheckBox>(window, "wholeWord"));
    QTest::mouseClick(findNext, Qt::LeftButton);
    // One event came from Enter in the field and one from the click on the button.
    ASSERT_EQ(Presses.Events, (std::vector<std::string>{"find", "find"}));
    EXPECT_EQ(Presses.Texts[0], "foo");
    EXPECT_EQ(Presses.Options[0].Bits(), TFindOptions({frDown, frFindNext}).Bits());
    EXPECT_EQ(Presses.Options[1].Bits(),
              TFindOptions({frFindNext, frMatchCase, frWholeWord}).Bits());
    EXPECT_TRUE(window->isVisible()) << "finding leaves the dialog open";

    // Find again while it is open: the same window, in front, with its entries.
    EXPECT_TRUE(dialog.Execute());
    // The same window pointer shows that a second Execute reuses the open dialog, so the text
    // typed and the direction chosen are still there.
    EXPECT_EQ(QtFindWindowOf(dialog), window);
    EXPECT_EQ(text->text(), "foo");
    EXPECT_TRUE(Child<QRadioButton>(window, "up")->isChecked());

    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(dialog.Showing());
    EXPECT_EQ(dialog.FindText, "foo") << "closing keeps the entries";
    EXPECT_EQ(Presses.Events.size(), 2u) << "Escape finds nothing";
}

TEST_F(QtDialogs, TheFindDialogMovesOffTheTextItFound) {
    QDialog* window = Open(*Form->FindDialog);
    ASSERT_NE(window, nullptr);
    QWidget* client = QtClientWidgetOf(Form->Editor);
    ASSERT_NE(client, nullptr);
    // A match right under the dialog's middle.
    QPoint middle = client->mapFromGlobal(window->frameGeometry().center());
    TRect match{middle.x() - 20, middle.y() - 8, middle.x() + 20, middle.y() + 8};
    QRect onScreen(client->mapToGlobal(QPoint(match.Left, match.Top)), QSize(40, 16));
    // Without this the later check could pass with a dialog that never covered the match and never
    // moved.
    ASSERT_TRUE(window->frameGeometry().intersects(onScreen));
    Form->FindDialog->KeepClearOf(Form->Editor, match);
    EXPECT_FALSE(window->frameGeometry().intersects(onScreen))
        << "the dialog still covers the match";
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
}

TEST_F(QtDialogs, TheReplaceDialogOffersItsButtonsAndTheSelectionBox) {
    // A dialog of the test's own, so its options can be set before the window is first shown. It
    // is destroyed when the test returns, while the main window still exists.
    TReplaceDialog dialog(Form);
    dialog.Options = {frDisableSelectionOnly};
    QDialog* window = Open(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Replace");
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->findChild<QWidget*>("up"), nullptr) << "no direction";
    auto* selection = Child<QCheckBox>(window, "selectionOnly");
    ASSERT_NE(selection, nullptr);
    EXPECT_FALSE(selection->isEnabled()) << "no selection";
    // A selection appears while the dialog is open.
    dialog.Options = {};
    // The window is already open, so Refresh has to carry the changed options over to its check
    // box.
    dialog.Refresh();
    EXPECT_TRUE(selection->isEnabled());

    QTest::keyClicks(Child<QLineEdit>(window, "findText"), "a");
    QTest::keyClicks(Child<QLineEdit>(window, "replaceText"), "bb");
    QTest::mouseClick(Child<QPushButton>(window, "findNext"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(window, "replace"), Qt::LeftButton);
    // Ticked between the second and the third press, so the first two events lack frSelectionOnly
    // and the last two have it.
    Tick(selection);
    QTest::mouseClick(Child<QPushButton>(window, "replaceAll"), Qt::LeftButton);
    // Back in a field, Enter is Find Next again.
    auto* replaceText = Child<QLineEdit>(window, "replaceText");
    QTest::mouseClick(replaceText, Qt::LeftButton);
    ASSERT_TRUE(replaceText->hasFocus());
    QTest::keyClick(replaceText, Qt::Key_Return);
    // Replace and Replace All both arrive through OnReplace; only frReplace or frReplaceAll in the
    // options tells them apart.
    ASSERT_EQ(Presses.Events, (std::vector<std::string>{"find", "replace", "replace", "find"}));
    EXPECT_EQ(Presses.Texts, (std::vector<std::string>(4, "a|bb")));
    EXPECT_EQ(Presses.Options[0].Bits(), TFindOptions({frFindNext}).Bits());
    EXPECT_EQ(Presses.Options[1].Bits(), TFindOptions({frReplace}).Bits());
    EXPECT_EQ(Presses.Options[2].Bits(), TFindOptions({frReplaceAll, frSelectionOnly}).Bits());
    EXPECT_EQ(Presses.Options[3].Bits(), TFindOptions({frFindNext, frSelectionOnly}).Bits());

    QTest::mouseClick(Child<QPushButton>(window, "cancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog.Showing());
}

TEST_F(QtDialogs, TheInputBoxConfirmsWhatWasTypedOverTheSelectedText) {
    const struct {
        const char* Name;
        Qt::Key Key; // the key that ends the box
        bool Confirmed;
        std::string Value;
    } cases[] = {
        {"Enter confirms", Qt::Key_Return, true, "40"},
        {"Escape cancels", Qt::Key_Escape, false, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QString title, prompt, selected;
        // Set up before the call, because InputQuery does not return until the box is closed. The
        // lambda runs while the box is up and may use the locals by reference, as they outlive the
        // call. A failed assertion in it leaves only the lambda, not the test.
        WhenModal([&](QWidget* modal) {
            title = modal->windowTitle();
            if (auto* label = modal->findChild<QLabel*>())
                prompt = label->text();
            auto* edit = modal->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            selected = edit->selectedText();
            // The typed digits replace the selected "12" and give "40"; without the selection they
            // would be added to it, as in "1240".
            QTest::keyClicks(edit, "40");
            QTest::keyClick(edit, c.Key);
        });
        std::string value = "12";
        EXPECT_EQ(InputQuery("Go To", "Line Number:", value), c.Confirmed);
        // Value goes in as "12" and is overwritten only when the box is confirmed, so after Escape
        // it still holds "12".
        EXPECT_EQ(value, c.Value);
        EXPECT_EQ(title.toStdString(), "Go To");
        EXPECT_EQ(prompt.toStdString(), "Line Number:");
        EXPECT_EQ(selected.toStdString(), "12") << "the field's text is selected";
    }
}

TEST_F(QtDialogs, TheInputBoxHasOkAndCancelButtons) {
    std::vector<std::string> buttons;
    WhenModal([&](QWidget* modal) {
        // All captions are collected before the second loop clicks Cancel, because the click ends
        // the box. The ampersands marking the shortcut letters are taken out of the compared text.
        for (QPushButton* b : modal->findChildren<QPushButton*>())
            buttons.push_back(b->text().remove('&').toStdString());
        for (QPushButton* b : modal->findChildren<QPushButton*>())
            if (b->text().remove('&') == "Cancel")
                QTest::mouseClick(b, Qt::LeftButton);
    });
    std::string value = "3";
    EXPECT_FALSE(InputQuery("Go To", "Line Number:", value));
    // The order of dialog buttons depends on the platform's style, so the captions are sorted
    // before they are compared.
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Cancel", "OK"}));
    EXPECT_EQ(value, "3");
}
