// What the two UnrealScript highlighters share: the character classes and the rule of their
// character tables, the 79 keywords (found through a hash of an identifier's letters, then
// compared exactly, letter case counting), and a scanner base with the line-level queries and
// the token rules both follow. Each highlighter keeps its own character tables, token kinds
// and ranges, and the rules in which it differs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "editor/kxHighlighter.h"

// ---- characters ------------------------------------------------------------

// A NUL ends the line for the scanners; LF and CR end it within a longer text.
constexpr bool IsUnrealScriptLineEnd(char C) {
    return C == '\0' || C == '\n' || C == '\r';
}

// The characters of a white-space run: the control characters and the blank, but not the
// line breaks.
constexpr bool IsUnrealScriptBlank(char C) {
    unsigned char c = (unsigned char)C;
    return c >= 1 && c <= 32 && c != '\n' && c != '\r';
}

// The character tables of one highlighter unit.
struct TUnrealScriptCharTables {
    bool IsIdentChar[256] = {};
    uint8_t CharHash[256] = {};
};

// Identifier characters are the digits, the letters, the underscore and, when
// DollarIsIdentChar, the dollar sign. A character's hash is 1..26 for 'A'..'Z', 2..27 for
// 'a'..'z' and 0 for every other character, so the two forms of a letter hash differently.
constexpr TUnrealScriptCharTables BuildUnrealScriptCharTables(bool DollarIsIdentChar) {
    TUnrealScriptCharTables t;
    for (int c = 0; c < 256; ++c) {
        bool upper = c >= 'A' && c <= 'Z';
        bool lower = c >= 'a' && c <= 'z';
        t.IsIdentChar[c] =
            upper || lower || (c >= '0' && c <= '9') || c == '_' || (DollarIsIdentChar && c == '$');
        t.CharHash[c] = upper ? uint8_t(c - 64) : lower ? uint8_t(c - 95) : 0;
    }
    return t;
}

// ---- keywords --------------------------------------------------------------

// The keywords that share one hash value.
struct TUnrealScriptKeywords {
    int Hash;
    std::array<const char*, 4> Words; // in test order; unused entries nullptr
};

// The keyword tests of one highlighter, over that highlighter's character tables.
class TUnrealScriptKeywordTable {
public:
    // Identifiers whose hash is this or more are never keywords.
    static constexpr int Size = 228;

    explicit TUnrealScriptKeywordTable(const TUnrealScriptCharTables& Tables);

    // Measures the run of identifier characters at Start of Line (the line's terminating NUL
    // ends it) into Length, and tells whether the run is a keyword.
    bool IsKeyword(const std::string& Line, int Start, int& Length) const;

    // The hash of a whole word.
    int Hash(const std::string& Word) const;

private:
    int HashIdent(const std::string& Line, int Start, int& Length) const;
    static bool MatchesKeyword(const std::string& Line, int Start, int Length, const char* Word);

    const TUnrealScriptCharTables& FTables;
    // The keywords to test per hash; nullptr for a hash without keywords.
    const TUnrealScriptKeywords* FTests[Size];
};

// ---- the scanner base ------------------------------------------------------

// TDerived is the highlighter, which gives the handlers of its symbols (SymbolHandler) and
// numbers (NumberProc). TKind is its token-kind enumeration; both have members of the same
// names (tkComment, tkSpace, tkEndOfLine, ...) with values of their own.
template <typename TDerived, typename TKind>
class TUnrealScriptScanner : public TkxCustomHighLighter {
public:
    std::string ClassName() const override { return TDerived::StaticClassName; }
    // The class as a value: its name and how to make one.
    static TkxHighlighterClass Class() {
        static const TkxHighlighterClassInfo info = {TDerived::StaticClassName, &CreateInstance};
        return &info;
    }

