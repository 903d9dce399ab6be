// Small routines used throughout the editor: integer limits, an opaque fill, tab expansion
// for display, character-set scans and a line-end search.
#pragma once

#include <memory>
#include <string>

#include "platform/DeviceContext.h"
#include "platform/Types.h"

inline int IntMax(int A, int B) {
    return A > B ? A : B;
}
inline int IntMin(int A, int B) {
    return A < B ? A : B;
}
// Lo if Value < Lo; otherwise Hi if Value > Hi; otherwise Value.
inline int ClampInt(int Value, int Lo, int Hi) {
    return Value < Lo ? Lo : (Value > Hi ? Hi : Value);
}
inline void SwapInts(int& A, int& B) {
    int t = A;
    A = B;
    B = t;
}

// A new block of Count integers, each set to Value.
std::unique_ptr<int[]> AllocFilledInts(int Count, int Value);

// Fills Rect with the DC's background colour (opaque text output of no characters).
void FillRectOpaque(HDC DC, const TRect& Rect);

// Count := the number of characters before the first tab of S, or its length when there is
// none; true when a tab was found.
bool FindFirstTab(const std::string& S, int& Count);

// Tab expansion for display. Each routine returns S itself when it holds no tab (no copy);
// otherwise it measures the final length, sizes Result once and fills it, and returns
// Result. Columns count from 0 over the result; a tab at column c becomes
// TabWidth - c mod TabWidth spaces (ExpandTabsSingle: always one space).
// ExpandTabsPow2 needs a power-of-two TabWidth; ExpandTabsAny takes any width >= 1.
const std::string& ExpandTabsSingle(const std::string& S, int TabWidth, std::string& Result);
const std::string& ExpandTabsPow2(const std::string& S, int TabWidth, std::string& Result);
const std::string& ExpandTabsAny(const std::string& S, int TabWidth, std::string& Result);
// The same as values, for callers that keep the result.
std::string ExpandTabsSingle(const std::string& S, int TabWidth);
std::string ExpandTabsPow2(const std::string& S, int TabWidth);
std::string ExpandTabsAny(const std::string& S, int TabWidth);

// Text that comes in from outside (other programs, the input method) holds no tab: each one
// becomes TabSpaces spaces wherever it stands, as loading a file turns them, so that a
// column stays one character of the line.
constexpr int TabSpaces = 4;
std::string TabsToSpaces(std::string S);

// True for 2, 4, ..., 65536; false for 0, 1 and everything else.
bool IsPowerOfTwo(int N);

using TExpandTabsProc = const std::string& (*)(const std::string& S, int TabWidth,
                                               std::string& Result);
// ExpandTabsSingle for TabWidth <= 1, ExpandTabsPow2 for a power of two, else ExpandTabsAny.
TExpandTabsProc GetExpandTabsRoutine(int TabWidth);

// Scans over 1-based indexes of S for a character in Chars (any set with
// Contains(unsigned char)). Both give 0 when Start is outside 1..length(S).
// ScanForward: the lowest index >= Start in Chars, or 0 when none comes before the end
// (a character 0 also ends the scan).
template <typename TChars> int ScanForward(const std::string& S, int Start, const TChars& Chars) {
    int len = int(S.size());
    if (Start <= 0 || Start > len)
        return 0;
    for (int i = Start; i <= len; ++i) {
        unsigned char c = static_cast<unsigned char>(S[size_t(i - 1)]);
        if (c == 0)
            return 0;
        if (Chars.Contains(c))
            return i;
    }
    return 0;
}

// ScanBackward: the highest index <= Start in Chars, or 0 when none down to index 1.
template <typename TChars> int ScanBackward(const std::string& S, int Start, const TChars& Chars) {
    if (Start <= 0 || Start > int(S.size()))
        return 0;
    for (int i = Start; i >= 1; --i)
        if (Chars.Contains(static_cast<unsigned char>(S[size_t(i - 1)])))
            return i;
    return 0;
}

// The first character 0, 10 or 13 at or after P; nullptr for nullptr.
const char* FindLineEnd(const char* P);

// Removes the trailing characters of codes 0 to 32 (blanks, tabs included) from S.
void TrimTrailingBlanks(std::string& S);
// The bytes up to ' ' that end S, those TrimTrailingBlanks takes.
size_t TrailingBlankCount(std::string_view S);
std::string WithoutTrailingBlanks(std::string S);
