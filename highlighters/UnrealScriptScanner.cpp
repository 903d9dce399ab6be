/*
 * Decides whether a run of identifier characters is a keyword, using the sum of its character
 * hashes as an index into a table of candidate words. The constructor points the used slots at
 * rows of a static list. A lookup measures and sums the run in one pass, then compares the
 * candidates exactly, so the hash only narrows the search.
 */
#include "highlighters/UnrealScriptScanner.h"

#include <cstring>

namespace {

// Each Hash must equal its words' letter sum: "if" gives 10 + 7 = 17. Words with equal sums must
// share a row, as a later row with the same Hash would replace the earlier one.
constexpr TUnrealScriptKeywords KeywordRows[] = {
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

TUnrealScriptKeywordTable::TUnrealScriptKeywordTable(const TUnrealScriptCharTables& Tables)
    : FTables(Tables) {
    for (auto& test : FTests)
        test = nullptr;
    for (const TUnrealScriptKeywords& row : KeywordRows)
        FTests[row.Hash] = &row;
}

int TUnrealScriptKeywordTable::HashIdent(const std::string& Line, int Start, int& Length) const {
    // The sum stops growing once no keyword can match, so a long run cannot overflow it.
    int sum = 0;
    Length = 0;
    // Length counts on after the sum stops, because IdentProc advances by it. Digits and
    // underscores add 0, so "if_1" also sums to 17 and is left to the exact comparison.
    for (unsigned char c = Line[size_t(Start)]; FTables.IsIdentChar[c];
         c = Line[size_t(Start + ++Length)])
        if (sum < Size)
            sum += FTables.CharHash[c];
    return sum;
}

// Word[Length] is read only after Length characters matched, so it lies no further than the word's
// NUL.
bool TUnrealScriptKeywordTable::MatchesKeyword(const std::string& Line, int Start, int Length,
                                               const char* Word) {
    // The comparison stops at the keyword's end, so no keyword is measured first.
    return std::strncmp(Word, Line.data() + Start, size_t(Length)) == 0 && Word[Length] == '\0';
}

bool TUnrealScriptKeywordTable::IsKeyword(const std::string& Line, int Start, int& Length) const {
    int hash = HashIdent(Line, Start, Length);
    // The size test must come first, as it keeps the index inside FTests.
    if (hash >= Size || !FTests[hash])
        return false;
    for (const char* word : FTests[hash]->Words)
        if (word && MatchesKeyword(Line, Start, Length, word))
            return true;
    return false;
}

// Unlike HashIdent, this sum has no cap and can exceed Size.
int TUnrealScriptKeywordTable::Hash(const std::string& Word) const {
    int sum = 0;
    for (unsigned char c : Word)
        sum += FTables.CharHash[c];
    return sum;
}
