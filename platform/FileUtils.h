// Whole-file services: the end of a chain of symbolic links, and a save that replaces a file
// in one step.
#pragma once

#include <string>
#include <string_view>

// The path a chain of symbolic links ends at; FileName itself when it is no link. The end
// need not exist (a dangling link gives the path it points to). EFOpenError for a loop.
std::string ResolveSymlinks(const std::string& FileName);

// Replaces the file FileName with Bytes so that readers see either the old file or the new
// one, never a part: the bytes go to a new file in the same folder, are flushed to the disk,
// get the old file's permissions (and owner, where allowed), and the new file is renamed
// over the old one. A symbolic link is followed: its target is replaced, the link stays.
// A file the caller may not write is refused, as writing it in place would be.
// On any failure the old file is left as it was, the new one is removed, and EFCreateError
// or EWriteError names FileName and the system's reason.
void WriteFileAtomic(const std::string& FileName, std::string_view Bytes);
