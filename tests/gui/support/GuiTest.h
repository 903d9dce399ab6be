// Helpers for GUI tests on the Qt backend.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Handles events until Done holds or Ms milliseconds passed; returns Done's last answer.
inline bool WaitFor(const std::function<bool()>& Done, int Ms = 3000) {
    QElapsedTimer clock;
    clock.start();
    while (!Done()) {
        if (clock.elapsed() > Ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs Step from the event loop as soon as it runs and then every Ms milliseconds, until
// Step says it is done. A timer of its own does it, and goes after the last run.
inline void PollUntil(std::function<bool()> Step, int Ms = 10) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, Step, Ms] {
        poll->setInterval(Ms);
        if (!Step())
            return;
        poll->stop();
        poll->deleteLater();
    });
    poll->start(0);
}

// Runs Action once a modal widget of type T is up (a box that follows a closing dialog
// waits for the dialog to go).
template <typename T> void WhenModalOf(std::function<void(T*)> Action) {
    PollUntil([Action] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (modal)
            Action(modal);
        return modal != nullptr;
    });
}

// Runs Action once the next modal widget is up (a message box or a modal form).
inline void WhenModal(std::function<void(QWidget*)> Action) {
    WhenModalOf<QWidget>(std::move(Action));
}

// The menu bar as text: one line per item, "menu: text [disabled]".
inline std::vector<std::string> MenuLines(QMainWindow* Window) {
    std::vector<std::string> lines;
    for (QAction* top : Window->menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        for (QAction* a : menu->actions()) {
            std::string text = a->isSeparator() ? "-" : a->text().toStdString();
            lines.push_back(top->text().toStdString() + ": " + text +
                            (a->isEnabled() ? "" : " [disabled]"));
        }
    }
    return lines;
}

// The menus and actions below a menu bar, those waiting to be freed left out.
struct TMenuObjectCount {
    qsizetype Menus = 0;
    qsizetype Actions = 0;
    bool operator==(const TMenuObjectCount&) const = default;
    friend std::ostream& operator<<(std::ostream& Os, const TMenuObjectCount& C) {
        return Os << C.Menus << " menus, " << C.Actions << " actions";
    }
};
inline TMenuObjectCount CountMenuObjects(QMenuBar* Bar) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return {Bar->findChildren<QMenu*>().size(), Bar->findChildren<QAction*>().size()};
}
