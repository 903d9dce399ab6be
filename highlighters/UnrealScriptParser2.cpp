/*
 * Splits UnrealScript lines into tokens for colouring, with FRange carrying an open block comment
 * from one line to the next. Each call of Next starts a token at FScanPos: CommentContinuation
 * goes on with an open comment, otherwise Dispatch runs the handler for the character there.
 * Handlers set FTokenKind and move FScanPos on, and GetTokenAttribute turns the kind into an
 * attribute. Lines must therefore come in order, with ResetRange before the first, unless a line
 * is taken up at a known place through SetLineFrom.
 */
#include "highlighters/UnrealScriptParser2.h"

// ---- character tables ------------------------------------------------------

namespace {

// Built at compile time, so they are ready before any start-up code runs.
constexpr TUnrealScriptCharTables CharTables = BuildUnrealScriptCharTables(true);

// Judges one character without regard to its place, so the letters serve both as hex digits and as
// parts of a prefix or suffix: all of 0x1F passes, and so does 1.5f.
bool IsNumberChar(char C) {
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f') || C == '-' ||
           C == '.' || C == 'L' || C == 'X' || C == 'l' || C == 'x';
}

} // namespace

int UnrealScript2KeywordHash(const std::string& Word) {
    return TUnrealScriptKeywordTable(CharTables).Hash(Word);
}

// ---- construction ----------------------------------------------------------

TUnrealScriptParser2::TUnrealScriptParser2(TComponent* AOwner)
    : TUnrealScriptScanner(AOwner, CharTables) {
    CommentAttri = NewAttribute(SkxAttrComment);
    DocumentAttri = NewAttribute(SkxAttrDocumentation);
    IdentifierAttri = NewAttribute(SkxAttrIdentifier);
    InvalidAttri = NewAttribute(SkxAttrInvalidSymbol);
    KeyAttri = NewAttribute(SkxAttrReservedWord);
    NumberAttri = NewAttribute(SkxAttrNumber);
    SpaceAttri = NewAttribute(SkxAttrSpace);
    StringAttri = NewAttribute(SkxAttrString);
    SymbolAttri = NewAttribute(SkxAttrSymbol);
    HookAttributes(TNotifyEvent::Bind<&TUnrealScriptParser2::AttributeChanged>(this));
    BuildDispatchTable();
    SetDefaultFilter("UnrealScript Files (*.uc)|*.uc");
    // The normal range is 3, not zero, so it has to be set here.
    FRange = rsNormal;
}

TUnrealScriptParser2::THandler TUnrealScriptParser2::SymbolHandler(char C) {
    using P = TUnrealScriptParser2;
    switch (C) {
    case '!':
        return &P::ExclamationProc;
    case '"':
        return &P::StringProc;
    // InvalidProc makes each of these a one-character tkInvalid token, apart from the characters
    // that fall to the default case.
    case '#':
    case ',':
    case '@':
        return &P::InvalidProc;
    case '%':
        return &P::PercentProc;
    case '&':
        return &P::AmpersandProc;
    case '\'':
        return &P::NameProc;
    case '(':
    case ')':
    case '.':
    case ':':
    case ';':
    case '?':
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
    case '/':
        return &P::SlashProc;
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
        return &P::UnknownProc; // backslash, grave accent, 127..255
    }
}

// ---- the tokenizer ---------------------------------------------------------

void TUnrealScriptParser2::SetLineView(std::string_view NewValue, int LineNumber) {
    // The line goes into the scanner's own buffer once; SetLine then keeps it.
    FLine.assign(NewValue);
    SetLine(FLine, LineNumber);
}

void TUnrealScriptParser2::Next() {
    // FTokenPos has to be taken before a handler moves FScanPos, as the two enclose the token.
    FTokenPos = FScanPos;
    if (FRange == rsComment || FRange == rsDocument) {
        CommentContinuation();
        return;
    }
    FRange = rsNormal;
    Dispatch();
}

bool TUnrealScriptParser2::SetLineFrom(std::string_view Tail, int LineNumber, int From,
                                       TkxRange Range) {
    // The state travels as a small number inside a pointer-sized value, and only its low byte
    // counts. The three place states start at 0x41, so they can't be mistaken for the ranges 1 to
    // 3, which go to the base.
    uint8_t state = uint8_t(reinterpret_cast<uintptr_t>(Range) & 0xFF);
    if (state != psLineComment && state != psString && state != psName)
        return TUnrealScriptScanner::SetLineFrom(Tail, LineNumber, From, Range);
    FLine.assign(Tail);
    FBase = From;
    FScanPos = 0;
    FTokenPos = 0;
    // None of the three tokens outlives its line, so what follows them is read in the normal
    // range.
    FRange = rsNormal;
    // If Tail starts at the line's end, the scan takes nothing and FScanPos stays 0; Dispatch then
    // forms the next token, so the caller doesn't get an empty one.
    if (state == psLineComment) {
        FTokenKind = tkComment;
        ScanToLineEnd();
    } else {
        QuotedContinuation(state == psString ? '"' : '\'');
    }
    // A place right at the end of the token has nothing of it left.
    if (FScanPos == 0)
        Dispatch();
    return true;
}

