// The program as a process: its options, and its start where there is no display.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <string>

#include "platform/Version.h"

namespace {

// Runs the built program as a child process and checks how it ends and what it writes to each
// stream. NoDisplay supplies the base environment, to which a test may add one variable, and
// RunProgram collects the outcome of a run in a TRun. Finished has to be checked before the other
// fields are relied on. The write-error test drives QProcess directly, because its standard output
// goes to a device instead of being captured.
struct TRun {
    bool Finished;
    QProcess::ExitStatus Status;
    int ExitCode;
    std::string Out, Err;
};

// The environment of a machine without any display.
QProcessEnvironment NoDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a value inherited from the test run, such as offscreen, would let
    // the child start without a display and the tests would no longer see the failure.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    return env;
}

TRun RunProgram(const QStringList& Args, const QProcessEnvironment& Env) {
    QProcess process;
    process.setProcessEnvironment(Env);
    process.start(TARVO_PROGRAM, Args);
    bool finished = process.waitForFinished(30000);
    // False means a timeout or a program that did not start. In the second case QProcess still
    // reports a normal exit with code 0, so the exit fields alone could pass for success.
    if (!finished)
        process.kill();
    return {finished, process.exitStatus(), process.exitCode(),
            process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

const std::string Usage = "Usage: tarvo [OPTION]... [[+LINE] FILE[:LINE]]...\n";

} // namespace

TEST(Program, OptionsAreAnsweredWithoutADisplay) {
    const struct {
        QStringList Args;
        int ExitCode;
        std::string OutStart, ErrStart; // the help and the error go on after these
    } cases[] = {
        {{"--help"}, 0, Usage, ""},
        {{"-h"}, 0, Usage, ""},
        {{"--version"}, 0, std::string("tarvo ") + ProgramVersion() + "\n", ""},
        {{"--bogus", "Actor.uc"}, 2, "", "tarvo: unknown option '--bogus'\n" + Usage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        TRun run = RunProgram(c.Args, NoDisplay());
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.Status, QProcess::NormalExit);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        // An empty OutStart matches any output here, since substr(0, 0) is empty. For --bogus it
        // is the next check that proves nothing went to standard output.
        EXPECT_EQ(run.Out.substr(0, c.OutStart.size()), c.OutStart);
        EXPECT_EQ(run.Out.empty(), c.OutStart.empty());
        EXPECT_EQ(run.Err.substr(0, c.ErrStart.size()), c.ErrStart);
        EXPECT_EQ(run.Err.empty(), c.ErrStart.empty());
    }
}

TEST(Program, WithoutADisplayItSaysSoInOneLineAndExits) {
    QProcessEnvironment unset = NoDisplay();
    QProcessEnvironment unreachable = NoDisplay();
    // DISPLAY is set here, so the expected message quotes its value instead of saying it is not
    // set.
    unreachable.insert("DISPLAY", ":9999");
    QProcessEnvironment unknown = NoDisplay();
    unknown.insert("QT_QPA_PLATFORM", "no-such-platform");
    const struct {
        const char* What;
        QProcessEnvironment Env;
        QStringList Args;
        std::string Err;
    } cases[] = {
        {"no DISPLAY", unset, {}, "tarvo: cannot open the display (DISPLAY is not set)\n"},
        {"nothing at DISPLAY",
         unreachable,
         {"Actor.uc"},
         "tarvo: cannot open the display \":9999\"\n"},
        {"unknown window system",
         unknown,
         {},
         "tarvo: cannot open the display (no window system \"no-such-platform\" could start)\n"},
        // After "--" an option's name is a file: the editor starts, and finds no display.
        {"a file named --help",
         unset,
         {"--", "--help"},
         "tarvo: cannot open the display (DISPLAY is not set)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TRun run = RunProgram(c.Args, c.Env);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.Status, QProcess::NormalExit) << "not Qt's abort";
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, "");
        // The whole text is compared, not just its start, so an extra line from Qt on standard
        // error fails the test.
        EXPECT_EQ(run.Err, c.Err);
    }
}

TEST(Program, AnAnswerThatCannotBeWrittenIsAnError) {
    // Help and version text lost on a full disk is no success.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no full device";
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        QProcess process;
        process.setProcessEnvironment(NoDisplay());
        // Writes to this device fail with "no space left", as on a full disk.
        process.setStandardOutputFile("/dev/full");
        process.start(TARVO_PROGRAM, {option});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        std::string err = process.readAllStandardError().toStdString();
        // 19 is the length of "tarvo: write error:"; whatever follows it is not compared.
        EXPECT_EQ(err.substr(0, 19), "tarvo: write error:") << err;
    }
}
