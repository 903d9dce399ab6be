// The system clipboard: blocks of bytes under format numbers, held open for one operation.
//
// CF_TEXT carries code-page text ending in its NUL; the backends convert it at their edge.
// A registered format carries its block unchanged, so another program may have put any
// bytes there. The primary selection of X11 desktops is a second clipboard of the same
// kind, present only where the desktop has one.
#pragma once

#include <map>
#include <string>

constexpr unsigned CF_TEXT = 1;

class IClipboard {
public:
    virtual ~IClipboard() = default;
    // Holds the clipboard for one operation. Opens nest; what was set while it was held
    // is offered to the desktop when the outermost Close gives it back.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Removes every format (while held).
    virtual void Empty() = 0;
    virtual bool HasFormat(unsigned Format) const = 0;
    // Puts Block under Format (while held); false when it could not be put there.
    virtual bool SetData(unsigned Format, const std::string& Block) = 0;
    // The block under Format as it was put there; false when there is none or it cannot
    // be read.
    virtual bool GetData(unsigned Format, std::string& Block) = 0;

    // Replaces the content with Text as plain text.
    void SetAsText(const std::string& Text);
    // The plain text up to its NUL; "" when there is none.
    std::string GetAsText();
};

// A format number for a name; the same name gives the same number for the whole process.
unsigned RegisterClipboardFormat(const std::string& Name);
// The name a registered format was made from ("" for CF_TEXT and unknown numbers).
std::string ClipboardFormatName(unsigned Format);

// The clipboard of the installed backend; a memory clipboard when none is installed.
IClipboard* Clipboard();
// Installs a clipboard (not owned); nullptr returns to the memory clipboard.
void SetClipboard(IClipboard* Value);
// The primary selection, or nullptr where the desktop has none.
IClipboard* PrimarySelection();
// Installs the primary selection (not owned); nullptr: there is none.
void SetPrimarySelection(IClipboard* Value);

// A clipboard held in memory (tests, and a process without a backend).
class TMemoryClipboard : public IClipboard {
public:
    void Open() override { ++FOpenDepth; }
    void Close() override;
    void Empty() override { FBlocks.clear(); }
    bool HasFormat(unsigned Format) const override { return FBlocks.count(Format) != 0; }
    bool SetData(unsigned Format, const std::string& Block) override;
    bool GetData(unsigned Format, std::string& Block) override;
    // Empties it without holding it.
    void Clear() { FBlocks.clear(); }
    // How deep it is held now: 0 once every operation gave it back.
    int OpenDepth() const { return FOpenDepth; }

private:
    std::map<unsigned, std::string> FBlocks;
    int FOpenDepth = 0;
};
