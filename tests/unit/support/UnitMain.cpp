#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessDialogs.h"
#include "platform/headless/HeadlessPrinter.h"

// The program's state (recovery copies) goes to a folder of this run's own, never to the
// user's, and goes with the run.
class TPrivateStateHome {
public:
    TPrivateStateHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvo-state-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            FPath = pattern;
        ::setenv("XDG_STATE_HOME", FPath.c_str(), 1);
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
    ::testing::InitGoogleTest(&argc, argv);
    THeadlessBackend backend;
    THeadlessDialogs dialogs;
    THeadlessPrinter printer;
    return RUN_ALL_TESTS();
}