    // The identifier characters of the highlighter's tables.
    TIdentChars GetIdentChars() const override {
        TIdentChars chars;
        for (int c = 0; c < 256; ++c)
            if (FTables.IsIdentChar[c])
                chars.Include((unsigned char)c);
        return chars;
    }
    bool GetEol() const override { return FTokenKind == TKind::tkEndOfLine; }
    TkxRange GetRange() const override { return reinterpret_cast<TkxRange>(uintptr_t(FRange)); }
    // Only the low byte is kept.
    void SetRange(TkxRange Value) override {
        FRange = uint8_t(reinterpret_cast<uintptr_t>(Value) & 0xFF);
    }
    std::string GetToken() const override {
        return FLine.substr(size_t(FTokenPos), size_t(FScanPos - FTokenPos));
    }
    int GetTokenKind() const override { return int(FTokenKind); }
    int GetTokenPos() const override { return FBase + FTokenPos; }
    // Off: every word is an identifier, for readers to whom keywords are names too; the
    // keyword table is then not consulted.
    void SetKeywordsTold(bool Value) { FKeywordsTold = Value; }
    // The current token is a word of the keyword table.
    bool IsKeywordToken() const {
        int length = 0;
        return (FTokenKind == TKind::tkIdentifier || FTokenKind == TKind::tkKeyword) &&
               FKeywordTests.IsKeyword(FLine, FTokenPos, length);
    }
    void SetLine(const std::string& NewValue, int LineNumber) override;
    // Every rule looks only at the bytes from a token's start on, and the range is all the
    // state between tokens.
    bool SetLineFrom(std::string_view Tail, int LineNumber, int From, TkxRange Range) override {
        (void)LineNumber;
        SetRange(Range);
        FLine.assign(Tail);
        FBase = From;
        FScanPos = 0;
        Next();
        return true;
    }
    void SetExportLine(const std::string& NewValue) override;
    void ExportToken() override;
    TkxHighLightAttributes* GetRoleAttribute(int Index) const override;
    uint32_t GetFeatureBits() const override {
        return TkxCustomHighLighter::GetFeatureBits() | (1u << 2);
    }

    // The attributes both highlighters have; each creates them with its own names.
    TkxHighLightAttributes* CommentAttri = nullptr;
    TkxHighLightAttributes* IdentifierAttri = nullptr;
    TkxHighLightAttributes* KeyAttri = nullptr;
    TkxHighLightAttributes* NumberAttri = nullptr;
    TkxHighLightAttributes* SpaceAttri = nullptr;
    TkxHighLightAttributes* StringAttri = nullptr;
    TkxHighLightAttributes* SymbolAttri = nullptr;

protected:
    using THandler = void (TDerived::*)();

    TUnrealScriptScanner(TComponent* AOwner, const TUnrealScriptCharTables& Tables)
        : TkxCustomHighLighter(AOwner), FTables(Tables), FKeywordTests(Tables) {
        FLine.reserve(256);
    }

    // The handler per first character: line ends and white space, identifiers at the
    // identifier characters of the highlighter's tables that are no digits, numbers at the
    // digits, and the highlighter's own for the rest.
    void BuildDispatchTable();
    // Scans the token at FScanPos by its first character.
    void Dispatch() { (static_cast<TDerived*>(this)->*FDispatch[(unsigned char)At(0)])(); }

    // Creates an attribute and lists it.
    TkxHighLightAttributes* NewAttribute(const char* Name) {
        auto* attr = new TkxHighLightAttributes(Name);
        AddAttribute(attr);
        return attr;
    }

    char At(int Offset) const { return FLine[size_t(FScanPos + Offset)]; }

    // ---- token rules both follow ----
    void EndOfLineProc() { FTokenKind = TKind::tkEndOfLine; }
    void SpaceProc();
    void LineFeedProc() { TakeOne(TKind::tkSpace); }
    void CarriageReturnProc();
    void IdentProc();
    void SingleSymbolProc() { TakeOne(TKind::tkSymbol); }
    void UnknownProc() { TakeOne(TKind::tkUnknown); }
    void ExclamationProc() { Operator2('=', '='); }
    void PercentProc() { Operator2('=', '='); }
    void AmpersandProc() { Operator2('&', '='); }
    void StarProc() { Operator2('=', '='); }
    void PlusProc() { Operator2('+', '='); }
    void EqualProc() { Operator2('=', '='); }
    void CaretProc() { Operator2('=', '='); }
    void BarProc() { Operator2('|', '='); }
    void LessProc() { ShiftOperator('<'); }