void TUnrealScriptParser2::QuotedContinuation(char Quote) {
    // The test that ends the loop of ScanQuoted comes first here.
    FTokenKind = tkString;
    for (;;) {
        // The first byte may already be the closing quote, so it is tested before anything is
        // passed over. With a double quote, the tail a\"b" c moves FScanPos to 1, then 3 over the
        // escaped pair, 4, and 5 just past the closing quote.
        if (At(0) == Quote) {
            ++FScanPos;
            break;
        }
        if (IsUnrealScriptLineEnd(At(0)))
            break;
        if (At(0) == '\\' && At(1) == Quote)
            ++FScanPos;
        ++FScanPos;
    }
}

void TUnrealScriptParser2::MinusProc() {
    Operator2('-', '=');
}

// Takes the longest operator that fits. Each further character is looked at only after the one
// before proved to be '>', so the look-ahead can't pass the end of the line.
void TUnrealScriptParser2::GreaterProc() {
    FTokenKind = tkSymbol;
    if (At(1) != '>') {
        FScanPos += At(1) == '=' ? 2 : 1; // ">=" or ">"
        return;
    }
    if (At(2) == '>')
        FScanPos += At(3) == '=' ? 4 : 3; // ">>>=" or ">>>"
    else
        FScanPos += At(2) == '=' ? 3 : 2; // ">>=" or ">>"
}

void TUnrealScriptParser2::InvalidProc() {
    TakeOne(tkInvalid);
}

void TUnrealScriptParser2::NumberProc() {
    ScanNumber<&IsNumberChar>();
}

void TUnrealScriptParser2::StringProc() {
    ScanString('"');
}

void TUnrealScriptParser2::NameProc() {
    ScanQuoted('\'', '\'');
}

void TUnrealScriptParser2::ScanBlockCommentBody() {
    // Without a closing pair FRange stays as it was, which sends the next call of Next to
    // CommentContinuation, on this line's end and on the following line.
    if (ScanToCommentEnd())
        FRange = rsNormal;
}

void TUnrealScriptParser2::SlashProc() {
    switch (At(1)) {
    case '/':
        FTokenKind = tkComment;
        ScanToLineEnd();
        break;
    case '*':
        // Kind and range are set before the body is scanned, as the scan may put FRange back to
        // rsNormal. The range-only scans in UnrealScriptParser2Ranges.cpp repeat this choice and
        // the steps of 3 and 2, so a change here must be made there too.
        if (At(2) == '*') {
            FTokenKind = tkDocument;
            FRange = rsDocument;
            FScanPos += 3;
        } else {
            FTokenKind = tkComment;
            FRange = rsComment;
            FScanPos += 2;
        }
        ScanBlockCommentBody();
        break;
    default:
        Operator2('=', '=');
        break;
    }
}

void TUnrealScriptParser2::CommentContinuation() {
    // Line ends inside a comment become tokens of their own and leave FRange alone, so the comment
    // reaches the next line.
    switch (At(0)) {
    case '\0':
        EndOfLineProc();
        return;
    case '\n':
        LineFeedProc();
        return;
    case '\r':
        CarriageReturnProc();
        return;
    default:
        // The kind must be read from FRange first, because a closing pair on this line resets it.
        FTokenKind = FRange == rsDocument ? tkDocument : tkComment;
        ScanBlockCommentBody();
        return;
    }
}

// ---- queries ---------------------------------------------------------------

void TUnrealScriptParser2::ResetRange() {
    FRange = rsNormal;
}

TkxHighLightAttributes* TUnrealScriptParser2::GetTokenAttribute() const {
    switch (FTokenKind) {
    case tkComment:
        return CommentAttri;
    case tkDocument:
        return DocumentAttri;
    case tkIdentifier:
        return IdentifierAttri;
    case tkInvalid:
        return InvalidAttri;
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
        return InvalidAttri;
    // The end of a line has no attribute, so callers must be ready for a null result.
    case tkEndOfLine:
        break;
    }
    return nullptr;
}

std::string TUnrealScriptParser2::GetLanguageName() const {
    return "UnrealScript2";
}

// ---- registration ----------------------------------------------------------

void RegisterUnrealScriptParser2() {
    RegisterHighlighter(TUnrealScriptParser2::Class());
}

namespace {

// Registers the class whenever this unit is linked in.
const bool Registered = (RegisterUnrealScriptParser2(), true);

} // namespace
