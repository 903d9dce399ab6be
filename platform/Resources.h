// Named resources (bitmaps and the like) are files in one resource folder.
//
// The folder is, in order: the one given to SetResourceDir, the environment variable
// TARVO_RESOURCE_DIR, the folder compiled into the program.
#pragma once

#include <string>

void SetResourceDir(const std::string& Dir);
std::string ResourceDir();
// The path of the resource Name with the file extension Extension (".bmp"); raises
// EResNotFound when there is no such file.
std::string FindResourceFile(const std::string& Name, const std::string& Extension);
// The program's icon file, or "" when the resource folder has none (the window system's
// standard icon stands in then).
std::string ProgramIconFile();
