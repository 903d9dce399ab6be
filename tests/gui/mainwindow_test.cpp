// The real main window on offscreen Qt: its title, its menu bar and the keys of its menus.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/Forms.h"
#include "platform/Resources.h"
#include "platform/qt/QtWindows.h"
#include "support/GuiTest.h"
#include "support/MainWindowTest.h"

namespace {

using QtMainWindow = QtMainWindowTest;

} // namespace

TEST_F(QtMainWindow, StartsUntitledWithTheMenusOfTheWindow) {
    EXPECT_EQ(Window->windowTitle(), "Tarvo - Untitled");
    std::vector<std::string> expected = {
        "&File: &New\tCtrl+N",
        "&File: &Open...\tCtrl+O",
        "&File: &Save\tCtrl+S",
        "&File: Save &As...",
        "&File: Export as &HTML...",
        "&File: -",
        "&File: &Print...\tCtrl+P",
        "&File: Print S&election...\tShift+Ctrl+P [disabled]",
        "&File: Print Pre&view...",
        "&File: -",
        "&File: Recent &Files",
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
        "&Edit: -",
        "&Edit: Selection &Mode",
        "&Edit: &Indent Block\tShift+Ctrl+I",
        "&Edit: U&nindent Block\tShift+Ctrl+U",
        "&Edit: &Match Bracket\tShift+Ctrl+B",
        "&Search: &Find...\tCtrl+F",
        "&Search: Find &Next\tF3",
        "&Search: Find &Previous\tShift+F3",
        "&Search: &Replace...\tCtrl+H",
        "&Search: -",
        "&Search: &Go To...\tCtrl+G",
        "&Search: Go to &Declaration\tF12",
        "&Search: Go to S&ymbol...\tShift+Ctrl+O",
        "&Search: -",
        "&Search: &Back\tAlt+Left",
        "&Search: F&orward\tAlt+Right",
        "&View: Zoom &In\tCtrl+=",
        "&View: Zoom &Out\tCtrl+-",
        "&View: -",
        "&View: &Reset Zoom",
        "&View: -",
        "&View: &Outline\tF8",
        "&Help: &Help Topics..\tF1",
        "&Help: &Keyboard Shortcuts...",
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

// Keys typed in the real window, taken back and made again with the Edit menu's keys and the
// editor's own bindings: the title and the menu items follow.
TEST_F(QtMainWindow, TypingUndoAndRedoShowInTheTitleAndTheEditMenu) {
    QTest::keyClicks(Editor, "ab");
    Settle();
    EXPECT_EQ(Form->Editor->GetText(), "ab\r\n");
    EXPECT_EQ(Window->windowTitle(), "Tarvo - Untitled *");
    std::vector<std::string> lines = MenuLines(Window);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "&Edit: &Undo\tCtrl+Z"), lines.end());
    QTest::keyClick(Editor, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Editor, Qt::Key_Backspace, Qt::AltModifier);
    Settle();
    EXPECT_EQ(Form->Editor->GetText(), "\r\n");
    EXPECT_EQ(Window->windowTitle(), "Tarvo - Untitled");
    lines = MenuLines(Window);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "&Edit: &Undo\tCtrl+Z [disabled]"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "&Edit: &Redo\tCtrl+Y"), lines.end());
    QTest::keyClick(Editor, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(Editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(Form->Editor->GetText(), "ab\r\n");
    EXPECT_EQ(Window->windowTitle(), "Tarvo - Untitled *");
    lines = MenuLines(Window);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "&Edit: &Redo\tCtrl+Y [disabled]"),
              lines.end());
}

