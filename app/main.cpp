// Process entry: reads the command line, then installs the Qt backend and runs the program.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "platform/SysUtils.h"
#include "platform/qt/QtBackend.h"

int main(int argc, char** argv) {
    TCommandLine line = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (!line.Start) {
        std::fputs(line.Out.c_str(), stdout);
        std::fputs(line.Err.c_str(), stderr);
        return line.ExitCode;
    }
    std::vector<char*> params;
    for (std::string& p : line.Params)
        params.push_back(p.data());
    SetCommandLine(int(params.size()), params.data());
    // Qt sees the program's name only: a file named like one of its options stays a file.
    return RunWithQtBackend(1, argv, &RunProgram);
}
