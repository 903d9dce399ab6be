// The UnrealScript highlighter with directives: its token rules where they part from the
// other highlighter's, its single range, its attributes and fixed values, and its class.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser.h"
#include "support/UnrealScriptChecks.h"

using enum TUnrealScriptTokenKind;

namespace {

// Kind is a scoped enumeration here, so it does not mix with plain numbers and needs a cast in
// both directions. The unnamed namespace keeps this type and its helpers private to the file.
struct TTok {
    int Pos;
    TUnrealScriptTokenKind Kind;
    std::string Text;
    bool operator==(const TTok&) const = default;
};

// Lets GoogleTest print readable tokens when a comparison fails. KindName works on numbers, hence
// the cast.
std::ostream& operator<<(std::ostream& Out, const TTok& T) {
    return Out << T.Pos << ' ' << UnrealScriptTraits().KindName(int(T.Kind)) << " [" << T.Text
               << ']';
}

// Takes a bare number, because the tests below also feed in values such as 0x1FF that have no
// name.
TkxRange R(uintptr_t Value) {
    return reinterpret_cast<TkxRange>(Value);
}

// Tokens of one line scanned from Start; End gets the range at its end.
std::vector<TTok> Scan(TUnrealScriptParser& H, const std::string& Line, TkxRange Start = nullptr,
                       TkxRange* End = nullptr) {
    std::string error;
    // The default start, a null pointer, stands for range 0, so a call without a range begins in
    // the state of a reset parser.
    TLineScan scan = ScanLine(H, UnrealScriptTraits(), Line, 0, Start, error);
    EXPECT_EQ(error, "") << Line;
    std::vector<TTok> out;
    for (const auto& t : scan.Tokens)
        out.push_back({t.Pos, TUnrealScriptTokenKind(t.Kind), t.Text});
    if (End)
        *End = scan.EndRange;
    return out;
}

// Each test gets its own parser, but the cases within one test share it.
class UnrealScript : public ::testing::Test {
protected:
    TUnrealScriptParser H{nullptr};
};

} // namespace

