#include "highlighters/UnrealScriptDeclarations.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "highlighters/UnrealScriptParser2.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"

// ---- sources and small helpers ---------------------------------------------------------

int TStringsDeclarationSource::LineCount() const {
    return FLines.Count();
}

std::string_view TStringsDeclarationSource::LineAt(int Index, std::string&) const {
    return FLines.LineView(Index);
}

bool SameUnrealScriptName(std::string_view A, std::string_view B) {
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i) {
        unsigned char a = (unsigned char)A[i], b = (unsigned char)B[i];
        if (a >= 'A' && a <= 'Z')
            a = (unsigned char)(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = (unsigned char)(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

std::string SourceTextOfFile(std::string Bytes) {
    if (Bytes.size() >= 2) {
        unsigned char a = (unsigned char)Bytes[0], b = (unsigned char)Bytes[1];
        if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF))
            return CodePageFromUtf16(std::string_view(Bytes).substr(2), a == 0xFE);
    }
    return Bytes;
}

std::vector<std::string> SplitDeclarationLines(std::string_view Text) {
    std::vector<std::string> lines;
    size_t zero = Text.find('\0');
    if (zero != std::string_view::npos)
        Text = Text.substr(0, zero);
    size_t start = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '\n' && Text[i] != '\r')
            continue;
        lines.emplace_back(Text.substr(start, i - start));
        if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < Text.size())
        lines.emplace_back(Text.substr(start));
    return lines;
}

namespace {

// Texts built from tokens stop growing here, so one broken declaration cannot take memory.
constexpr size_t MaxTextLength = 400;
// Structures and enumerations nest no deeper than this; deeper blocks are passed over.
constexpr int MaxNesting = 32;

// ---- the tokens ------------------------------------------------------------------------

enum TTokenClass : uint8_t { tcWord, tcSymbol, tcString, tcNumber, tcEnd };

// The words the reader looks for, in lower case; a token's word is found once, when it is
// read, and the reader's tests compare numbers.
constexpr const char* ReaderWords[] = {"",
                                       "class",
                                       "interface",
                                       "extends",
                                       "expands",
                                       "within",
                                       "const",
                                       "var",
                                       "enum",
                                       "struct",
                                       "function",
                                       "event",
                                       "delegate",
                                       "operator",
                                       "preoperator",
                                       "postoperator",
                                       "state",
                                       "ignores",
                                       "replication",
                                       "defaultproperties",
                                       "structdefaultproperties",
                                       "cpptext",
                                       "structcpptext",
                                       "case",
                                       "default"};

constexpr bool SameText(const char* A, const char* B) {
    while (*A && *A == *B)
        ++A, ++B;
    return *A == *B;
}

// A word of the list, named in the code as written there; the name is checked when the
// code is compiled.
struct TReaderWord {
    uint8_t Id;
    consteval TReaderWord(const char* Name) : Id(0) {
        for (size_t i = 1; i < std::size(ReaderWords); ++i)
            if (SameText(ReaderWords[i], Name))
                Id = uint8_t(i);
        if (Id == 0)
            throw "not a word of the reader";
    }
};

constexpr auto ReaderWordLengths = [] {
    std::array<size_t, std::size(ReaderWords)> lengths{};
    for (size_t i = 0; i < lengths.size(); ++i)
        lengths[i] = std::char_traits<char>::length(ReaderWords[i]);
    return lengths;
}();

// The word of the list Text is in any letter case, 0 for none.
uint8_t ReaderWordOf(std::string_view Text) {
    if (Text.size() < 3 || Text.size() > 23)
        return 0;
    char first = char(Text[0] | 0x20);
    for (size_t i = 1; i < std::size(ReaderWords); ++i)
        if (ReaderWordLengths[i] == Text.size() && ReaderWords[i][0] == first &&
            SameUnrealScriptName(Text, std::string_view(ReaderWords[i], ReaderWordLengths[i])))
            return uint8_t(i);
    return 0;
}

struct TToken {
    TTokenClass Class = tcEnd;
    // A symbol of one character, else 0.
    char Symbol = 0;
    // The word of the reader's list, else 0.
    uint8_t Word = 0;
    std::string Text;
    int Line = 0;   // 1-based
    int Column = 0; // 1-based
    bool FirstOnLine = false;
    // The token's line starts outside any comment.
    bool LineStartsNormal = false;

    bool Is(char C) const { return Symbol == C; }
    // A symbol of several characters.
    bool Is(const char* Symbols) const {
        return Class == tcSymbol && Text.size() > 1 && Text == Symbols;
    }
    bool IsWord(TReaderWord W) const { return Word == W.Id; }
    bool IsEnd() const { return Class == tcEnd; }
};

// A token of the scanner where it stands in the current line.
struct TRawToken {
    int Kind;
    int Pos;
    int Length;
    bool FirstOnLine;
};

// The tokens of the source that mean something to a declaration: no white space, comments
// or directive lines. A few tokens can be looked at ahead.
class TTokenStream {
public:
    // From the start of line First (0-based), outside any comment.
    TTokenStream(const TDeclarationSource& Source, int First)
        : FSource(Source), FScanner(nullptr), FLine(First - 1) {
        // Keywords and identifiers are both words to the reader.
        FScanner.SetKeywordsTold(false);
    }

