// The Search menu in the real window on offscreen Qt: Ctrl+F, F3, Ctrl+G and Ctrl+H pressed
// as keys, the dialogs filled in through their widgets, the boxes answered as a user does.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <string>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/Forms.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtWindows.h"
#include "support/GuiTest.h"
#include "support/KeyEvents.h"
#include "support/MainWindowTest.h"

namespace {

std::string Str(TPoint P) {
    return "(" + std::to_string(P.X) + "," + std::to_string(P.Y) + ")";
}

class QtSearch : public QtMainWindowTest {
protected:
    // A key pressed while the editor has the focus.
    void Key(uint16_t Vk, TShiftState Shift = {}) { ClickKey(Editor, UsKey(Vk, Shift)); }
    // The window of a find or replace dialog, once it is up.
    QDialog* DialogWindow(TFindDialog& Dialog) {
        QDialog* window = QtFindWindowOf(Dialog);
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }
    template <typename T> static T* Child(QDialog* Window, const char* Name) {
        T* child = Window ? Window->findChild<T*>(Name) : nullptr;
        EXPECT_NE(child, nullptr) << Name;
        return child;
    }
    // A click on the box of a check box or radio button, as a user aims.
    static void Tick(QWidget* Button) {
        ASSERT_NE(Button, nullptr);
        QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(6, Button->height() / 2));
    }
    // Notes the text of the next message box and closes it with OK.
    static void CloseNextBox(QString& Text) {
        WhenModalOf<QMessageBox>([&Text](QMessageBox* Box) {
            Text = Box->text();
            Box->button(QMessageBox::Ok)->click();
        });
    }
    std::string Selected() const {
        TkxCustomEdit* e = Form->Editor;
        return e->HasSelection() ? Str(e->SelectionStart()) + "-" + Str(e->SelectionEnd())
                                 : "none at " + Str(e->CaretPoint());
    }
};

} // namespace

