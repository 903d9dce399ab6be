// What the real window keeps between runs (the settings file of Qt), its radio items, the
// list of keys, Ctrl and the wheel, and the dialogs' frames, on offscreen Qt.
#include <gtest/gtest.h>

#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <fstream>
#include <functional>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/Settings.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtKeyList.h"
#include "platform/qt/QtSettings.h"
#include "platform/qt/QtWindows.h"
#include "support/KeyEvents.h"
#include "support/MainWindowTest.h"

namespace {

// A file that cannot be opened gives a marker text, so a comparison tells it from an empty one.
std::string ReadAll(const QString& Path) {
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<unreadable>";
}

} // namespace

TEST(QtSettings, ValuesWrittenInOneRunAreReadInTheNext) {
    QTemporaryDir dir;
    // The fresh temporary folder has no "tarvo" in it yet, so the settings have to make that
    // folder before the file can be written.
    std::string path = dir.filePath("tarvo/tarvo.conf").toStdString();
    {
        TQtSettings first(path);
        EXPECT_TRUE(first.Usable());
        first.WriteList("RecentFiles/File", {"/src/A.uc", "/src/Ä & B.uc"});
        first.WriteInteger("Editor/FontSize", 16);
        first.Flush();
    }
    // The first object is gone by now, so the values come from what it left behind; the fallback 0
    // cannot be mistaken for the 16 written.
    TQtSettings second(path);
    EXPECT_EQ(second.ReadList("RecentFiles/File"),
              (std::vector<std::string>{"/src/A.uc", "/src/Ä & B.uc"}));
    EXPECT_EQ(second.ReadInteger("Editor/FontSize", 0), 16);
    // An INI file a user can read.
    EXPECT_NE(ReadAll(QString::fromStdString(path)).find("[Editor]"), std::string::npos);
}

TEST(QtSettings, TheUserFileIsInTheConfigFolderOfXdgConfigHome) {
    std::string home = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString();
    ASSERT_FALSE(home.empty()) << "the tests run with a settings folder of their own";
    EXPECT_EQ(TQtSettings::UserFile(), home + "/tarvo/tarvo.conf");
}

TEST(QtSettings, AFileThatCannotBeReadOrWrittenGivesDefaultsAndStaysAsItWas) {
    QTemporaryDir dir;
    // Bytes no INI parser takes, a folder where the file should be, and a file inside a file.
    std::string corrupt = dir.filePath("corrupt.conf").toStdString();
    std::ofstream(corrupt, std::ios::binary) << "[Editor\nFontSize=\x01\x02\xff\xfe\n[[[\n";
    std::string before = ReadAll(QString::fromStdString(corrupt));
    std::string folder = dir.filePath("folder.conf").toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    std::string plain = dir.filePath("plain").toStdString();
    std::ofstream(plain) << "x";
    for (const std::string& path : {corrupt, folder, plain + "/tarvo.conf"}) {
        SCOPED_TRACE(path);
        TQtSettings settings(path);
        EXPECT_EQ(settings.ReadInteger("Editor/FontSize", 13), 13);
        // This run still keeps what it is given; nothing reaches the disk, nothing is said.
        settings.WriteInteger("Editor/FontSize", 20);
        settings.Flush();
        // A lost value would give the fallback 13, so 20 shows that Flush did not drop it.
        EXPECT_EQ(settings.ReadInteger("Editor/FontSize", 13), 20);
    }
    EXPECT_EQ(ReadAll(QString::fromStdString(corrupt)), before) << "a corrupt file is not replaced";
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folder)).isDir());
}

