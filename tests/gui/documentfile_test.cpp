// The main window's files on the Qt backend: a drop on the window, the open and save
// dialogs.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/SysUtils.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtWindows.h"
#include "support/GuiTest.h"

namespace {

// Chooses Path in the next file dialog.
void ChooseInFileDialog(const QString& Path) {
    // Only sets the handler, so it must be called before the action that opens the dialog. Path is
    // captured by value because the handler runs after this function has returned.
    WhenModalOf<QFileDialog>([Path](QFileDialog* Dialog) {
        Dialog->selectFile(Path);
        // QFileDialog declares accept() protected while QDialog has it public. The call is
        // virtual, so the file dialog's own accept() still runs.
        static_cast<QDialog*>(Dialog)->accept();
    });
}

// Answers the next message box with Button, after noting its text.
void AnswerBox(QString& Text, QMessageBox::StandardButton Button) {
    // Text is captured by reference, so the caller's string must live until the box has been
    // answered. It is read before the click, which ends the box.
    WhenModalOf<QMessageBox>([&Text, Button](QMessageBox* Box) {
        Text = Box->text();
        Box->button(Button)->click();
    });
}

// Gives each test a main window of its own and a temporary folder, which is removed with its files
// when the fixture is destroyed.
class QtDocumentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Application->Title = "Tarvo";
        const char* argv[] = {"tarvo"};
        // Set before the form is created, since a file named on the command line is loaded as the
        // form comes up. With the program's name alone the window starts untitled.
        SetCommandLine(1, const_cast<char**>(argv));
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
    }
    void TearDown() override {
        Application->DestroyComponents();
        // Widgets released with deleteLater() go only when their DeferredDelete event is
        // delivered. No event loop runs here, so the events are sent by hand and nothing of this
        // window is left for the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The file is opened without text mode, so line ends and code page bytes arrive as given. It
    // is closed when the function returns, before the caller uses the path. Name is read as UTF-8,
    // and so is the path handed back.
    std::string WriteFile(const char* Name, const QByteArray& Bytes) {
        QString path = Dir.filePath(Name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
        return path.toStdString();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < Form->Editor->LineCount(); ++i)
            lines.push_back(Form->Editor->Lines()->Get(i));
        return lines;
    }

    QTemporaryDir Dir;
    TfrmMain* Form = nullptr;
};

} // namespace

TEST_F(QtDocumentFiles, AFileDroppedAnywhereOnTheWindowIsLoaded) {
    std::string path = WriteFile("Dropped.uc", "class Dropped;\r\n\tvar int X;\r\n");
    // The editor's viewport covers the client area; the editor takes no files itself, so
    // the drop goes on to the window. The menu bar belongs to the window too.
    QWidget* viewport = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(Form->Editor))->viewport();
    auto* window = qobject_cast<QMainWindow*>(QtWidgetOf(Form));
    ASSERT_NE(window, nullptr);
    for (QWidget* target : {viewport, static_cast<QWidget*>(window->menuBar())}) {
        SCOPED_TRACE(target->metaObject()->className());
        // Starts each round from an untitled document, so the second target cannot pass on what
        // the first one loaded.
        Form->NewDocument();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        // The enter event has to come first: Qt delivers the drop to the widget that accepted the
        // enter, which may be a parent of the target.
        QDragEnterEvent enter(QPoint(20, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(20, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_EQ(Form->FileName(), path);
        // Loaded as Open loads it: the tab is four spaces.
        EXPECT_EQ(Lines(), (std::vector<std::string>{"class Dropped;", "    var int X;"}));
        EXPECT_FALSE(Form->Editor->GetModified());
        // The refresh timer brings the title up to date.
        EXPECT_TRUE(WaitFor([&] { return window->windowTitle() == "Tarvo - Dropped.uc"; }, 2000))
            << window->windowTitle().toStdString();
    }
}

// A tab-indented source given on the command line is loaded as Open loads it: every tab is
// four spaces, so each cell of the window shows one character of the line, and a click on a
// character puts the caret, as drawn, before it, where the next key types.
TEST_F(QtDocumentFiles, ATabIndentedFileOnTheCommandLineTakesClicksAndKeysWhereTheyAreDrawn) {
    std::string path = WriteFile("Pawn.uc", "class Pawn;\r\n"
                                            "function Tick()\r\n"
                                            "{\r\n"
                                            "\t\tlocal\tvector CalcViewActorLocation;\r\n"
                                            "}\r\n");
    // The window made by SetUp started without a file. It is destroyed first, so that the new one
    // is created under the new command line.
    Application->DestroyComponents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::string program = "tarvo";
    char* argv[] = {program.data(), path.data()};
    SetCommandLine(2, argv);
    Form = Application->CreateForm<TfrmMain>();
    Form->Show();
    auto* window = qobject_cast<QMainWindow*>(QtWidgetOf(Form));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    TkxCustomEdit* edit = Form->Editor;
    // Each tab becomes exactly four spaces rather than filling up to a tab stop: "local" ends at
    // column 13, where a stop every four columns would add three spaces, but four are expected.
    const std::string line = "        local    vector CalcViewActorLocation;";
    ASSERT_EQ(edit->Lines()->Get(3), line);
    EXPECT_FALSE(edit->GetModified());
    EXPECT_EQ(window->windowTitle(), "Tarvo - Pawn.uc");

    QWidget* viewport = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(edit))->viewport();
    // find() counts from 0 and columns from 1: "Location" is at index 37, so the column is 38.
    int column = int(line.find("Location")) + 1;
    QPoint cell((column - 1) * edit->CellWidth() + edit->TextOrigin() + 1,
                (4 - edit->TopLine()) * edit->LineHeight() + 2);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell);
    EXPECT_EQ(edit->CaretPoint(), Point(column, 4));
    // The click was aimed one pixel inside the cell, so the cell's left edge is at cell.x() - 1.
    EXPECT_EQ(edit->CaretPixelX(), cell.x() - 1) << "the caret is drawn at the left of the cell";
    QTest::keyClicks(viewport, "#");
    EXPECT_EQ(edit->Lines()->Get(3), "        local    vector CalcViewActor#Location;");
}