    // ---- pieces of the rules ----
    // A token of one character.
    void TakeOne(TKind Kind) {
        FTokenKind = Kind;
        ++FScanPos;
    }
    // Shift, Shift + "=", "=" or nothing after a first Shift ("<<=", "<<", "<=", "<").
    void ShiftOperator(char Shift);
    // A symbol of two characters when the next one is First or Second, else of one.
    void Operator2(char First, char Second);
    // Takes the characters up to the end of the line.
    void ScanToLineEnd();
    // Takes characters up to the end of the line or through "*/", whichever comes first;
    // true when it was "*/".
    bool ScanToCommentEnd();
    // A number: its first digit, then the characters IsNumberChar accepts, except that two
    // dots in a row end it before the first of them.
    template <bool (*IsNumberChar)(char)> void ScanNumber();
    // From the opening Quote at FScanPos to the next Quote, or to the end of the line. The
    // scan steps over an Escaped character right after a backslash (Escaped 0: none).
    void ScanQuoted(char Quote, char Escaped);
    // A double-quoted string; after three double quotes the scan starts at the third one.
    void ScanString(char Escaped);

    uint8_t FRange = 0;
    std::string FLine;
    int FScanPos = 0;
    // Where in the line FLine starts (SetLineFrom).
    int FBase = 0;
    int FIdentLength = 0;
    bool FKeywordsTold = true;
    int FTokenPos = 0;
    TKind FTokenKind = TKind::tkEndOfLine;
    const TUnrealScriptCharTables& FTables;
    THandler FDispatch[256];
    TUnrealScriptKeywordTable FKeywordTests;

private:
    static TkxCustomHighLighter* CreateInstance(TComponent* AOwner) { return new TDerived(AOwner); }
};

template <typename TDerived, typename TKind>
void TUnrealScriptScanner<TDerived, TKind>::BuildDispatchTable() {
    using B = TUnrealScriptScanner;
    for (int c = 0; c < 256; ++c) {
        THandler h;
        if (c == 0)
            h = &B::EndOfLineProc;
        else if (c == '\n')
            h = &B::LineFeedProc;
        else if (c == '\r')
            h = &B::CarriageReturnProc;
        else if (c <= 32)
            h = &B::SpaceProc;
        else if (c >= '0' && c <= '9')
            h = &TDerived::NumberProc;
        else if (FTables.IsIdentChar[c])
            h = &B::IdentProc;
        else
            h = TDerived::SymbolHandler(char(c));
        FDispatch[c] = h;
    }
}

template <typename TDerived, typename TKind>
void TUnrealScriptScanner<TDerived, TKind>::SetLine(const std::string& NewValue, int LineNumber) {
    (void)LineNumber;
    FLine.assign(NewValue); // reuses the buffer once it is large enough
    FBase = 0;
    FScanPos = 0;
    Next();
}

template <typename TDerived, typename TKind>
void TUnrealScriptScanner<TDerived, TKind>::SetExportLine(const std::string& NewValue) {
    FLine.assign(NewValue);
    FBase = 0;
    FScanPos = 0;
    ExportToken();
}

template <typename TDerived, typename TKind>
void TUnrealScriptScanner<TDerived, TKind>::ExportToken() {
    Next();
    if (!FExporter || FTokenKind == TKind::tkUnknown)
        return;
    bool flag1 = FTokenKind == TKind::tkComment || FTokenKind == TKind::tkString ||
                 FTokenKind == TKind::tkSymbol;
    bool flag2 = FTokenKind == TKind::tkSpace;
    if (FTokenKind == TKind::tkEndOfLine)
        FExporter->FormatToken("", nullptr, false, false);
    else
        FExporter->FormatToken(GetToken(), GetTokenAttribute(), flag1, flag2);
}

