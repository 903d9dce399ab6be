/*
 * Builds typed reads and writes of integers and lists on the three string operations Read, Write
 * and Remove. A list is spread over numbered keys, Key/1, Key/2 and so on, without a stored count,
 * so the first missing number marks its end. Settings returns the installed store or, without one,
 * an in-memory store shared by the whole process.
 */
#include "platform/Settings.h"

#include <charconv>

namespace {

ISettings* GSettings = nullptr;

// The list's entries stop at the first one missing; a list never holds more.
constexpr int MaxListEntries = 1000;

} // namespace

std::string ISettings::ReadString(const std::string& Key, const std::string& Default) const {
    return Read(Key).value_or(Default);
}

int ISettings::ReadInteger(const std::string& Key, int Default) const {
    std::optional<std::string> text = Read(Key);
    if (!text || text->empty())
        return Default;
    int value = 0;
    const char* end = text->data() + text->size();
    auto [at, error] = std::from_chars(text->data(), end, value);
    // The whole text must be a number that fits an int: "12" gives 12, while "12px", " 12" and an
    // overflowing value give Default.
    return error == std::errc() && at == end ? value : Default;
}

void ISettings::WriteInteger(const std::string& Key, int Value) {
    Write(Key, std::to_string(Value));
}

std::vector<std::string> ISettings::ReadList(const std::string& Key) const {
    std::vector<std::string> values;
    for (int i = 1; i <= MaxListEntries; ++i) {
        std::optional<std::string> value = Read(Key + "/" + std::to_string(i));
        if (!value)
            break;
        values.push_back(*value);
    }
    return values;
}

void ISettings::WriteList(const std::string& Key, const std::vector<std::string>& Values) {
    int count = int(std::min<size_t>(Values.size(), MaxListEntries));
    for (int i = 0; i < count; ++i)
        Write(Key + "/" + std::to_string(i + 1), Values[size_t(i)]);
    // The entries of a longer list before go, so that the list ends where it should.
    for (int i = count + 1; Read(Key + "/" + std::to_string(i)); ++i)
        Remove(Key + "/" + std::to_string(i));
}

std::optional<std::string> TMemorySettings::Read(const std::string& Key) const {
    auto at = FValues.find(Key);
    if (at == FValues.end())
        return std::nullopt;
    return at->second;
}

void TMemorySettings::Write(const std::string& Key, const std::string& Value) {
    FValues[Key] = Value;
}

void TMemorySettings::Remove(const std::string& Key) {
    FValues.erase(Key);
}

ISettings* Settings() {
    static TMemorySettings memory;
    // Values written to the memory store stay there when another store is installed; they are not
    // carried over.
    return GSettings ? GSettings : &memory;
}

ISettings* SetSettings(ISettings* Value) {
    // Handing back the previous store lets a caller restore it later; nullptr selects the memory
    // store again.
    ISettings* previous = GSettings;
    GSettings = Value;
    return previous;
}