TEST_F(QtDocumentFiles, TheOpenDialogAsksForAnExistingUnrealScriptFile) {
    std::string path = WriteFile("Opened.uc", "a\tb\r\n");
    QString title, filters;
    // Starts as a value other than the one expected, so the check below fails if the handler never
    // ran.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    // The captured locals are filled while Click() runs, since it returns only after the dialog
    // has closed.
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        filters = dialog->nameFilters().join(";;");
        mode = dialog->fileMode();
        dialog->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept();
    });
    Form->Open1->Click();
    EXPECT_EQ(title.toStdString(), "Open File");
    EXPECT_EQ(filters.toStdString(), "UnrealScript Files (*.uc);;All Files (*)");
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(Form->FileName(), path);
    EXPECT_EQ(Lines(), std::vector<std::string>{"a    b"});
}

TEST_F(QtDocumentFiles, FileDialogsStartInTheDocumentsFolder) {
    std::string actor = WriteFile("Actor.uc", "class Actor;\r\n");
    // Canonical paths are compared on both sides, so a temporary folder reached through a symbolic
    // link still counts as the same folder.
    QString docFolder = QFileInfo(Dir.path()).canonicalFilePath();
    QString workFolder = QFileInfo(QDir::currentPath()).canonicalFilePath();
    const struct {
        bool Titled;
        // A pointer to member, so the table names a menu item without being tied to a form;
        // Form->*c.Item picks the item in each round.
        TMenuItem* TfrmMain::*Item;
        QString Folder;
        QString Name; // the file name filled in
    } cases[] = {
        {false, &TfrmMain::Open1, workFolder, ""},
        {false, &TfrmMain::SaveAs1, workFolder, ""},
        {true, &TfrmMain::Open1, docFolder, ""},
        {true, &TfrmMain::SaveAs1, docFolder, "Actor.uc"},
    };
    // As earlier answers leave them: an untitled document must not start where they point.
    Form->OpenDialog->FileName = Form->SaveDialog->FileName = actor;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Titled ? "titled " : "untitled ") + (Form->*c.Item)->Name());
        if (c.Titled)
            Form->LoadDocument(actor);
        else
            Form->NewDocument();
        QString folder, name, filters;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            folder = QFileInfo(dialog->directory().path()).canonicalFilePath();
            QStringList chosen = dialog->selectedFiles();
            // With no file name filled in, the dialog can report its folder as the selection. That
            // is not taken for a name, so name stays empty as the first three cases expect.
            if (!chosen.isEmpty() && QFileInfo(chosen[0]).canonicalFilePath() != folder)
                name = QFileInfo(chosen[0]).fileName();
            filters = dialog->nameFilters().join(";;");
            static_cast<QDialog*>(dialog)->reject();
        });
        // Cancelling raises EAbort, which passes through Click() to the caller; here the test
        // takes the place of the handler that would swallow it.
        EXPECT_THROW((Form->*c.Item)->Click(), EAbort) << "a cancelled dialog stops silently";
        EXPECT_EQ(folder.toStdString(), c.Folder.toStdString());
        EXPECT_EQ(name.toStdString(), c.Name.toStdString());
        EXPECT_EQ(filters.toStdString(), "UnrealScript Files (*.uc);;All Files (*)");
        // "*" is the file name of an untitled document.
        EXPECT_EQ(Form->FileName(), c.Titled ? actor : "*") << "a cancelled dialog changes nothing";
    }
}

