// The UnrealScript highlighter with directives: a line part from a number sign on is one
// directive token, and no state is carried between lines, so a block comment ends with its
// line.
#pragma once

#include <cstdint>
#include <string>

#include "highlighters/UnrealScriptScanner.h"

// Scoped, as the other UnrealScript highlighter's kinds have the same names with other values.
enum class TUnrealScriptTokenKind : uint8_t {
    tkComment,
    tkDirective,
    tkIdentifier,
    tkKeyword,
    tkEndOfLine,
    tkNumber,
    tkSpace,
    tkString,
    tkSymbol,
    tkUnknown
};

class TUnrealScriptParser
    : public TUnrealScriptScanner<TUnrealScriptParser, TUnrealScriptTokenKind> {
public:
    static constexpr const char* StaticClassName = "TUnrealScriptParser";
    explicit TUnrealScriptParser(TComponent* AOwner);

    std::string GetLanguageName() const override;
    // Unknown characters are drawn with IdentifierAttri (named "Assembler").
    TkxHighLightAttributes* GetTokenAttribute() const override;
    void Next() override;
    void ResetRange() override;

    // Besides the attributes of the base.
    TkxHighLightAttributes* DirectiveAttri;

private:
    friend TUnrealScriptScanner;

    // The handler of a character that starts neither white space, a word nor a number.
    static THandler SymbolHandler(char C);

    // ---- token handlers of its own ----
    void StringProc();
    void NameProc();
    void DirectiveProc();
    void MinusProc();
    void DotProc();
    void ColonProc();
    void SlashProc();
    void NumberProc();
    void GreaterProc();
};

// Registers the class with the highlighter list. The unit also registers itself at start-up
// whenever it is linked in; the program calls this so that it always is.
void RegisterUnrealScriptParser();
