/*
 * Finds compiled-in files by scanning the table from the start, comparing names exactly, letter
 * case included. The views returned point straight into the table's static data, so callers
 * neither free nor copy them.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/SysUtils.h"

namespace {

std::string_view Bytes(const TResourceFile& File) {
    return {reinterpret_cast<const char*>(File.Data), File.Size};
}

// The SIZE of "tarvo-SIZE.png", or 0 for any other name.
int IconSize(std::string_view Name) {
    constexpr std::string_view Prefix = "tarvo-", Suffix = ".png";
    // At least one character must stand between prefix and suffix: "tarvo-.png" is 10 long and
    // gives 0, "tarvo-48.png" gives 48.
    if (Name.size() <= Prefix.size() + Suffix.size() || !Name.starts_with(Prefix) ||
        !Name.ends_with(Suffix))
        return 0;
    std::string_view digits =
        Name.substr(Prefix.size(), Name.size() - Prefix.size() - Suffix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    // Copied into a string because atoi needs a terminating null, which a view does not supply.
    return std::atoi(std::string(digits).c_str());
}

} // namespace

std::string_view ResourceBytes(const std::string& Name, const std::string& Extension) {
    std::string file = Name + Extension;
    for (size_t i = 0; i < ResourceFileCount; ++i)
        if (file == ResourceFiles[i].Name)
            return Bytes(ResourceFiles[i]);
    throw EResNotFound(Format("Resource %s not found", Name.c_str()));
}

std::vector<std::string_view> ProgramIconImages() {
    std::vector<std::pair<int, std::string_view>> sized;
    // A size of 0 marks a file that is not an icon and skips it.
    for (size_t i = 0; i < ResourceFileCount; ++i)
        if (int size = IconSize(ResourceFiles[i].Name))
            sized.emplace_back(size, Bytes(ResourceFiles[i]));
    std::sort(sized.begin(), sized.end(),
              [](const auto& A, const auto& B) { return A.first < B.first; });
    std::vector<std::string_view> images;
    for (const auto& [size, bytes] : sized)
        images.push_back(bytes);
    return images;
}
