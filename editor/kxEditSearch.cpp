#include "editor/kxEditSearch.h"

#include <bitset>

#include "platform/CodePage.h"
#include "platform/SysUtils.h"

namespace {

struct TSearchTables {
    int CodePage = 0;
    std::array<uint8_t, 256> Identity{};
    std::array<uint8_t, 256> Lower{};
    std::array<bool, 256> Delimiters{};
};

// A letter or a digit: a character that is part of a word. Double-byte characters are
// given as (Lead << 8) | Trail.
bool IsAlphaNumeric(unsigned Char) {
    return (CharType3(Char) & C3_ALPHA) != 0 || (Char >= '0' && Char <= '9');
}

void FillTables(TSearchTables& Tables) {
    for (unsigned c = 0; c < 256; ++c) {
        Tables.Identity[c] = uint8_t(c);
        Tables.Lower[c] = CharLowerByte(uint8_t(c));
        Tables.Delimiters[c] = !IsAlphaNumeric(c);
    }
    Tables.CodePage = GetACP();
}

TSearchTables& Tables() {
    static TSearchTables tables;
    if (tables.CodePage != GetACP())
        FillTables(tables);
    return tables;
}

} // namespace

const uint8_t* CaseFoldTable(bool CaseSensitive) {
    TSearchTables& tables = Tables();
    return CaseSensitive ? tables.Identity.data() : tables.Lower.data();
}

const bool* WordDelimiters() {
    return Tables().Delimiters.data();
}

TkxEditSearch::TkxEditSearch() : FFold(CaseFoldTable(false)), FCodePage(GetACP()) {}

void TkxEditSearch::SetPattern(const std::string& Value) {
    if (Value.empty())
        throw Exception("Pattern is empty");
    if (Value == FPattern)
        return;
    FPattern = Value;
    PreparePattern();
}

void TkxEditSearch::SetCaseSensitive(bool Value) {
    if (Value == FCaseSensitive)
        return;
    FCaseSensitive = Value;
    PreparePattern();
}

// The skip table and recheck distance follow the folding in force, so they are made anew
// with every pattern, case mode and code page.
void TkxEditSearch::PreparePattern() {
    FFold = CaseFoldTable(FCaseSensitive);
    FCodePage = GetACP();
    FPatternLength = int(FPattern.size());
    if (FPatternLength == 0)
        return;
    FFolded.resize(FPattern.size());
    for (size_t i = 0; i < FPattern.size(); ++i)
        FFolded[i] = char(FFold[uint8_t(FPattern[i])]);

    // The last occurrence of a character in the pattern decides its skip. The table is
    // looked up by the text's own character: every character that folds to a pattern
    // character gets its skip, which spares the scan a folding step.
    const int m = FPatternLength;
    std::array<int32_t, 256> folded;
    folded.fill(m + 1);
    for (int i = 1; i <= m; ++i)
        folded[uint8_t(FFolded[size_t(i - 1)])] = m + 1 - i;
    for (unsigned c = 0; c < 256; ++c)
        FSkipTable[c] = folded[FFold[c]];

    PreparePairStops();

    FRecheckDistance = m;
    for (int d = 1; d < m; ++d)
        if (FFolded[size_t(m - 1 - d)] == FFolded[size_t(m - 1)]) {
            FRecheckDistance = d;
            break;
        }
    MarkTrailBytes();
}

void TkxEditSearch::PreparePairStops() {
    const auto* pattern = reinterpret_cast<const uint8_t*>(FFolded.data());
    const unsigned m = unsigned(FPatternLength);
    const uint8_t first = pattern[0], last = pattern[m - 1];
    std::bitset<65536> neighbours;
    for (unsigned i = 0; i + 1 < m; ++i)
        neighbours.set(pattern[i] | unsigned(pattern[i + 1]) << 8);
    FPairStops.fill(0);
    for (unsigned pair = 0; pair < 65536; ++pair) {
        uint8_t x = FFold[pair & 255], y = FFold[pair >> 8];
        if (x == last || y == first || neighbours[x | unsigned(y) << 8])
            FPairStops[pair >> 6] |= uint64_t(1) << (pair & 63);
    }
}

void TkxEditSearch::MarkTrailBytes() {
    FTrailBytes.clear();
    FPatternCutShort = false;
    FDoubleByte = CodePageHasLeadBytes();
    if (!FDoubleByte)
        return;
    for (int i = 0; i < FPatternLength; ++i) {
        if (!IsDBCSLeadByte(uint8_t(FPattern[size_t(i)])))
            continue;
        if (i + 1 == FPatternLength)
            FPatternCutShort = true;
        else
            FTrailBytes.push_back(++i);
    }
}

// The scan is written out in each of its callers, so that a line without matches costs one
// call. Where its loop falls against the cache lines moves its speed by a fifth, so the
// callers that hold it start on a line of their own.
[[gnu::aligned(64)]] int TkxEditSearch::CollectMatches(std::string_view Text) {
    FMatches.clear();
    if (!StartText(Text))
        return 0;
    for (int column = ScanOn<true>(); column > 0; column = ScanOn<true>())
        FMatches.push_back(column);
    return int(FMatches.size());
}

int TkxEditSearch::FirstMatch(std::string_view Text) {
    return StartText(Text) ? ScanOn<true>() : 0;
}

int TkxEditSearch::NextMatch() {
    return ScanOn<true>();
}