TEST_F(QtDocumentFiles, TheSaveDialogTakesANameAsTyped) {
    QString title;
    // Both start as the opposite of what is expected, so the checks fail if the dialog never
    // appears.
    bool suffix = true, confirms = true;
    std::string path = Dir.filePath("Plain").toStdString();
    // A change is put straight onto the undo list without any typing, so that the save has
    // something to settle before GetModified() is asked at the end.
    Form->Editor->UndoList()->PushChange(urInsert, Point(1, 1), Point(2, 1), nullptr, smNormal);
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        suffix = !dialog->defaultSuffix().isEmpty();
        confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept();
    });
    Form->SaveAs1->Click();
    EXPECT_EQ(title.toStdString(), "Save File");
    EXPECT_FALSE(suffix) << "no default extension";
    EXPECT_FALSE(confirms) << "the component does not ask to confirm";
    EXPECT_EQ(Form->FileName(), path);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
    EXPECT_FALSE(Form->Editor->GetModified());
}

TEST_F(QtDocumentFiles, NamesOutsideTheCodePageShowAsTheyAreSpelt) {
    auto* window = qobject_cast<QMainWindow*>(QtWidgetOf(Form));
    ASSERT_NE(window, nullptr);
    // Opened through the dialog: the name is the file system's bytes, the title shows it.
    const QString name = QString::fromUtf16(u"W\u00E4rme \u0416.uc");
    std::string path = WriteFile(name.toUtf8().constData(), "class W;\r\n");
    // The name must be in the path as UTF-8: C3 A4 for U+00E4 and D0 96 for U+0416.
    EXPECT_NE(path.find("W\xC3\xA4rme \xD0\x96.uc"), std::string::npos);
    ChooseInFileDialog(QString::fromUtf8(path.c_str()));
    Form->Open1->Click();
    EXPECT_EQ(Form->FileName(), path);
    EXPECT_EQ(window->windowTitle(), "Tarvo - " + name);
    // Saved as another existing file: the question names it as it is spelt.
    const QString older = QString::fromUtf16(u"\u00C4lter \u0416.uc");
    std::string other = WriteFile(older.toUtf8().constData(), "older\r\n");
    QString question;
    ChooseInFileDialog(QString::fromUtf8(other.c_str()));
    // Both answers are prepared before the click, because the question appears while Click() is
    // still running. Each handler waits for its own kind of dialog, so the file dialog takes the
    // first and the message box the second.
    AnswerBox(question, QMessageBox::Yes);
    Form->SaveAs1->Click();
    // The question gives the file name alone, without its folder.
    EXPECT_EQ(question, older + " already exists. Do you want to replace it?");
    EXPECT_EQ(Form->FileName(), other);
    EXPECT_EQ(window->windowTitle(), "Tarvo - " + older);
    // A pipe dropped on the window: the error box names it, the document stays.
    std::string pipe = (Dir.path() + QString::fromUtf16(u"/R\u00F6hre.uc")).toUtf8().toStdString();
    // Opening a pipe for reading blocks until someone writes to it, and nobody does here. The test
    // therefore ends only if the pipe is recognised before such an open.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    QString error;
    // Set before the drop, as sendEvent() does not return until the error box has been answered.
    AnswerBox(error, QMessageBox::Ok);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromUtf8(pipe.c_str()))});
    QWidget* viewport = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(Form->Editor))->viewport();
    QDragEnterEvent enter(QPoint(20, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(20, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(error, "Cannot open file \"" + QString::fromUtf8(pipe.c_str()) +
                         "\". It is a named pipe, not a regular file.");
    // The name and the text are still those of the last save, so the refused file has replaced
    // neither.
    EXPECT_EQ(Form->FileName(), other);
    EXPECT_EQ(Lines(), std::vector<std::string>{"class W;"});
}

// The input alternates names and patterns, parted by "|". The semicolons within a pattern become
// spaces, the pattern goes into brackets after its name, and ";;" joins the pairs. A name without
// a pattern stays as it is, and an empty input gives an empty filter.
TEST(QtNameFilters, PairsBecomeQtFilters) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"UnrealScript Files|*.uc", "UnrealScript Files (*.uc)"},
        {"Sources|*.uc;*.uci|All files|*", "Sources (*.uc *.uci);;All files (*)"},
        {"", ""},
        {"Odd", "Odd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtNameFilters(c.In).toStdString(), c.Out) << c.In;
}
