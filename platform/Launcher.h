// Starts another editor window: another process of this program, on a file.
//
// The Qt backend starts the program detached, with the arguments as a list (no shell reads
// them); the headless backend records what it would have started.
#pragma once

#include <string>
#include <vector>

class ILauncher {
public:
    virtual ~ILauncher() = default;
    // Starts the program with Args (Args[0] is not the program: the launcher knows it).
    // Raises when the process cannot be started.
    virtual void StartEditor(const std::vector<std::string>& Args) = 0;
};

// The installed launcher, or nullptr.
ILauncher* Launcher();
// Installs a launcher (not owned); returns the previous one.
ILauncher* SetLauncher(ILauncher* Value);

// The arguments that open File in a new window at Line (0: at its start). The name goes
// after "--", so a name starting with a dash stays a name, and as FILE:LINE when a line is
// given; a file whose name itself ends in ":digits" still opens as it is.
std::vector<std::string> EditorArgsFor(const std::string& File, int Line);

// Opens File (made absolute, so the new process finds it wherever it starts) in a new
// window of its own at Line, through the installed launcher. Raises without one.
void OpenInNewWindow(const std::string& File, int Line = 0);
