// The real program killed after typing: kill -9 leaves the recovery copy the idle loop
// wrote, SIGTERM writes it at once, and the next start offers the text back byte for byte.
// Keys come from xdotool on an X server of the test's own (run_under_x.sh); skipped on any
// other platform.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "support/GuiTest.h"
#include "support/XProgram.h"
#include "unit/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

class X11KilledProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(Dir.isValid());
        State = Dir.filePath("state").toStdString();
        File = Dir.filePath("Actor.uc").toStdString();
        WriteBytes(File, Original);
    }
    void TearDown() override { EndProgram(Program); }
    // The program on the file, with a state folder of the test's own.
    void Start() {
        Program = std::make_unique<QProcess>();
        Program->setProcessEnvironment(ProgramEnvironment(QString::fromStdString(State)));
        Program->start(TARVO_PROGRAM, {QString::fromStdString(File)});
        ASSERT_TRUE(Program->waitForStarted(5000));
    }
    QString FocusWindow(const QString& Title) { return ::FocusWindow(Title, 10000); }
    void Type(const QString& Text) { Xdotool({"type", "--delay", "20", Text}); }
    void Key(const QString& Keys) { Xdotool({"key", Keys}); }
    std::vector<std::string> CopyTexts() {
        std::vector<std::string> texts;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(State + "/tarvo/recovery", ignored))
            if (entry.path().extension() == ".copy")
                texts.push_back(ReadBytes(entry.path().string()));
        return texts;
    }
    bool ACopyHolds(const std::string& Text) {
        for (const std::string& copy : CopyTexts())
            if (copy.size() >= Text.size() &&
                copy.compare(copy.size() - Text.size(), Text.size(), Text) == 0)
                return true;
        return false;
    }
    // The next start asks, Yes takes the text, Ctrl+S saves it: the file holds it then.
    void RecoverAndSave(const std::string& Expected) {
        Start();
        ASSERT_FALSE(FocusWindow("^Recovery$").isEmpty()) << "no offer";
        Key("Return");
        ASSERT_FALSE(FocusWindow("Actor.uc \\*").isEmpty()) << "the text was not taken";
        EXPECT_EQ(ReadBytes(File), Original) << "the file waits for a save";
        Key("ctrl+s");
        EXPECT_TRUE(WaitFor([&] { return ReadBytes(File) == Expected; }, 10000)) << ReadBytes(File);
        // Saved, the copy is gone.
        EXPECT_TRUE(WaitFor([&] { return CopyTexts().empty(); }, 5000));
        Program->kill();
        Program->waitForFinished(5000);
    }

    QTemporaryDir Dir;
    std::string State;
    std::string File;
    std::unique_ptr<QProcess> Program;
    const std::string Original = "class Actor;\r\nvar int A;\r\n";
};

TEST_F(X11KilledProgram, KillNineAfterTypingThenTheNextStartOffersTheTextBack) {
    Start();
    ASSERT_FALSE(FocusWindow("^Tarvo - Actor.uc$").isEmpty());
    Type("// typed before the kill ");
    const std::string expected = "// typed before the kill " + Original;
    // The idle loop writes the copy a few seconds after the last key.
    ASSERT_TRUE(WaitFor([&] { return ACopyHolds(expected); }, 15000));
    ::kill(pid_t(Program->processId()), SIGKILL);
    ASSERT_TRUE(Program->waitForFinished(5000));
    RecoverAndSave(expected);
}

TEST_F(X11KilledProgram, SigtermWritesTheCopyAtOnceAndEnds) {
    Start();
    ASSERT_FALSE(FocusWindow("^Tarvo - Actor.uc$").isEmpty());
    Type("term ");
    ASSERT_FALSE(FocusWindow("Actor.uc \\*").isEmpty());
    // Well within the idle loop's delay: only the signal can have written the copy.
    ::kill(pid_t(Program->processId()), SIGTERM);
    ASSERT_TRUE(Program->waitForFinished(5000));
    EXPECT_EQ(Program->exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(ACopyHolds("term " + Original));
    RecoverAndSave("term " + Original);
}

TEST_F(X11KilledProgram, KillNineDuringAnInPlaceSaveLeavesTheWholeNewTextForTheNextStart) {
    // Large, with another name, so that the save writes it in place.
    std::string line(99, 'o');
    std::string big;
    while (big.size() < (24u << 20))
        big += line + "\r\n";
    WriteBytes(File, big);
    fs::create_hard_link(File, File + ".link");
    Start();
    ASSERT_FALSE(FocusWindow("^Tarvo - Actor.uc$").isEmpty());
    Type("x");
    ASSERT_FALSE(FocusWindow("Actor.uc \\*").isEmpty());
    int fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Key("ctrl+s");
    // Killed as soon as the file starts to take the new bytes.
    char first = 'o';
    QElapsedTimer clock;
    clock.start();
    while (first == 'o' && clock.elapsed() < 20000)
        (void)::pread(fd, &first, 1, 0);
    ::kill(pid_t(Program->processId()), SIGKILL);
    ::close(fd);
    ASSERT_TRUE(Program->waitForFinished(5000));
    const std::string expected = "x" + big;
    std::string now = ReadBytes(File);
    ASSERT_NE(now, big) << "the save never began";
    if (now == expected)
        return; // the save was done before the kill: nothing to offer
    Start();
    // The file grew by its new length first: the mixed file ends in a zero byte, which the
    // start warns of before it offers the text.
    QString box = FocusWindow("^(Zero Byte|Recovery)$");
    if (!box.isEmpty() && Xdotool({"getwindowname", box}) == "Zero Byte") {
        Key("Return");
        box.clear();
    }
    QString offer = box.isEmpty() ? FocusWindow("^Recovery$") : box;
    ASSERT_FALSE(offer.isEmpty()) << "no offer of the cut save";
    Key("Return");
    ASSERT_FALSE(FocusWindow("Actor.uc \\*").isEmpty());
    Key("ctrl+s");
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(File) == expected; }, 20000));
    EXPECT_TRUE(WaitFor([&] { return CopyTexts().empty(); }, 5000));
}

} // namespace