// Each case is one whole line and lists all its tokens, so a skipped or doubled character shows up
// as a wrong offset. Operators again take the longest listed form, but the list has no ">>>":
// ">>>>>=>>=" falls into ">>" at 0 and 2, ">=" at 4 and ">>=" at 6.
TEST_F(UnrealScript, TokenRules) {
    struct {
        const char* Text;
        std::vector<TTok> Tokens;
    } cases[] = {
        // a directive runs from the number sign to the end of the line, wherever it starts
        {"#exec OBJ LOAD FILE=a.utx // c", {{0, tkDirective, "#exec OBJ LOAD FILE=a.utx // c"}}},
        {"  #", {{0, tkSpace, "  "}, {2, tkDirective, "#"}}},
        {"a;#b \"c", {{0, tkIdentifier, "a"}, {1, tkSymbol, ";"}, {2, tkDirective, "#b \"c"}}},
        {"\"#\" '#'", {{0, tkString, "\"#\""}, {3, tkSpace, " "}, {4, tkString, "'#'"}}},
        // the dollar sign and the question mark are unknown; the dollar ends an identifier
        {"a$b?",
         {{0, tkIdentifier, "a"},
          {1, tkUnknown, "$"},
          {2, tkIdentifier, "b"},
          {3, tkUnknown, "?"}}},
        {"$x1_", {{0, tkUnknown, "$"}, {1, tkIdentifier, "x1_"}}},
        // operators of this highlighter
        {"->::....",
         {{0, tkSymbol, "->"}, {2, tkSymbol, "::"}, {4, tkSymbol, "..."}, {7, tkSymbol, "."}}},
        {"..:", {{0, tkSymbol, "."}, {1, tkSymbol, "."}, {2, tkSymbol, ":"}}},
        {">>>>>=>>=",
         {{0, tkSymbol, ">>"}, {2, tkSymbol, ">>"}, {4, tkSymbol, ">="}, {6, tkSymbol, ">>="}}},
        {"--->-=-",
         {{0, tkSymbol, "--"}, {2, tkSymbol, "->"}, {4, tkSymbol, "-="}, {6, tkSymbol, "-"}}},
        {",@;", {{0, tkSymbol, ","}, {1, tkSymbol, "@"}, {2, tkSymbol, ";"}}},
        {"<<=<<<=<",
         {{0, tkSymbol, "<<="}, {3, tkSymbol, "<<"}, {5, tkSymbol, "<="}, {7, tkSymbol, "<"}}},
        {"&&&=&|||=|",
         {{0, tkSymbol, "&&"},
          {2, tkSymbol, "&="},
          {4, tkSymbol, "&"},
          {5, tkSymbol, "||"},
          {7, tkSymbol, "|="},
          {9, tkSymbol, "|"}}},
        {"\\`\x7F\xFF",
         {{0, tkUnknown, "\\"},
          {1, tkUnknown, "`"},
          {2, tkUnknown, "\x7F"},
          {3, tkUnknown, "\xFF"}}},
        // numbers: no hexadecimal digits but E and F, no minus sign
        {"255u 1.5e3 0xAB",
         {{0, tkNumber, "255u"},
          {4, tkSpace, " "},
          {5, tkNumber, "1.5e3"},
          {10, tkSpace, " "},
          {11, tkNumber, "0x"},
          {13, tkIdentifier, "AB"}}},
        {"3-4 1..2",
         {{0, tkNumber, "3"},
          {1, tkSymbol, "-"},
          {2, tkNumber, "4"},
          {3, tkSpace, " "},
          {4, tkNumber, "1"},
          {5, tkSymbol, "."},
          {6, tkSymbol, "."},
          {7, tkNumber, "2"}}},
        // within a line a string ends at the next double quote, a name at the next apostrophe
        {R"("a\"b)", {{0, tkString, R"("a\")"}, {4, tkIdentifier, "b"}}},
        {R"("""x" "open)",
         {{0, tkString, R"("""x")"}, {5, tkSpace, " "}, {6, tkString, R"("open)"}}},
        {R"('it\'s')", {{0, tkString, R"('it\')"}, {5, tkIdentifier, "s"}, {6, tkString, "'"}}},
        // comments
        {"/*/ x", {{0, tkComment, "/*/"}, {3, tkSpace, " "}, {4, tkIdentifier, "x"}}},
        {"/**/x", {{0, tkComment, "/**/"}, {4, tkIdentifier, "x"}}},
        {"a /* b", {{0, tkIdentifier, "a"}, {1, tkSpace, " "}, {2, tkComment, "/* b"}}},
        {"*/ x",
         {{0, tkSymbol, "*"}, {1, tkSymbol, "/"}, {2, tkSpace, " "}, {3, tkIdentifier, "x"}}},
        {"// a /* b", {{0, tkComment, "// a /* b"}}},
        {"/=/", {{0, tkSymbol, "/="}, {2, tkSymbol, "/"}}},
        // keywords as in the other highlighter, letter case counting
        {"class Class defaultproperties",
         {{0, tkKeyword, "class"},
          {5, tkSpace, " "},
          {6, tkIdentifier, "Class"},
          {11, tkSpace, " "},
          {12, tkKeyword, "defaultproperties"}}},
    };
    // Each scan starts from range 0 by default, so the case with an open comment has no influence
    // on the one after it.
    for (const auto& c : cases)
        EXPECT_EQ(Scan(H, c.Text), c.Tokens) << c.Text;
}

// Tries each reference keyword as it is and with three small changes, to show where a word ends
// and that letter case counts.
TEST_F(UnrealScript, TheSeventyNineKeywordsAndNoNearMiss) {
    const std::vector<std::string>& words = ReferenceKeywords();
    // Fatal, because an empty or shortened list would let the loop below pass without testing
    // much.
    ASSERT_EQ(words.size(), 79u);
    for (const std::string& w : words) {
        std::string capital = w;
        capital[0] = char(capital[0] - 'a' + 'A');
        EXPECT_EQ(Scan(H, w), (std::vector<TTok>{{0, tkKeyword, w}}));
        EXPECT_EQ(Scan(H, capital), (std::vector<TTok>{{0, tkIdentifier, capital}}));
        // An underscore continues the word, so the keyword is lost in a longer identifier.
        EXPECT_EQ(Scan(H, w + "_"), (std::vector<TTok>{{0, tkIdentifier, w + "_"}}));
        // A dollar sign does not continue it: "if$" gives the keyword at 0 and an unknown token at
        // 2, the length of the word.
        EXPECT_EQ(Scan(H, w + "$"),
                  (std::vector<TTok>{{0, tkKeyword, w}, {int(w.size()), tkUnknown, "$"}}));
    }
}

// Block comments do not carry over to the next line in this highlighter. The open one takes the
// rest of its line but leaves range 0.
TEST_F(UnrealScript, AnOpenCommentEndsWithItsLine) {
    TkxRange end;
    EXPECT_EQ(
        Scan(H, "var /* open", R(0), &end),
        (std::vector<TTok>{{0, tkKeyword, "var"}, {3, tkSpace, " "}, {4, tkComment, "/* open"}}));
    EXPECT_EQ(end, R(0));
    EXPECT_EQ(Scan(H, "still */ var", end), (std::vector<TTok>{{0, tkIdentifier, "still"},
                                                               {5, tkSpace, " "},
                                                               {6, tkSymbol, "*"},
                                                               {7, tkSymbol, "/"},
                                                               {8, tkSpace, " "},
                                                               {9, tkKeyword, "var"}}));
}

// The range is a stored byte without influence on the tokens. It comes back as it was given, cut
// to its low byte (0x1FF becomes 0xFF), unless a block comment closes on the line, which sets it
// to 0.
TEST_F(UnrealScript, TheRangeIsKeptButNeverRead) {
    struct {
        uintptr_t Start;
        const char* Text;
        uintptr_t End;
    } cases[] = {
        {0, "a /* b */", 0},
        {1, "a /* b", 1},      // stored, and read back
        {0x1FF, "a b", 0xFF},  // only the low byte is kept
        {2, "a /* b */ c", 0}, // a closed block comment sets 0
        {3, "", 3},
    };
    for (const auto& c : cases) {
        TkxRange end;
        Scan(H, c.Text, R(c.Start), &end);
        EXPECT_EQ(end, R(c.End)) << c.Start << " " << c.Text;
    }
    // Holds a stray closing pair, a closed comment and an open one, the places where a range that
    // was read would change the result. Each start value must give the same tokens as 0.
    const std::string text = "*/ a /* b */ c /* d";
    for (uintptr_t start : {1, 2, 3, 0x1FF})
        EXPECT_EQ(Scan(H, text, R(start)), Scan(H, text, R(0))) << start;
    // Sets a value other than 0 first, so that the reset has something to undo.
    H.SetRange(R(5));
    H.ResetRange();
    EXPECT_EQ(H.GetRange(), R(0));
}

// Since this highlighter leaves range 0 even after an open comment, an edit cannot alter how the
// following line starts. The editor may thus stop after the changed line.
TEST_F(UnrealScript, TheEditorStoresZeroForEveryLineAndScansOnlyTheChangedOne) {
    // Records the line numbers the editor asks for. The override must still call the base class,
    // or no line would be scanned and the ranges would prove nothing.
    struct TCounting : TUnrealScriptParser {
        TCounting() : TUnrealScriptParser(nullptr) {}
        void SetLine(const std::string& NewValue, int LineNumber) override {
            Scanned.push_back(LineNumber);
            TUnrealScriptParser::SetLine(NewValue, LineNumber);
        }
        std::vector<int> Scanned;
    } parser;
    // Declared after the parser and thus destroyed before it, so the highlighter outlives the
    // editor that points to it.
    TkxCustomEdit edit(nullptr);
    edit.SetHighLighter(&parser);
    edit.SetText("class A;\r\n/* open\r\nvar int B;\r\n/** doc\r\n*/ var int C;\r\nlast");
    // Drops the lines scanned while the text was loaded, leaving only those caused by the edit
    // below.
    parser.Scanned.clear();
    // Indexes count from 0, so this replaces the second line, and the record must hold just the
    // number 1.
    edit.Lines()->Put(1, "/* still open, and now /*");
    EXPECT_EQ(parser.Scanned, (std::vector<int>{1})) << "the next line's start is unchanged";
    edit.Lines()->Insert(2, "/* inserted");
    // The object kept with each line is its range. The text now has seven lines, several with open
    // comments, and none of them may store anything but 0.
    for (int i = 0; i < edit.LineCount(); ++i)
        EXPECT_EQ(edit.Lines()->GetObject(i), R(0)) << "line " << i + 1;
    edit.SetHighLighter(nullptr);
}

// Unknown characters such as the dollar sign and byte 0xFF share the attribute of identifiers. No
// reset is needed between the cases, because the range does not affect scanning.
TEST_F(UnrealScript, TokenAttributes) {
    struct {
        const char* Text;
        TkxHighLightAttributes* Attr;
    } cases[] = {
        {"// c", H.CommentAttri},    {"#d", H.DirectiveAttri}, {"id", H.IdentifierAttri},
        {"if", H.KeyAttri},          {"12", H.NumberAttri},    {" ", H.SpaceAttri},
        {"'n'", H.StringAttri},      {",", H.SymbolAttri},     {"$", H.IdentifierAttri},
        {"\xFF", H.IdentifierAttri},
    };
    for (const auto& c : cases) {
        H.SetLine(c.Text, 0);
        EXPECT_EQ(H.GetTokenAttribute(), c.Attr) << c.Text;
    }
    H.SetLine("", 0);
    EXPECT_TRUE(H.GetEol());
    // GetTokenKind returns a plain number, and 4 is the one for the end of the line. An empty line
    // is there at once and has no attribute.
    EXPECT_EQ(H.GetTokenKind(), 4);
    EXPECT_EQ(H.GetTokenAttribute(), nullptr);
}

TEST_F(UnrealScript, AttributesAndFixedValues) {
    std::string names;
    for (int i = 0; i < H.AttributeCount(); ++i) {
        // Joins the names with commas, so one comparison checks their number, spelling and order.
        // The order is alphabetical, and callers that use an index depend on it: 0 is the
        // identifier attribute, although its name is "Assembler", and 2 the directive one.
        names += (i ? "," : "") + H.Attribute(i)->Name();
        EXPECT_EQ(H.Attribute(i)->GetForeground(), clWindowText);
        EXPECT_EQ(H.Attribute(i)->GetBackground(), clWindow);
        EXPECT_TRUE(H.Attribute(i)->GetStyle().Empty());
    }
    EXPECT_EQ(names, "Assembler,Comment,Directive,Number,Reserved word,Space,String,Symbol");
    EXPECT_EQ(H.Attribute(0), H.IdentifierAttri);
    EXPECT_EQ(H.Attribute(2), H.DirectiveAttri);
    EXPECT_EQ(H.LanguageName(), "UnrealScript");
    EXPECT_EQ(H.GetDefaultFilter(), "UnrealScript Files (*.uc)|*.uc");
    EXPECT_EQ(H.GetFeatureBits(), 6u);
    EXPECT_EQ(H.GetRoleAttribute(0), H.SpaceAttri);
    EXPECT_EQ(H.GetRoleAttribute(1), H.CommentAttri);
    EXPECT_EQ(H.GetRoleAttribute(2), H.KeyAttri);
    EXPECT_EQ(H.GetRoleAttribute(3), nullptr);
    EXPECT_EQ(H.GetRange(), R(0));
    TIdentChars chars = H.IdentChars();
    std::string in;
    // The dollar sign is absent from the result, in line with the scanner, where it ends an
    // identifier.
    for (int c = 0; c < 256; ++c)
        if (chars.Contains((unsigned char)c))
            in += char(c);
    EXPECT_EQ(in, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
}

TEST_F(UnrealScript, ExportHandsOverEveryTokenButUnknownOnes) {
    TRecordingExporter exporter;
    H.SetExporter(&exporter);
    H.SetExportLine("x if 1 'n' ; $ /* c */ #d");
    // The line has 15 tokens and gets 16 calls. The dollar sign adds no entry, which leaves two
    // blanks side by side in the list. Passing the last token adds an empty entry, and the call
    // after it adds one more.
    for (int i = 0; i < 16; ++i)
        H.ExportToken();
    auto* h = &H;
    std::vector<TExported> expected = {
        {"x", h->IdentifierAttri, false, false},
        {" ", h->SpaceAttri, false, true},
        {"if", h->KeyAttri, false, false},
        {" ", h->SpaceAttri, false, true},
        {"1", h->NumberAttri, false, false},
        {" ", h->SpaceAttri, false, true},
        {"'n'", h->StringAttri, true, false},
        {" ", h->SpaceAttri, false, true},
        {";", h->SymbolAttri, true, false},
        {" ", h->SpaceAttri, false, true},
        // the dollar sign (unknown) is not handed over
        {" ", h->SpaceAttri, false, true},
        {"/* c */", h->CommentAttri, true, false},
        {" ", h->SpaceAttri, false, true},
        {"#d", h->DirectiveAttri, false, false},
        {"", nullptr, false, false},
        {"", nullptr, false, false},
    };
    EXPECT_EQ(exporter.Tokens, expected);
    // The parser belongs to the fixture and lives longer than the local exporter, so the pointer
    // is taken back before the exporter goes away.
    H.SetExporter(nullptr);
}

TEST(UnrealScriptClass, IsRegisteredOnceBesideTheOther) {
    // Both units registered themselves at start-up, being linked into this program.
    RegisterUnrealScriptParser();
    // Registering again must change nothing: after the start-up registration and two more calls,
    // the list may still hold the class just once.
    RegisterUnrealScriptParser();
    THighlighterList& list = HighlighterList();
    for (std::string name : {"TUnrealScriptParser", "TUnrealScriptParser2"}) {
        int found = 0;
        // The comparison counts as 1 or 0, so found is the number of entries with that name. A
        // missing class fails the check as well as a doubled one.
        for (int i = 0; i < list.Count(); ++i)
            found += list.Items(i)->ClassName == name;
        EXPECT_EQ(found, 1) << name;
    }
    // Creates the highlighter through its class object, without naming the type in the result. It
    // has no owner, so the unique_ptr must delete it.
    std::unique_ptr<TkxCustomHighLighter> h(TUnrealScriptParser::Class()->Create(nullptr));
    EXPECT_EQ(h->ClassName(), "TUnrealScriptParser");
    EXPECT_EQ(h->LanguageName(), "UnrealScript");
}
