/*
 * Binds a Unix stream socket to a path, which creates the file system entry, and holds the
 * descriptor until destruction.
 */
#include "support/SocketFile.h"

#include <algorithm>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

TSocketFile::TSocketFile(const std::string& Path) {
    FFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that fills sun_path would leave no room for its NUL.
    if (FFd < 0 || Path.size() >= sizeof address.sun_path)
        return;
    std::copy(Path.begin(), Path.end(), address.sun_path);
    FBound = ::bind(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

TSocketFile::~TSocketFile() {
    if (FFd >= 0)
        ::close(FFd);
}
