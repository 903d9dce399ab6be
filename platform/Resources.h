// Named resources (bitmaps and the like) are files of resources/ compiled into the program,
// so that it finds them wherever it is installed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TResourceFile {
    const char* Name; // the file's name without folders, "kxeInternalImages.bmp"
    const unsigned char* Data;
    size_t Size;
};

// The compiled-in files; the build generates the table.
extern const TResourceFile ResourceFiles[];
extern const size_t ResourceFileCount;

// The bytes of the resource Name with the file extension Extension (".bmp"); raises
// EResNotFound when the program holds no such resource.
std::string_view ResourceBytes(const std::string& Name, const std::string& Extension);
// The program's icon, one PNG image for each size it is drawn in ("tarvo-SIZE.png"),
// smallest first.
std::vector<std::string_view> ProgramIconImages();