TEST_F(QtSearch, CtrlFFindsForwardAndBackwardAndF3Repeats) {
    Form->Editor->SetText("var Foo A;\r\nvar foo B;\r\nfood = Foo;\r\n");
    Key('F', {ssCtrl});
    QDialog* find = DialogWindow(*Form->FindDialog);
    ASSERT_NE(find, nullptr);
    auto* text = Child<QLineEdit>(find, "findText");
    ASSERT_NE(text, nullptr);
    QTest::keyClicks(text, "foo");
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(Selected(), "(5,1)-(8,1)");

    // Whole word, then F3 in the editor: food is passed over.
    Tick(Child<QCheckBox>(find, "wholeWord"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(Selected(), "(5,2)-(8,2)");
    Key(VK_F3);
    EXPECT_EQ(Selected(), "(8,3)-(11,3)");

    // Up, with match case: the capital Foo above is passed over.
    Tick(Child<QRadioButton>(find, "up"));
    Tick(Child<QCheckBox>(find, "matchCase"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(Selected(), "(5,2)-(8,2)");
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(5, 2)) << "backward the caret is at the start";

    // Nothing further up: the message, and the selection stays.
    QString message;
    CloseNextBox(message);
    Key(VK_F3);
    EXPECT_EQ(message.toStdString(), "Cannot find search string.");
    EXPECT_EQ(Selected(), "(5,2)-(8,2)");
    EXPECT_TRUE(find->isVisible()) << "the dialog stays open";
}

TEST_F(QtSearch, CtrlGJumpsToTheLineTyped) {
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    Form->Editor->SetText(text);
    Form->Editor->SetCaretPoint(Point(4, 2));
    QString shown;
    WhenModal([&](QWidget* Modal) {
        auto* edit = Modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        shown = edit->text();
        QTest::keyClicks(edit, "35");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    Key('G', {ssCtrl});
    EXPECT_EQ(shown.toStdString(), "2");
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(4, 35));
    EXPECT_GE(Form->Editor->TopLine() + Form->Editor->VisibleLineCount(), 35)
        << "the caret is scrolled into view";
}

TEST_F(QtSearch, CtrlHReplacesOneByOneAndAllAtOnce) {
    Form->Editor->SetText("Actor A; Actor B;\r\nActor C;\r\nActor D;\r\n");
    Form->Editor->ClearUndoHistory();
    Key('H', {ssCtrl});
    QDialog* replace = DialogWindow(*Form->ReplaceDialog);
    ASSERT_NE(replace, nullptr);
    auto* findText = Child<QLineEdit>(replace, "findText");
    auto* replaceText = Child<QLineEdit>(replace, "replaceText");
    auto* replaceButton = Child<QPushButton>(replace, "replace");
    ASSERT_TRUE(findText && replaceText && replaceButton);
    EXPECT_FALSE(Child<QCheckBox>(replace, "selectionOnly")->isEnabled()) << "no selection";
    QTest::keyClicks(findText, "Actor");
    QTest::keyClicks(replaceText, "Pawn");

    // Find, then replace one by one.
    QTest::mouseClick(replaceButton, Qt::LeftButton);
    EXPECT_EQ(Selected(), "(1,1)-(6,1)");
    EXPECT_TRUE(Child<QCheckBox>(replace, "selectionOnly")->isEnabled()) << "a match is selected";
    QTest::mouseClick(replaceButton, Qt::LeftButton);
    QTest::mouseClick(replaceButton, Qt::LeftButton);
    EXPECT_EQ(Form->Editor->Lines()->Get(0), "Pawn A; Pawn B;");
    EXPECT_EQ(Selected(), "(1,2)-(6,2)");

    // The rest at once.
    QString message;
    CloseNextBox(message);
    QTest::mouseClick(Child<QPushButton>(replace, "replaceAll"), Qt::LeftButton);
    EXPECT_EQ(message.toStdString(), "2 occurrences replaced.");
    EXPECT_EQ(Form->Editor->GetText(), "Pawn A; Pawn B;\r\nPawn C;\r\nPawn D;\r\n");
    EXPECT_EQ(Form->Editor->UndoList()->Count(), 3) << "each press one step";
    EXPECT_EQ(Window->windowTitle(), "Tarvo - Untitled *");

    QTest::mouseClick(Child<QPushButton>(replace, "cancel"), Qt::LeftButton);
    EXPECT_FALSE(replace->isVisible());
    // Replace All is taken back and made again in one step each.
    Key('Z', {ssCtrl});
    EXPECT_EQ(Form->Editor->GetText(), "Pawn A; Pawn B;\r\nActor C;\r\nActor D;\r\n");
    Key('Y', {ssCtrl});
    EXPECT_EQ(Form->Editor->GetText(), "Pawn A; Pawn B;\r\nPawn C;\r\nPawn D;\r\n");
}

TEST_F(QtSearch, ReplacingInTheSelectionLeavesTheRestAlone) {
    Form->Editor->SetText("x x\r\nx x\r\nx x\r\n");
    Form->Editor->SetSelectionStart(Point(1, 2));
    Form->Editor->SetSelectionEnd(Point(1, 3));
    Form->Editor->SetCaretPoint(Point(1, 3));
    Form->MenuUpdateTimerTimer(nullptr);
    Key('H', {ssCtrl});
    QDialog* replace = DialogWindow(*Form->ReplaceDialog);
    ASSERT_NE(replace, nullptr);
    auto* selectionOnly = Child<QCheckBox>(replace, "selectionOnly");
    ASSERT_NE(selectionOnly, nullptr);
    ASSERT_TRUE(selectionOnly->isEnabled());
    Tick(selectionOnly);
    QTest::keyClicks(Child<QLineEdit>(replace, "findText"), "x");
    QTest::keyClicks(Child<QLineEdit>(replace, "replaceText"), "yy");
    QString message;
    CloseNextBox(message);
    QTest::mouseClick(Child<QPushButton>(replace, "replaceAll"), Qt::LeftButton);
    EXPECT_EQ(message.toStdString(), "2 occurrences replaced.");
    EXPECT_EQ(Form->Editor->GetText(), "x x\r\nyy yy\r\nx x\r\n");
}

// A letter the code page has no place for (here Polish l with stroke, typed as the user
// types it) stands nowhere in the text: neither finding it nor replacing it touches the
// question marks that stand where such letters were lost.
TEST_F(QtSearch, ALetterTheCodePageLacksIsFoundNowhere) {
    const std::string text = "x = a ? b : c; // ?\r\n";
    Form->Editor->SetText(text);
    const QString letter = QString::fromUtf8("\xC5\x82");
    // A key that types a letter beyond ASCII, as a keyboard layout gives it.
    auto TypeLetter = [](QWidget* Field, const QString& Letter) {
        QTest::sendKeyEvent(QTest::Click, Field, Qt::Key_unknown, Letter, Qt::NoModifier);
    };

    Key('F', {ssCtrl});
    QDialog* find = DialogWindow(*Form->FindDialog);
    ASSERT_NE(find, nullptr);
    auto* findText = Child<QLineEdit>(find, "findText");
    ASSERT_NE(findText, nullptr);
    TypeLetter(findText, letter);
    QString message;
    CloseNextBox(message);
    QTest::keyClick(findText, Qt::Key_Return);
    EXPECT_EQ(message.toStdString(), "Cannot find search string.");
    EXPECT_EQ(Selected(), "none at (1,1)");
    QTest::mouseClick(Child<QPushButton>(find, "cancel"), Qt::LeftButton);

    Key('H', {ssCtrl});
    QDialog* replace = DialogWindow(*Form->ReplaceDialog);
    ASSERT_NE(replace, nullptr);
    auto* replaceFind = Child<QLineEdit>(replace, "findText");
    ASSERT_NE(replaceFind, nullptr);
    replaceFind->clear();
    TypeLetter(replaceFind, letter);
    QTest::keyClicks(Child<QLineEdit>(replace, "replaceText"), "l");
    CloseNextBox(message);
    QTest::mouseClick(Child<QPushButton>(replace, "replaceAll"), Qt::LeftButton);
    EXPECT_EQ(message.toStdString(), "0 occurrences replaced.");
    EXPECT_EQ(Form->Editor->GetText(), text);
    // A selection made offers "Selection only": the dialog shows its texts anew.
    Form->Editor->SetSelectionStart(Point(1, 1));
    Form->Editor->SetSelectionEnd(Point(2, 1));
    Form->MenuUpdateTimerTimer(nullptr);
    ASSERT_TRUE(Child<QCheckBox>(replace, "selectionOnly")->isEnabled());
    EXPECT_EQ(replaceFind->text(), letter) << "the field keeps what was typed";
}
