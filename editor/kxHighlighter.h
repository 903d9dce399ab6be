// Highlight attributes and the abstract highlighter: a line-at-a-time tokenizer with a
// per-line scanner state (the range) that the editor keeps beside every line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/kxMethodChain.h"
#include "platform/Classes.h"
#include "platform/Registry.h"
#include "platform/StringList.h"
#include "platform/Types.h"

class TkxHighLightAttributes;

// Every registry access of the highlighters goes through this accessor.
class TBetterRegistry : public TRegistry {
public:
    using TRegistry::TRegistry;
    std::string ClassName() const override { return "TBetterRegistry"; }
};

// The attribute names of the highlighters.
extern const char* const SkxAttrAssembler;
extern const char* const SkxAttrComment;
extern const char* const SkxAttrDirective;
extern const char* const SkxAttrDocumentation;
extern const char* const SkxAttrIdentifier;
extern const char* const SkxAttrInvalidSymbol;
extern const char* const SkxAttrNumber;
extern const char* const SkxAttrReservedWord;
extern const char* const SkxAttrSpace;
extern const char* const SkxAttrString;
extern const char* const SkxAttrSymbol;

// The standard 16-colour palette that the palette layouts index.
extern const TColor PaletteColors[16];

// One named display style: colours and font style, with a change notification.
class TkxHighLightAttributes : public TPersistent {
public:
    explicit TkxHighLightAttributes(const std::string& AName);
    std::string ClassName() const override { return "TkxHighLightAttributes"; }

    // Copies name, colours and style (not OnChange); fires OnChange once if any of the
    // three values differed.
    void Assign(TPersistent* Source) override;

    TColor GetBackground() const { return FBackground; }
    void SetBackground(TColor Value);
    TColor GetForeground() const { return FForeground; }
    void SetForeground(TColor Value);
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    const std::string& Name() const { return FName; }

    // 1 bold + 2 italic + 4 underline + 8 strike-out.
    int GetStyleBits() const;
    // Bold first (replacing the style), then italic, underline, strike-out added one by
    // one; higher bits are ignored.
    void SetStyleBits(int Bits);

    // The own layout: a subkey named after the attribute below the accessor's current key,
    // holding "Background", "Foreground" and "Style" as integers. The accessor's current
    // key is restored afterwards.
    bool LoadFromRegistry(TBetterRegistry& Reg);
    bool SaveToRegistry(TBetterRegistry& Reg);

    // The palette layouts: colours as indices into PaletteColors. OldStyle: one string
    // value AttrName below AttrKey with comma-separated fields; otherwise a key
    // AttrKey\AttrName with one value per setting. Every failure gives false.
    virtual bool LoadFromLegacyRegistry(HKEY RootKey, const std::string& AttrKey,
                                        const std::string& AttrName, bool OldStyle);

    TNotifyEvent OnChange;

private:
    void Changed();
    void LoadOneString(TBetterRegistry& Reg, const std::string& AttrName);
    bool LoadOneValuePerSetting(TBetterRegistry& Reg);

    TColor FBackground = clWindow;
    TColor FForeground = clWindowText;
    TFontStyles FStyle;
    std::string FName;
};

// The text before the first comma, removed from S together with that comma; the whole rest
// when no comma is left.
std::string NextField(std::string& S);
// False only for "FALSE" in any letter case and for "0".
bool IsSettingTrue(const std::string& S);

// A set over the 256 byte values.
class TIdentChars {
public:
    constexpr TIdentChars() = default;
    constexpr void Include(unsigned char C) { FBits[C >> 6] |= uint64_t(1) << (C & 63); }
    constexpr void IncludeRange(unsigned char First, unsigned char Last) {
        for (int c = First; c <= Last; ++c)
            Include((unsigned char)c);
    }
    constexpr bool Contains(unsigned char C) const { return (FBits[C >> 6] >> (C & 63)) & 1; }
    constexpr bool operator==(const TIdentChars&) const = default;

private:
    uint64_t FBits[4] = {0, 0, 0, 0};
};

// How many bytes of Line a highlighter needs to give every token that starts in its first
// Bytes bytes the attribute it has in the whole line: a few more for a symbol of several
// characters, and a word that goes on past them whole, since a keyword is known by all of its
// letters (a string or a comment cut short keeps its attribute); never the first byte of a
// double-byte character alone. So painting and printing a long line cost what they show.
size_t TokenizedBytes(std::string_view Line, size_t Bytes, const TIdentChars& IdentChars);

