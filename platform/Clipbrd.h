// The system clipboard: blocks of bytes under format numbers, held open for one operation.
//
// CF_TEXT carries code-page text ending in its NUL; the backends convert it at their edge.
// A registered format carries its block unchanged, so another program may have put any
// bytes there. The primary selection of X11 desktops is a second clipboard of the same
// kind, present only where the desktop has one.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

constexpr unsigned CF_TEXT = 1;

// Plain text on a clipboard that is made only when a reader asks for it, so that offering
// a large text costs nothing until someone pastes it. The maker gives code-page text
// without a NUL. An offer is live while its maker stands behind it; Fix takes the text
// once and lets the maker go, so that nothing the maker reads is needed any more. The
// clipboard that holds the offer withdraws it when other content replaces it.
class TTextOffer {
public:
    using TMaker = std::function<std::string()>;
    explicit TTextOffer(TMaker Maker) : FMaker(std::move(Maker)) {}
    TTextOffer(const TTextOffer&) = delete;
    TTextOffer& operator=(const TTextOffer&) = delete;
    // The text a reader gets now.
    std::string Text() const { return FMaker ? FMaker() : FText; }
    // True while the maker makes the text on request.
    bool Live() const { return bool(FMaker); }
    // Whether a clipboard still offers it.
    bool Standing() const { return FStanding; }
    // A live offer that stands keeps the maker's text from now on; any other lets its
    // maker go. A text that cannot be made leaves the offer empty: fixing it must not
    // stop the change that asked for it.
    void Fix();
    // For the clipboard that takes the offer and, when other content replaces it, lets it go.
    void Take() { FStanding = true; }
    void Withdraw();

private:
    TMaker FMaker;
    std::string FText;
    bool FStanding = false;
};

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
    // Replaces the content with Text as plain text and, beside it under Format, Head
    // followed by the same text and its NUL; false when either could not be put there.
    // Here both blocks are made at once; a clipboard may keep the one text and make each
    // block from it only when a reader asks.
    virtual bool SetTextWithBlock(std::string Text, unsigned Format, char Head);
    // The plain text up to its NUL; "" when there is none.
    std::string GetAsText();
    // Replaces the content with Offer's text as plain text, made when it is read. The
    // clipboard withdraws the offer once other content replaces it; an offer is given to
    // one clipboard, once.
    virtual void OfferText(std::shared_ptr<TTextOffer> Offer) = 0;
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
    TMemoryClipboard() = default;
    TMemoryClipboard(const TMemoryClipboard&) = delete;
    TMemoryClipboard& operator=(const TMemoryClipboard&) = delete;
    ~TMemoryClipboard() override;
    void Open() override { ++FOpenDepth; }
    void Close() override;
    void Empty() override { Clear(); }
    bool HasFormat(unsigned Format) const override;
    bool SetData(unsigned Format, const std::string& Block) override;
    bool GetData(unsigned Format, std::string& Block) override;
    void OfferText(std::shared_ptr<TTextOffer> Offer) override;
    // Empties it without holding it.
    void Clear();
    // How deep it is held now: 0 once every operation gave it back.
    int OpenDepth() const { return FOpenDepth; }
    // The offer that stands for its text, or nullptr.
    const TTextOffer* Offered() const { return FOffer.get(); }

private:
    void WithdrawOffer();

    std::map<unsigned, std::string> FBlocks;
    // Stands for the CF_TEXT block while it is there.
    std::shared_ptr<TTextOffer> FOffer;
    int FOpenDepth = 0;
};
