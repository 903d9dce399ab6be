// Starts another window of the program as a process of its own.
#pragma once

#include <string>
#include <vector>

#include "platform/Launcher.h"

class TQtLauncher : public ILauncher {
public:
    // Program "" is the running program's own file.
    explicit TQtLauncher(std::string Program = "");
    // Detached, in the working folder, with Args as a list: no shell sees them, so no name
    // can run a command. Raises EInOutError when the process cannot start.
    void StartEditor(const std::vector<std::string>& Args) override;

private:
    std::string FProgram;
};
