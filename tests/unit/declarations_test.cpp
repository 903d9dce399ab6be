// The declaration reader: what an outline lists for small sources of every kind, for real
// sources (lists written by hand), and that it lasts through any bytes (the fuzz seeds and
// random buffers, checked as the fuzz target checks them).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "highlighters/UnrealScriptDeclarations.h"
#include "support/DeclarationChecks.h"

namespace fs = std::filesystem;

namespace {

// The corpus may be absent, and the tests that need it then skip; the seeds belong to the source
// tree and must be there.
const fs::path CorpusDir = fs::path(TARVO_CORPUS_DIR) / "uc";
const fs::path SeedDir = fs::path(TARVO_SOURCE_DIR) / "tests/fuzz/declarations_seeds";

// Binary mode keeps carriage returns and zero bytes as they are. A file that cannot be opened
// gives an empty string and no error, so callers with a fixed path check first that it exists.
std::string ReadFile(const fs::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One line per declaration: its line, two blanks per level, the outline's text.
std::vector<std::string> Outline(const std::string& Source) {
    // Depth 2 gives four blanks after the one that follows the line number, as in "10     var byte
    // B" for a member of a structure inside a structure.
    std::vector<std::string> out;
    for (const TUnrealScriptDeclaration& d : ReadDeclarations(SplitDeclarationLines(Source)))
        out.push_back(std::to_string(d.Line) + " " + std::string(size_t(d.Depth) * 2, ' ') +
                      DeclarationText(d));
    return out;
}

// One source and the rows Outline must give for it. Name is also the last part of the test's name,
// so it has to be unique and made of letters, digits and underscores.
struct TOutlineCase {
    const char* Name;
    const char* Source;
    std::vector<std::string> Expected;
};

// gtest finds this by the type of its argument and prints the name; without it a failed case would
// be shown as raw bytes.
void PrintTo(const TOutlineCase& C, std::ostream* Out) {
    *Out << C.Name;
}

const TOutlineCase OutlineCases[] = {
    {"ClassHeaderInAnyCase",
     "Class Pawn Extends Engine.Actor Within Controller\n"
     "    Native Config(User) Abstract;\n",
     {"1 class Pawn extends Engine.Actor within Controller Native Config(User) Abstract"}},
    {"ConstantsAndVariables",
     "class A extends Object;\n"
     "const MaxHealth = 100;\n"
     "CONST Greeting = \"hello; world\";\n"
     "var int Health, Armor[4], Shield;\n"
     "var() config array<class<Actor> > Kinds;\n"
     "var(Display) private const localized string Title<ToolTip=Shown on top>;\n"
     "Var Object.Vector Where;\n",
     {"1 class A extends Object", "2 const MaxHealth = 100", "3 const Greeting = \"hello; world\"",
      "4 var int Health", "4 var int Armor", "4 var int Shield", "5 var array<class<Actor>> Kinds",
      "6 var string Title", "7 var Object.Vector Where"}},
    {"EnumerationsAndStructures",
     "enum EPhysics\n{\n  PHYS_None,\n  PHYS_Walking<DisplayName=Walk>,\n  PHYS_Falling\n};\n"
     "struct native export Outer extends Base\n{\n"
     "  var float X, Y;\n"
     "  struct Inner { var byte B; };\n"
     "  var Inner In;\n"
     "  structdefaultproperties { X=1.0 }\n"
     "  structcpptext { void F() { int i; } }\n"
     "};\n"
     "var enum ERole { ROLE_None, ROLE_Authority } Role;\n"
     "var struct Pair { var int A; } P;\n",
     {"1 enum EPhysics", "3   PHYS_None", "4   PHYS_Walking", "5   PHYS_Falling",
      "7 native export struct Outer extends Base", "9   var float X", "9   var float Y",
      "10   struct Inner", "10     var byte B", "11   var Inner In", "12   structdefaultproperties",
      "13   structcpptext", "15 enum ERole", "15   ROLE_None", "15   ROLE_Authority",
      "15 var ERole Role", "16 struct Pair", "16   var int A", "16 var Pair P"}},
    {"FunctionsWithModifiersAndParameters",
     "simulated function PostBeginPlay()\n{\n  local int var1;\n  if (x) { y(); }\n}\n"
     "native(256) static final function float Sqrt(float A);\n"
     "EVENT Touch( Actor Other ) { }\n"
     "Function array<int> Pick(optional out array<int> From, coerce string S)\n{ }\n"
     "native(130) static final operator(20) bool == (int A, int B);\n"
     "static final preoperator int ++ (out int A);\n"
     "delegate OnDone(bool bOk);\n"
     "final function bool IsReady() const;\n"
     "function Later() {}\n",
     {"1 simulated function PostBeginPlay()",
      "6 native(256) static final function float Sqrt(float A)", "7 event Touch(Actor Other)",
      "8 function array<int> Pick(optional out array<int> From, coerce string S)",
      "10 native(130) static final operator(20) bool ==(int A, int B)",
      "11 static final preoperator int ++(out int A)", "12 delegate OnDone(bool bOk)",
      "13 final function bool IsReady()", "14 function Later()"}},
    {"StatesWithFunctionsAndLabels",
     "auto simulated state Idle extends Waiting\n{\n"
     "  ignores Bump, Touch;\n"
     "  function Timer() { switch (x) { case 1: break; default: } }\n"
     "Begin:\n"
     "  Sleep(1.0);\n"
     "  if (bReady) { goto 'Done'; }\n"
     "Done:\n"
     "  GotoState('Idle');\n"
     "}\n"
     "State() Editable {}\n"
     "function AfterStates();\n",
     {"1 auto simulated state Idle extends Waiting", "4   function Timer()",
      "5   Begin:", "8   Done:", "11 state Editable", "12 function AfterStates()"}},
    {"BlocksWithoutNames",
     "replication\n{\n  reliable if (Role == ROLE_Authority)\n    Health;\n}\n"
     "cpptext\n{\n  void Tick(float D) { if (a) { b(); } }\n}\n"
     "DefaultProperties\n{\n  Begin Object Class=Foo Name=F\n  End Object\n"
     "  Text=\"function Fake() {\"\n  Tag='}'\n}\n"
     "function AfterBlocks();\n",
     {"1 replication", "6 cpptext", "10 DefaultProperties", "17 function AfterBlocks()"}},
    {"NothingFromCommentsStringsOrDirectives",
     "// function InLineComment();\n"
     "/* var int InBlock;\n   function StillInBlock();\n*/\n"
     "/** state InDoc {} */\n"
     "#exec Texture Import File=a.pcx Name=A\n"
     "`define MACRO function InMacro();\n"
     "`include(Other.uci)\n"
     "function Real(string S) { S = \"function InString();\"; }\n",
     {"9 function Real(string S)"}},
    {"BodiesEndAtTheirBraceOnlyOutsideCommentsStringsAndDirectives",
     "function A()\n{\n"
     "  s = \"}\"; n = '}'; // }\n"
     "  x = 1; /* } */ if (b) { c(); } /* {\n"
     "  } still comment */ }\n"
     "function B() { `log(\"}\"); d = 1; } function C();\n"
     "function D()\n{\n"
     "#if }\n"
     "  t = \"a\\\"}\"; e(); } var int AfterD;\n"
     "function E() { { } /** } */ } var int AfterE;\n",
     {"1 function A()", "6 function B()", "6 function C()", "7 function D()", "10 var int AfterD",
      "11 function E()", "11 var int AfterE"}},
    {"BrokenSourcesKeepWhatCanBeRead",
     "class Broken extends Object\n"
     "var int NoSemicolonBefore;\n"
     "function Unclosed(int A\n"
     "function Next();\n"
     "enum EOpen { A, B\n"
     "var int AfterEnum;\n",
     {"1 class Broken extends Object", "2 var int NoSemicolonBefore", "3 function Unclosed(int A)",
      "4 function Next()", "5 enum EOpen", "5   A", "5   B", "6 var int AfterEnum"}},
};

class DeclarationOutline : public testing::TestWithParam<TOutlineCase> {};

TEST_P(DeclarationOutline, ListsWhatTheSourceDeclares) {
    EXPECT_EQ(Outline(GetParam().Source), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, DeclarationOutline, testing::ValuesIn(OutlineCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Declarations, FieldsOfAFunctionAndWhereItsNameStands) {
    TDeclarationList list = ReadDeclarations(SplitDeclarationLines(
        "class A extends B within C;\n\tsimulated event int Hit(Actor Other, optional int N);\n"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Extends, "B");
    EXPECT_EQ(list[0].Within, "C");
    const TUnrealScriptDeclaration& f = list[1];
    EXPECT_EQ(f.Kind, dkEvent);
    EXPECT_EQ(f.Name, "Hit");
    EXPECT_EQ(f.Type, "int");
    EXPECT_EQ(f.Modifiers, "simulated");
    EXPECT_EQ(f.Params, "Actor Other, optional int N");
    EXPECT_EQ(f.Line, 2);
    // The tab counts as one column: tab 1, simulated 2 to 10, event 12 to 16, int 18 to 20, so Hit
    // starts at 22.
    EXPECT_EQ(f.Column, 22);
    // A class header is no parent: a function after it stands at the top level, which -1 marks.
    EXPECT_EQ(f.Parent, -1);
}

TEST(Declarations, LineBreaksOfEveryKindAndAZeroByte) {
    // The zero is added as a character because a literal would end at it. It ends the text for the
    // reader too: the e after it is in no line.
    std::string text = std::string("a\r\nb\rc\nd") + '\0' + "e\n";
    EXPECT_EQ(SplitDeclarationLines(text), (std::vector<std::string>{"a", "b", "c", "d"}));
    // An empty line inside the text keeps its place, so later line numbers stay right, but the
    // last line break starts no further line.
    EXPECT_EQ(SplitDeclarationLines("x\n\ny\n"), (std::vector<std::string>{"x", "", "y"}));
}

TEST(Declarations, UnicodeFilesAreReadInTheCodePage) {
    // "class A;" in UTF-16, little and big endian, each led by its byte-order mark.
    std::string le("\xFF\xFE"
                   "c\0l\0a\0s\0s\0 \0A\0;\0",
                   18);
    // Eight characters of two bytes and the two-byte mark make 18, given as a length because of
    // the zero bytes. The mark stands in a literal of its own, as in the little-endian text, where
    // its last escape would otherwise take the c that follows as a digit.
    std::string be("\xFE\xFF"
                   "\0c\0l\0a\0s\0s\0 \0A\0;",
                   18);
    EXPECT_EQ(SourceTextOfFile(le), "class A;");
    EXPECT_EQ(SourceTextOfFile(be), "class A;");
    EXPECT_EQ(SourceTextOfFile("class B;"), "class B;");
}

TEST(Declarations, NamesCompareInAnyLetterCase) {
    EXPECT_TRUE(SameUnrealScriptName("PostBeginPlay", "postbeginplay"));
    EXPECT_FALSE(SameUnrealScriptName("Actor", "Actors"));
    EXPECT_FALSE(SameUnrealScriptName("A_B", "A-B"));
}

// Real sources, with the lists written by hand from reading them.
struct TCorpusCase {
    const char* File;
    std::vector<std::string> Expected;
};

const TCorpusCase CorpusCases[] = {
    {"shrimpza_monsterhunt/src/Classes/ClimbZone.uc",
     {"10 class ClimbZone extends ZoneInfo", "14 event ActorEntered(actor Other)",
      "18 event ActorLeaving(actor Other)", "22 defaultproperties"}},
    {"shrimpza_monsterhunt/src/Classes/OSRazorBlade.uc",
     {"11 class OSRazorBlade extends RazorBlade", "13 auto state Flying",
      "14   simulated function HitWall(vector HitNormal, actor Wall)", "21 defaultproperties"}},
    {"tuokri_UnrealScript-FCrypto/Classes/FCryptoEncDec.uc",
     {"27 class FCryptoEncDec extends Object",
      "29 static final function int Dec32LE(const out array<byte> Src, optional int Offset = 0)"}},
    {"InsultingPros_AcediaCore/sources/Logger/LoggerAPI.uc",
     {"26 class LoggerAPI extends AcediaObject config(AcediaSystem)",
      "30 struct LoggerRecord",
      "33   var string name",
      "35   var class<Logger> cls",
      "44 var array<LoggerRecord> allLoggers",
      "48 var array<LoggerRecord> debugLoggers",
      "49 var array<LoggerRecord> infoLoggers",
      "50 var array<LoggerRecord> warningLoggers",
      "51 var array<LoggerRecord> errorLoggers",
      "52 var array<LoggerRecord> fatalLoggers",
      "55 var array<Logger> debugLoggerInstances",
      "56 var array<Logger> infoLoggerInstances",
      "57 var array<Logger> warningLoggerInstances",
      "58 var array<Logger> errorLoggerInstances",
      "59 var array<Logger> fatalLoggerInstances",
      "62 enum LogLevel",
      "66   LOG_None",
      "72   LOG_Debug",
      "77   LOG_Info",
      "83   LOG_Warning",
      "86   LOG_Error",
      "89   LOG_Fatal",
      "94 struct Definition",
      "97   var string m",
      "101   var LogLevel l",
      "103   var LogMessage instance",
      "106 var int TDEBUG",
      "106 var int TINFO",
      "106 var int TWARNING",
      "106 var int TERROR",
      "106 var int TFATAL",
      "106 var int TKFLOG",
      "109 protected function Constructor()",
      "146 public final function LoggerAPI AddLogger(LoggerRecord record, LogLevel messageLevel)",
      "177 private final function AddLoggerTo(LoggerRecord record, out array<Logger> loggers)",
      "227 public final function LogMessage Auto(out Definition definition)",
      "248 public final function LogAtLevel(BaseText message, LogLevel messageLevel)",
      "277 public final function Debug(BaseText message)",
      "291 public final function Info(BaseText message)",
      "305 public final function Warning(BaseText message)",
      "319 public final function Error(BaseText message)",
      "333 public final function Fatal(BaseText message)",
      "341 defaultproperties"}},
};

TEST(DeclarationsOfRealSources, MatchTheListsWrittenByHand) {
    if (!fs::exists(CorpusDir))
        GTEST_SKIP() << "no corpus";
    for (const TCorpusCase& c : CorpusCases) {
        SCOPED_TRACE(c.File);
        fs::path path = CorpusDir / c.File;
        // Once there is a corpus, a missing file is a failure and not a reason to skip.
        ASSERT_TRUE(fs::exists(path));
        // The bytes go in without SourceTextOfFile, so the files listed here cannot be UTF-16: the
        // reader stops at the first zero byte.
        EXPECT_EQ(Outline(ReadFile(path)), c.Expected);
    }
}

TEST(DeclarationsOfRealSources, EveryCorpusFileHoldsTheChecks) {
    if (!fs::exists(CorpusDir))
        GTEST_SKIP() << "no corpus";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(CorpusDir)) {
        // The comparison is exact, so a file ending in .UC is passed over.
        if (entry.path().extension() != ".uc")
            continue;
        std::string bytes = SourceTextOfFile(ReadFile(entry.path()));
        // The check returns what it found wrong as text, and an empty string when all holds.
        std::string error = CheckDeclarationsBytes((const uint8_t*)bytes.data(), bytes.size());
        EXPECT_EQ(error, "") << entry.path();
        // Every real class says what it is first.
        TDeclarationList list = ReadDeclarations(SplitDeclarationLines(bytes));
        // Ends the whole test on an empty list, because the next line reads its first entry.
        ASSERT_FALSE(list.empty()) << entry.path();
        EXPECT_EQ(list[0].Kind, dkClass) << entry.path();
        ++files;
    }
    // Without this a corpus folder with no sources in it would pass.
    EXPECT_GT(files, 0);
}

TEST(DeclarationsFuzzSeeds, HoldTheChecks) {
    ASSERT_TRUE(fs::exists(SeedDir));
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(SeedDir)) {
        // Not converted first: the checks have to hold for raw bytes of any kind.
        std::string bytes = ReadFile(entry.path());
        EXPECT_EQ(CheckDeclarationsBytes((const uint8_t*)bytes.data(), bytes.size()), "")
            << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

TEST(DeclarationsFuzzSeeds, RandomBuffersOfDeclarationWordsHoldTheChecks) {
    // Words that begin declarations are mixed in random order with marks that open and close
    // comments, strings, blocks and lists, so unfinished constructs of many kinds turn up.
    const char* const pieces[] = {"class ", "var ", "function ", "state ", "struct ", "enum ", "{",
                                  "}",      "(",    ")",         "<",      ">",       ";",     ",",
                                  ":",      "\n",   "/*",        "*/",     "\"",      "'",     "#",
                                  "`",      "A ",   "int ",      "=",      "[",       "]",     "."};
    // The seed is fixed and the generator's numbers are taken by remainder, without a
    // distribution, so the same 400 buffers are built on each platform. A failure prints its
    // buffer.
    std::mt19937 random(26);
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        int count = int(random() % 200);
        for (int i = 0; i < count; ++i)
            bytes += pieces[random() % std::size(pieces)];
        EXPECT_EQ(CheckDeclarationsBytes((const uint8_t*)bytes.data(), bytes.size()), "") << bytes;
    }
}

} // namespace

namespace {

// Compares position, nesting and the outline's text, and stops at the first difference. Why is
// written just when the result is false.
bool SameLists(const TDeclarationList& A, const TDeclarationList& B, std::string& Why) {
    if (A.size() != B.size()) {
        Why = std::to_string(A.size()) + " declarations against " + std::to_string(B.size());
        return false;
    }
    for (size_t i = 0; i < A.size(); ++i)
        if (A[i].Line != B[i].Line || A[i].Column != B[i].Column || A[i].Parent != B[i].Parent ||
            A[i].Depth != B[i].Depth || DeclarationText(A[i]) != DeclarationText(B[i])) {
            Why = "declaration " + std::to_string(i) + ": " + DeclarationText(A[i]) + " at " +
                  std::to_string(A[i].Line) + " against " + DeclarationText(B[i]) + " at " +
                  std::to_string(B[i].Line);
            return false;
        }
    return true;
}

// Random edits of lines (replaced, put in, taken out), each followed by the update from the
// changed lines, which must give what a whole reading gives.
void CheckUpdatesAgainstWholeReadings(std::vector<std::string> Lines, unsigned Seed, int Rounds) {
    const char* const pieces[] = {"function F();",
                                  "var int V;",
                                  "/*",
                                  "*/",
                                  "{",
                                  "}",
                                  "state S {",
                                  "Begin:",
                                  "struct T { var int A; };",
                                  "",
                                  "enum E { A, B };",
                                  "\"str{\"",
                                  "// c",
                                  "class C extends D;",
                                  "defaultproperties {",
                                  "simulated",
                                  "#exec x"};
    std::mt19937 random(Seed);
    // The same outline is carried through all rounds, each update building on the last, so an
    // error left by one round can also show in a later one.
    TOutline outline = ReadOutline(TVectorDeclarationSource(Lines));
    for (int round = 0; round < Rounds; ++round) {
        int count = int(Lines.size());
        int at = count ? int(random() % size_t(count)) : 0;
        int first = at + 1, last = first, delta = 0;
        std::string line;
        for (int i = int(random() % 3); i >= 0; --i)
            line += std::string(pieces[random() % std::size(pieces)]) + " ";
        switch (random() % 3) {
        case 0: // replaced
            if (count == 0)
                continue;
            Lines[size_t(at)] = line;
            break;
        case 1: // two put in
            Lines.insert(Lines.begin() + at, {line, line});
            last = first + 1;
            delta = 2;
            break;
        default: // taken out
            if (count == 0)
                continue;
            Lines.erase(Lines.begin() + at);
            last = first - 1;
            delta = -1;
            break;
        }
        const TDeclarationList before = outline.List;
        TOutlineSplice splice =
            UpdateOutline(outline, TVectorDeclarationSource(Lines), first, last, delta);
        TOutline whole = ReadOutline(TVectorDeclarationSource(Lines));
        // Outside the splice the declarations are the old ones.
        if (!splice.Whole) {
            // The splice must lie within the old list, or the indexes worked out below would run
            // past its end.
            ASSERT_LE(splice.First + splice.Removed, before.size()) << "round " << round;
            ASSERT_EQ(outline.List.size(), before.size() - splice.Removed + splice.Inserted)
                << "round " << round;
            for (size_t i = 0; i < outline.List.size(); ++i) {
                if (i >= splice.First && i < splice.First + splice.Inserted)
                    continue;
                // With First 4, Removed 2 and Inserted 3, the new entry 7 is the old entry 6: 7 -
                // 3 + 2.
                const size_t old = i < splice.First ? i : i - splice.Inserted + splice.Removed;
                ASSERT_EQ(DeclarationText(outline.List[i]), DeclarationText(before[old]))
                    << "round " << round << ", declaration " << i;
                // Entries after the splice have moved by delta lines, those before it have not
                // moved.
                ASSERT_EQ(outline.List[i].Line - (i < splice.First ? 0 : delta), before[old].Line)
                    << "round " << round << ", declaration " << i;
            }
        }
        std::string why;
        ASSERT_TRUE(SameLists(outline.List, whole.List, why))
            << "round " << round << " at line " << first << ": " << why;
        // The syncs go into the next update with the outline, so they must match even when the
        // list is already right.
        ASSERT_EQ(outline.Syncs, whole.Syncs) << "round " << round;
    }
}

} // namespace

TEST(OutlineUpdates, FromTheChangedLinesGiveWhatAWholeReadingGives) {
    for (const TOutlineCase& c : OutlineCases) {
        SCOPED_TRACE(c.Name);
        // A failed assertion in there returns from that function alone, and the loop goes on with
        // the next source.
        CheckUpdatesAgainstWholeReadings(SplitDeclarationLines(c.Source), 7, 60);
    }
}

TEST(OutlineUpdates, OfARealSourceGiveWhatAWholeReadingGives) {
    if (!fs::exists(CorpusDir))
        GTEST_SKIP() << "no corpus";
    fs::path file = CorpusDir / "shrimpza_monsterhunt/src/Classes/OLEightball.uc";
    // Without the check a missing file would read as empty, and the 1000 rounds would run on a
    // text made of the pieces alone.
    ASSERT_TRUE(fs::exists(file));
    CheckUpdatesAgainstWholeReadings(SplitDeclarationLines(ReadFile(file)), 26, 1000);
}

TEST(OutlineUpdates, ReadOnlyFromThePlaceBeforeTheChange) {
    // A change inside the second function's body: the syncs before it stay, those after
    // it move with the lines put in.
    std::vector<std::string> lines = {"class A;", "function F()", "{", "}", "function G()", "{",
                                      "}",        "var int V;"};
    TOutline outline = ReadOutline(TVectorDeclarationSource(lines));
    ASSERT_EQ(outline.Syncs, (std::vector<TOutline::TSync>{{1, 0}, {2, 1}, {5, 2}, {8, 3}}));
    lines.insert(lines.begin() + 6, "var int InBody;");
    UpdateOutline(outline, TVectorDeclarationSource(lines), 7, 7, 1);
    EXPECT_EQ(outline.Syncs, (std::vector<TOutline::TSync>{{1, 0}, {2, 1}, {5, 2}, {9, 3}}));
    // Still four: a line inside a function's body is not listed, even one that reads like a
    // variable.
    ASSERT_EQ(outline.List.size(), 4u);
    EXPECT_EQ(outline.List[3].Line, 9);
}
