#include "highlighters/UnrealScriptParser2.h"

#include <array>
#include <cstring>

// ---- character tables ------------------------------------------------------

namespace {

struct TCharTables {
    bool IsIdentChar[256] = {};
    uint8_t CharHash[256] = {};
};

constexpr TCharTables BuildCharTables() {
    TCharTables t;
    for (int c = 0; c < 256; ++c) {
        bool upper = c >= 'A' && c <= 'Z';
        bool lower = c >= 'a' && c <= 'z';
        t.IsIdentChar[c] = upper || lower || (c >= '0' && c <= '9') || c == '$' || c == '_';
        t.CharHash[c] = upper ? uint8_t(c - 64) : lower ? uint8_t(c - 95) : 0;
    }
    return t;
}

// Built at compile time, so they are ready before any start-up code runs.
constexpr TCharTables CharTables = BuildCharTables();

bool IsIdentChar(char C) {
    return CharTables.IsIdentChar[(unsigned char)C];
}

bool IsLineEnd(char C) {
    return C == '\0' || C == '\n' || C == '\r';
}

bool IsBlank(char C) {
    unsigned char c = (unsigned char)C;
    return c >= 1 && c <= 32 && c != '\n' && c != '\r';
}

bool IsNumberChar(char C) {
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f') || C == '-' ||
           C == '.' || C == 'L' || C == 'X' || C == 'l' || C == 'x';
}

} // namespace

// ---- keywords --------------------------------------------------------------

struct TUnrealScript2Keywords {
    int Hash;
    std::array<const char*, 4> Words; // in test order; unused entries nullptr
};

namespace {

constexpr TUnrealScript2Keywords KeywordRows[] = {
    {17, {"if"}},
    {21, {"do"}},
    {32, {"case"}},
    {34, {"char"}},
    {37, {"name"}},
    {41, {"exec"}},
    {42, {"for", "dot", "break"}},
    {44, {"var"}},
    {45, {"guid", "new", "else"}},
    {46, {"int", "self"}},
    {47, {"final"}},
    {48, {"false", "bool", "local"}},
    {49, {"mesh"}},
    {52, {"none"}},
    {53, {"plane"}},
    {54, {"vect"}},
    {55, {"coerce"}},
    {56, {"rot", "byte"}},
    {57, {"enum"}},
    {59, {"class", "out", "float"}},
    {60, {"config"}},
    {61, {"auto"}},
    {62, {"while"}},
    {63, {"null", "foreach"}},
    {68, {"true"}},
    {69, {"public"}},
    {70, {"state"}},
    {71, {"event"}},
    {72, {"reliable"}},
    {76, {"default", "const"}},
    {77, {"native"}},
    {78, {"sound", "static", "spawn", "latent"}},
    {83, {"lodmesh"}},
    {84, {"super"}},
    {88, {"switch"}},
    {89, {"vector"}},
    {90, {"expands"}},
    {92, {"abstract"}},
    {93, {"string"}},
    {94, {"ignores"}},
    {96, {"localized"}},
    {97, {"import"}},
    {98, {"private", "extends"}},
    {102, {"return"}},
    {107, {"struct"}},
    {109, {"singular", "unreliable", "continue"}},
    {110, {"optional", "function"}},
    {113, {"simulated"}},
    {114, {"iterator", "rotator"}},
    {115, {"globalconfig", "protected"}},
    {116, {"operator"}},
    {120, {"texture"}},
    {129, {"transient"}},
    {133, {"replication"}},
    {135, {"noexport"}},
    {158, {"preoperator"}},
    {210, {"nativereplication"}},
    {227, {"defaultproperties"}},
};

} // namespace

int UnrealScript2KeywordHash(const std::string& Word) {
    int sum = 0;
    for (char c : Word)
        sum += CharTables.CharHash[(unsigned char)c];
    return sum;
}

// ---- construction ----------------------------------------------------------

namespace {

TkxCustomHighLighter* CreateUnrealScriptParser2(TComponent* AOwner) {
    return new TUnrealScriptParser2(AOwner);
}

const TkxHighlighterClassInfo UnrealScriptParser2Class = {"TUnrealScriptParser2",
                                                          &CreateUnrealScriptParser2};

} // namespace

TkxHighlighterClass TUnrealScriptParser2::Class() {
    return &UnrealScriptParser2Class;
}

TUnrealScriptParser2::TUnrealScriptParser2(TComponent* AOwner) : TkxCustomHighLighter(AOwner) {
    auto add = [this](const char* Name) {
        auto* attr = new TkxHighLightAttributes(Name);
        AddAttribute(attr);
        return attr;
    };
    CommentAttri = add(SkxAttrComment);
    DocumentAttri = add(SkxAttrDocumentation);
    IdentifierAttri = add(SkxAttrIdentifier);
    InvalidAttri = add(SkxAttrInvalidSymbol);
    KeyAttri = add(SkxAttrReservedWord);
    NumberAttri = add(SkxAttrNumber);
    SpaceAttri = add(SkxAttrSpace);
    StringAttri = add(SkxAttrString);
    SymbolAttri = add(SkxAttrSymbol);
    HookAttributes(TNotifyEvent::Bind<&TUnrealScriptParser2::AttributeChanged>(this));
    BuildKeywordTable();
    BuildDispatchTable();
    SetDefaultFilter("UnrealScript Files (*.uc)|*.uc");
    FRange = rsNormal;
    FLine.reserve(256);
}

