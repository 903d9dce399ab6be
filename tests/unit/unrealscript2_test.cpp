/*
 * Checks an UnrealScript highlighter whose range value carries an open comment over a line end:
 * how it cuts a line into tokens, which range it leaves behind, and what it reports about itself.
 * The token tests go through Scan, which runs one line from a given start range and returns
 * position, kind and text of each token, to be compared with a table written by hand. The
 * remaining tests drive the parser directly: SetLine or SetExportLine already stands on the first
 * token, and Next or ExportToken moves on. One parser serves a whole test, so its range lives on
 * between lines unless it is set again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "highlighters/UnrealScriptParser2.h"
#include "support/UnrealScriptChecks.h"

namespace {

// A token as the tests compare it. The defaulted comparison covers all three fields, so a token
// with the right text at a wrong offset still fails. Pos counts bytes from 0, and Kind is a plain
// int so that the tk constants and the scan result fit without casts.
struct TTok {
    int Pos;
    int Kind;
    std::string Text;
    bool operator==(const TTok&) const = default;
};

// GoogleTest prints the tokens of a failed comparison through this operator. It has to stay in the
// namespace of TTok, or argument-dependent lookup would not find it and the output would fall back
// to raw bytes.
std::ostream& operator<<(std::ostream& Out, const TTok& T) {
    return Out << T.Pos << ' ' << UnrealScript2Traits().KindName(T.Kind) << " [" << T.Text << ']';
}

// A range travels as an opaque pointer-sized value that is not an address and must not be
// dereferenced. The step through uintptr_t widens the enumerator to pointer size before the cast.
TkxRange R(TUnrealScript2Range Range) {
    return reinterpret_cast<TkxRange>(uintptr_t(Range));
}

// Tokens of one line scanned from Start; End gets the range at its end.
std::vector<TTok> Scan(TUnrealScriptParser2& H, const std::string& Line, TkxRange Start,
                       TkxRange* End = nullptr) {
    std::string error;
    // The line number is fixed at 0, as the expected tokens do not depend on it. ScanLine reports
    // trouble through error, and the check below is non-fatal, so the caller still gets the tokens
    // and prints its own comparison as well.
    TLineScan scan = ScanLine(H, UnrealScript2Traits(), Line, 0, Start, error);
    EXPECT_EQ(error, "") << Line;
    std::vector<TTok> out;
    for (const auto& t : scan.Tokens)
        out.push_back({t.Pos, t.Kind, t.Text});
    // Callers that care only about the tokens leave End out, so it may be null here.
    if (End)
        *End = scan.EndRange;
    return out;
}

// GoogleTest builds a new fixture object for each test, so ranges and exporters set in one test do
// not reach the next. Within a test the loops share H, which is why Scan takes the start range as
// an argument.
class UnrealScript2 : public ::testing::Test {
protected:
    TUnrealScriptParser2 H{nullptr};
};

} // namespace

// At each position the longest operator in the scanner's list wins. In the first case the 14
// characters fall into ">>>=" at 0, ">>>" at 4, ">>=" at 7 and 10, and a lone ">" at 13. Where no
// longer form is listed the scanner falls back to shorter ones: "===" is "==" and "=", and two
// dots are two tokens.
TEST_F(UnrealScript2, OperatorsTakeTheLongestListedForm) {
    struct {
        const char* Text;
        std::vector<const char*> Tokens;
    } cases[] = {
        {">>>=>>>>>=>>=>", {">>>=", ">>>", ">>=", ">>=", ">"}},
        {"<<=<<<=<", {"<<=", "<<", "<=", "<"}},
        {"!=!==", {"!=", "!=", "="}},
        {"&&&=&", {"&&", "&=", "&"}},
        {"|||=|", {"||", "|=", "|"}},
        {"+++=+---=-", {"++", "+=", "+", "--", "-=", "-"}},
        {"*=*%=%^=^/=/", {"*=", "*", "%=", "%", "^=", "^", "/=", "/"}},
        {"===", {"==", "="}},
        {"()[]{}~?:;..", {"(", ")", "[", "]", "{", "}", "~", "?", ":", ";", ".", "."}},
    };
    for (const auto& c : cases) {
        std::vector<TTok> expected;
        std::string text;
        int pos = 0;
        for (const char* t : c.Tokens) {
            // The offsets are summed from the piece lengths instead of being written out: "!=!=="
            // gives 0, 2 and 4.
            expected.push_back({pos, tkSymbol, t});
            pos += int(std::strlen(t));
            text += t;
        }
        // Guards the table itself. If the pieces did not add up to the text, the offsets built
        // above would mean nothing, so this check is fatal.
        ASSERT_EQ(text, c.Text);
        EXPECT_EQ(Scan(H, c.Text, R(rsNormal)), expected) << c.Text;
    }
    // Operators need no blanks around them: the identifier ends at offset 1, and the
    // three-character operator puts the next one at 4.
    EXPECT_EQ(
        Scan(H, "a>>=b", R(rsNormal)),
        (std::vector<TTok>{{0, tkIdentifier, "a"}, {1, tkSymbol, ">>="}, {4, tkIdentifier, "b"}}));
}

// Shows which characters a number swallows. An "e" belongs to it but a plus sign does not, so
// "1.0e+5" breaks into three tokens at 0, 4 and 5. A minus sign does belong, which makes "3-4" one
// number. The suffix "L" stays with the digits, whereas "u" starts an identifier.
TEST_F(UnrealScript2, Numbers) {
    EXPECT_EQ(Scan(H, "1.0e+5 255u 0x1F 3-4 10L", R(rsNormal)),
              (std::vector<TTok>{{0, tkNumber, "1.0e"},
                                 {4, tkSymbol, "+"},
                                 {5, tkNumber, "5"},
                                 {6, tkSpace, " "},
                                 {7, tkNumber, "255"},
                                 {10, tkIdentifier, "u"},
                                 {11, tkSpace, " "},
                                 {12, tkNumber, "0x1F"},
                                 {16, tkSpace, " "},
                                 {17, tkNumber, "3-4"},
                                 {20, tkSpace, " "},
                                 {21, tkNumber, "10L"}}));
    // A dot followed by another dot ends the number, so both dots come out as symbols and "2"
    // starts afresh at 3.
    EXPECT_EQ(Scan(H, "1..2", R(rsNormal)),
              (std::vector<TTok>{
                  {0, tkNumber, "1"}, {1, tkSymbol, "."}, {2, tkSymbol, "."}, {3, tkNumber, "2"}}));
    // A single dot is taken even when it is the second one or the last character of the line.
    EXPECT_EQ(Scan(H, "1.5.", R(rsNormal)), (std::vector<TTok>{{0, tkNumber, "1.5."}}));
}

// Double-quoted strings and single-quoted names share the escape rule: a quote right after a
// backslash does not close, whatever stands before that backslash. They differ at three quotes in
// a row. The double-quoted form reads on from the third, so the text with "a" is one token of five
// characters, while three apostrophes give a closed empty name and the start of a second one.
TEST_F(UnrealScript2, StringsAndNames) {
    struct {
        const char* Text;
        std::vector<TTok> Tokens;
    } cases[] = {
        {R"("a\"b" x)", {{0, tkString, R"("a\"b")"}, {6, tkSpace, " "}, {7, tkIdentifier, "x"}}},
        // the second backslash escapes the quote
        {R"("a\\"b")", {{0, tkString, R"("a\\"b")"}}},
        {R"("" x)", {{0, tkString, R"("")"}, {2, tkSpace, " "}, {3, tkIdentifier, "x"}}},
        // three quotes: the scan starts at the third one
        {R"("""a" b)", {{0, tkString, R"("""a")"}, {5, tkSpace, " "}, {6, tkIdentifier, "b"}}},
        {R"(""")", {{0, tkString, R"(""")"}}},
        {R"("open \)", {{0, tkString, R"("open \)"}}},
        {R"("open \")", {{0, tkString, R"("open \")"}}},
        {R"('Name' 'it\'s')",
         {{0, tkString, "'Name'"}, {6, tkSpace, " "}, {7, tkString, R"('it\'s')"}}},
        {R"('a\"' "b\'")",
         {{0, tkString, R"('a\"')"}, {5, tkSpace, " "}, {6, tkString, R"("b\'")"}}},
        {R"('''x')", {{0, tkString, "''"}, {2, tkString, "'x'"}}},
        {"'unterminated /* ", {{0, tkString, "'unterminated /* "}}},
    };
    for (const auto& c : cases) {
        TkxRange end;
        EXPECT_EQ(Scan(H, c.Text, R(rsNormal), &end), c.Tokens) << c.Text;
        // Holds for the unterminated cases too: an open string or name takes the rest of its line,
        // but the next line starts as ordinary code.
        EXPECT_EQ(end, R(rsNormal)) << c.Text;
    }
}

// Keywords match in lower case only, and a dollar sign may start, continue or end an identifier. A
// number sign does not absorb what follows: it is an invalid token of one character, and "exec"
// behind it is still found as a keyword. Comma and at sign are invalid here, not symbols.
TEST_F(UnrealScript2, IdentifiersKeywordsAndInvalidCharacters) {
    EXPECT_EQ(Scan(H, "class Class defaultproperties DefaultProperties $a1$ #exec,@", R(rsNormal)),
              (std::vector<TTok>{{0, tkKeyword, "class"},
                                 {5, tkSpace, " "},
                                 {6, tkIdentifier, "Class"},
                                 {11, tkSpace, " "},
                                 {12, tkKeyword, "defaultproperties"},
                                 {29, tkSpace, " "},
                                 {30, tkIdentifier, "DefaultProperties"},
                                 {47, tkSpace, " "},
                                 {48, tkIdentifier, "$a1$"},
                                 {52, tkSpace, " "},
                                 {53, tkInvalid, "#"},
                                 {54, tkKeyword, "exec"},
                                 {58, tkInvalid, ","},
                                 {59, tkInvalid, "@"}}));
    // Same hash as a keyword, different word.
    EXPECT_EQ(UnrealScript2KeywordHash("fi"), UnrealScript2KeywordHash("if"));
    // A matching hash is not enough, the word itself must be equal too: "fi" lands on the hash of
    // "if" and stays an identifier. An underscore on either side makes a longer word, so no
    // keyword is found inside it.
    EXPECT_EQ(Scan(H, "fi if_ _if", R(rsNormal)), (std::vector<TTok>{{0, tkIdentifier, "fi"},
                                                                     {2, tkSpace, " "},
                                                                     {3, tkIdentifier, "if_"},
                                                                     {6, tkSpace, " "},
                                                                     {7, tkIdentifier, "_if"}}));
}

// Runs each keyword through the scanner alone, then in two near misses that must come out as
// identifiers. A word dropped from the highlighter's table or filed under a wrong hash would show
// up here as an identifier.
TEST_F(UnrealScript2, TheKeywordTableHoldsTheWordsUnderTheirHashes) {
    const char* keywords[] = {"if",
                              "do",
                              "case",
                              "char",
                              "name",
                              "exec",
                              "for",
                              "dot",
                              "break",
                              "var",
                              "guid",
                              "new",
                              "else",
                              "int",
                              "self",
                              "final",
                              "false",
                              "bool",
                              "local",
                              "mesh",
                              "none",
                              "plane",
                              "vect",
                              "coerce",
                              "rot",
                              "byte",
                              "enum",
                              "class",
                              "out",
                              "float",
                              "config",
                              "auto",
                              "while",
                              "null",
                              "foreach",
                              "true",
                              "public",
                              "state",
                              "event",
                              "reliable",
                              "default",
                              "const",
                              "native",
                              "sound",
                              "static",
                              "spawn",
                              "latent",
                              "lodmesh",
                              "super",
                              "switch",
                              "vector",
                              "expands",
                              "abstract",
                              "string",
                              "ignores",
                              "localized",
                              "import",
                              "private",
                              "extends",
                              "return",
                              "struct",
                              "singular",
                              "unreliable",
                              "continue",
                              "optional",
                              "function",
                              "simulated",
                              "iterator",
                              "rotator",
                              "globalconfig",
                              "protected",
                              "operator",
                              "texture",
                              "transient",
                              "replication",
                              "noexport",
                              "preoperator",
                              "nativereplication",
                              "defaultproperties"};
    // Fatal, so that a word lost from or added to this list is noticed before the loop runs.
    ASSERT_EQ(std::size(keywords), 79u);
    // Fixes the hash at two points, 17 and 227. A change to the hash function has to move the
    // table entries along with it, or the words would no longer be found.
    EXPECT_EQ(UnrealScript2KeywordHash("if"), 17);
    EXPECT_EQ(UnrealScript2KeywordHash("defaultproperties"), 227);
    for (const char* word : keywords) {
        std::string w = word;
        EXPECT_EQ(Scan(H, w, R(rsNormal)), (std::vector<TTok>{{0, tkKeyword, w}})) << w;
        std::string capital = w;
        // Plain ASCII arithmetic, valid because each listed word starts with a lower-case letter:
        // "if" becomes "If".
        capital[0] = char(capital[0] - 'a' + 'A');
        EXPECT_EQ(Scan(H, capital, R(rsNormal)), (std::vector<TTok>{{0, tkIdentifier, capital}}));
        // An added letter must defeat the match, as in "ifs". This works as a near miss because no
        // listed word plus "s" is itself in the list.
        EXPECT_EQ(Scan(H, w + "s", R(rsNormal)), (std::vector<TTok>{{0, tkIdentifier, w + "s"}}));
    }
}

// An identifier has no length limit near usual buffer sizes. The offsets after it prove that
// nothing was cut or split: the blank sits at 100000 and the keyword at 100001.
TEST_F(UnrealScript2, ALongIdentifierIsOneToken) {
    std::string id(100000, 'z');
    EXPECT_EQ(Scan(H, id + " if", R(rsNormal)),
              (std::vector<TTok>{
                  {0, tkIdentifier, id}, {100000, tkSpace, " "}, {100001, tkKeyword, "if"}}));
}

// Control characters below the blank join tabs and blanks in one space token, here four bytes
// long. Bytes without a rule are handled the other way round: each becomes an unknown token of its
// own, even when several follow each other.
TEST_F(UnrealScript2, WhiteSpaceControlAndHighBytes) {
    // The literal is written in two parts because a hexadecimal escape takes all hex digits that
    // follow. Joined up, the "a" would be read as part of the escape before it.
    std::string line = "\t \x01\x1F"
                       "a\\`\x7F\x80\xFF";
    EXPECT_EQ(Scan(H, line, R(rsNormal)), (std::vector<TTok>{{0, tkSpace, "\t \x01\x1F"},
                                                             {4, tkIdentifier, "a"},
                                                             {5, tkUnknown, "\\"},
                                                             {6, tkUnknown, "`"},
                                                             {7, tkUnknown, "\x7F"},
                                                             {8, tkUnknown, "\x80"},
                                                             {9, tkUnknown, "\xFF"}}));
    // Each byte from 127 to 255 is tried alone. Since the scanner works on bytes, a multi-byte
    // UTF-8 character yields one unknown token per byte. The counter is an int, as a char could
    // not reach 256 and the loop would not end.
    for (int c = 127; c < 256; ++c) {
        std::string one(1, char(c));
        EXPECT_EQ(Scan(H, one, R(rsNormal)), (std::vector<TTok>{{0, tkUnknown, one}})) << c;
    }
    // A NUL ends the line for the scanner.
    std::string withNul("a /* b", 6);
    // The NUL goes in at offset 1, right behind the "a". The comment opener after it is not seen,
    // so there is no comment token and the range stays rsNormal.
    withNul.insert(1, 1, '\0');
    TkxRange end;
    EXPECT_EQ(Scan(H, withNul, R(rsNormal), &end), (std::vector<TTok>{{0, tkIdentifier, "a"}}));
    EXPECT_EQ(end, R(rsNormal));
}

TEST_F(UnrealScript2, CommentsAndTheirRanges) {
    struct {
        const char* Text;
        TUnrealScript2Range Start;
        std::vector<TTok> Tokens;
        TUnrealScript2Range End;
    } cases[] = {
        {"", rsNormal, {}, rsNormal},
        {"", rsComment, {}, rsComment},
        {"", rsDocument, {}, rsDocument},
        {"x // a /* b",
         rsNormal,
         {{0, tkIdentifier, "x"}, {1, tkSpace, " "}, {2, tkComment, "// a /* b"}},
         rsNormal},
        {"var /* more",
         rsNormal,
         {{0, tkKeyword, "var"}, {3, tkSpace, " "}, {4, tkComment, "/* more"}},
         rsComment},
        {"text */ id",
         rsComment,
         {{0, tkComment, "text */"}, {7, tkSpace, " "}, {8, tkIdentifier, "id"}},
         rsNormal},
        {"/** doc", rsNormal, {{0, tkDocument, "/** doc"}}, rsDocument},
        {"still doc", rsDocument, {{0, tkDocument, "still doc"}}, rsDocument},
        {" end */", rsDocument, {{0, tkDocument, " end */"}}, rsNormal},
        // the closing pair may not overlap the opener
        {"/**/", rsNormal, {{0, tkDocument, "/**/"}}, rsDocument},
        {"/*/", rsNormal, {{0, tkComment, "/*/"}}, rsComment},
        {"/* */", rsNormal, {{0, tkComment, "/* */"}}, rsNormal},
        {"/***/", rsNormal, {{0, tkDocument, "/***/"}}, rsNormal},
        // no nesting; a later opener starts a new comment
        {"/* /* */ a */",
         rsNormal,
         {{0, tkComment, "/* /* */"},
          {8, tkSpace, " "},
          {9, tkIdentifier, "a"},
          {10, tkSpace, " "},
          {11, tkSymbol, "*"},
          {12, tkSymbol, "/"}},
         rsNormal},
        {"a */ b /* c",
         rsComment,
         {{0, tkComment, "a */"},
          {4, tkSpace, " "},
          {5, tkIdentifier, "b"},
          {6, tkSpace, " "},
          {7, tkComment, "/* c"}},
         rsComment},
        {"*/", rsComment, {{0, tkComment, "*/"}}, rsNormal},
        // strings and names hide comment openers
        {"\"/*\" '/*'",
         rsNormal,
         {{0, tkString, "\"/*\""}, {4, tkSpace, " "}, {5, tkString, "'/*'"}},
         rsNormal},
    };
    for (const auto& c : cases) {
        TkxRange end;
        // The start range comes from the case itself, not from the line before, so the order of
        // the cases does not matter.
        EXPECT_EQ(Scan(H, c.Text, R(c.Start), &end), c.Tokens) << c.Text;
        EXPECT_EQ(end, R(c.End)) << c.Text;
    }
    // "*/" scanned from rsNormal is a symbol pair.
    EXPECT_EQ(Scan(H, "*/", R(rsNormal)),
              (std::vector<TTok>{{0, tkSymbol, "*"}, {1, tkSymbol, "/"}}));
}