    const TToken& Peek(int Ahead = 0) {
        while (FCount <= Ahead)
            Fill();
        return FAhead[(FFirst + size_t(Ahead)) % FAhead.size()];
    }
    TToken Take() {
        Peek();
        TToken t = std::move(FAhead[FFirst]);
        FFirst = (FFirst + 1) % FAhead.size();
        --FCount;
        return t;
    }
    void Drop() {
        Peek();
        FFirst = (FFirst + 1) % FAhead.size();
        --FCount;
    }
    // Passes over tokens up to the brace that closes Depth open ones (taken), or to the end;
    // no token text is made on the way.
    void SkipToClosingBrace(int Depth);

private:
    void Fill();
    // The next token that means something, where it stands; false at the end of the source.
    bool NextRaw(TRawToken& Into);
    bool OpenNextLine();
    void SkipRestOfLine() { FScanner.SkipToLineEnd(); }
    // A macro's arguments right after its name, as far as the line goes.
    void SkipMacroArguments();
    // The scanner's current token, taken: its place and length.
    TRawToken TakeScanned(bool First);
    bool HoldsBrace(int From) const {
        const char* p = FLineView.data() + From;
        size_t n = FLineView.size() - size_t(From);
        return std::memchr(p, '{', n) || std::memchr(p, '}', n);
    }

    bool HoldsDirectiveOrMacro(int From) const {
        const char* p = FLineView.data() + From;
        size_t n = FLineView.size() - size_t(From);
        return std::memchr(p, '#', n) || std::memchr(p, '`', n);
    }
    // The scanner's current token is a brace.
    bool IsBraceToken() const {
        int pos = FScanner.GetTokenPos();
        char c = FLineView[size_t(pos)];
        return FScanner.GetTokenKind() == tkSymbol && (c == '{' || c == '}');
    }

