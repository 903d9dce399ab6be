// A whole file read or written as bytes, with no translation of line ends. Shared by the
// unit and the GUI tests.
#pragma once

#include <string>

// The file's bytes; "" when it cannot be read.
std::string ReadBytes(const std::string& Path);
// Replaces the file's content with Bytes (creates the file, not its folder).
void WriteBytes(const std::string& Path, const std::string& Bytes);