template <typename TDerived, typename TKind>
TkxHighLightAttributes* TUnrealScriptScanner<TDerived, TKind>::GetRoleAttribute(int Index) const {
    switch (Index) {
    case 0:
        return SpaceAttri;
    case 1:
        return CommentAttri;
    case 2:
        return KeyAttri;
    default:
        return nullptr;
    }
}

template <typename TDerived, typename TKind>
void TUnrealScriptScanner<TDerived, TKind>::SpaceProc() {
    FTokenKind = TKind::tkSpace;
    do
        ++FScanPos;
    while (IsUnrealScriptBlank(At(0)));
}

template <typename TDerived, typename TKind>
void TUnrealScriptScanner<TDerived, TKind>::CarriageReturnProc() {
    FTokenKind = TKind::tkSpace;
    FScanPos += At(1) == '\n' ? 2 : 1;
}

template <typename TDerived, typename TKind>
void TUnrealScriptScanner<TDerived, TKind>::IdentProc() {
    if (!FKeywordsTold) {
        FTokenKind = TKind::tkIdentifier;
        do
            ++FScanPos;
        while (FTables.IsIdentChar[(unsigned char)At(0)]);
        return;
    }
    FTokenKind = FKeywordTests.IsKeyword(FLine, FScanPos, FIdentLength) ? TKind::tkKeyword
                                                                        : TKind::tkIdentifier;
    FScanPos += FIdentLength;
}

template <typename TDerived, typename TKind>
void TUnrealScriptScanner<TDerived, TKind>::ShiftOperator(char Shift) {
    FTokenKind = TKind::tkSymbol;
    if (At(1) == Shift)
        FScanPos += At(2) == '=' ? 3 : 2;
    else
        FScanPos += At(1) == '=' ? 2 : 1;
}

template <typename TDerived, typename TKind>
void TUnrealScriptScanner<TDerived, TKind>::Operator2(char First, char Second) {
    FTokenKind = TKind::tkSymbol;
    FScanPos += At(1) == First || At(1) == Second ? 2 : 1;
}

template <typename TDerived, typename TKind>
void TUnrealScriptScanner<TDerived, TKind>::ScanToLineEnd() {
    while (!IsUnrealScriptLineEnd(At(0)))
        ++FScanPos;
}

template <typename TDerived, typename TKind>
bool TUnrealScriptScanner<TDerived, TKind>::ScanToCommentEnd() {
    while (!IsUnrealScriptLineEnd(At(0))) {
        if (At(0) == '*' && At(1) == '/') {
            FScanPos += 2;
            return true;
        }
        ++FScanPos;
    }
    return false;
}

template <typename TDerived, typename TKind>
template <bool (*IsNumberChar)(char)>
void TUnrealScriptScanner<TDerived, TKind>::ScanNumber() {
    FTokenKind = TKind::tkNumber;
    ++FScanPos;
    while (IsNumberChar(At(0))) {
        if (At(0) == '.' && At(1) == '.')
            break;
        ++FScanPos;
    }
}

template <typename TDerived, typename TKind>
void TUnrealScriptScanner<TDerived, TKind>::ScanQuoted(char Quote, char Escaped) {
    FTokenKind = TKind::tkString;
    do {
        if (IsUnrealScriptLineEnd(At(0)))
            break;
        if (Escaped && At(0) == '\\' && At(1) == Escaped)
            ++FScanPos;
        ++FScanPos;
    } while (At(0) != Quote);
    // Only the closing quote belongs to the token, never a line break.
    if (At(0) == Quote)
        ++FScanPos;
}

template <typename TDerived, typename TKind>
void TUnrealScriptScanner<TDerived, TKind>::ScanString(char Escaped) {
    if (At(1) == '"' && At(2) == '"')
        FScanPos += 2;
    ScanQuoted('"', Escaped);
}