    const TDeclarationSource& FSource;
    TUnrealScriptParser2 FScanner;
    std::string FScratch;
    std::string_view FLineView;
    int FLine = -1; // 0-based line in the scanner
    bool FLineOpen = false;
    bool FFirstOnLine = false;
    bool FLineStartsNormal = true;
    std::array<TToken, 4> FAhead;
    size_t FFirst = 0;
    int FCount = 0;
};

bool TTokenStream::OpenNextLine() {
    // The scanner keeps the range the last line ended in for the next one.
    if (FLine + 1 >= FSource.LineCount())
        return false;
    ++FLine;
    FLineStartsNormal = uintptr_t(FScanner.GetRange()) == rsNormal;
    FLineView = FSource.LineAt(FLine, FScratch);
    FScanner.SetLineView(FLineView, FLine);
    FLineOpen = true;
    FFirstOnLine = true;
    return true;
}

TRawToken TTokenStream::TakeScanned(bool First) {
    TRawToken t{FScanner.GetTokenKind(), FScanner.GetTokenPos(), 0, First};
    FScanner.Next();
    // Tokens follow one another without gaps: this one ends where the next one starts.
    t.Length = FScanner.GetTokenPos() - t.Pos;
    return t;
}

void TTokenStream::SkipMacroArguments() {
    if (FScanner.GetEol() || FLineView[size_t(FScanner.GetTokenPos())] != '(')
        return;
    int depth = 0;
    do {
        char c = FLineView[size_t(FScanner.GetTokenPos())];
        int kind = FScanner.GetTokenKind();
        if (kind == tkSymbol && c == '(')
            ++depth;
        else if (kind == tkSymbol && c == ')')
            --depth;
        FScanner.Next();
    } while (depth > 0 && !FScanner.GetEol());
}

bool TTokenStream::NextRaw(TRawToken& Into) {
    for (;;) {
        if (!FLineOpen || FScanner.GetEol()) {
            if (!OpenNextLine())
                return false;
            continue;
        }
        int kind = FScanner.GetTokenKind();
        if (kind == tkSpace || kind == tkComment || kind == tkDocument) {
            FScanner.Next();
            continue;
        }
        bool first = FFirstOnLine;
        FFirstOnLine = false;
        char c = FLineView[size_t(FScanner.GetTokenPos())];
        // A directive takes its line: "#exec", "#include".
        if (first && c == '#') {
            SkipRestOfLine();
            continue;
        }
        // A backquote starts a macro of the preprocessor: "`define" takes its line, "`name"
        // and "`name(...)" are passed over.
        if (c == '`' && kind == tkUnknown) {
            FScanner.Next();
            if (!FScanner.GetEol() && FScanner.GetTokenKind() == tkIdentifier &&
                !FScanner.IsKeywordToken()) {
                if (SameUnrealScriptName(FScanner.GetToken(), "define")) {
                    SkipRestOfLine();
                    continue;
                }
                FScanner.Next();
                SkipMacroArguments();
            }
            continue;
        }
        Into = TakeScanned(first);
        return true;
    }
}

void TTokenStream::Fill() {
    TToken& slot = FAhead[(FFirst + size_t(FCount)) % FAhead.size()];
    ++FCount;
    TRawToken raw;
    if (!NextRaw(raw)) {
        slot.Class = tcEnd;
        slot.Symbol = 0;
        slot.Word = 0;
        slot.Text.clear();
        slot.Line = FSource.LineCount() + 1;
        slot.Column = 1;
        slot.FirstOnLine = true;
        return;
    }
    slot.Text.assign(FLineView.substr(size_t(raw.Pos), size_t(raw.Length)));
    slot.Line = FLine + 1;
    slot.Column = raw.Pos + 1;
    slot.FirstOnLine = raw.FirstOnLine;
    slot.LineStartsNormal = FLineStartsNormal;
    switch (raw.Kind) {
    case tkIdentifier:
    case tkKeyword:
        slot.Class = tcWord;
        break;
    case tkString:
        slot.Class = tcString;
        break;
    case tkNumber:
        slot.Class = tcNumber;
        break;
    default:
        slot.Class = tcSymbol;
        break;
    }
    slot.Symbol = slot.Class == tcSymbol && raw.Length == 1 ? slot.Text[0] : 0;
    slot.Word = slot.Class == tcWord ? ReaderWordOf(slot.Text) : 0;
}

void TTokenStream::SkipToClosingBrace(int Depth) {
    while (FCount > 0 && Depth > 0) {
        const TToken& t = Peek();
        Depth += t.Is('{') ? 1 : t.Is('}') ? -1 : 0;
        if (t.IsEnd())
            return;
        Drop();
    }
    TRawToken raw;
    while (Depth > 0) {
        if (!FLineOpen || FScanner.GetEol()) {
            if (!OpenNextLine())
                return;
            continue;
        }
        // The rest of a line without a brace holds no brace token: the scanner only has to
        // find the state the line ends in, which it does faster than forming the tokens.
        if (!HoldsBrace(FScanner.GetTokenPos())) {
            FScanner.SkipToLineEnd();
            continue;
        }
        // Without a directive or a macro in the rest of the line, its braces outside
        // comments and strings are its brace tokens: the scanner jumps from one to the next.
        if (!HoldsDirectiveOrMacro(FScanner.GetTokenPos())) {
            if (!IsBraceToken())
                FScanner.SkipToBraceOrLineEnd();
            if (FScanner.GetEol())
                continue;
            FFirstOnLine = false;
            Depth += FLineView[size_t(FScanner.GetTokenPos())] == '{' ? 1 : -1;
            FScanner.Next();
            continue;
        }
        if (!NextRaw(raw))
            return;
        if (raw.Kind != tkSymbol || raw.Length != 1)
            continue;
        char c = FLineView[size_t(raw.Pos)];
        Depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    }
}

// ---- texts from tokens -----------------------------------------------------------------

bool NoBlankBefore(const std::string& T) {
    if (T.size() == 2)
        return T[0] == '>' && T[1] == '>';
    return T.size() == 1 && T[0] && std::strchr(",)]><(.[", T[0]);
}

bool NoBlankAfter(const std::string& T) {
    return T.size() == 1 && T[0] && std::strchr("(<[.", T[0]);
}

// Tokens joined as one writes them: "const out array<byte> Src, optional int Offset = 0".
class TTextBuilder {
public:
    void Add(const std::string& Token) {
        if (FText.size() >= MaxTextLength)
            return;
        if (!FText.empty() && !FNoBlank && !NoBlankBefore(Token))
            FText += ' ';
        FText += Token;
        FNoBlank = NoBlankAfter(Token);
    }
    const std::string& Text() const { return FText; }
    bool Empty() const { return FText.empty(); }

private:
    std::string FText;
    bool FNoBlank = false;
};

// ---- the reader ------------------------------------------------------------------------

enum TScope : uint8_t { scTop, scStruct, scState };

bool IsWordIn(const TToken& T, std::initializer_list<TReaderWord> Words) {
    if (T.Word == 0)
        return false;
    for (TReaderWord w : Words)
        if (T.Word == w.Id)
            return true;
    return false;
}

bool IsFunctionKeyword(const TToken& T) {
    return IsWordIn(T,
                    {"function", "event", "delegate", "operator", "preoperator", "postoperator"});
}

// Words that begin a declaration of their own: a header that runs into one lost its end.
bool StartsDeclaration(const TToken& T) {
    return IsFunctionKeyword(T) || IsWordIn(T, {"var", "const", "enum", "struct", "state",
                                                "replication", "defaultproperties", "cpptext",
                                                "structcpptext", "structdefaultproperties"});
}

// A group in parentheses holds no declaration keyword but these ("const out int A",
// "delegate<OnDone> D"): one that does lost its closing parenthesis.
bool StartsBrokenGroupsEnd(const TToken& T) {
    return StartsDeclaration(T) && !T.IsWord("const") && !T.IsWord("delegate");
}

// Adds to a text built of tokens while it is short enough.
void AppendBounded(std::string& S, const std::string& Part) {
    if (S.size() < MaxTextLength)
        S += Part;
}

std::string Lower(std::string S) {
    for (char& c : S)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return S;
}

class TReader {
public:
    // From line First (0-based), which starts between declarations outside any comment,
    // after the declarations Before.
    TReader(const TDeclarationSource& Source, int First = 0, TDeclarationList Before = {})
        : FTokens(Source, First), FList(std::move(Before)) {}

