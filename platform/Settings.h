// What a user expects kept between runs (recent files, window placement, zoom): named text
// values in one store. The Qt backend keeps them in an INI file under the user's settings
// folder; the headless backend and a process without a backend keep them in memory.
//
// A store that cannot be read (a corrupt, unreadable file) reads as empty, and one that
// cannot be written takes the values for this run only: the program goes on with defaults
// and says nothing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

class ISettings {
public:
    virtual ~ISettings() = default;
    // Keys are "Group/Name"; values are the file system's bytes (UTF-8 text).
    virtual std::optional<std::string> Read(const std::string& Key) const = 0;
    virtual void Write(const std::string& Key, const std::string& Value) = 0;
    virtual void Remove(const std::string& Key) = 0;
    // Puts what was written where the next run finds it.
    virtual void Flush() = 0;

    // Typed reads that fall back to Default when the value is missing or not of that kind.
    std::string ReadString(const std::string& Key, const std::string& Default = "") const;
    int ReadInteger(const std::string& Key, int Default) const;
    void WriteInteger(const std::string& Key, int Value);
    // A list as "Key/1", "Key/2", ... up to the first missing one.
    std::vector<std::string> ReadList(const std::string& Key) const;
    void WriteList(const std::string& Key, const std::vector<std::string>& Values);
};

// Settings kept in memory for the life of the object.
class TMemorySettings : public ISettings {
public:
    std::optional<std::string> Read(const std::string& Key) const override;
    void Write(const std::string& Key, const std::string& Value) override;
    void Remove(const std::string& Key) override;
    void Flush() override { ++FlushCount; }
    void Clear() { FValues.clear(); }
    const std::map<std::string, std::string>& Values() const { return FValues; }
    int FlushCount = 0;

private:
    std::map<std::string, std::string> FValues;
};

// The installed settings; a memory store when none is installed.
ISettings* Settings();
// Installs a store (not owned; nullptr: back to memory); returns the one before.
ISettings* SetSettings(ISettings* Value);
