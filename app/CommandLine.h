// The program's command line: its options, and the file it is given.
#pragma once

#include <string>
#include <vector>

struct TCommandLine {
    // False when the command line is answered without the editor: help, the version or a
    // usage error, with its texts and exit code below.
    bool Start = true;
    int ExitCode = 0;
    std::string Out; // for standard output
    std::string Err; // for standard error
    // The program followed by the parameters the editor is given (the options left out).
    std::vector<std::string> Params;
};

// Reads Args (Args[0] the program): "-h" or "--help", "--version", and "--", after which
// every argument is a parameter; any other argument starting with '-' (but "-" itself) is an
// unknown option, which is a usage error with exit code 2. "+LINE" before "--" belongs to
// the next file, which becomes the parameter "FILE:LINE"; one with no file after it is a
// usage error too.
TCommandLine ParseCommandLine(const std::vector<std::string>& Args);