    TDeclarationList Read() {
        ReadBody(scTop, -1);
        return std::move(FList);
    }
    // Notes the places the reading could start again from into Syncs; Stop(Line) ends the
    // reading at such a place, which Stopped() then tells.
    void RecordSyncs(std::vector<TOutline::TSync>* Syncs, std::function<bool(int)> Stop) {
        FSyncs = Syncs;
        FStop = std::move(Stop);
    }
    int StoppedAt() const { return FStoppedAt; }

private:
    // The declarations of a block up to its closing brace (taken), or of the whole source.
    void ReadBody(TScope Scope, int Parent);
    // One declaration that starts with the keyword at hand; false when the token starts none.
    bool ReadDeclaration(TScope Scope, int Parent, std::vector<TToken>& Pending);
    void ReadClass(const std::vector<TToken>& Pending);
    void ReadConst(int Parent);
    void ReadVar(int Parent);
    // The name of the enumeration or structure read, empty when there was none.
    std::string ReadEnum(int Parent);
    std::string ReadStruct(int Parent);
    void ReadFunction(int Parent, const std::vector<TToken>& Pending);
    void ReadState(int Parent, const std::vector<TToken>& Pending);
    void ReadLabel(int Parent);
    void ReadNamedBlock(TDeclarationKind Kind, int Parent);

    // Passes over a block from its opening brace through its closing one.
    void SkipBlock();
    // Passes over a group in parentheses, brackets or angle brackets, adding its tokens to
    // Text when given; a semicolon or a brace ends a broken group without being taken.
    void ReadGroup(TTextBuilder* Text);

    int Add(TUnrealScriptDeclaration D, int Parent, const TToken& NameToken);
    int Depth(int Parent) const { return Parent < 0 ? 0 : FList[size_t(Parent)].Depth + 1; }

    // At the top of the class, nothing pending: a line that starts here outside any comment
    // is a place to start again from. True when the reading is to stop there.
    bool AtSyncPlace(const TToken& T);

