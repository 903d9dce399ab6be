/*
 * Keeps settings in a static map from root key to a flat map of lower-cased absolute paths, so a
 * key's parents are separate entries rather than nodes holding it. A TRegistry holds no pointer
 * into that map, just a root, a path and a read-only flag, and looks the key up afresh on each
 * call. Names pass through ResolvePath to become absolute, then FindKey or CreateKey reaches the
 * entry. Several accessors therefore see each other's writes at once. The store has no locking, so
 * threads sharing it must synchronise themselves.
 */
#include "platform/Registry.h"

#include <map>
#include <variant>

namespace {

constexpr size_t MaxKeyNameLength = 255;

struct TRegValue {
    std::string Name;
    std::variant<std::string, int32_t> Data;
};

struct TRegKey {
    // lower-cased value name -> value
    std::map<std::string, TRegValue> Values;
};

// Folds ASCII letters alone; other bytes stay as they are, so accented letters in names remain
// case-sensitive.
std::string Lower(std::string S) {
    for (char& c : S)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return S;
}

// One map per root key: lower-cased absolute path -> key. The root itself is "".
using TRegTree = std::map<std::string, TRegKey>;

std::map<HKEY, TRegTree>& Store() {
    static std::map<HKEY, TRegTree> store;
    return store;
}

TRegKey* FindKey(HKEY Root, const std::string& Path) {
    TRegTree& tree = Store()[Root];
    // The root key is made on demand, so an empty path never yields nullptr.
    if (Path.empty())
        return &tree[""];
    auto it = tree.find(Lower(Path));
    return it == tree.end() ? nullptr : &it->second;
}

void CreateKey(HKEY Root, const std::string& Path) {
    TRegTree& tree = Store()[Root];
    // Makes each parent on the way down: for "A\B" the search stops at 1 and adds "a", then finds
    // no more backslashes and adds "a\b". Indexing leaves existing keys and their values alone. An
    // empty path adds the root.
    size_t p = 0;
    while (p != std::string::npos) {
        p = Path.find('\\', p + 1);
        tree[Lower(Path.substr(0, p))];
    }
}

const TRegValue* FindValue(HKEY Root, const std::string& Path, const std::string& Name) {
    TRegKey* key = FindKey(Root, Path);
    if (!key)
        return nullptr;
    auto it = key->Values.find(Lower(Name));
    return it == key->Values.end() ? nullptr : &it->second;
}

} // namespace

TRegistry::TRegistry() : TRegistry(HKEY_CURRENT_USER) {}

TRegistry::TRegistry(HKEY ARootKey) : FRootKey(ARootKey) {}

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::SetRootKey(HKEY Value) {
    // The open path belongs to the old root key and must not carry over.
    CloseKey();
    FRootKey = Value;
}

// With "Soft" open, "App\Keys" gives "Soft\App\Keys" while "\App" gives "App". An empty Key names
// the current key and a lone backslash the root. A doubled backslash makes an empty part and
// fails, but one trailing backslash is accepted. Path is written on success only.
bool TRegistry::ResolvePath(const std::string& Key, std::string& Path) const {
    std::string rest = Key;
    std::string path;
    if (!rest.empty() && rest[0] == '\\')
        rest.erase(0, 1);
    else
        path = FCurrentPath;
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos)
            end = rest.size();
        std::string part = rest.substr(start, end - start);
        // The length limit holds for each part, not for the whole path.
        if (part.empty() || part.size() > MaxKeyNameLength)
            return false;
        path += path.empty() ? part : "\\" + part;
        start = end + 1;
    }
    Path = path;
    return true;
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
    std::string path;
    if (!ResolvePath(Key, path))
        return false;
    if (!FindKey(FRootKey, path)) {
        if (!CanCreate)
            return false;
        CreateKey(FRootKey, path);
    }
    FCurrentPath = path;
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
    if (!OpenKey(Key, false))
        return false;
    // Set after OpenKey, which clears the flag. When opening fails, the earlier key stays current
    // with its earlier mode.
    FReadOnly = true;
    return true;
}

void TRegistry::CloseKey() {
    FCurrentPath.clear();
    FReadOnly = false;
}

bool TRegistry::KeyExists(const std::string& Key) const {
    std::string path;
    return ResolvePath(Key, path) && FindKey(FRootKey, path) != nullptr;
}

bool TRegistry::ValueExists(const std::string& Name) const {
    return FindValue(FRootKey, FCurrentPath, Name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const std::string& Name) const {
    const TRegValue* value = FindValue(FRootKey, FCurrentPath, Name);
    if (!value)
        return rdUnknown;
    return std::holds_alternative<std::string>(value->Data) ? rdString : rdInteger;
}

std::string TRegistry::ReadString(const std::string& Name) const {
    const TRegValue* value = FindValue(FRootKey, FCurrentPath, Name);
    if (!value)
        return "";
    if (!std::holds_alternative<std::string>(value->Data))
        throw ERegistryException(Format("Invalid data type for '%s'", Name.c_str()));
    return std::get<std::string>(value->Data);
}

int32_t TRegistry::ReadInteger(const std::string& Name) const {
    const TRegValue* value = FindValue(FRootKey, FCurrentPath, Name);
    if (!value)
        throw ERegistryException(Format("Failed to get data for '%s'", Name.c_str()));
    if (!std::holds_alternative<int32_t>(value->Data))
        throw ERegistryException(Format("Invalid data type for '%s'", Name.c_str()));
    return std::get<int32_t>(value->Data);
}

// The store may have been emptied since the key was opened; writing brings the key back.
static TRegKey& KeyForWriting(HKEY Root, const std::string& Path) {
    CreateKey(Root, Path);
    return *FindKey(Root, Path);
}

void TRegistry::CheckWritable(const std::string& Name) const {
    if (FReadOnly)
        throw ERegistryException(Format("Failed to set data for '%s'", Name.c_str()));
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
    CheckWritable(Name);
    // Replaces any value whose name differs only in case, its type and stored spelling included,
    // so a string may take the place of an integer.
    KeyForWriting(FRootKey, FCurrentPath).Values[Lower(Name)] = TRegValue{Name, Value};
}

void TRegistry::WriteInteger(const std::string& Name, int32_t Value) {
    CheckWritable(Name);
    KeyForWriting(FRootKey, FCurrentPath).Values[Lower(Name)] = TRegValue{Name, Value};
}

bool TRegistry::DeleteValue(const std::string& Name) {
    CheckWritable(Name);
    // Returns false when there was no such value. The key itself is created if it is missing, even
    // then.
    return KeyForWriting(FRootKey, FCurrentPath).Values.erase(Lower(Name)) > 0;
}

// Accessors that are open keep their paths: they read missing values until a write makes the key
// again.
void RegistryClear() {
    Store().clear();
}
