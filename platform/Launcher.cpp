/*
 * Turns a file name and a line into an argument list and hands it to the one process-wide
 * launcher, which must be installed through SetLauncher first.
 */
#include "platform/Launcher.h"

#include <filesystem>
#include <system_error>

#include "platform/SysUtils.h"

namespace {

ILauncher* GLauncher = nullptr;

// The name as seen from the working folder, or as it is when that cannot be read.
std::string AbsoluteName(const std::string& File) {
    std::error_code error;
    // This only works on the text of the name, so the file need not exist.
    std::filesystem::path path = std::filesystem::absolute(File, error);
    return error ? File : path.lexically_normal().string();
}

} // namespace

ILauncher* Launcher() {
    return GLauncher;
}

ILauncher* SetLauncher(ILauncher* Value) {
    ILauncher* previous = GLauncher;
    GLauncher = Value;
    return previous;
}

std::vector<std::string> EditorArgsFor(const std::string& File, int Line) {
    std::string name = Line > 0 ? File + ":" + std::to_string(Line) : File;
    return {"--", name};
}

void OpenInNewWindow(const std::string& File, int Line) {
    if (!GLauncher)
        throw EInvalidOperation("No launcher is installed");
    GLauncher->StartEditor(EditorArgsFor(AbsoluteName(File), Line));
}
