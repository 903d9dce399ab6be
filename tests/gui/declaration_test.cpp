// Go to declaration in the real window on offscreen Qt: F12 and Ctrl+click as Qt delivers
// them, a declaration in the document, and one in another file, which starts the program
// anew through the real launcher (here a stand-in program that writes down its arguments).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "platform/FilterList.h"
#include "platform/Launcher.h"
#include "platform/qt/QtLauncher.h"
#include "support/GuiTest.h"
#include "support/KeyEvents.h"
#include "support/MainWindowTest.h"

namespace fs = std::filesystem;

namespace {

// Built from the source folder fixed at compile time, so the sources are found whatever folder the
// tests run in.
const fs::path Trees = fs::path(TARVO_SOURCE_DIR) / "tests/data/classtree";

// Keeps a recording launcher installed for the length of each test. SetLauncher is handed a plain
// pointer, so Recorder must stay alive until TearDown has put Previous back.
class QtGoToDeclaration : public QtMainWindowTest {
protected:
    void SetUp() override {
        QtMainWindowTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        Out = Dir.filePath("args.txt");
        QString script = Dir.filePath("record.sh");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script appends each argument on a line of its own, so a second start shows as
        // further lines. The path in Out stands between single quotes there and so must hold none
        // itself.
        file.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + Out + "'\n")
                       .toLocal8Bit());
        file.close();
        // The launcher is given the script itself as its program, so the owner needs the right to
        // execute it.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        Recorder = std::make_unique<TQtLauncher>(script.toStdString());
        Previous = SetLauncher(Recorder.get());
        Form->LoadDocument((Trees / "packages/MyMod/classes/MyPawn.UC").string());
        Viewport = qobject_cast<QAbstractScrollArea*>(Editor)->viewport();
    }
    void TearDown() override {
        // Put back before the window goes and before Recorder is destroyed with the fixture.
        SetLauncher(Previous);
        QtMainWindowTest::TearDown();
    }
    // Column and Line count from 1; the result is in viewport pixels, just inside the cell. With
    // TopLine 1, At(6, 8) gives x = 5 * CellWidth + TextOrigin + 1 and y = 7 * LineHeight + 2.
    QPoint At(int Column, int Line) const {
        TkxCustomEdit* e = Form->Editor;
        return QPoint((Column - 1) * e->CellWidth() + e->TextOrigin() + 1,
                      (Line - e->TopLine()) * e->LineHeight() + 2);
    }
    // Waits 50 ms with events running, so that a start under way can write its arguments. A file
    // that cannot be opened, as when no start has created it, reads as "".
    std::string Started() {
        QTest::qWait(50);
        QFile result(Out);
        if (!result.open(QIODevice::ReadOnly))
            return "";
        return result.readAll().toStdString();
    }
    // The record of one start has two arguments: "--", then the absolute path with the line after
    // a colon, as in ".../Pawn.uc:3". The path is normalized, so it must match without "." or ".."
    // parts.
    std::string Expected(const fs::path& File, int Line) const {
        return "--\n" + fs::absolute(File).lexically_normal().string() + ":" +
               std::to_string(Line) + "\n";
    }

    QTemporaryDir Dir;
    QString Out;
    std::unique_ptr<TQtLauncher> Recorder;
    ILauncher* Previous = nullptr;
    QWidget* Viewport = nullptr;
};

} // namespace

TEST_F(QtGoToDeclaration, F12OnANameOfTheDocumentThenAltLeft) {
    Form->Editor->SetCaretPoint(Point(6, 7)); // in "Score++;"
    ClickKey(Editor, UsKey(VK_F12, {}));
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(9, 3));
    ClickKey(Editor, UsKey(VK_LEFT, {ssAlt}));
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(6, 7));
    EXPECT_EQ(Started(), "");
}

TEST_F(QtGoToDeclaration, CtrlClickOnANameOfAParentStartsANewWindowAtItsLine) {
    QTest::mouseClick(Viewport, Qt::LeftButton, Qt::ControlModifier, At(6, 8)); // "Died"
    // The shell creates the file before the first argument is in it, so the wait is for its size
    // and not for its existence.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(Out).size() > 0, 10000);
    EXPECT_EQ(Started(), Expected(Trees / "packages/Engine/Classes/Pawn.uc", 3));
    // This window keeps its document.
    EXPECT_EQ(Form->FileName(), (Trees / "packages/MyMod/classes/MyPawn.UC").string());
    EXPECT_FALSE(Form->Editor->GetModified());
    // A click without Ctrl only places the caret.
    QFile::remove(Out);
    QTest::mouseClick(Viewport, Qt::LeftButton, {}, At(6, 9));
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(6, 9));
    EXPECT_EQ(Started(), "");
}

TEST_F(QtGoToDeclaration, GoToSymbolOpensTheListWithTheFilterFocusedAndEnterGoes) {
    std::vector<std::string> shown;
    // Set before the key is sent: the dialog is modal, so ClickKey comes back only once this
    // handler has closed it.
    WhenModal([&](QWidget* dialog) {
        auto* filter = dialog->findChild<QLineEdit*>("filter");
        auto* list = dialog->findChild<QListWidget*>("items");
        // Closing an unexpected dialog lets ClickKey return; shown then stays empty and the test
        // fails instead of hanging.
        if (!filter || !list || dialog->focusWidget() != filter) {
            dialog->close();
            return;
        }
        QTest::keyClicks(filter, "SCO");
        for (int i = 0; i < list->count(); ++i)
            shown.push_back(list->item(i)->text().toStdString());
        // Down in the field moves through the list; Enter takes the item.
        QTest::keyClick(filter, Qt::Key_Down);
        // Two items are left and the first starts out selected, so one Down reaches Scored. Its
        // name begins at column 10, after the nine characters of "function ".
        QTest::keyClick(filter, Qt::Key_Return);
    });
    ClickKey(Editor, UsKey('O', {ssCtrl, ssShift}));
    EXPECT_EQ(shown, (std::vector<std::string>{"var int Score  (3)", "function Scored()  (5)"}));
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(10, 5));
}

TEST_F(QtGoToDeclaration, AClickOnAnItemOfTheSymbolListGoesThere) {
    WhenModal([&](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>("items");
        if (!list || list->count() < 2) {
            dialog->close();
            return;
        }
        // The rectangle is in the viewport's coordinates, so the click goes to the viewport and
        // not to the list.
        QRect r = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    });
    ClickKey(Editor, UsKey('O', {ssCtrl, ssShift}));
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(9, 3));
}

TEST_F(QtGoToDeclaration, F8ShowsTheOutlineBesideTheEditorWithItsFilterFocused) {
    ClickKey(Editor, UsKey(VK_F8, {}));
    QWidget* panel = QtWidgetOf(Form->OutlineList);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(WaitFor([&] { return panel->isVisible(); }));
    auto* filter = panel->findChild<QLineEdit*>("filter");
    auto* list = panel->findChild<QListWidget*>("items");
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_GE(panel->geometry().left(), Editor->geometry().right());
    EXPECT_TRUE(filter->hasFocus());
    EXPECT_EQ(list->count(), 3);
    // Typed into the field, the list narrows; Enter goes to the one selected.
    QTest::keyClicks(filter, "scored");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text().toStdString(), "function Scored()  (5)");
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(10, 5));
    // A click on an item goes there too.
    filter->clear();
    QTest::keyClicks(filter, "s");
    ASSERT_EQ(list->count(), 3);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(9, 3));
    // F8 again hides it.
    ClickKey(Editor, UsKey(VK_F8, {}));
    EXPECT_TRUE(WaitFor([&] { return !panel->isVisible(); }));
}