[[gnu::aligned(64)]] ptrdiff_t TkxEditSearch::FirstCandidate(std::string_view Text) {
    return StartText(Text) ? ptrdiff_t(ScanOn<false>()) - 1 : -1;
}

inline bool TkxEditSearch::StartText(std::string_view Text) {
    if (FPatternLength == 0)
        throw Exception("Pattern is empty");
    if (FCodePage != GetACP())
        PreparePattern();
    FTextStart = Text.data();
    FTextLength = int(Text.size());
    FScan = -1;
    FCharStart = 0;
    FPrevCharStart = -1;
    if (FTextLength >= FPatternLength)
        return true;
    FScan = FTextLength;
    return false;
}

template <bool AllRules> [[gnu::always_inline]] inline int TkxEditSearch::ScanOn() {
    const ptrdiff_t m = FPatternLength;
    if (m == 0)
        return 0;
    const auto* text = reinterpret_cast<const uint8_t*>(FTextStart);
    const ptrdiff_t stop = FTextLength;
    const uint8_t* fold = FFold;
    const int32_t* skip = FSkipTable.data();
    const uint8_t last = uint8_t(FFolded[size_t(m - 1)]);
    const uint64_t* pairStops = FPairStops.data();
    const ptrdiff_t full = m + 1;
    ptrdiff_t scan = FScan + m;
    while (scan < stop) {
        if (scan + 1 == stop) {
            // The last window: only the end of the text follows it.
            if (fold[text[scan]] == last && Accepts<AllRules>(scan))
                return int(scan - m + 2);
            break;
        }
        // Where a window and the character after it leave a full step certain, the next
        // window ends that far on whatever the text holds, so the scan runs ahead of its
        // loads.
        bool atEnd = false;
        for (;;) {
            unsigned pair = text[scan] | unsigned(text[scan + 1]) << 8;
            if ((pairStops[pair >> 6] >> (pair & 63)) & 1)
                break;
            scan += full;
            if (scan + 1 >= stop) {
                atEnd = true;
                break;
            }
        }
        if (atEnd)
            continue;
        if (fold[text[scan]] != last) {
            // The character just after the window says where the next window that can
            // match ends.
            scan += skip[text[scan + 1]];
            continue;
        }
        if (Accepts<AllRules>(scan))
            return int(scan - m + 2);
        // The next window that can match ends where the pattern holds its last character
        // again; at the end of the text no window fits any more.
        const ptrdiff_t probe = scan + FRecheckDistance;
        if (probe >= stop)
            break;
        scan = probe + skip[text[probe]] - 1;
    }
    FScan = FTextLength;
    return 0;
}

template <bool AllRules> bool TkxEditSearch::Accepts(ptrdiff_t End) {
    if (!WindowMatches(End))
        return false;
    FScan = End;
    if constexpr (AllRules)
        return (!FDoubleByte || KeepsCharactersWhole(End - FPatternLength + 1)) &&
               (!FWholeWordsOnly || IsWholeWordMatch());
    else
        return true;
}

bool TkxEditSearch::WindowMatches(ptrdiff_t End) const {
    const auto* window = reinterpret_cast<const uint8_t*>(FTextStart) + End - FPatternLength + 1;
    const auto* pattern = reinterpret_cast<const uint8_t*>(FFolded.data());
    for (int i = 0; i < FPatternLength - 1; ++i)
        if (FFold[window[i]] != pattern[i])
            return false;
    return true;
}

bool TkxEditSearch::KeepsCharactersWhole(ptrdiff_t Start) {
    // Matches come in ascending order, so the walk over the character starts goes on from
    // where the last one stopped.
    const auto* text = reinterpret_cast<const uint8_t*>(FTextStart);
    while (FCharStart < Start) {
        FPrevCharStart = FCharStart;
        bool pair = IsDBCSLeadByte(text[FCharStart]) && FCharStart + 1 < FTextLength;
        FCharStart += pair ? 2 : 1;
    }
    if (FCharStart != Start)
        return false;
    if (FPatternCutShort && Start + FPatternLength < FTextLength)
        return false;
    for (int i : FTrailBytes)
        if (FTextStart[Start + i] != FPattern[size_t(i)])
            return false;
    return true;
}

bool TkxEditSearch::IsWholeWordMatch() {
    const bool* delimiters = WordDelimiters();
    const auto* text = reinterpret_cast<const uint8_t*>(FTextStart);
    const ptrdiff_t start = FScan - FPatternLength + 1;
    if (start > 0) {
        // In a double-byte code page the character before may be a pair.
        bool pair = FDoubleByte && FPrevCharStart == start - 2;
        unsigned before =
            pair ? (unsigned(text[start - 2]) << 8) | text[start - 1] : text[start - 1];
        if (pair ? IsAlphaNumeric(before) : !delimiters[before])
            return false;
    }
    // The end of the text counts as a delimiter.
    if (FScan + 1 < FTextLength && !delimiters[text[FScan + 1]])
        return false;
    return true;
}

int TkxEditSearch::Match(int Index) const {
    return Index >= 0 && Index < MatchCount() ? FMatches[size_t(Index)] : 0;
}

void TkxEditSearch::ShiftMatches(int Position, int Delta) {
    if (Delta == 0)
        return;
    for (auto it = FMatches.rbegin(); it != FMatches.rend() && *it > Position; ++it)
        *it -= Delta;
}
