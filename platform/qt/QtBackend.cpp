#include "platform/qt/QtBackend.h"

#include <QApplication>

#include "platform/Backend.h"

int RunWithQtBackend(int argc, char** argv, int (*Body)()) {
    QApplication app(argc, argv);
    return Body();
}
