#include "platform/Resources.h"

#include <cstdlib>

#include "platform/SysUtils.h"

namespace {

std::string& ExplicitDir() {
    static std::string dir;
    return dir;
}

std::string CompiledDir() {
#ifdef TARVO_RESOURCE_DIR
    return TARVO_RESOURCE_DIR;
#else
    return "resources";
#endif
}

} // namespace

void SetResourceDir(const std::string& Dir) {
    ExplicitDir() = Dir;
}

std::string ResourceDir() {
    if (!ExplicitDir().empty())
        return ExplicitDir();
    if (const char* env = std::getenv("TARVO_RESOURCE_DIR"); env && *env)
        return env;
    return CompiledDir();
}

std::string FindResourceFile(const std::string& Name, const std::string& Extension) {
    std::string dir = ResourceDir();
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    std::string path = dir + Name + Extension;
    if (Name.empty() || Name.find('/') != std::string::npos || !FileExists(path))
        throw EResNotFound(Format("Resource %s not found", Name.c_str()));
    return path;
}

std::string ProgramIconFile() {
    try {
        return FindResourceFile("tarvo", ".bmp");
    } catch (const EResNotFound&) {
        return "";
    }
}
