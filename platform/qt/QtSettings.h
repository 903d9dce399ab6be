// The settings file: $XDG_CONFIG_HOME/tarvo/tarvo.conf (~/.config when unset), INI.
#pragma once

#include <memory>
#include <string>

#include "platform/Settings.h"

class QSettings;

class TQtSettings : public ISettings {
public:
    // File "" is the user's settings file.
    explicit TQtSettings(const std::string& File = "");
    ~TQtSettings() override;
    std::optional<std::string> Read(const std::string& Key) const override;
    void Write(const std::string& Key, const std::string& Value) override;
    void Remove(const std::string& Key) override;
    // Writes the file; a file that cannot be written stays as it was, without a word.
    void Flush() override;
    // False when the file could not be read (corrupt, unreadable): nothing is written then.
    bool Usable() const { return bool(FFile); }
    static std::string UserFile();

private:
    TMemorySettings FValues;
    std::unique_ptr<QSettings> FFile;
};
