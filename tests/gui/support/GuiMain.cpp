// GUI tests run on the real Qt backend, offscreen unless a platform is chosen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>

#include "platform/Forms.h"
#include "platform/qt/QtBackend.h"

// The program's state (recovery copies) and settings go to a folder of this run's own, never
// to the user's, and go with the run.
class TPrivateStateHome {
public:
    TPrivateStateHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvo-state-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            FPath = pattern;
        ::setenv("XDG_STATE_HOME", FPath.c_str(), 1);
        // The settings file too: a test never reads or writes the user's.
        std::string config = FPath + "/config";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ~TPrivateStateHome() {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }

private:
    std::string FPath;
};

int main(int argc, char** argv) {
    TPrivateStateHome state;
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