// The scanner state between lines: an opaque pointer-sized value compared by identity.
using TkxRange = void*;

// A place in a line where a scan can take the line up: its byte, and the scanner's state
// there (a range, or for a highlighter that can start inside a token, a state of its own
// that only SetLineFrom and ScanPlaces are given).
struct TkxLinePlace {
    size_t Raw = 0;
    TkxRange State = nullptr;
};

// No rule of the highlighters reads more than this many bytes past a place to know the
// state there: a change that far after a place leaves it as it was.
constexpr size_t kxPlaceLookAhead = 8;

// The receiver of the places ScanPlaces finds.
class TkxPlaceSink {
public:
    virtual ~TkxPlaceSink() = default;
    // The next byte a place is wanted at or after (SIZE_MAX: none).
    virtual size_t Wanted() const = 0;
    // A place at or after Wanted; false ends the scan there.
    virtual bool Found(const TkxLinePlace& Place) = 0;
};

// The receiver of ExportToken. Flag 1 is set for comment, string and symbol tokens,
// flag 2 for white space.
class TkxHighlighterExporter {
public:
    virtual ~TkxHighlighterExporter() = default;
    virtual void FormatToken(const std::string& Token, TkxHighLightAttributes* Attribute,
                             bool Flag1, bool Flag2) = 0;
};

using TTokenEvent = TMethod<TObject*, int, std::string, int>;

// Capability bits.
constexpr uint32_t kxFeatureBase = 1u << 1;

class TkxCustomHighLighter : public TComponent {
public:
    explicit TkxCustomHighLighter(TComponent* AOwner);
    ~TkxCustomHighLighter() override;
    std::string ClassName() const override { return "TkxCustomHighLighter"; }

    virtual TIdentChars GetIdentChars() const;
    virtual int GetAttributeCount() const;
    // In name order; nullptr outside 0 .. count - 1.
    virtual TkxHighLightAttributes* GetAttribute(int Index) const;
    // 0 white space, 1 comment, 2 keyword; nullptr for any other index.
    virtual TkxHighLightAttributes* GetRoleAttribute(int Index) const = 0;
    virtual std::string GetDefaultFilter() const;
    virtual void SetDefaultFilter(const std::string& Value);
    virtual uint32_t GetFeatureBits() const;
    virtual std::string GetLanguageName() const = 0;
    virtual void ExportToken() = 0;
    virtual bool GetEol() const = 0;
    virtual TkxRange GetRange() const = 0;
    virtual std::string GetToken() const = 0;
    // nullptr at the end of the line.
    virtual TkxHighLightAttributes* GetTokenAttribute() const = 0;
    virtual int GetTokenKind() const = 0;
    // 0-based offset of the current token in the line.
    virtual int GetTokenPos() const = 0;
    virtual void Next() = 0;
    // Takes the line (0-based LineNumber) and scans its first token.
    virtual void SetLine(const std::string& NewValue, int LineNumber) = 0;
    virtual void SetExportLine(const std::string& NewValue) = 0;
    virtual void SetRange(TkxRange Value) = 0;
    virtual void ResetRange() = 0;
    virtual bool SelectUserSetting(int Index);
    virtual void GetUserSettingNames(TStrings* Settings);
    virtual bool LoadFromRegistry(HKEY RootKey, const std::string& Key);
    virtual bool SaveToRegistry(HKEY RootKey, const std::string& Key);

    TIdentChars IdentChars() const { return GetIdentChars(); }
    std::string LanguageName() const { return GetLanguageName(); }
    int AttributeCount() const { return GetAttributeCount(); }
    TkxHighLightAttributes* Attribute(int Index) const { return GetAttribute(Index); }

