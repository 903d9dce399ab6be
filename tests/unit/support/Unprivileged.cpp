#include "support/Unprivileged.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

bool DropRights() {
    if (!RunningAsRoot())
        return true;
    // The groups first: the superuser's own groups would open group-writable files.
    return ::setgroups(0, nullptr) == 0 && ::setgid(OrdinaryGid()) == 0 &&
           ::setuid(OrdinaryUid()) == 0 && ::geteuid() != 0;
}

} // namespace

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

uid_t OrdinaryUid() {
    return RunningAsRoot() ? Nobody : ::geteuid();
}

gid_t OrdinaryGid() {
    return RunningAsRoot() ? gid_t(Nobody) : ::getegid();
}

int RunUnprivileged(const std::function<int()>& Body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!DropRights())
            ::_exit(NoOrdinaryUser);
        // The ordinary user keeps the program's state (backups of saves) in a folder of
        // its own, as a user's own state folder is.
        std::string state = (std::filesystem::temp_directory_path() / "tarvo-user-XXXXXX").string();
        if (::mkdtemp(state.data()))
            ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        int code = 97;
        try {
            code = Body();
        } catch (...) {
        }
        std::error_code ignored;
        std::filesystem::remove_all(state, ignored);
        ::_exit(code);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return 98;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}