    TTokenStream FTokens;
    TDeclarationList FList;
    int FNesting = 0;
    std::vector<TOutline::TSync>* FSyncs = nullptr;
    std::function<bool(int)> FStop;
    int FStoppedAt = 0;
};

int TReader::Add(TUnrealScriptDeclaration D, int Parent, const TToken& NameToken) {
    D.Line = NameToken.Line;
    D.Column = NameToken.Column;
    D.Parent = Parent;
    D.Depth = Depth(Parent);
    FList.push_back(std::move(D));
    return int(FList.size()) - 1;
}

void TReader::SkipBlock() {
    // At its opening brace.
    FTokens.Drop();
    FTokens.SkipToClosingBrace(1);
}

void TReader::ReadGroup(TTextBuilder* Text) {
    int depth = 0;
    do {
        const TToken& t = FTokens.Peek();
        if (t.IsEnd() || t.Is(';') || t.Is('{') || t.Is('}') || StartsBrokenGroupsEnd(t))
            return;
        if (t.Is('(') || t.Is('[') || t.Is('<'))
            ++depth;
        else if (t.Is(')') || t.Is(']') || t.Is('>'))
            --depth;
        else if (t.Is(">>"))
            depth -= 2;
        else if (t.Is(">>>"))
            depth -= 3;
        if (Text)
            Text->Add(t.Text);
        FTokens.Take();
    } while (depth > 0);
}

bool TReader::AtSyncPlace(const TToken& T) {
    if (!FSyncs || T.IsEnd() || !T.FirstOnLine || !T.LineStartsNormal)
        return false;
    if (FStop && FStop(T.Line)) {
        FStoppedAt = T.Line;
        return true;
    }
    FSyncs->push_back({T.Line, int(FList.size())});
    return false;
}

void TReader::ReadBody(TScope Scope, int Parent) {
    std::vector<TToken> pending;
    for (;;) {
        const TToken& t = FTokens.Peek();
        if (t.IsEnd())
            return;
        if (Scope == scTop && pending.empty() && AtSyncPlace(t))
            return;
        if (t.Is('}')) {
            FTokens.Take();
            if (Scope != scTop)
                return;
            pending.clear();
            continue;
        }
        if (t.Is(';')) {
            FTokens.Take();
            pending.clear();
            continue;
        }
        if (t.Is('{')) {
            SkipBlock();
            pending.clear();
            continue;
        }
        if (ReadDeclaration(Scope, Parent, pending)) {
            pending.clear();
            continue;
        }
        if (pending.size() < 32)
            pending.push_back(FTokens.Take());
        else
            FTokens.Take();
    }
}

bool TReader::ReadDeclaration(TScope Scope, int Parent, std::vector<TToken>& Pending) {
    const TToken& t = FTokens.Peek();
    if (t.Class != tcWord)
        return false;
    if (Scope == scTop && Pending.empty() && IsWordIn(t, {"class", "interface"}) &&
        FTokens.Peek(1).Class == tcWord) {
        ReadClass(Pending);
        return true;
    }
    if (IsFunctionKeyword(t) && !FTokens.Peek(1).Is('<')) {
        ReadFunction(Parent, Pending);
        return true;
    }
    if (Scope == scState) {
        if (Pending.empty() && FTokens.Peek(1).Is(':') && !IsWordIn(t, {"case", "default"})) {
            ReadLabel(Parent);
            return true;
        }
        if (t.IsWord("ignores")) {
            while (!FTokens.Peek().IsEnd() && !FTokens.Peek().Is(';') && !FTokens.Peek().Is('}'))
                FTokens.Take();
            return true;
        }
        return false;
    }
    if (t.IsWord("state") && Scope == scTop) {
        ReadState(Parent, Pending);
        return true;
    }
    if (t.IsWord("const")) {
        ReadConst(Parent);
        return true;
    }
    if (t.IsWord("var")) {
        ReadVar(Parent);
        return true;
    }
    if (t.IsWord("enum")) {
        ReadEnum(Parent);
        return true;
    }
    if (t.IsWord("struct")) {
        ReadStruct(Parent);
        return true;
    }
    if (IsWordIn(t, {"replication"}) && Scope == scTop) {
        ReadNamedBlock(dkReplication, Parent);
        return true;
    }
    if (IsWordIn(t, {"defaultproperties", "structdefaultproperties"})) {
        ReadNamedBlock(dkDefaultProperties, Parent);
        return true;
    }
    if (IsWordIn(t, {"cpptext", "structcpptext"})) {
        ReadNamedBlock(dkCppText, Parent);
        return true;
    }
    return false;
}

void TReader::ReadClass(const std::vector<TToken>& Pending) {
    (void)Pending;
    TUnrealScriptDeclaration d;
    d.Kind = dkClass;
    d.Keyword = Lower(FTokens.Take().Text);
    TToken name = FTokens.Take();
    d.Name = name.Text;
    TTextBuilder specifiers;
    for (;;) {
        const TToken& t = FTokens.Peek();
        if (t.IsEnd() || t.Is('{') || t.Is('}') || StartsDeclaration(t))
            break;
        if (t.Is(';')) {
            FTokens.Take();
            break;
        }
        if (IsWordIn(t, {"extends", "expands", "within"}) && FTokens.Peek(1).Class == tcWord) {
            bool within = t.IsWord("within");
            FTokens.Take();
            std::string& into = within ? d.Within : d.Extends;
            into = FTokens.Take().Text;
            // A parent may be named with its package: "Engine.Actor".
            while (FTokens.Peek().Is('.') && FTokens.Peek(1).Class == tcWord) {
                FTokens.Take();
                AppendBounded(into, "." + FTokens.Take().Text);
            }
            continue;
        }
        if (t.Is('('))
            ReadGroup(&specifiers);
        else
            specifiers.Add(FTokens.Take().Text);
    }
    d.Modifiers = specifiers.Text();
    Add(std::move(d), -1, name);
}

void TReader::ReadConst(int Parent) {
    TUnrealScriptDeclaration d;
    d.Kind = dkConst;
    d.Keyword = "const";
    FTokens.Take();
    if (FTokens.Peek().Class != tcWord)
        return;
    TToken name = FTokens.Take();
    d.Name = name.Text;
    if (FTokens.Peek().Is('='))
        FTokens.Take();
    TTextBuilder value;
    while (!FTokens.Peek().IsEnd() && !FTokens.Peek().Is(';') && !FTokens.Peek().Is('}') &&
           !StartsDeclaration(FTokens.Peek()))
        value.Add(FTokens.Take().Text);
    d.Type = value.Text();
    Add(std::move(d), Parent, name);
}

// A variable's declaration: "var(Group) config array<int> A, B[4];" with an enumeration or a
// structure possibly declared in place of the type.
void TReader::ReadVar(int Parent) {
    FTokens.Take();
    if (FTokens.Peek().Is('('))
        ReadGroup(nullptr);
    // The words of the first name's part: modifiers, the type, the name. Each with the angle
    // group that follows it (a type's arguments, or a name's metadata).
    struct TUnit {
        std::string Text;
        TToken Word;
        bool TypeOnly; // an enumeration or structure declared in place: never the name
    };
    std::vector<TUnit> units;
    std::string type;
    bool first = true;
    auto addVar = [&](const TToken& Name) {
        TUnrealScriptDeclaration d;
        d.Kind = dkVar;
        d.Keyword = "var";
        d.Name = Name.Text;
        d.Type = type;
        Add(std::move(d), Parent, Name);
    };
    auto endFirstPart = [&]() {
        if (!first)
            return;
        first = false;
        if (units.empty() || units.back().TypeOnly)
            return;
        if (units.size() >= 2)
            type = units[units.size() - 2].Text;
        addVar(units.back().Word);
    };
    bool expectName = false;
    for (;;) {
        const TToken& t = FTokens.Peek();
        bool typeWord = IsWordIn(t, {"enum", "struct", "const"}) ||
                        (t.IsWord("delegate") && FTokens.Peek(1).Is('<'));
        if (t.IsEnd() || t.Is('}') || (StartsDeclaration(t) && !typeWord))
            break;
        if (t.Is(';')) {
            FTokens.Take();
            break;
        }
        if (t.Is(',')) {
            FTokens.Take();
            endFirstPart();
            expectName = true;
            continue;
        }
        if (t.Is('{')) {
            SkipBlock();
            continue;
        }
        if (t.Is('[') || t.Is('(')) {
            ReadGroup(nullptr);
            continue;
        }
        if (t.Is('<')) {
            TTextBuilder args;
            ReadGroup(&args);
            if (first && !units.empty())
                AppendBounded(units.back().Text, args.Text());
            continue;
        }
        if (first && t.Is('.') && !units.empty() && FTokens.Peek(1).Class == tcWord) {
            FTokens.Take();
            AppendBounded(units.back().Text, "." + FTokens.Take().Text);
            continue;
        }
        if (first && IsWordIn(t, {"enum", "struct"}) && FTokens.Peek(1).Class == tcWord) {
            TToken at = t;
            std::string name = t.IsWord("enum") ? ReadEnum(Parent) : ReadStruct(Parent);
            units.push_back({name, at, true});
            continue;
        }
        if (t.Class == tcWord) {
            TToken word = FTokens.Take();
            if (first)
                units.push_back({word.Text, word, false});
            else if (expectName)
                addVar(word);
            expectName = false;
            continue;
        }
        FTokens.Take();
    }
    endFirstPart();
}

std::string TReader::ReadEnum(int Parent) {
    TUnrealScriptDeclaration d;
    d.Kind = dkEnum;
    d.Keyword = "enum";
    FTokens.Take();
    if (FTokens.Peek().Class != tcWord)
        return "";
    TToken name = FTokens.Take();
    d.Name = name.Text;
    int self = Add(std::move(d), Parent, name);
    if (!FTokens.Peek().Is('{'))
        return name.Text;
    FTokens.Take();
    bool expectValue = true;
    for (;;) {
        const TToken& t = FTokens.Peek();
        if (t.IsEnd() || t.Is(';') || StartsDeclaration(t))
            break;
        if (t.Is('}')) {
            FTokens.Take();
            break;
        }
        if (t.Is('<')) {
            ReadGroup(nullptr);
            continue;
        }
        if (t.Is(',')) {
            expectValue = true;
        } else if (t.Class == tcWord && expectValue) {
            TUnrealScriptDeclaration v;
            v.Kind = dkEnumValue;
            v.Name = t.Text;
            Add(std::move(v), self, t);
            expectValue = false;
        }
        FTokens.Take();
    }
    return name.Text;
}

std::string TReader::ReadStruct(int Parent) {
    FTokens.Take();
    // The modifiers, then the name: the last word before "extends" or the body.
    std::vector<TToken> words;
    TUnrealScriptDeclaration d;
    d.Kind = dkStruct;
    d.Keyword = "struct";
    for (;;) {
        const TToken& t = FTokens.Peek();
        if (t.IsEnd() || t.Is(';') || t.Is('}') || t.Is('{'))
            break;
        if (IsWordIn(t, {"extends", "expands"}) && FTokens.Peek(1).Class == tcWord) {
            FTokens.Take();
            d.Extends = FTokens.Take().Text;
            while (FTokens.Peek().Is('.') && FTokens.Peek(1).Class == tcWord) {
                FTokens.Take();
                AppendBounded(d.Extends, "." + FTokens.Take().Text);
            }
            break;
        }
        if (t.Class == tcWord && words.size() < 16)
            words.push_back(t);
        FTokens.Take();
    }
    if (words.empty())
        return "";
    TTextBuilder modifiers;
    for (size_t i = 0; i + 1 < words.size(); ++i)
        modifiers.Add(words[i].Text);
    d.Modifiers = modifiers.Text();
    d.Name = words.back().Text;
    int self = Add(std::move(d), Parent, words.back());
    if (FTokens.Peek().Is('{')) {
        if (FNesting >= MaxNesting) {
            SkipBlock();
        } else {
            FTokens.Take();
            ++FNesting;
            ReadBody(scStruct, self);
            --FNesting;
        }
    }
    return words.back().Text;
}

TDeclarationKind FunctionKind(const std::string& Keyword) {
    if (Keyword == "event")
        return dkEvent;
    if (Keyword == "delegate")
        return dkDelegate;
    if (Keyword == "function")
        return dkFunction;
    return dkOperator;
}

void TReader::ReadFunction(int Parent, const std::vector<TToken>& Pending) {
    TUnrealScriptDeclaration d;
    d.Keyword = Lower(FTokens.Take().Text);
    d.Kind = FunctionKind(d.Keyword);
    TTextBuilder modifiers;
    for (const TToken& t : Pending)
        modifiers.Add(t.Text);
    if (d.Kind == dkOperator && FTokens.Peek().Is('(')) {
        // The operator's precedence: "operator(20)".
        TTextBuilder precedence;
        ReadGroup(&precedence);
        d.Keyword += precedence.Text();
    }
    d.Modifiers = modifiers.Text();
    // The return type and the name: the tokens up to the parameter list.
    std::vector<TToken> head;
    for (;;) {
        const TToken& t = FTokens.Peek();
        if (t.IsEnd() || t.Is(';') || t.Is('{') || t.Is('}') || t.Is('(') ||
            (StartsDeclaration(t) && d.Kind != dkOperator) || head.size() >= 16)
            break;
        if (t.Is('<') && !head.empty()) {
            TTextBuilder args;
            ReadGroup(&args);
            AppendBounded(head.back().Text, args.Text());
            continue;
        }
        head.push_back(FTokens.Take());
    }
    if (head.empty() || !FTokens.Peek().Is('('))
        return;
    TTextBuilder type;
    for (size_t i = 0; i + 1 < head.size(); ++i)
        type.Add(head[i].Text);
    d.Type = type.Text();
    d.Name = head.back().Text;
    TTextBuilder params;
    ReadGroup(&params);
    // The list's own parentheses are not part of the text.
    std::string text = params.Text();
    if (!text.empty() && text.front() == '(')
        text.erase(0, 1);
    if (!text.empty() && text.back() == ')')
        text.pop_back();
    d.Params = text;
    Add(std::move(d), Parent, head.back());
    // What may follow the list ("const"), then the body or the end of a declaration.
    for (;;) {
        const TToken& t = FTokens.Peek();
        if (t.IsEnd() || t.Is('}') || (StartsDeclaration(t) && !t.IsWord("const")))
            return;
        if (t.Is(';')) {
            FTokens.Take();
            return;
        }
        if (t.Is('{')) {
            SkipBlock();
            return;
        }
        FTokens.Take();
    }
}

void TReader::ReadState(int Parent, const std::vector<TToken>& Pending) {
    TUnrealScriptDeclaration d;
    d.Kind = dkState;
    d.Keyword = "state";
    FTokens.Take();
    if (FTokens.Peek().Is('('))
        ReadGroup(nullptr);
    if (FTokens.Peek().Class != tcWord)
        return;
    TToken name = FTokens.Take();
    d.Name = name.Text;
    TTextBuilder modifiers;
    for (const TToken& t : Pending)
        modifiers.Add(t.Text);
    d.Modifiers = modifiers.Text();
    if (IsWordIn(FTokens.Peek(), {"extends", "expands"}) && FTokens.Peek(1).Class == tcWord) {
        FTokens.Take();
        d.Extends = FTokens.Take().Text;
    }
    int self = Add(std::move(d), Parent, name);
    if (FTokens.Peek().Is('{')) {
        FTokens.Take();
        ReadBody(scState, self);
    }
}

void TReader::ReadLabel(int Parent) {
    TUnrealScriptDeclaration d;
    d.Kind = dkLabel;
    TToken name = FTokens.Take();
    FTokens.Take(); // the colon
    d.Name = name.Text;
    Add(std::move(d), Parent, name);
}

void TReader::ReadNamedBlock(TDeclarationKind Kind, int Parent) {
    TUnrealScriptDeclaration d;
    d.Kind = Kind;
    TToken word = FTokens.Take();
    d.Name = word.Text;
    d.Keyword = Lower(word.Text);
    Add(std::move(d), Parent, word);
    if (FTokens.Peek().Is('{'))
        SkipBlock();
}

} // namespace