    // SetLine for a line read where it stands. Here it is copied into a buffer that is kept
    // for the next line, so that no line costs an allocation, and handed to SetLine.
    virtual void SetLineView(std::string_view NewValue, int LineNumber);
    // Takes up a line at byte From, where a token starts in the state Range (the range after
    // the token before it), and scans that token: Tail holds the line's bytes from there, and
    // the tokens and their positions are those that the whole line gives from there on. False
    // when the highlighter cannot start inside a line; it then changed nothing.
    virtual bool SetLineFrom(std::string_view Tail, int LineNumber, int From, TkxRange Range) {
        (void)Tail;
        (void)LineNumber;
        (void)From;
        (void)Range;
        return false;
    }
    // Passes over Line from its place From to its end for the range there, and hands Sink a
    // place at or soon after each byte it asks for: the first token start, or the first
    // byte inside a comment or a string that the scan reaches. True when the scan reached
    // the end (GetRange gives the range there), false when Sink ended it. Here the tokens
    // go by one after another; a highlighter may go faster. Without SetLineFrom there are no
    // places, and From must be the line's start.
    virtual bool ScanPlaces(std::string_view Line, TkxLinePlace From, TkxPlaceSink& Sink);
    // Goes to the end of the line: here by calling Next until then. A highlighter may go
    // faster, so long as it ends in the same state (the end of line, the same range).
    virtual void SkipToLineEnd();
    // Passes over Count lines that stand one after another in Text, each but the last
    // followed by its line break (CR, LF or CR LF), from the current range; Ends[k] gets
    // the range at the end of line k (FirstLine + k of the document), and the range is
    // left at the end of the last one. Here each line goes through SetLineView and
    // SkipToLineEnd; a highlighter may pass over the whole text at once.
    virtual void SkipLines(std::string_view Text, int FirstLine, int Count, TkxRange* Ends);
    // Whether SkipLinesFrom is there: a scan that keeps no state in the highlighter, so that
    // several may run at once, on other threads too.
    virtual bool CanSkipLinesFrom() const { return false; }
    // SkipLines from the range Start, leaving the highlighter as it is: returns the range at
    // the end of the last line. std::logic_error where CanSkipLinesFrom is false.
    virtual TkxRange SkipLinesFrom(std::string_view Text, int Count, TkxRange Start,
                                   TkxRange* Ends) const;
    // ScanPlaces leaving the highlighter as it is, so that several may run at once: End gets
    // the range at the line's end when the scan reached it. std::logic_error where
    // CanSkipLinesFrom is false.
    virtual bool ScanPlacesFrom(std::string_view Line, TkxLinePlace From, TkxPlaceSink& Sink,
                                TkxRange& End) const;
    // A component told of this highlighter's destruction may still unhook itself, but must
    // call nothing else on it: its attributes and tokenizer are gone by then.
    void AddChangeHook(const TNotifyEvent& Event);
    void RemoveChangeHook(const TNotifyEvent& Event);

    TkxHighlighterExporter* GetExporter() const { return FExporter; }
    void SetExporter(TkxHighlighterExporter* Value) { FExporter = Value; }

    TTokenEvent OnToken;

protected:
    // Takes ownership. A name already present is not listed again.
    void AddAttribute(TkxHighLightAttributes* Attr);
    void HookAttributes(const TNotifyEvent& Event);
    void AttributeChanged(TObject* Sender);

    TkxHighlighterExporter* FExporter = nullptr;

private:
    // Sorted by name, letter case ignored.
    std::vector<std::pair<std::string, TkxHighLightAttributes*>> FAttributes;
    // Attributes whose name was already listed: owned, not listed.
    std::vector<TkxHighLightAttributes*> FUnlisted;
    TkxNotifyEventChain* FChangeHooks;
    std::string FDefaultFilter;
    std::string FViewLine;
};

// A highlighter class as a value: its name and how to make one.
struct TkxHighlighterClassInfo {
    const char* ClassName;
    TkxCustomHighLighter* (*Create)(TComponent* AOwner);
};
using TkxHighlighterClass = const TkxHighlighterClassInfo*;

// The registered highlighter classes.
class THighlighterList : public TObject {
public:
    std::string ClassName() const override { return "THighlighterList"; }
    int Count() const { return int(FItems.size()); }
    TkxHighlighterClass Items(int Index) const { return FItems.at(size_t(Index)); }
    int IndexOf(TkxHighlighterClass AClass) const;
    void Add(TkxHighlighterClass AClass) { FItems.push_back(AClass); }

private:
    std::vector<TkxHighlighterClass> FItems;
};

// The process-wide list, made on first use and freed at exit.
THighlighterList& HighlighterList();
// Appends AClass unless it is listed already.
void RegisterHighlighter(TkxHighlighterClass AClass);