// Two starts of the real window with one settings file between them.
TEST(QtKeptSettings, RecentFilesPlacementAndZoomComeBack) {
    QTemporaryDir dir;
    std::string conf = dir.filePath("tarvo.conf").toStdString();
    std::string source = dir.filePath("Actor.uc").toStdString();
    std::ofstream(source, std::ios::binary) << "class Actor;\r\n";
    // The settings go in before the form is made, so they are in place from its construction on.
    // The count of 1 leaves only the program's name on the command line, hence no file to open.
    auto start = [&](TQtSettings& Settings) {
        SetSettings(&Settings);
        Application->Title = "Tarvo";
        char name[] = "tarvo";
        char* argv[] = {name};
        SetCommandLine(1, argv);
        TfrmMain* form = Application->CreateForm<TfrmMain>();
        form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(form)));
        return form;
    };
    // The order matters: Close needs the form, which DestroyComponents then frees, so Form must
    // not be used afterwards. Deferred deletes are sent by hand, as no event loop runs here to
    // handle them. Call it inside the block that owns the settings object, while that still
    // exists.
    auto stop = [&](TfrmMain* Form) {
        Form->Close();
        Application->DestroyComponents();
        Application->Reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Each run installs a settings object that lives only in its block. The earlier pointer is put
    // back at the end, so that later tests do not get one to a destroyed object.
    ISettings* before = Settings();
    QRect placed;
    {
        TQtSettings settings(conf);
        TfrmMain* form = start(settings);
        form->LoadDocument(source);
        QWidget* window = QtWidgetOf(form);
        window->setGeometry(60, 50, 640, 420);
        // Read back, as the platform may adjust the rectangle asked for; only its size is compared
        // in the second run.
        placed = window->geometry();
        form->ZoomIn1->Click();
        stop(form);
    }
    {
        TQtSettings settings(conf);
        TfrmMain* form = start(settings);
        EXPECT_EQ(form->RecentFiles(), std::vector<std::string>{source});
        EXPECT_TRUE(form->RecentFile[0]->Visible);
        EXPECT_EQ(form->Zoom(), 14);
        EXPECT_EQ(QtWidgetOf(form)->size(), placed.size());
        stop(form);
    }
    SetSettings(before);
}

namespace {

using QtMenusAndKeys = QtMainWindowTest;

// Text must match whole, with the "&" of the mnemonic. Only one level is searched, so a nested
// menu is reached by a second call on the result; null when no entry with that text opens a menu.
QMenu* SubMenu(QWidget* Menu, const QString& Text) {
    for (QAction* action : Menu->actions())
        if (action->text() == Text && action->menu())
            return action->menu();
    return nullptr;
}

} // namespace

TEST_F(QtMenusAndKeys, TheSelectionModesAreRadioItemsThatShowTheMode) {
    QMenu* edit = SubMenu(Window->menuBar(), "&Edit");
    ASSERT_NE(edit, nullptr);
    edit->popup(QPoint(0, 0)); // opening brings the items up to date
    QMenu* modes = SubMenu(edit, "Selection &Mode");
    ASSERT_NE(modes, nullptr);
    // The mode changes after the Edit menu was opened, so the check marks tested below have to
    // follow a later change. The key goes straight to the editor's widget, past the open menu.
    ClickKey(Editor, UsKey('C', {ssCtrl, ssShift}));
    Settle();
    EXPECT_EQ(Form->Editor->GetSelectionMode(), smColumn);
    modes->popup(QPoint(0, 0));
    QList<QAction*> actions = modes->actions();
    ASSERT_EQ(actions.size(), 3);
    for (QAction* action : actions) {
        EXPECT_TRUE(action->isCheckable());
        ASSERT_NE(action->actionGroup(), nullptr);
        EXPECT_TRUE(action->actionGroup()->isExclusive()) << "drawn as radio items";
    }
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isChecked());
    // Choosing one runs the editor's command.
    actions[2]->trigger();
    EXPECT_EQ(Form->Editor->GetSelectionMode(), smLine);
    modes->close();
    edit->close();
}

