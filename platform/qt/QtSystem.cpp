/*
 * Passes signals from Qt on to the program: changes of watched files to TFileWatch, a readable
 * descriptor to a callback, activation and the session's end to Application. The file and
 * descriptor watches are peers that hold their Qt objects as members, so destroying a peer ends
 * its signals. The application's signals are connected once to qGuiApp, and their handlers look at
 * Application when they run, so it may be null by then.
 */
#include "platform/qt/QtSystem.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/FileWatch.h"
#include "platform/Forms.h"

namespace {

// The system drops a watched file that is deleted or renamed over; its folder stays
// watched, so the name is taken up again as soon as a file has it. A burst of changes (a
// save of another program writes, renames, sets times) reaches the watch once.
class TQtFileWatchPeer : public IFileWatchPeer {
public:
    TQtFileWatchPeer(TFileWatch* Watch, const std::vector<std::string>& Paths) : FWatch(Watch) {
        for (const std::string& path : Paths)
            FFiles << QString::fromStdString(path);
        QStringList folders;
        // Two files in one folder add it once: /a/x and /a/y give the single folder /a.
        for (const QString& file : FFiles)
            if (!folders.contains(QFileInfo(file).absolutePath()))
                folders << QFileInfo(file).absolutePath();
        FWatcher.addPaths(folders);
        WatchFilesThatExist();
        FSettle.setSingleShot(true);
        FSettle.setInterval(30);
        QObject::connect(&FSettle, &QTimer::timeout, [this] { FWatch->PerformChange(); });
        QObject::connect(&FWatcher, &QFileSystemWatcher::fileChanged, [this] { Changed(); });
        QObject::connect(&FWatcher, &QFileSystemWatcher::directoryChanged, [this] { Changed(); });
    }

private:
    void WatchFilesThatExist() {
        // Files the watcher still holds are skipped, and so are names without a file, which cannot
        // be watched yet; a later change of the folder brings them here again.
        QStringList watched = FWatcher.files();
        for (const QString& file : FFiles)
            if (!watched.contains(file) && QFileInfo::exists(file))
                FWatcher.addPath(file);
    }
    void Changed() {
        WatchFilesThatExist();
        // Starting a running timer begins its 30 ms anew: changes at 0, 10 and 25 ms lead to one
        // PerformChange at about 55 ms.
        FSettle.start();
    }

    TFileWatch* FWatch;
    QStringList FFiles;
    QFileSystemWatcher FWatcher;
    QTimer FSettle;
};

class TQtReadWatchPeer : public ITimerPeer {
public:
    TQtReadWatchPeer(int Fd, std::function<void()> Ready)
        : FNotifier(Fd, QSocketNotifier::Read), FReady(std::move(Ready)) {
        // Ready has to read from the descriptor, as the notifier signals again while data is left
        // in it.
        QObject::connect(&FNotifier, &QSocketNotifier::activated, [this] { FReady(); });
    }

private:
    QSocketNotifier FNotifier;
    std::function<void()> FReady;
};

} // namespace

std::unique_ptr<IFileWatchPeer> StartQtFileWatch(TFileWatch* Watch,
                                                 const std::vector<std::string>& Paths) {
    return std::make_unique<TQtFileWatchPeer>(Watch, Paths);
}

std::unique_ptr<ITimerPeer> WatchQtReadable(int Fd, std::function<void()> Ready) {
    return std::make_unique<TQtReadWatchPeer>(Fd, std::move(Ready));
}

void ConnectQtApplicationEvents() {
    // Once per process, however many backends come and go.
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    auto* app = qGuiApp;
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                     [](Qt::ApplicationState State) {
                         if (State == Qt::ApplicationActive && Application)
                             Application->PerformActivate();
                     });
    // Called directly, PerformEndSession finishes before the signal returns.
    QObject::connect(
        app, &QGuiApplication::commitDataRequest, app,
        [](QSessionManager&) {
            if (Application)
                Application->PerformEndSession();
        },
        Qt::DirectConnection);
}
