/*
 * Runs the program as a process of its own and steers it from outside through xdotool, itself a
 * short-lived process for each request; FocusWindow repeats such requests until a window turns up
 * or time runs out.
 */
#include "support/XProgram.h"

#include "support/GuiTest.h"

QProcessEnvironment ProgramEnvironment(const QString& StateHome, const QString& ConfigHome) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", StateHome);
    if (!ConfigHome.isEmpty())
        env.insert("XDG_CONFIG_HOME", ConfigHome);
    // The tests' own main may have set this to "offscreen"; inherited, it would keep the program's
    // windows off the X server.
    env.remove("QT_QPA_PLATFORM");
    return env;
}

void EndProgram(const std::unique_ptr<QProcess>& Program) {
    if (Program && Program->state() != QProcess::NotRunning) {
        Program->kill();
        Program->waitForFinished(5000);
    }
}

QString Xdotool(const QStringList& Args) {
    QProcess tool;
    tool.start("xdotool", Args);
    if (!tool.waitForFinished(15000) || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString FocusWindow(const QString& Title, int Ms) {
    QString id;
    WaitFor(
        [&] {
            id = Xdotool({"search", "--onlyvisible", "--name", Title}).section('\n', 0, 0);
            return !id.isEmpty();
        },
        Ms);
    if (!id.isEmpty())
        Xdotool({"windowfocus", "--sync", id});
    return id;
}
