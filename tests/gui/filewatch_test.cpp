// The system's file watching under the real main window: another program writes, renames
// over or deletes the document's file, and the window hears of it with no help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>

#include "support/GuiTest.h"
#include "support/MainWindowTest.h"
#include "unit/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

class QtFileWatch : public QtMainWindowTest {
protected:
    void SetUp() override {
        QtMainWindowTest::SetUp();
        Dir = fs::temp_directory_path() / ("tarvo-watch-" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Path = (Dir / "Actor.uc").string();
        WriteBytes(Path, "class Actor;\r\n");
        Form->LoadDocument(Path);
    }
    void TearDown() override {
        QtMainWindowTest::TearDown();
        fs::remove_all(Dir);
    }
    bool TextBecomes(const std::string& Text) {
        return WaitFor([&] { return Form->Editor->GetText() == Text; });
    }
    // The next message box is answered with Button; its text lands in Text.
    void Answer(QMessageBox::StandardButton Button) {
        WhenModalOf<QMessageBox>([this, Button](QMessageBox* Box) {
            BoxText = Box->text().toStdString();
            Box->button(Button)->click();
        });
    }

    fs::path Dir;
    std::string Path;
    std::string BoxText;
};

TEST_F(QtFileWatch, AnUnmodifiedDocumentFollowsWritesAndRenamesOverIt) {
    WriteBytes(Path, "class Actor;\r\n// appended\r\n");
    EXPECT_TRUE(TextBecomes("class Actor;\r\n// appended\r\n"));
    // The watch goes on after the file it watched was replaced.
    for (int round = 0; round < 2; ++round) {
        std::string text = "// replaced " + std::to_string(round) + "\r\n";
        WriteBytes(Path + ".new", text);
        fs::rename(Path + ".new", Path);
        EXPECT_TRUE(TextBecomes(text)) << round;
    }
    EXPECT_FALSE(Form->Editor->GetModified());
}

TEST_F(QtFileWatch, AModifiedDocumentAsksAndKeepsItsTextOnNo) {
    Form->Editor->SetText("mine\r\n");
    Form->Editor->SetModified(true);
    Answer(QMessageBox::No);
    WriteBytes(Path, "theirs\r\n");
    EXPECT_TRUE(WaitFor([&] { return !BoxText.empty(); }));
    EXPECT_EQ(BoxText, "The file Actor.uc has been changed by another program. Reload it and "
                       "lose your changes?");
    EXPECT_EQ(Form->Editor->GetText(), "mine\r\n");
    EXPECT_TRUE(Form->Editor->GetModified());
}

TEST_F(QtFileWatch, ADeletedFileIsSaidAndTheDocumentBecomesModified) {
    Answer(QMessageBox::Ok);
    fs::remove(Path);
    EXPECT_TRUE(WaitFor([&] { return !BoxText.empty(); }));
    EXPECT_EQ(BoxText, "The file Actor.uc no longer exists.");
    EXPECT_TRUE(Form->Editor->GetModified());
    // Created again, the modified document asks before it reads the new file.
    BoxText.clear();
    Answer(QMessageBox::Yes);
    WriteBytes(Path, "back\r\n");
    EXPECT_TRUE(TextBecomes("back\r\n"));
    EXPECT_FALSE(BoxText.empty());
}

TEST_F(QtFileWatch, TheProgramBecomingActiveLooksAtTheFile) {
    WriteBytes(Path, "changed while away\r\n");
    // Before the watch's events are handled: the activation alone reads the file again.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(Form->Editor->GetText(), "changed while away\r\n");
}

TEST_F(QtFileWatch, ALinkedFileIsFollowedAtItsTargetInAnotherFolder) {
    fs::create_directory(Dir / "real");
    std::string target = (Dir / "real" / "Target.uc").string();
    WriteBytes(target, "target\r\n");
    std::string link = (Dir / "Link.uc").string();
    fs::create_symlink(target, link);
    Form->LoadDocument(link);
    WriteBytes(target, "target changed\r\n");
    EXPECT_TRUE(TextBecomes("target changed\r\n"));
}

TEST_F(QtFileWatch, OwnSavesAskNothing) {
    Form->Editor->SetText("saved here\r\n");
    Form->SaveDocument();
    EXPECT_EQ(ReadBytes(Path), "saved here\r\n");
    // Long enough for the watch's events of the save to have come and gone.
    QTest::qWait(300);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Form->Editor->GetText(), "saved here\r\n");
    EXPECT_TRUE(BoxText.empty());
}

} // namespace
