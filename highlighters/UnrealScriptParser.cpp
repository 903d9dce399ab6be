#include "highlighters/UnrealScriptParser.h"

using enum TUnrealScriptTokenKind;

// ---- character tables ------------------------------------------------------

namespace {

// This unit's own tables: the dollar sign is no identifier character here.
constexpr TUnrealScriptCharTables CharTables = BuildUnrealScriptCharTables(false);

// No other hexadecimal digits and no minus sign: 0xAB is the number 0x and the word AB.
bool IsNumberChar(char C) {
    return (C >= '0' && C <= '9') || C == '.' || C == 'E' || C == 'F' || C == 'L' || C == 'U' ||
           C == 'X' || C == 'e' || C == 'f' || C == 'l' || C == 'u' || C == 'x';
}

} // namespace

// ---- construction ----------------------------------------------------------

TUnrealScriptParser::TUnrealScriptParser(TComponent* AOwner)
    : TUnrealScriptScanner(AOwner, CharTables) {
    CommentAttri = NewAttribute(SkxAttrComment);
    DirectiveAttri = NewAttribute(SkxAttrDirective);
    IdentifierAttri = NewAttribute(SkxAttrAssembler);
    KeyAttri = NewAttribute(SkxAttrReservedWord);
    NumberAttri = NewAttribute(SkxAttrNumber);
    SpaceAttri = NewAttribute(SkxAttrSpace);
    StringAttri = NewAttribute(SkxAttrString);
    SymbolAttri = NewAttribute(SkxAttrSymbol);
    HookAttributes(TNotifyEvent::Bind<&TUnrealScriptParser::AttributeChanged>(this));
    BuildDispatchTable();
    SetDefaultFilter("UnrealScript Files (*.uc)|*.uc");
    FRange = 0;
}

TUnrealScriptParser::THandler TUnrealScriptParser::SymbolHandler(char C) {
    using P = TUnrealScriptParser;
    switch (C) {
    case '!':
        return &P::ExclamationProc;
    case '"':
        return &P::StringProc;
    case '#':
        return &P::DirectiveProc;
    case '%':
        return &P::PercentProc;
    case '&':
        return &P::AmpersandProc;
    case '\'':
        return &P::NameProc;
    case '(':
    case ')':
    case ',':
    case ';':
    case '@':
    case '[':
    case ']':
    case '{':
    case '}':
    case '~':
        return &P::SingleSymbolProc;
    case '*':
        return &P::StarProc;
    case '+':
        return &P::PlusProc;
    case '-':
        return &P::MinusProc;
    case '.':
        return &P::DotProc;
    case '/':
        return &P::SlashProc;
    case ':':
        return &P::ColonProc;
    case '<':
        return &P::LessProc;
    case '=':
        return &P::EqualProc;
    case '>':
        return &P::GreaterProc;
    case '^':
        return &P::CaretProc;
    case '|':
        return &P::BarProc;
    default:
        return &P::UnknownProc; // dollar, question mark, backslash, grave accent, 127..255
    }
}

// ---- the tokenizer ---------------------------------------------------------

// The range is never read: every line scans alike whatever came before it.
void TUnrealScriptParser::Next() {
    FTokenPos = FScanPos;
    Dispatch();
}

void TUnrealScriptParser::MinusProc() {
    FTokenKind = tkSymbol;
    FScanPos += At(1) == '-' || At(1) == '=' || At(1) == '>' ? 2 : 1; // "--", "-=", "->"
}

void TUnrealScriptParser::DotProc() {
    FTokenKind = tkSymbol;
    FScanPos += At(1) == '.' && At(2) == '.' ? 3 : 1; // "..." or "."
}

void TUnrealScriptParser::ColonProc() {
    Operator2(':', ':');
}

// No three-character shift: ">>>" is ">>" and ">".
void TUnrealScriptParser::GreaterProc() {
    ShiftOperator('>');
}

void TUnrealScriptParser::DirectiveProc() {
    FTokenKind = tkDirective;
    ScanToLineEnd();
}

void TUnrealScriptParser::NumberProc() {
    ScanNumber<&IsNumberChar>();
}

// A backslash escapes a line feed, which a line of the editor never holds; within one line a
// string ends at the next double quote.
void TUnrealScriptParser::StringProc() {
    ScanString('\n');
}

void TUnrealScriptParser::NameProc() {
    ScanQuoted('\'', 0);
}

void TUnrealScriptParser::SlashProc() {
    switch (At(1)) {
    case '/':
        FTokenKind = tkComment;
        ScanToLineEnd();
        break;
    case '*':
        // The search for the closing pair starts at the opener's star, so "/*/" is closed.
        // An open comment ends with its line.
        FTokenKind = tkComment;
        ++FScanPos;
        if (ScanToCommentEnd())
            FRange = 0;
        break;
    default:
        Operator2('=', '=');
        break;
    }
}

// ---- queries ---------------------------------------------------------------

void TUnrealScriptParser::ResetRange() {
    FRange = 0;
}

TkxHighLightAttributes* TUnrealScriptParser::GetTokenAttribute() const {
    switch (FTokenKind) {
    case tkComment:
        return CommentAttri;
    case tkDirective:
        return DirectiveAttri;
    case tkIdentifier:
        return IdentifierAttri;
    case tkKeyword:
        return KeyAttri;
    case tkNumber:
        return NumberAttri;
    case tkSpace:
        return SpaceAttri;
    case tkString:
        return StringAttri;
    case tkSymbol:
        return SymbolAttri;
    case tkUnknown:
        return IdentifierAttri;
    case tkEndOfLine:
        break;
    }
    return nullptr;
}

std::string TUnrealScriptParser::GetLanguageName() const {
    return "UnrealScript";
}

// ---- registration ----------------------------------------------------------

void RegisterUnrealScriptParser() {
    RegisterHighlighter(TUnrealScriptParser::Class());
}

namespace {

// Registers the class whenever this unit is linked in.
const bool Registered = (RegisterUnrealScriptParser(), true);

} // namespace
