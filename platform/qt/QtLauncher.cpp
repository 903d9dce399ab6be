/*
 * Turns a program name and argument strings into a detached process, falling back on the running
 * executable when no program was named.
 */
#include "platform/qt/QtLauncher.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include "platform/SysUtils.h"

TQtLauncher::TQtLauncher(std::string Program) : FProgram(std::move(Program)) {}

void TQtLauncher::StartEditor(const std::vector<std::string>& Args) {
    // File names are the file system's bytes.
    QString program = FProgram.empty() ? QCoreApplication::applicationFilePath()
                                       : QString::fromLocal8Bit(FProgram);
    QStringList args;
    for (const std::string& arg : Args)
        args << QString::fromLocal8Bit(arg);
    // False means only that the process failed to start; nothing here watches it afterwards, so a
    // later failure raises nothing.
    if (!QProcess::startDetached(program, args))
        throw EInOutError("Cannot start a new window of " +
                          QCoreApplication::applicationName().toStdString() + ".");
}
