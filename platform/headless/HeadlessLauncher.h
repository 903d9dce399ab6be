// The test launcher: records the argument lists of the windows it would have started.
#pragma once

#include <string>
#include <vector>

#include "platform/Launcher.h"

class THeadlessLauncher : public ILauncher {
public:
    void StartEditor(const std::vector<std::string>& Args) override { Started.push_back(Args); }
    std::vector<std::vector<std::string>> Started;
};
