// The real program run as a process on an X server of the test's own, driven by xdotool.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>

// The environment for the program: XDG_STATE_HOME at StateHome, XDG_CONFIG_HOME at
// ConfigHome unless that is empty, and Qt's platform left to the X server.
QProcessEnvironment ProgramEnvironment(const QString& StateHome, const QString& ConfigHome = {});
// Kills the program if it still runs and waits for it to end.
void EndProgram(const std::unique_ptr<QProcess>& Program);
// xdotool's answer, or "" when it failed.
QString Xdotool(const QStringList& Args);
// The first visible window whose title matches Title (a pattern), given the focus; "" when
// none came within Ms milliseconds.
QString FocusWindow(const QString& Title, int Ms);
