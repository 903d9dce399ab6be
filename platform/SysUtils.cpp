#include "platform/SysUtils.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <langinfo.h>
#include <malloc.h>
#include <sys/stat.h>
#include <vector>

#include "platform/CodePage.h"

void Abort() {
    throw EAbort("Operation aborted");
}

void AssertionFailed(const char* File, int Line) {
    // The source file's own name: the build's folders mean nothing to a user.
    throw EAssertionFailed(
        Format("Assertion failure (%s, line %d)", ExtractFileName(File).c_str(), Line));
}

std::string Format(const char* Fmt, ...) {
    va_list args;
    va_start(args, Fmt);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, Fmt, copy);
    va_end(copy);
    std::string result;
    if (n > 0) {
        result.resize(size_t(n));
        std::vsnprintf(result.data(), size_t(n) + 1, Fmt, args);
    }
    va_end(args);
    return result;
}

namespace {

size_t LastSeparator(const std::string& Path) {
    return Path.rfind('/');
}

std::vector<std::string>& Params() {
    static std::vector<std::string> params;
    return params;
}

} // namespace

std::string ExtractFileName(const std::string& Path) {
    size_t p = LastSeparator(Path);
    return p == std::string::npos ? Path : Path.substr(p + 1);
}

std::string ExtractFilePath(const std::string& Path) {
    size_t p = LastSeparator(Path);
    return p == std::string::npos ? std::string() : Path.substr(0, p + 1);
}

bool FileExists(const std::string& Path) {
    struct stat st;
    return !Path.empty() && ::stat(Path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string GetCurrentDir() {
    std::error_code error;
    std::filesystem::path dir = std::filesystem::current_path(error);
    return error ? std::string() : dir.string();
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

namespace {

#if defined(__GLIBC__)
// Blocks from 128 KiB up are mapped from the system, and go back to it when freed, for the
// whole run. Left to itself the C library raises that limit after such a block is freed, and
// the next document's large blocks then grow inside the heap, by copying, and stay there.
const bool LargeBlocksMapped = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
#endif

} // namespace

void SetCommandLine(int argc, char** argv) {
    Params().assign(argv, argv + argc);
}

int ParamCount() {
    return Params().empty() ? 0 : int(Params().size()) - 1;
}

std::string ParamStr(int Index) {
    if (Index < 0 || size_t(Index) >= Params().size())
        return "";
    return Params()[size_t(Index)];
}

// ---- the clock ------------------------------------------------------------------------

namespace {

TDateTime SystemClock() {
    return std::time(nullptr);
}

TClock GClock = &SystemClock;

// strftime in the process's locale, converted from its character set.
std::string FormatLocalTime(TDateTime Value, const char* Format) {
    std::tm local{};
    localtime_r(&Value, &local);
    char buffer[128];
    size_t n = std::strftime(buffer, sizeof buffer, Format, &local);
    std::string text(buffer, n);
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? CodePageFromUtf8(text) : text;
}

} // namespace

TDateTime Now() {
    return GClock();
}

TClock SetClock(TClock Clock) {
    TClock previous = GClock;
    GClock = Clock ? Clock : &SystemClock;
    return previous;
}

std::string DateToStr(TDateTime Value) {
    return FormatLocalTime(Value, "%x");
}

std::string TimeToStr(TDateTime Value) {
    return FormatLocalTime(Value, "%X");
}
