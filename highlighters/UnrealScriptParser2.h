// The UnrealScript highlighter: a table-driven tokenizer with block and documentation
// comments that run over several lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "highlighters/UnrealScriptScanner.h"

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
// The states of places inside a token, which only SetLineFrom and ScanPlaces are given: in a
// line comment, in a double-quoted string, in a name (the token goes on from the place).
enum TUnrealScript2PlaceState : uint8_t { psLineComment = 0x41, psString = 0x42, psName = 0x43 };

class TUnrealScriptParser2
    : public TUnrealScriptScanner<TUnrealScriptParser2, TUnrealScript2TokenKind> {
public:
    static constexpr const char* StaticClassName = "TUnrealScriptParser2";
    explicit TUnrealScriptParser2(TComponent* AOwner);

    std::string GetLanguageName() const override;
    TkxHighLightAttributes* GetTokenAttribute() const override;
    void Next() override;
    // The line goes straight into the scanner's own buffer, then through SetLine.
    void SetLineView(std::string_view NewValue, int LineNumber) override;
    // Only the range is looked for: the scan jumps between the characters that may open or
    // close a comment or hide an opener ("/", "*", quotes and apostrophes) instead of
    // forming every token, and ends in the state the tokens would have left.
    void SkipToLineEnd() override;
    // The range-only scan of SkipToLineEnd that also stops at the first brace outside
    // comments and strings, which becomes the current token; at the end of the line else.
    void SkipToBraceOrLineEnd();
    // The same jumps over the whole text, the line breaks among the characters looked for.
    void SkipLines(std::string_view Text, int FirstLine, int Count, TkxRange* Ends) override;
    bool CanSkipLinesFrom() const override { return true; }
    TkxRange SkipLinesFrom(std::string_view Text, int Count, TkxRange Start,
                           TkxRange* Ends) const override;
    // Takes places inside a line comment, a string or a name up too.
    bool SetLineFrom(std::string_view Tail, int LineNumber, int From, TkxRange Range) override;
    // The jumps of SkipToLineEnd over the line's bytes where they stand, with places in
    // comments and strings too.
    bool ScanPlaces(std::string_view Line, TkxLinePlace From, TkxPlaceSink& Sink) override;
    bool ScanPlacesFrom(std::string_view Line, TkxLinePlace From, TkxPlaceSink& Sink,
                        TkxRange& End) const override;
    void ResetRange() override;

    // Besides the attributes of the base.
    TkxHighLightAttributes* DocumentAttri;
    TkxHighLightAttributes* InvalidAttri;

private:
    friend TUnrealScriptScanner;

    // The handler of a character that starts neither white space, a word nor a number.
    static THandler SymbolHandler(char C);

    // ---- token handlers of its own ----
    void StringProc();
    void NameProc();
    void InvalidProc();
    void MinusProc();
    void SlashProc();
    void NumberProc();
    void GreaterProc();
    void CommentContinuation();
    // The rest of a quoted token taken up inside it, at a byte the scan of the whole token
    // would look at next.
    void QuotedContinuation(char Quote);

    // From FScanPos, takes characters to the end of the line or through "*/", whichever
    // comes first; the latter sets rsNormal.
    void ScanBlockCommentBody();
};

// Registers the class with the highlighter list. The unit also registers itself at start-up
// whenever it is linked in; the program calls this so that it always is.
void RegisterUnrealScriptParser2();

// The keyword hash of an identifier (for tests of the keyword table).
int UnrealScript2KeywordHash(const std::string& Word);
