/*
 * Forks a child whose _exit skips exit handlers inherited from the parent, then reaps it.
 */
#include "support/GonePid.h"

#include <sys/wait.h>
#include <unistd.h>

int GonePid() {
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return int(child);
}
