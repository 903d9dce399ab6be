#include "platform/Clipbrd.h"

#include <vector>

namespace {

std::vector<std::string>& FormatNames() {
    static std::vector<std::string> names;
    return names;
}

// Registered formats are numbered from here, clear of the standard ones.
constexpr unsigned FirstRegisteredFormat = 0xC000;

IClipboard*& InstalledClipboard() {
    static IClipboard* installed = nullptr;
    return installed;
}

} // namespace

unsigned RegisterClipboardFormat(const std::string& Name) {
    auto& names = FormatNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == Name)
            return FirstRegisteredFormat + unsigned(i);
    names.push_back(Name);
    return FirstRegisteredFormat + unsigned(names.size() - 1);
}

std::string ClipboardFormatName(unsigned Format) {
    auto& names = FormatNames();
    if (Format < FirstRegisteredFormat || Format - FirstRegisteredFormat >= names.size())
        return "";
    return names[Format - FirstRegisteredFormat];
}

IClipboard* Clipboard() {
    static TMemoryClipboard memory;
    IClipboard* installed = InstalledClipboard();
    return installed ? installed : &memory;
}

void SetClipboard(IClipboard* Value) {
    InstalledClipboard() = Value;
}

bool TMemoryClipboard::HasFormat(unsigned Format) const {
    if (Format == CF_TEXT)
        return FHasText;
    return FPrivateFormat != 0 && Format == FPrivateFormat;
}

std::string TMemoryClipboard::GetAsText() const {
    return FHasText ? FText : std::string();
}

void TMemoryClipboard::SetAsText(const std::string& Text) {
    FHasText = true;
    FText = Text;
    FPrivateFormat = 0;
    FPrivateData.clear();
}

std::string TMemoryClipboard::GetFormatData(unsigned Format) const {
    if (Format == CF_TEXT)
        return GetAsText();
    return Format == FPrivateFormat ? FPrivateData : std::string();
}

void TMemoryClipboard::AddFormatData(unsigned Format, const std::string& Bytes) {
    FPrivateFormat = Format;
    FPrivateData = Bytes;
}

void TMemoryClipboard::Clear() {
    FHasText = false;
    FText.clear();
    FPrivateFormat = 0;
    FPrivateData.clear();
}
