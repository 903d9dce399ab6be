// Running a piece of a test as an ordinary user, who cannot write where the superuser can.
#pragma once

#include <functional>
#include <sys/types.h>

// The exit code RunUnprivileged gives when no ordinary user can be had.
constexpr int NoOrdinaryUser = 99;

// The user RunUnprivileged runs as: the test's own when it is an ordinary one, otherwise
// nobody (65534).
uid_t OrdinaryUid();
gid_t OrdinaryGid();
bool RunningAsRoot();

// Runs Body in a child process as the ordinary user, with no supplementary groups when the
// rights had to be dropped, and returns its exit code (97 when Body raised, 98 when the
// child did not end normally, NoOrdinaryUser when the rights could not be dropped).
int RunUnprivileged(const std::function<int()>& Body);