TDeclarationList ReadDeclarations(const TDeclarationSource& Source) {
    return TReader(Source).Read();
}

TDeclarationList ReadDeclarations(const std::vector<std::string>& Lines) {
    return ReadDeclarations(TVectorDeclarationSource(Lines));
}

TOutline ReadOutline(const TDeclarationSource& Source) {
    TOutline outline;
    TReader reader(Source);
    reader.RecordSyncs(&outline.Syncs, {});
    outline.List = reader.Read();
    return outline;
}

TOutlineSplice UpdateOutline(TOutline& Outline, const TDeclarationSource& Source, int First,
                             int Last, int Delta) {
    auto byLine = [](const TOutline::TSync& S, int Line) { return S.Line < Line; };
    std::vector<TOutline::TSync>& syncs = Outline.Syncs;
    // The last place to start from before the first changed line. Not one on that line: the
    // declaration before a place may end at the place's first token, which the change can
    // make another one.
    auto from = std::lower_bound(syncs.begin(), syncs.end(), First, byLine);
    if (from == syncs.begin()) {
        Outline = ReadOutline(Source);
        return {true, 0, 0, Outline.List.size()};
    }
    --from;
    const TOutline::TSync start = *from;
    const size_t fromSync = size_t(from - syncs.begin());
    // The reading stops at the first place after the change where the old one was too:
    // from there on the lines are the old ones, read from the same state.
    auto oldAt = [&](int Line) {
        auto it = std::lower_bound(syncs.begin() + long(fromSync), syncs.end(), Line, byLine);
        return it != syncs.end() && it->Line == Line ? it : syncs.end();
    };
    std::vector<TOutline::TSync> newSyncs;
    TReader reader(Source, start.Line - 1);
    reader.RecordSyncs(&newSyncs,
                       [&](int Line) { return Line > Last && oldAt(Line - Delta) != syncs.end(); });
    TDeclarationList fresh = reader.Read();
    // The old declarations and places that the new reading replaces.
    size_t oldEnd = Outline.List.size();
    size_t oldSyncEnd = syncs.size();
    if (reader.StoppedAt() > 0) {
        auto same = oldAt(reader.StoppedAt() - Delta);
        oldEnd = size_t(same->Index);
        oldSyncEnd = size_t(same - syncs.begin());
    }
    const long shift = long(fresh.size()) - long(oldEnd - size_t(start.Index));
    // The new declarations in their place, numbered from where they stand.
    for (TUnrealScriptDeclaration& d : fresh)
        if (d.Parent >= 0)
            d.Parent += start.Index;
    TDeclarationList& list = Outline.List;
    auto first = list.begin() + long(start.Index);
    if (shift == 0) {
        std::move(fresh.begin(), fresh.end(), first);
    } else {
        list.erase(first, list.begin() + long(oldEnd));
        list.insert(list.begin() + long(start.Index), std::make_move_iterator(fresh.begin()),
                    std::make_move_iterator(fresh.end()));
    }
    // The old ones after them moved with the lines and the list.
    if (Delta != 0 || shift != 0)
        for (size_t i = size_t(start.Index) + fresh.size(); i < list.size(); ++i) {
            list[i].Line += Delta;
            if (list[i].Parent >= 0)
                list[i].Parent += int(shift);
        }
    for (TOutline::TSync& n : newSyncs)
        n.Index += start.Index;
    syncs.erase(syncs.begin() + long(fromSync), syncs.begin() + long(oldSyncEnd));
    syncs.insert(syncs.begin() + long(fromSync), newSyncs.begin(), newSyncs.end());
    if (Delta != 0 || shift != 0)
        for (size_t i = fromSync + newSyncs.size(); i < syncs.size(); ++i) {
            syncs[i].Line += Delta;
            syncs[i].Index += int(shift);
        }
    return {false, size_t(start.Index), oldEnd - size_t(start.Index), fresh.size()};
}

