// The files the command line names, with the line each is to open at.
#pragma once

#include <string>

struct TStartFile {
    std::string Name;
    int Line = 0; // 0: at the start
};

// One file parameter: a name under which something exists is taken as it is (a file may
// really be called "Actor.uc:12"); otherwise a trailing ":LINE" (digits, at least 1) gives
// the line and the name before it the file, which may not exist yet either.
TStartFile ResolveStartFile(const std::string& Param);
