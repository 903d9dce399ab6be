// Whole-file services: the end of a chain of symbolic links, the identity of files, and a
// save that replaces a file in one step where it may.
#pragma once

#include <string>
#include <string_view>

// The path a chain of symbolic links ends at; FileName itself when it is no link. The end
// need not exist (a dangling link gives the path it points to). EFOpenError for a loop.
std::string ResolveSymlinks(const std::string& FileName);

// True when both names lead to the same existing file (through links, or as hard links).
bool SameFile(const std::string& A, const std::string& B);

// Replaces the file FileName with Bytes so that readers see either the old file or the new
// one, never a part: the bytes go to a new file in the same folder, are flushed to the disk,
// get the old file's owner, group and permissions, and the new file is renamed over the old
// one. A symbolic link is followed: its target is replaced, the link stays.
// Where no rename can do that without changing the file (the folder cannot be written, the
// file has other hard links, or its owner or group cannot be kept) the file is written in
// place: its new length is reserved first, so that a full disk fails before anything is
// lost, then it is written over, cut to length and flushed. Only a failure in that last
// step can leave it damaged. Special files (devices, pipes) are written where they are.
// A file the caller may not write is refused. Every failure raises EFCreateError or
// EWriteError naming FileName and the system's reason; where the old file was not yet
// touched it is left as it was, and no new file stays behind.
void WriteFileAtomic(const std::string& FileName, std::string_view Bytes);