// ---- texts -----------------------------------------------------------------------------

namespace {

void Append(std::string& S, const std::string& Part) {
    if (Part.empty())
        return;
    if (!S.empty())
        S += ' ';
    S += Part;
}

} // namespace

std::string DeclarationText(const TUnrealScriptDeclaration& D) {
    std::string s;
    switch (D.Kind) {
    case dkClass:
        s = D.Keyword + " " + D.Name;
        if (!D.Extends.empty())
            Append(s, "extends " + D.Extends);
        if (!D.Within.empty())
            Append(s, "within " + D.Within);
        Append(s, D.Modifiers);
        return s;
    case dkConst:
        s = "const " + D.Name;
        if (!D.Type.empty())
            s += " = " + D.Type;
        return s;
    case dkVar:
        s = "var";
        Append(s, D.Type);
        Append(s, D.Name);
        return s;
    case dkEnum:
        return "enum " + D.Name;
    case dkEnumValue:
        return D.Name;
    case dkStruct:
        Append(s, D.Modifiers);
        Append(s, "struct " + D.Name);
        if (!D.Extends.empty())
            Append(s, "extends " + D.Extends);
        return s;
    case dkDelegate:
    case dkFunction:
    case dkEvent:
    case dkOperator:
        Append(s, D.Modifiers);
        Append(s, D.Keyword);
        Append(s, D.Type);
        Append(s, D.Name + "(" + D.Params + ")");
        return s;
    case dkState:
        Append(s, D.Modifiers);
        Append(s, "state " + D.Name);
        if (!D.Extends.empty())
            Append(s, "extends " + D.Extends);
        return s;
    case dkLabel:
        return D.Name + ":";
    case dkReplication:
    case dkDefaultProperties:
    case dkCppText:
        return D.Name;
    }
    return D.Name;
}

const char* DeclarationKindName(TDeclarationKind Kind) {
    switch (Kind) {
    case dkClass:
        return "class";
    case dkConst:
        return "constant";
    case dkVar:
        return "variable";
    case dkEnum:
        return "enumeration";
    case dkEnumValue:
        return "enumeration value";
    case dkStruct:
        return "structure";
    case dkDelegate:
        return "delegate";
    case dkFunction:
        return "function";
    case dkEvent:
        return "event";
    case dkOperator:
        return "operator";
    case dkState:
        return "state";
    case dkLabel:
        return "label";
    case dkReplication:
        return "replication";
    case dkDefaultProperties:
        return "default properties";
    case dkCppText:
        return "C++ text";
    }
    return "";
}
