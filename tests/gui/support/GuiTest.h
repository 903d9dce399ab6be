// Helpers for GUI tests on the Qt backend.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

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

// Runs Action once the next modal widget is up (a message box or a modal form).
inline void WhenModal(std::function<void(QWidget*)> Action) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [Action, poll] {
        if (QWidget* modal = QApplication::activeModalWidget())
            Action(modal);
        else
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}
