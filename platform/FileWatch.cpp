/*
 * Watches a file through a backend peer, under its own name and its links' target, and reports
 * changes through OnChange.
 */
#include "platform/FileWatch.h"

#include "platform/Backend.h"
#include "platform/Controls.h"
#include "platform/FileUtils.h"

TFileWatch::TFileWatch() = default;

TFileWatch::~TFileWatch() = default;

void TFileWatch::SetFileName(const std::string& FileName) {
    // The old peer goes first, so an empty name simply ends the watch.
    FPeer.reset();
    FFileName = FileName;
    FPaths.clear();
    if (FileName.empty())
        return;
    FPaths.push_back(FileName);
    // A loop of links has no target to watch; the name itself still is.
    try {
        std::string target = ResolveSymlinks(FileName);
        if (target != FileName)
            FPaths.push_back(target);
    } catch (const std::exception&) {
    }
    if (Backend())
        FPeer = Backend()->StartFileWatch(this, FPaths);
}

void TFileWatch::PerformChange() {
    // What OnChange throws goes to HandleEntryPointException, not straight to the caller.
    try {
        OnChange(nullptr);
    } catch (...) {
        HandleEntryPointException();
    }
}
