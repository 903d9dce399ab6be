// Process entry: reads the command line, then installs the Qt backend and runs the program.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "platform/SysUtils.h"
#include "platform/Version.h"
#include "platform/qt/QtBackend.h"

int main(int argc, char** argv) {
    TCommandLine line = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (!line.Start) {
        std::fputs(line.Out.c_str(), stdout);
        std::fputs(line.Err.c_str(), stderr);
        // Help or a version that never reached its reader is no success.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "%s: write error: %s\n", ProgramName(), std::strerror(errno));
            return 1;
        }
        return line.ExitCode;
    }
    std::vector<char*> params;
    for (std::string& p : line.Params)
        params.push_back(p.data());
    SetCommandLine(int(params.size()), params.data());
    // Qt sees the program's name only: a file named like one of its options stays a file.
    return RunWithQtBackend(1, argv, &RunProgram);
}