namespace {

std::string FileBytes(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

// A source of the corpus (tabs, which loading turns into spaces, and trailing blanks in it),
// edited with the keys of every editing family, then undone step by step back to the text as
// opened (the title without its mark), redone, and saved: the file holds exactly the edited
// text.
TEST_F(QtMainWindow, ACorpusSourceIsEditedUndoneToItsOpenedTextRedoneAndSaved) {
    namespace fs = std::filesystem;
    fs::path source = fs::path(TARVO_CORPUS_DIR) / "uc" / "shrimpza_monsterhunt" / "src" /
                      "Classes" / "OLTazerProj.uc";
    if (!fs::exists(source))
        GTEST_SKIP() << "no corpus beside the checkout";
    QTemporaryDir dir;
    std::string file = dir.filePath("OLTazerProj.uc").toStdString();
    fs::copy_file(source, file);
    // The corpus may be read-only; the copy is the user's own file.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_NE(FileBytes(file).find('\t'), std::string::npos);
    Form->LoadDocument(file);
    std::string opened = Form->Editor->GetText();
    EXPECT_EQ(opened.find('\t'), std::string::npos);

    auto key = [&](Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier, int Times = 1) {
        for (int i = 0; i < Times; ++i)
            QTest::keyClick(Editor, Key, Modifiers);
    };
    const auto ctrl = Qt::ControlModifier;
    const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    key(Qt::Key_Down, {}, 3);
    key(Qt::Key_End);
    QTest::keyClicks(Editor, " // x");
    key(Qt::Key_Return);
    key(Qt::Key_Tab);
    QTest::keyClicks(Editor, "y = 1;");
    key(Qt::Key_Backspace, {}, 2);
    key(Qt::Key_Backspace, ctrl);
    key(Qt::Key_Down);
    key(Qt::Key_Home);
    key(Qt::Key_T, ctrl);
    key(Qt::Key_Right, {}, 3);
    key(Qt::Key_Y, ctrlShift);
    key(Qt::Key_Delete);
    key(Qt::Key_Down, Qt::ShiftModifier, 2);
    key(Qt::Key_I, ctrlShift);
    key(Qt::Key_U, ctrlShift);
    key(Qt::Key_U, ctrlShift);
    key(Qt::Key_Insert);
    QTest::keyClicks(Editor, "zz");
    key(Qt::Key_Insert);
    key(Qt::Key_Up, {}, 2);
    key(Qt::Key_Return);
    std::string edited = Form->Editor->GetText();
    ASSERT_NE(edited, opened);
    EXPECT_EQ(Window->windowTitle(), "Tarvo - OLTazerProj.uc *");

    int undone = 0;
    while (Form->Undo1->Enabled && undone < 1000) {
        key(Qt::Key_Z, ctrl);
        ++undone;
    }
    EXPECT_EQ(Form->Editor->GetText(), opened);
    EXPECT_EQ(Window->windowTitle(), "Tarvo - OLTazerProj.uc");
    for (int i = 0; i < undone; ++i)
        key(Qt::Key_Y, ctrl);
    EXPECT_FALSE(Form->Redo1->Enabled);
    EXPECT_EQ(Form->Editor->GetText(), edited);
    EXPECT_EQ(Window->windowTitle(), "Tarvo - OLTazerProj.uc *");
    key(Qt::Key_S, ctrl);
    EXPECT_EQ(FileBytes(file), edited);
    EXPECT_EQ(Window->windowTitle(), "Tarvo - OLTazerProj.uc");
}

// The menus follow a key once the loop turns; a shortcut that comes before finds them as
// the key left them all the same.
TEST_F(QtMainWindow, AShortcutRightAfterAKeyFindsTheMenusAsTheKeyLeftThem) {
    QTest::keyClick(Editor, Qt::Key_A);
    ASSERT_EQ(Form->Editor->GetText(), "a\r\n");
    QTest::keyClick(Editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->Editor->GetText(), "\r\n");
    QTest::keyClick(Editor, Qt::Key_Y, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Form->Editor->GetText(), "a\r\n");
    EXPECT_EQ(Window->windowTitle(), "Tarvo - Untitled *");
}

TEST_F(QtMainWindow, TheTitleFollowsTheDocument) {
    Form->Editor->UndoList()->PushChange(urInsert, Point(1, 1), Point(2, 1), nullptr, smNormal);
    Settle();
    EXPECT_EQ(Window->windowTitle(), "Tarvo - Untitled *");
    EXPECT_TRUE(Form->Undo1->Enabled);
}

TEST_F(QtMainWindow, TheWindowAndTheAboutBoxShowTheProgramsIcon) {
    auto pixels = [](const QImage& Image) {
        return Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    // The desktop matches the window to the entry of this name.
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "tarvo");
    // Every size compiled in, drawn from the program's own images.
    QIcon icon = Window->windowIcon();
    std::vector<std::string_view> images = ProgramIconImages();
    ASSERT_EQ(icon.availableSizes().size(), qsizetype(images.size()));
    for (std::string_view png : images) {
        QImage expected =
            QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
        SCOPED_TRACE(expected.width());
        EXPECT_EQ(pixels(icon.pixmap(expected.size()).toImage()), pixels(expected));
    }
    QImage shown;
    WhenModal([&](QWidget* modal) {
        for (QLabel* label : modal->findChildren<QLabel*>())
            if (!label->pixmap().isNull())
                shown = label->pixmap().toImage();
        modal->close();
    });
    Form->About1->Click();
    EXPECT_EQ(pixels(shown), pixels(icon.pixmap(QSize(32, 32)).toImage()));
}

TEST_F(QtMainWindow, AnOpenMenuOutlastsTheRefreshes) {
    Form->Editor->SetText("first\r\nsecond\r\n");
    QMenuBar* bar = Window->menuBar();
    QMenu* file = bar->actions()[0]->menu();
    QMenu* edit = bar->actions()[1]->menu();
    QAction* cut = edit->actions()[3];
    ASSERT_EQ(cut->text(), "Cu&t\tCtrl+X");
    ASSERT_FALSE(cut->isEnabled());
    QTest::keyClick(Editor, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return file->isVisible(); }));
    TMenuObjectCount before = CountMenuObjects(bar);

    // A selection made meanwhile shows in the menu after the timer's next refresh.
    Form->Editor->SelectAll();
    ASSERT_TRUE(WaitFor([&] { return cut->isEnabled(); }));
    for (int i = 0; i < 100; ++i)
        Form->MenuUpdateTimerTimer(nullptr);
    EXPECT_TRUE(file->isVisible());
    EXPECT_EQ(CountMenuObjects(bar), before);

    // The menu still works from the keyboard: Right moves on to Edit.
    QTest::keyClick(file, Qt::Key_Right);
    EXPECT_TRUE(WaitFor([&] { return edit->isVisible(); }));
    EXPECT_FALSE(file->isVisible());
    QTest::keyClick(edit, Qt::Key_Escape);
}
