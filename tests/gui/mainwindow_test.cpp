// The real main window on offscreen Qt: its title, its menu bar and the keys of its menus.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/Forms.h"
#include "platform/qt/QtWindows.h"
#include "support/GuiTest.h"

namespace {

class QtMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Application->Title = "Tarvo";
        char name[] = "tarvo";
        char* argv[] = {name};
        SetCommandLine(1, argv);
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
        Window = qobject_cast<QMainWindow*>(QtWidgetOf(Form));
        ASSERT_NE(Window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
        Editor = QtWidgetOf(Form->Editor);
        ASSERT_NE(Editor, nullptr);
        Editor->setFocus();
    }
    void TearDown() override {
        Application->DestroyComponents();
        Application->Reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TfrmMain* Form = nullptr;
    QMainWindow* Window = nullptr;
    QWidget* Editor = nullptr;
};

} // namespace

TEST_F(QtMainWindow, StartsUntitledWithTheMenusOfTheWindow) {
    EXPECT_EQ(Window->windowTitle(), "Tarvo - Untitled");
    std::vector<std::string> expected = {
        "&File: &New\tCtrl+N",
        "&File: &Open...\tCtrl+O",
        "&File: &Save\tCtrl+S",
        "&File: Save &As...",
        "&File: -",
        "&File: &Print...\tCtrl+P",
        "&File: Print S&election...\tShift+Ctrl+P [disabled]",
        "&File: Print Pre&view...",
        "&File: -",
        "&File: E&xit",
        "&Edit: &Undo\tCtrl+Z [disabled]",
        "&Edit: &Redo\tCtrl+Y [disabled]",
        "&Edit: -",
        "&Edit: Cu&t\tCtrl+X [disabled]",
        "&Edit: &Copy\tCtrl+C [disabled]",
        "&Edit: &Paste\tCtrl+V",
        "&Edit: -",
        "&Edit: Select &All\tCtrl+A",
        "&Search: &Find...\tCtrl+F",
        "&Search: Find &Next\tF3",
        "&Search: -",
        "&Search: &Go To...\tCtrl+G",
        "&Help: &Help Topics..\tF1",
        "&Help: -",
        "&Help: &About...",
    };
    // Paste follows whatever the machine's clipboard holds; compare the rest.
    std::vector<std::string> lines = MenuLines(Window);
    for (std::string& line : lines)
        if (line.rfind("&Edit: &Paste", 0) == 0)
            line = "&Edit: &Paste\tCtrl+V";
    EXPECT_EQ(lines, expected);
}

TEST_F(QtMainWindow, MenuKeysComeBeforeTheEditorAndADisabledItemStillTakesItsKey) {
    Form->Editor->SetText("first\r\nsecond\r\n");
    QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Form->Editor->GetSelText(), "first\r\nsecond");
    std::vector<std::string> lines = MenuLines(Window);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "&Edit: Cu&t\tCtrl+X"), lines.end());

    // Redo is disabled: Ctrl+Y does nothing at all. (That the key never reaches the focused
    // control is shown with a recording control in the forms test.)
    std::string text = Form->Editor->GetText();
    QTest::keyClick(Editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Form->Editor->GetText(), text);
    EXPECT_EQ(Form->Editor->GetSelText(), "first\r\nsecond");
}

TEST_F(QtMainWindow, TheTitleFollowsTheDocument) {
    Form->Editor->UndoList()->PushChange(urInsert, Point(1, 1), Point(2, 1), nullptr, smNormal);
    EXPECT_EQ(Window->windowTitle(), "Tarvo - Untitled *");
    EXPECT_TRUE(Form->Undo1->Enabled);
}
