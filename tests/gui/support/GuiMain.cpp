// GUI tests run on the real Qt backend, offscreen unless a platform is chosen.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/Forms.h"
#include "platform/qt/QtBackend.h"
#include "unit/support/PrivateStateHome.h"

int main(int argc, char** argv) {
    // The settings too: a test never reads or writes the user's.
    TPrivateStateHome state(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TQtBackend backend;
    int result = RUN_ALL_TESTS();
    Application->DestroyComponents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