// Ranges are stored by callers as bare values, so the scanner must cope with ones it does not
// know. They are treated as ordinary code.
TEST_F(UnrealScript2, AnyOtherRangeValueScansAsNormal) {
    for (uintptr_t v :
         {uintptr_t(0), uintptr_t(3), uintptr_t(4), uintptr_t(0x200), uintptr_t(0x203)}) {
        TkxRange end;
        std::vector<TTok> tokens = Scan(H, "a*/", reinterpret_cast<TkxRange>(v), &end);
        // Three tokens mean "a", "*" and "/". Had the value been taken for an open comment, the
        // whole text would be one token.
        EXPECT_EQ(tokens.size(), 3u) << v;
        // The odd value is not passed on: the scan leaves the proper rsNormal, even for a start of
        // 3 or 0x203.
        EXPECT_EQ(end, R(rsNormal)) << v;
    }
    // Only the low byte counts: 0x201 is rsComment.
    EXPECT_EQ(Scan(H, "a*/", reinterpret_cast<TkxRange>(uintptr_t(0x201))),
              (std::vector<TTok>{{0, tkComment, "a*/"}}));
    // Starts from a range other than the normal one, since otherwise a ResetRange that did nothing
    // would pass as well.
    H.SetRange(R(rsDocument));
    H.ResetRange();
    EXPECT_EQ(H.GetRange(), R(rsNormal));
}

