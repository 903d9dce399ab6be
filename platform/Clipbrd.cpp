/*
 * Builds the text operations on a clipboard's primitive calls, and keeps a clipboard in memory for
 * a process that installs none. The text helpers open, work inside TryFinally and close, so that a
 * failure does not leave the clipboard held. A text offer starts live, with its maker run at each
 * read, and ends fixed or withdrawn, with the maker gone. The memory clipboard never holds an
 * offer and a CF_TEXT block at the same time.
 */
#include "platform/Clipbrd.h"

#include <new>
#include <vector>

#include "platform/SysUtils.h"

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

IClipboard*& InstalledSelection() {
    static IClipboard* installed = nullptr;
    return installed;
}

} // namespace

void IClipboard::SetAsText(const std::string& Text) {
    Open();
    TryFinally(
        [&] {
            Empty();
            SetData(CF_TEXT, Text + '\0');
        },
        [&] { Close(); });
}

bool IClipboard::SetTextWithBlock(std::string Text, unsigned Format, char Head) {
    bool done = false;
    Open();
    TryFinally(
        [&] {
            Empty();
            // Memory that cannot be had is a copy that failed, not an error of its own.
            try {
                std::string block;
                // Room for the text, its NUL and the head byte, so that the insert below needs no
                // second allocation. Text "ab" with Head 'x' gives "ab" and NUL first, then "xab"
                // and NUL.
                block.reserve(Text.size() + 2);
                block.append(Text).push_back('\0');
                if (!SetData(CF_TEXT, block))
                    return;
                block.insert(block.begin(), Head);
                done = SetData(Format, block);
            } catch (const std::bad_alloc&) {
                done = false;
            }
        },
        [&] { Close(); });
    return done;
}

std::string IClipboard::GetAsText() {
    std::string block;
    Open();
    // If the read leaves the block empty, find gives npos and the result is "".
    TryFinally([&] { GetData(CF_TEXT, block); }, [&] { Close(); });
    // Only up to the NUL, and never past the block's end.
    return block.substr(0, block.find('\0'));
}

unsigned RegisterClipboardFormat(const std::string& Name) {
    auto& names = FormatNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == Name)
            return FirstRegisteredFormat + unsigned(i);
    // Names are only appended, so a number, 0xC000 plus the name's place, stays valid: the first
    // is 0xC000, the second 0xC001.
    names.push_back(Name);
    return FirstRegisteredFormat + unsigned(names.size() - 1);
}

std::string ClipboardFormatName(unsigned Format) {
    auto& names = FormatNames();
    // The lower bound is tested first because the unsigned subtraction would wrap for a smaller
    // number.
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

IClipboard* PrimarySelection() {
    return InstalledSelection();
}

void SetPrimarySelection(IClipboard* Value) {
    InstalledSelection() = Value;
}

void TTextOffer::Fix() {
    if (!FMaker)
        return;
    // The member is emptied before the maker runs and the local one dies on return, so what the
    // maker captured is released even when it throws.
    TMaker maker = std::move(FMaker);
    FMaker = nullptr;
    if (!FStanding)
        return;
    try {
        FText = maker();
    } catch (...) {
        FText.clear();
    }
}

void TTextOffer::Withdraw() {
    FStanding = false;
    FMaker = nullptr;
    FText = std::string();
}

TMemoryClipboard::~TMemoryClipboard() {
    WithdrawOffer();
}

void TMemoryClipboard::WithdrawOffer() {
    if (!FOffer)
        return;
    FOffer->Withdraw();
    FOffer.reset();
}

void TMemoryClipboard::Clear() {
    WithdrawOffer();
    FBlocks.clear();
}

bool TMemoryClipboard::HasFormat(unsigned Format) const {
    // Answers for an offer without running its maker.
    return (Format == CF_TEXT && FOffer) || FBlocks.count(Format) != 0;
}

void TMemoryClipboard::OfferText(std::shared_ptr<TTextOffer> Offer) {
    // Comes before the new offer is stored, or it would withdraw that one. Offer must not be null:
    // Take is called on it.
    Clear();
    FOffer = std::move(Offer);
    FOffer->Take();
}

void TMemoryClipboard::Close() {
    if (FOpenDepth > 0)
        --FOpenDepth;
}

bool TMemoryClipboard::SetData(unsigned Format, const std::string& Block) {
    // Text put there replaces the offered text; other formats go beside it.
    if (Format == CF_TEXT)
        WithdrawOffer();
    FBlocks[Format] = Block;
    return true;
}

bool TMemoryClipboard::GetData(unsigned Format, std::string& Block) {
    if (Format == CF_TEXT && FOffer) {
        // A live offer makes its text anew for each read; the NUL that CF_TEXT blocks end in is
        // added here.
        Block = FOffer->Text();
        Block += '\0';
        return true;
    }
    auto it = FBlocks.find(Format);
    if (it == FBlocks.end())
        return false;
    Block = it->second;
    return true;
}
