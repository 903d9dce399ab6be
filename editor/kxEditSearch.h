// The editor's search engine: every occurrence of a pattern in one line of text, found by a
// skip-table scan that compares characters through a folding table, optionally ignoring case
// and optionally only at whole words. The search flags of the editor's search and replace
// live here too, so that the window can build them without the editor's header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Classes.h"

// One bit each, in this order: the set fits one byte.
enum TkxSearchFlag {
    srfMatchCase,
    srfWholeWord,
    srfBackward,
    srfEntireText,
    srfSelectionOnly,
    srfReplace,
    srfReplaceAll,
    srfPrompt
};
using TkxSearchFlags = TSet<TkxSearchFlag>;

// The tables every engine shares, made for the document code page (and made anew when it
// changes): the folding of each character in either case mode, and whether it delimits a
// word (it is not a letter or digit, so '_' and all punctuation delimit words).
const uint8_t* CaseFoldTable(bool CaseSensitive);
const bool* WordDelimiters();

class TkxEditSearch : public TObject {
public:
    TkxEditSearch();
    std::string ClassName() const override { return "TkxEditSearch"; }

    const std::string& GetPattern() const { return FPattern; }
    // Raises Exception("Pattern is empty") for an empty pattern.
    void SetPattern(const std::string& Value);
    bool GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    bool GetWholeWordsOnly() const { return FWholeWordsOnly; }
    void SetWholeWordsOnly(bool Value) { FWholeWordsOnly = Value; }

    // Finds every match in Text (they do not overlap) and keeps their start columns; returns
    // how many there are.
    // Nothing past the end of Text is read, so a view into a larger block will do.
    int CollectMatches(std::string_view Text);
    // The 1-based column of the first match in Text, or 0. Text must live while NextMatch
    // goes on searching it.
    int FirstMatch(std::string_view Text);
    // The column of the next match after the last one found, or 0 at the end of the text.
    int NextMatch();

    // The 0-based offset in Text of the first place where the pattern stands, compared
    // through the folding alone: whole words and double-byte characters are not looked at,
    // so every match stands at such a place, though not every such place is a match. -1
    // when there is none.
    // For picking out, in many lines at once, the few that may hold a match.
    ptrdiff_t FirstCandidate(std::string_view Text);

    // The Index-th (0-based) column kept by CollectMatches, 0 when out of range.
    int Match(int Index) const;
    int MatchCount() const { return int(FMatches.size()); }
    // Text was replaced at column Position: every kept column after it moves left by Delta.
    void ShiftMatches(int Position, int Delta);

protected:
    // Whether the window that ends at FScan stands alone: no letter or digit just before it
    // or just after it.
    virtual bool IsWholeWordMatch();

    // Offset from FTextStart of the last character of the window being tested (-1 before
    // the first window).
    ptrdiff_t FScan = -1;
    const char* FTextStart = nullptr;
    std::string FPattern;
    int FTextLength = 0;
    // How far to move on after a failed full comparison: to the next place in the pattern
    // that holds its last character again.
    int FRecheckDistance = 0;
    int FPatternLength = 0;
    // The distance from a window's end to the next window's end, by the character just
    // after the window (through the folding).
    std::array<int32_t, 256> FSkipTable{};
    // By a window's last character and the one after it (Last | After << 8): set where a full
    // step past the window could miss a match, because the window may match (Last folds to
    // the pattern's last character), the next window may begin with After, or the two stand
    // side by side in the pattern.
    std::array<uint64_t, 1024> FPairStops{};
    bool FCaseSensitive = false;
    bool FWholeWordsOnly = false;
    std::vector<int> FMatches;

private:
    void PreparePattern();
    void PreparePairStops();
    // Takes Text as the text to search; false when it is too short for the pattern.
    bool StartText(std::string_view Text);
    // The scan from the window after the last one found: the next match's column, or 0.
    // AllRules off, a window whose characters match is a match.
    template <bool AllRules> int ScanOn();
    // The full comparison of the window that ends at End, and the tests of a match that
    // follow it; out of the scan's way.
    template <bool AllRules> [[gnu::noinline]] bool Accepts(ptrdiff_t End);
    bool WindowMatches(ptrdiff_t End) const;
    // Double-byte code pages: a match must not begin or end inside a character, and the
    // trail bytes of the pattern's characters are not case-folded.
    bool KeepsCharactersWhole(ptrdiff_t Start);
    void MarkTrailBytes();

    const uint8_t* FFold;
    // The pattern through FFold.
    std::string FFolded;
    // The code page the tables above were made for.
    int FCodePage = 0;
    // Double-byte code pages only: the offsets of the pattern's trail bytes, whether its last
    // character is cut short, and the character starts met so far in the text.
    bool FDoubleByte = false;
    std::vector<int> FTrailBytes;
    bool FPatternCutShort = false;
    ptrdiff_t FCharStart = 0;
    ptrdiff_t FPrevCharStart = -1;
};
