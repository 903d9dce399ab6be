// The system clipboard: plain text plus registered private formats carrying raw bytes.
#pragma once

#include <memory>
#include <string>

constexpr unsigned CF_TEXT = 1;

class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual bool HasFormat(unsigned Format) const = 0;
    // Plain text in the document code page.
    virtual std::string GetAsText() const = 0;
    // Replaces the clipboard's content with the given formats.
    virtual void SetAsText(const std::string& Text) = 0;
    virtual std::string GetFormatData(unsigned Format) const = 0;
    // Adds a format to what the last SetAsText put there.
    virtual void AddFormatData(unsigned Format, const std::string& Bytes) = 0;
};

// A format number for a name; the same name gives the same number for the whole process.
unsigned RegisterClipboardFormat(const std::string& Name);
// The name a registered format was made from ("" for CF_TEXT and unknown numbers).
std::string ClipboardFormatName(unsigned Format);

// The clipboard of the installed backend; a memory clipboard when none is installed.
IClipboard* Clipboard();
// Installs a clipboard (not owned); nullptr returns to the memory clipboard.
void SetClipboard(IClipboard* Value);

// A clipboard held in memory (tests, and a process without a backend).
class TMemoryClipboard : public IClipboard {
public:
    bool HasFormat(unsigned Format) const override;
    std::string GetAsText() const override;
    void SetAsText(const std::string& Text) override;
    std::string GetFormatData(unsigned Format) const override;
    void AddFormatData(unsigned Format, const std::string& Bytes) override;
    void Clear();

private:
    bool FHasText = false;
    std::string FText;
    unsigned FPrivateFormat = 0;
    std::string FPrivateData;
};