// Looks at the first token of each text. There are fewer attributes than token kinds: the
// backslash is of the unknown kind and borrows the attribute of invalid characters.
TEST_F(UnrealScript2, TokenAttributes) {
    struct {
        const char* Text;
        TkxHighLightAttributes* Attr;
    } cases[] = {
        {"// c", H.CommentAttri}, {"/** d", H.DocumentAttri}, {"id", H.IdentifierAttri},
        {"#", H.InvalidAttri},    {"if", H.KeyAttri},         {"12", H.NumberAttri},
        {" ", H.SpaceAttri},      {"'n'", H.StringAttri},     {";", H.SymbolAttri},
        {"\\", H.InvalidAttri},
    };
    for (const auto& c : cases) {
        H.ResetRange();
        H.SetLine(c.Text, 0);
        EXPECT_EQ(H.GetTokenAttribute(), c.Attr) << c.Text;
    }
    // An empty line is at its end straight after SetLine, with no call to Next. Callers must
    // expect a null attribute there.
    H.SetLine("", 0);
    EXPECT_TRUE(H.GetEol());
    EXPECT_EQ(H.GetTokenKind(), tkEndOfLine);
    EXPECT_EQ(H.GetTokenAttribute(), nullptr);
}

TEST_F(UnrealScript2, FixedValues) {
    EXPECT_EQ(H.LanguageName(), "UnrealScript2");
    EXPECT_EQ(H.GetDefaultFilter(), "UnrealScript Files (*.uc)|*.uc");
    EXPECT_EQ(H.GetFeatureBits(), 6u);
    // Roles 0 to 2 map to an attribute. An index outside them, negative ones included, gives null
    // instead of failing.
    EXPECT_EQ(H.GetRoleAttribute(0), H.SpaceAttri);
    EXPECT_EQ(H.GetRoleAttribute(1), H.CommentAttri);
    EXPECT_EQ(H.GetRoleAttribute(2), H.KeyAttri);
    EXPECT_EQ(H.GetRoleAttribute(3), nullptr);
    EXPECT_EQ(H.GetRoleAttribute(-1), nullptr);
    TIdentChars chars = H.IdentChars();
    std::string in;
    // Collects the set in byte order, which is why the expected string runs from the dollar sign
    // over digits, capitals and underscore to small letters. The dollar sign belongs in it because
    // the scanner accepts it in identifiers.
    for (int c = 0; c < 256; ++c)
        if (chars.Contains((unsigned char)c))
            in += char(c);
    EXPECT_EQ(in, "$0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
    // The range has not been touched in this test, so this is the state a new parser starts in.
    EXPECT_EQ(H.GetRange(), R(rsNormal));
    for (int i = 0; i < H.AttributeCount(); ++i) {
        EXPECT_EQ(H.Attribute(i)->GetForeground(), clWindowText);
        EXPECT_EQ(H.Attribute(i)->GetBackground(), clWindow);
    }
}

// Exporting is a loop of SetExportLine followed by one ExportToken per token. The expected list
// also fixes the two flags passed along: the first is set for line comments, strings and symbols,
// but not for document comments, and the second for blanks.
TEST_F(UnrealScript2, ExportHandsOverEveryTokenButUnknownOnes) {
    TRecordingExporter exporter;
    H.SetExporter(&exporter);
    H.ResetRange();
    H.SetExportLine("/** d */ // c");
    // The line has three tokens but gets four calls. Passing the last token records an empty entry
    // without attribute, and the extra call records another, hence two such entries in the list.
    for (int i = 0; i < 4; ++i)
        H.ExportToken();
    H.SetExportLine("x if 1 \"s\" ; # \\");
    // Thirteen calls for thirteen tokens. The last one is the backslash, which adds nothing
    // itself, but the line end behind it still leaves one empty entry.
    for (int i = 0; i < 13; ++i)
        H.ExportToken();
    auto* h = &H;
    std::vector<TExported> expected = {
        {"/** d */", h->DocumentAttri, false, false},
        {" ", h->SpaceAttri, false, true},
        {"// c", h->CommentAttri, true, false},
        {"", nullptr, false, false},
        {"", nullptr, false, false},
        {"x", h->IdentifierAttri, false, false},
        {" ", h->SpaceAttri, false, true},
        {"if", h->KeyAttri, false, false},
        {" ", h->SpaceAttri, false, true},
        {"1", h->NumberAttri, false, false},
        {" ", h->SpaceAttri, false, true},
        {"\"s\"", h->StringAttri, true, false},
        {" ", h->SpaceAttri, false, true},
        {";", h->SymbolAttri, true, false},
        {" ", h->SpaceAttri, false, true},
        {"#", h->InvalidAttri, false, false},
        {" ", h->SpaceAttri, false, true},
        {"", nullptr, false, false},
    };
    // the backslash (unknown) is not handed over
    EXPECT_EQ(exporter.Tokens, expected);
    // Without an exporter the tokens are still scanned.
    H.SetExporter(nullptr);
    // SetExportLine on its own scans up to the first token, so "a" can be read without a call to
    // ExportToken.
    H.SetExportLine("a b");
    EXPECT_EQ(H.GetToken(), "a");
}

TEST_F(UnrealScript2, ScanningDoesNotReuseTheCallersText) {
    // The scanner keeps its own copy: the caller's string may go away after SetLine.
    H.ResetRange();
    // The argument is a temporary that is destroyed at the end of this statement, before any of
    // the calls below.
    H.SetLine(std::string("first second"), 0);
    // SetLine stands on "first" at 0. The first call moves to the blank at 5, the second to
    // "second" at 6.
    H.Next();
    H.Next();
    EXPECT_EQ(H.GetToken(), "second");
    EXPECT_EQ(H.GetTokenPos(), 6);
}
