// Notice that a file changed on disk: its bytes, or the file replaced, moved away or deleted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Events.h"

// A running watch; destroying it stops the watch.
class IFileWatchPeer {
public:
    virtual ~IFileWatchPeer() = default;
};

class TFileWatch {
public:
    TFileWatch();
    ~TFileWatch();
    TFileWatch(const TFileWatch&) = delete;
    TFileWatch& operator=(const TFileWatch&) = delete;

    // Watches FileName and, when it is a symbolic link, the file the link leads to; "" stops
    // watching. A backend without file watching watches nothing.
    void SetFileName(const std::string& FileName);
    const std::string& FileName() const { return FFileName; }
    // The paths the backend watches: the name itself and the end of its chain of links.
    const std::vector<std::string>& Paths() const { return FPaths; }

    // Something may have changed; the handler looks for itself what did.
    TNotifyEvent OnChange;
    // The backend's entry point, from the event loop: runs OnChange; exceptions go to the
    // error box.
    void PerformChange();

private:
    std::string FFileName;
    std::vector<std::string> FPaths;
    std::unique_ptr<IFileWatchPeer> FPeer;
};