TEST_F(QtMenusAndKeys, CtrlAndTheWheelZoomAndTheWheelAloneScrolls) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line\r\n";
    Form->Editor->SetText(text);
    QWidget* viewport = QtClientWidgetOf(Form->Editor);
    // Delta is the vertical angle in eighths of a degree: 120 is one notch, positive away from the
    // user. sendEvent delivers at once, so the result can be checked right after the call.
    auto wheel = [&](Qt::KeyboardModifiers Modifiers, int Delta) {
        QPointF at(20, 20);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton,
                          Modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    };
    wheel(Qt::ControlModifier, 120);
    EXPECT_EQ(Form->Zoom(), 14);
    EXPECT_EQ(Form->Editor->TopLine(), 1);
    // Two notches in one event take the zoom from 14 to 12: the notches count, not the events.
    wheel(Qt::ControlModifier, -240);
    EXPECT_EQ(Form->Zoom(), 12);
    wheel(Qt::NoModifier, -120);
    EXPECT_GT(Form->Editor->TopLine(), 1);
    EXPECT_EQ(Form->Zoom(), 12);
}

TEST(QtKeyList, TheFilterKeepsTheRowsWithEveryWordTyped) {
    std::unique_ptr<QDialog> dialog(CreateQtKeyListDialog(
        "Keyboard Shortcuts", {{"Shift+Ctrl+C", "Column Select", "Editor"},
                               {"Shift+Ctrl+C", "Edit > Selection Mode > Column", "Menu"},
                               {"Ctrl+S", "File > Save", "Menu"}}));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint);
    auto* filter = dialog->findChild<QLineEdit*>("filter");
    auto* table = dialog->findChild<QTreeWidget*>("keys");
    ASSERT_TRUE(filter && table);
    // Joins the second column of the rows not hidden, in table order. A row filtered out stays in
    // the table, so the item count alone would not show the filter's work.
    auto shown = [&] {
        std::string rows;
        for (int i = 0; i < table->topLevelItemCount(); ++i)
            if (!table->topLevelItem(i)->isHidden())
                rows += table->topLevelItem(i)->text(1).toStdString() + ";";
        return rows;
    };
    EXPECT_EQ(shown(), "Column Select;Edit > Selection Mode > Column;File > Save;");
    // Both "Column" rows have the first word, but only the second also has "Menu", in another
    // column: the words are matched without regard to case and across the whole row.
    QTest::keyClicks(filter, "column menu");
    EXPECT_EQ(shown(), "Edit > Selection Mode > Column;");
    filter->clear();
    // The "+" does not split words: "ctrl" and "s" apart would also match "Shift+Ctrl+C", which
    // has an "s" in "Shift".
    QTest::keyClicks(filter, "ctrl+s");
    EXPECT_EQ(shown(), "File > Save;");
}

TEST_F(QtMenusAndKeys, TheFindWindowHasNoMinimiseOrMaximiseButton) {
    Form->Find1->Click();
    QDialog* find = QtFindWindowOf(*Form->FindDialog);
    ASSERT_NE(find, nullptr);
    EXPECT_FALSE(find->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(find->windowFlags() & Qt::WindowMaximizeButtonHint);
    Form->FindDialog->CloseDialog();
}

TEST_F(QtMenusAndKeys, TheOpenDialogIsLargeEnoughAndHasNoMinimiseOrMaximiseButton) {
    // Filled in while the dialog is up, for the checks after it has closed. The look is queued
    // before the click, because Click does not come back until the dialog ends.
    QSize size;
    Qt::WindowFlags flags;
    // Looked at once it is up, then cancelled.
    QTimer::singleShot(0, [&] {
        std::function<void()> look = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                QTimer::singleShot(20, look);
                return;
            }
            size = modal->size();
            flags = modal->windowFlags();
            static_cast<QDialog*>(modal)->reject();
        };
        look();
    });
    EXPECT_THROW(Form->Open1->Click(), EAbort) << "cancelled";
    // On a small screen nine tenths of the free area is enough: 800 pixels of width ask for 720,
    // not 900. A size never filled in is -1 by -1 and fails here.
    EXPECT_GE(size.width(),
              std::min(900, QApplication::primaryScreen()->availableGeometry().width() * 9 / 10));
    EXPECT_GE(size.height(),
              std::min(600, QApplication::primaryScreen()->availableGeometry().height() * 9 / 10));
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}