void TUnrealScriptParser2::BuildKeywordTable() {
    for (auto& test : FKeywordTests)
        test = nullptr;
    for (const TUnrealScript2Keywords& row : KeywordRows)
        FKeywordTests[row.Hash] = &row;
}

TUnrealScriptParser2::THandler TUnrealScriptParser2::SymbolHandler(char C) {
    using P = TUnrealScriptParser2;
    switch (C) {
    case '!':
        return &P::ExclamationProc;
    case '"':
        return &P::StringProc;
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

void TUnrealScriptParser2::BuildDispatchTable() {
    using P = TUnrealScriptParser2;
    for (int c = 0; c < 256; ++c) {
        THandler h;
        if (c == 0)
            h = &P::EndOfLineProc;
        else if (c == '\n')
            h = &P::LineFeedProc;
        else if (c == '\r')
            h = &P::CarriageReturnProc;
        else if (c <= 32)
            h = &P::SpaceProc;
        else if (c == '$' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            h = &P::IdentProc;
        else if (c >= '0' && c <= '9')
            h = &P::NumberProc;
        else
            h = SymbolHandler(char(c));
        FDispatch[c] = h;
    }
}

// ---- the tokenizer ---------------------------------------------------------

void TUnrealScriptParser2::SetLine(const std::string& NewValue, int LineNumber) {
    (void)LineNumber;
    // Reuses the buffer once it is large enough; its own text (from SetLineView) stays.
    FLine.assign(NewValue);
    FScanPos = 0;
    Next();
}

void TUnrealScriptParser2::SetLineView(std::string_view NewValue, int LineNumber) {
    FLine.assign(NewValue);
    SetLine(FLine, LineNumber);
}

void TUnrealScriptParser2::SetExportLine(const std::string& NewValue) {
    FLine.assign(NewValue);
    FScanPos = 0;
    ExportToken();
}

void TUnrealScriptParser2::Next() {
    FTokenPos = FScanPos;
    if (FRange == rsComment || FRange == rsDocument) {
        CommentContinuation();
        return;
    }
    FRange = rsNormal;
    (this->*FDispatch[(unsigned char)At(0)])();
}

void TUnrealScriptParser2::Operator2(char Second) {
    FTokenKind = tkSymbol;
    FScanPos += At(1) == Second ? 2 : 1;
}

void TUnrealScriptParser2::EndOfLineProc() {
    FTokenKind = tkEndOfLine;
}

void TUnrealScriptParser2::SpaceProc() {
    FTokenKind = tkSpace;
    do
        ++FScanPos;
    while (IsBlank(At(0)));
}

void TUnrealScriptParser2::LineFeedProc() {
    FTokenKind = tkSpace;
    ++FScanPos;
}

void TUnrealScriptParser2::CarriageReturnProc() {
    FTokenKind = tkSpace;
    FScanPos += At(1) == '\n' ? 2 : 1;
}

void TUnrealScriptParser2::ExclamationProc() {
    Operator2('=');
}
void TUnrealScriptParser2::PercentProc() {
    Operator2('=');
}
void TUnrealScriptParser2::StarProc() {
    Operator2('=');
}
void TUnrealScriptParser2::EqualProc() {
    Operator2('=');
}
void TUnrealScriptParser2::CaretProc() {
    Operator2('=');
}

void TUnrealScriptParser2::AmpersandProc() {
    if (At(1) == '&')
        Operator2('&');
    else
        Operator2('=');
}

void TUnrealScriptParser2::PlusProc() {
    if (At(1) == '+')
        Operator2('+');
    else
        Operator2('=');
}

void TUnrealScriptParser2::MinusProc() {
    if (At(1) == '-')
        Operator2('-');
    else
        Operator2('=');
}

void TUnrealScriptParser2::BarProc() {
    if (At(1) == '|')
        Operator2('|');
    else
        Operator2('=');
}

void TUnrealScriptParser2::LessProc() {
    FTokenKind = tkSymbol;
    if (At(1) == '<')
        FScanPos += At(2) == '=' ? 3 : 2; // "<<=" or "<<"
    else
        FScanPos += At(1) == '=' ? 2 : 1; // "<=" or "<"
}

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

void TUnrealScriptParser2::SingleSymbolProc() {
    FTokenKind = tkSymbol;
    ++FScanPos;
}

void TUnrealScriptParser2::InvalidProc() {
    FTokenKind = tkInvalid;
    ++FScanPos;
}

void TUnrealScriptParser2::UnknownProc() {
    FTokenKind = tkUnknown;
    ++FScanPos;
}

void TUnrealScriptParser2::NumberProc() {
    FTokenKind = tkNumber;
    ++FScanPos;
    while (IsNumberChar(At(0))) {
        if (At(0) == '.' && At(1) == '.')
            break;
        ++FScanPos;
    }
}

void TUnrealScriptParser2::QuotedProc(char Quote) {
    FTokenKind = tkString;
    do {
        if (IsLineEnd(At(0)))
            break;
        if (At(0) == '\\' && At(1) == Quote)
            ++FScanPos;
        ++FScanPos;
    } while (At(0) != Quote);
    // Only the closing quote belongs to the token, never a line break.
    if (At(0) == Quote)
        ++FScanPos;
}

void TUnrealScriptParser2::StringProc() {
    if (At(1) == '"' && At(2) == '"')
        FScanPos += 2;
    QuotedProc('"');
}

void TUnrealScriptParser2::NameProc() {
    QuotedProc('\'');
}

void TUnrealScriptParser2::ScanBlockCommentBody() {
    while (!IsLineEnd(At(0))) {
        if (At(0) == '*' && At(1) == '/') {
            FScanPos += 2;
            FRange = rsNormal;
            return;
        }
        ++FScanPos;
    }
}

void TUnrealScriptParser2::SlashProc() {
    switch (At(1)) {
    case '/':
        FTokenKind = tkComment;
        FScanPos += 2;
        while (!IsLineEnd(At(0)))
            ++FScanPos;
        break;
    case '*':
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
        Operator2('=');
        break;
    }
}

void TUnrealScriptParser2::CommentContinuation() {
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
        FTokenKind = FRange == rsDocument ? tkDocument : tkComment;
        ScanBlockCommentBody();
        return;
    }
}

int TUnrealScriptParser2::HashIdent() {
    // The sum stops growing once no keyword can match, so a long run cannot overflow it.
    int sum = 0;
    int length = 0;
    for (char c = At(0); IsIdentChar(c); c = At(++length))
        if (sum < KeywordTableSize)
            sum += CharTables.CharHash[(unsigned char)c];
    FIdentLength = length;
    return sum;
}

bool TUnrealScriptParser2::MatchesKeyword(const char* Word, int Length) const {
    return FIdentLength == Length &&
           std::memcmp(FLine.data() + FIdentStart, Word, size_t(Length)) == 0;
}

TUnrealScript2TokenKind TUnrealScriptParser2::IdentKind() {
    int hash = HashIdent();
    if (hash >= KeywordTableSize || !FKeywordTests[hash])
        return tkIdentifier;
    for (const char* word : FKeywordTests[hash]->Words)
        if (word && MatchesKeyword(word, int(std::strlen(word))))
            return tkKeyword;
    return tkIdentifier;
}

void TUnrealScriptParser2::IdentProc() {
    FIdentStart = FScanPos;
    FTokenKind = IdentKind();
    FScanPos += FIdentLength;
}

// ---- queries ---------------------------------------------------------------

bool TUnrealScriptParser2::GetEol() const {
    return FTokenKind == tkEndOfLine;
}

TkxRange TUnrealScriptParser2::GetRange() const {
    return reinterpret_cast<TkxRange>(uintptr_t(FRange));
}

void TUnrealScriptParser2::SetRange(TkxRange Value) {
    FRange = uint8_t(reinterpret_cast<uintptr_t>(Value) & 0xFF);
}

void TUnrealScriptParser2::ResetRange() {
    FRange = rsNormal;
}

std::string TUnrealScriptParser2::GetToken() const {
    return FLine.substr(size_t(FTokenPos), size_t(FScanPos - FTokenPos));
}

int TUnrealScriptParser2::GetTokenPos() const {
    return FTokenPos;
}

int TUnrealScriptParser2::GetTokenKind() const {
    return FTokenKind;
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
    case tkEndOfLine:
        break;
    }
    return nullptr;
}

TIdentChars TUnrealScriptParser2::GetIdentChars() const {
    TIdentChars chars;
    chars.Include('$');
    chars.IncludeRange('0', '9');
    chars.IncludeRange('A', 'Z');
    chars.Include('_');
    chars.IncludeRange('a', 'z');
    return chars;
}

TkxHighLightAttributes* TUnrealScriptParser2::GetRoleAttribute(int Index) const {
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

uint32_t TUnrealScriptParser2::GetFeatureBits() const {
    return TkxCustomHighLighter::GetFeatureBits() | (1u << 2);
}

std::string TUnrealScriptParser2::GetLanguageName() const {
    return "UnrealScript2";
}

void TUnrealScriptParser2::ExportToken() {
    Next();
    if (!FExporter || FTokenKind == tkUnknown)
        return;
    bool flag1 = FTokenKind == tkComment || FTokenKind == tkString || FTokenKind == tkSymbol;
    bool flag2 = FTokenKind == tkSpace;
    if (FTokenKind == tkEndOfLine)
        FExporter->FormatToken("", nullptr, false, false);
    else
        FExporter->FormatToken(GetToken(), GetTokenAttribute(), flag1, flag2);
}

// ---- registration ----------------------------------------------------------

void RegisterUnrealScriptParser2() {
    RegisterHighlighter(TUnrealScriptParser2::Class());
}

namespace {

// Registers the class whenever this unit is linked in.
const bool Registered = (RegisterUnrealScriptParser2(), true);

} // namespace
