// The UnrealScript highlighter: a table-driven tokenizer with block and documentation
// comments that run over several lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/kxHighlighter.h"

enum TUnrealScript2TokenKind : uint8_t {
    tkComment,
    tkDocument,
    tkIdentifier,
    tkInvalid,
    tkKeyword,
    tkEndOfLine,
    tkNumber,
    tkSpace,
    tkString,
    tkSymbol,
    tkUnknown
};

enum TUnrealScript2Range : uint8_t { rsComment = 1, rsDocument = 2, rsNormal = 3 };

// The keywords that share one hash value.
struct TUnrealScript2Keywords;

class TUnrealScriptParser2 : public TkxCustomHighLighter {
public:
    explicit TUnrealScriptParser2(TComponent* AOwner);
    std::string ClassName() const override { return "TUnrealScriptParser2"; }
    static TkxHighlighterClass Class();

    TIdentChars GetIdentChars() const override;
    TkxHighLightAttributes* GetRoleAttribute(int Index) const override;
    uint32_t GetFeatureBits() const override;
    std::string GetLanguageName() const override;
    void ExportToken() override;
    bool GetEol() const override;
    TkxRange GetRange() const override;
    std::string GetToken() const override;
    TkxHighLightAttributes* GetTokenAttribute() const override;
    int GetTokenKind() const override;
    int GetTokenPos() const override;
    void Next() override;
    void SetLine(const std::string& NewValue, int LineNumber) override;
    // The line goes straight into the scanner's own buffer, then through SetLine.
    void SetLineView(std::string_view NewValue, int LineNumber) override;
    // Only the range is looked for: the scan jumps between the characters that may open or
    // close a comment or hide an opener ("/", "*", quotes and apostrophes) instead of
    // forming every token, and ends in the state the tokens would have left.
    void SkipToLineEnd() override;
    void SetExportLine(const std::string& NewValue) override;
    void SetRange(TkxRange Value) override;
    void ResetRange() override;

    TkxHighLightAttributes* CommentAttri;
    TkxHighLightAttributes* DocumentAttri;
    TkxHighLightAttributes* IdentifierAttri;
    TkxHighLightAttributes* InvalidAttri;
    TkxHighLightAttributes* KeyAttri;
    TkxHighLightAttributes* NumberAttri;
    TkxHighLightAttributes* SpaceAttri;
    TkxHighLightAttributes* StringAttri;
    TkxHighLightAttributes* SymbolAttri;

private:
    using THandler = void (TUnrealScriptParser2::*)();
    static constexpr int KeywordTableSize = 228;

    void BuildKeywordTable();
    void BuildDispatchTable();
    // The handler of a character that starts neither white space, a word nor a number.
    static THandler SymbolHandler(char C);
    char At(int Offset) const { return FLine[size_t(FScanPos + Offset)]; }
    // Advances by one, or by two when the next character is Second.
    void Operator2(char Second);

    // ---- token handlers ----
    void EndOfLineProc();
    void SpaceProc();
    void LineFeedProc();
    void CarriageReturnProc();
    void ExclamationProc();
    void StringProc();
    void NameProc();
    void IdentProc();
    void PercentProc();
    void AmpersandProc();
    void SingleSymbolProc();
    void InvalidProc();
    void UnknownProc();
    void StarProc();
    void PlusProc();
    void MinusProc();
    void SlashProc();
    void NumberProc();
    void LessProc();
    void EqualProc();
    void GreaterProc();
    void CaretProc();
    void BarProc();
    void CommentContinuation();

    // Scans a quoted literal from FScanPos, whose character is Quote.
    void QuotedProc(char Quote);
    // From FScanPos, takes characters to the end of the line or through "*/", whichever
    // comes first; the latter sets rsNormal.
    void ScanBlockCommentBody();

    // ---- keywords ----
    int HashIdent();
    bool MatchesKeyword(const char* Word, int Length) const;
    TUnrealScript2TokenKind IdentKind();

    uint8_t FRange = rsNormal;
    std::string FLine;
    int FScanPos = 0;
    int FIdentLength = 0;
    int FIdentStart = 0;
    int FTokenPos = 0;
    TUnrealScript2TokenKind FTokenKind = tkEndOfLine;
    THandler FDispatch[256];
    // The keywords to test per hash; nullptr for a hash without keywords.
    const TUnrealScript2Keywords* FKeywordTests[KeywordTableSize];
};

// Registers the class with the highlighter list. The unit also registers itself at start-up
// whenever it is linked in; the program calls this so that it always is.
void RegisterUnrealScriptParser2();

// The keyword hash of an identifier (for tests of the keyword table).
int UnrealScript2KeywordHash(const std::string& Word);
