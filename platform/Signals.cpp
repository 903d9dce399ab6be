#include "platform/Signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/SysUtils.h"

namespace {

int GPipe[2] = {-1, -1};

// Only what is safe in a signal handler: one write, errno kept for the code it interrupted.
void Wake(int) {
    int saved = errno;
    char byte = 1;
    (void)!::write(GPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

int InstallTerminationSignals() {
    if (GPipe[0] >= 0)
        return GPipe[0];
    // A full pipe drops the byte, never blocks the handler: one waiting byte is enough.
    if (::pipe2(GPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw EInOutError(std::string("Cannot watch for signals. ") + std::strerror(errno));
    struct sigaction action {};
    action.sa_handler = &Wake;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    return GPipe[0];
}

bool TakeTerminationSignal() {
    if (GPipe[0] < 0)
        return false;
    bool came = false;
    char bytes[64];
    ssize_t n;
    while ((n = ::read(GPipe[0], bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR))
        came = came || n > 0;
    return came;
}
