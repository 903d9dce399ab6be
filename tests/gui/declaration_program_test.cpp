// The real program's go to declaration on an X server of the test's own (run_under_x.sh),
// keys typed by xdotool: F12 on a name declared in the parent class starts a new process of
// the program, whose window shows the parent's file with the caret at the declaration's
// line, as a letter typed there and saved shows. Skipped on any other platform.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>

#include "support/GuiTest.h"
#include "support/XProgram.h"
#include "unit/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

// The file written with the folders above it.
void WriteNewFile(const fs::path& Path, const std::string& Bytes) {
    fs::create_directories(Path.parent_path());
    WriteBytes(Path.string(), Bytes);
}

class X11GoToDeclaration : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(Dir.isValid());
        fs::path root = Dir.path().toStdString();
        Child = root / "Src/MyMod/Classes/MyPawn.uc";
        Parent = root / "Src/Engine/Classes/Pawn.uc";
        WriteNewFile(Child, "class MyPawn extends Pawn;\r\n\r\nfunction Scored()\r\n{\r\n"
                            "    Died();\r\n}\r\n");
        WriteNewFile(Parent, ParentText);
    }
    void TearDown() override {
        for (qint64 pid : Others)
            ::kill(pid_t(pid), SIGKILL);
        EndProgram(Program);
    }
    QString FocusWindow(const QString& Title) { return ::FocusWindow(Title, 15000); }
    void Key(const QString& Keys) { Xdotool({"key", "--delay", "30", Keys}); }

    QTemporaryDir Dir;
    fs::path Child, Parent;
    std::unique_ptr<QProcess> Program;
    std::vector<qint64> Others;
    const std::string ParentText = "class Pawn;\r\n\r\nfunction Died()\r\n{\r\n}\r\n";
};

} // namespace

TEST_F(X11GoToDeclaration, F12StartsANewWindowOnTheParentsFileAtTheDeclaration) {
    Program = std::make_unique<QProcess>();
    Program->setProcessEnvironment(
        ProgramEnvironment(Dir.filePath("state"), Dir.filePath("config")));
    Program->start(TARVO_PROGRAM, {QString::fromStdString(Child.string())});
    ASSERT_TRUE(Program->waitForStarted(5000));
    ASSERT_FALSE(FocusWindow("^Tarvo - MyPawn.uc$").isEmpty());
    // The caret into "Died" on line 5, then F12.
    Key("ctrl+Home");
    for (int i = 0; i < 4; ++i)
        Key("Down");
    for (int i = 0; i < 5; ++i)
        Key("Right");
    Key("F12");
    QString other = FocusWindow("^Tarvo - Pawn.uc$");
    ASSERT_FALSE(other.isEmpty()) << "no new window on the parent's file";
    bool ok = false;
    qint64 pid = Xdotool({"getwindowpid", other}).toLongLong(&ok);
    ASSERT_TRUE(ok && pid != Program->processId()) << "the new window is a process of its own";
    Others.push_back(pid);
    // The caret stands at the start of the declaration's line.
    Key("Z");
    Key("ctrl+s");
    std::string expected = "class Pawn;\r\n\r\nZfunction Died()\r\n{\r\n}\r\n";
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(Parent.string()) == expected; }, 10000))
        << ReadBytes(Parent.string());
    // The first window still holds its own file, unchanged.
    EXPECT_EQ(Program->state(), QProcess::Running);
    EXPECT_FALSE(Xdotool({"search", "--onlyvisible", "--name", "^Tarvo - MyPawn.uc$"}).isEmpty());
}
