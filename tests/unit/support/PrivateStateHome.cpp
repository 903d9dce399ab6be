// Included by its own folder's name: the GUI tests build this file too.
#include "PrivateStateHome.h"

#include <cstdlib>
#include <filesystem>

TPrivateStateHome::TPrivateStateHome(bool PrivateConfig) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-state-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        FPath = pattern;
    ::setenv("XDG_STATE_HOME", FPath.c_str(), 1);
    if (PrivateConfig) {
        std::string config = FPath + "/config";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
}

TPrivateStateHome::~TPrivateStateHome() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}
