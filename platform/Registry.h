// A registry-style settings store: keys under a few root keys, each holding named string
// and 32-bit integer values. It lives in memory for the life of the process; tests fill it
// through the same accessor the code reads it with.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Classes.h"
#include "platform/SysUtils.h"

using HKEY = uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

enum TRegDataType { rdUnknown, rdString, rdInteger };

TARVO_EXCEPTION(ERegistryException, Exception);

// An accessor with one current key. Key names are separated by backslashes and compared
// without regard to letter case; a name starting with a backslash is taken from the root
// key, any other name from the current key.
class TRegistry : public TObject {
public:
    TRegistry();
    explicit TRegistry(HKEY ARootKey);
    ~TRegistry() override;
    std::string ClassName() const override { return "TRegistry"; }

    HKEY GetRootKey() const { return FRootKey; }
    // Closes the current key.
    void SetRootKey(HKEY Value);
    // The current key's path below the root, without a leading backslash.
    const std::string& CurrentPath() const { return FCurrentPath; }

    // False when the key does not exist (and may not be created) or its name is invalid;
    // the current key is then unchanged.
    bool OpenKey(const std::string& Key, bool CanCreate);
    bool OpenKeyReadOnly(const std::string& Key);
    // Back to the root key.
    void CloseKey();
    bool KeyExists(const std::string& Key) const;

    bool ValueExists(const std::string& Name) const;
    TRegDataType GetDataType(const std::string& Name) const;
    // A missing value reads as an empty string; an integer value raises ERegistryException.
    std::string ReadString(const std::string& Name) const;
    // A missing value or a string value raises ERegistryException.
    int32_t ReadInteger(const std::string& Name) const;
    // Writing into a key opened read-only raises ERegistryException.
    void WriteString(const std::string& Name, const std::string& Value);
    void WriteInteger(const std::string& Name, int32_t Value);
    bool DeleteValue(const std::string& Name);

private:
    // The absolute path Key names, or false when a part of it is not a valid key name.
    bool ResolvePath(const std::string& Key, std::string& Path) const;
    void CheckWritable(const std::string& Name) const;

    HKEY FRootKey;
    std::string FCurrentPath;
    bool FReadOnly = false;
};

// Empties the whole store (for tests).
void RegistryClear();
