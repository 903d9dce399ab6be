// A socket bound at a path: a file that exists but cannot be read, whoever runs the test.
#pragma once

#include <string>

class TSocketFile {
public:
    // Bound() tells whether the socket could be made.
    explicit TSocketFile(const std::string& Path);
    ~TSocketFile();
    TSocketFile(const TSocketFile&) = delete;
    TSocketFile& operator=(const TSocketFile&) = delete;

    bool Bound() const { return FBound; }

private:
    int FFd = -1;
    bool FBound = false;
};
