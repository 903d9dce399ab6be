/*
 * Helpers for text display: integer blocks, an opaque fill, expansion of tabs into spaces, and
 * searches for line ends and trailing blanks. The three tab variants run through one template and
 * differ in the function that gives the next tab stop, which is a template argument and so costs
 * no indirect call per tab. GetExpandTabsRoutine picks the variant for a width, so a caller can
 * choose once and reuse the pointer. No state is kept between calls.
 */
#include "editor/kxSupportProcs.h"

#include <algorithm>
#include <cstring>

// A negative Count gives an empty block, as zero does. The block is made without zeroing because
// the loop writes every element.
std::unique_ptr<int[]> AllocFilledInts(int Count, int Value) {
    size_t n = Count > 0 ? size_t(Count) : 0;
    auto block = std::make_unique_for_overwrite<int[]>(n);
    for (size_t i = 0; i < n; ++i)
        block[i] = Value;
    return block;
}

void FillRectOpaque(HDC DC, const TRect& Rect) {
    DC->ExtTextOut(0, 0, ETO_OPAQUE, &Rect, "", 0, nullptr);
}

bool FindFirstTab(const std::string& S, int& Count) {
    size_t p = S.find('\t');
    Count = int(p == std::string::npos ? S.size() : p);
    return p != std::string::npos;
}

namespace {

// The column after a tab at column Column.
int NextStopPow2(int Column, int TabWidth) {
    // Adding the width and clearing the low bits goes to the next multiple: with width 4, column 5
    // gives 9 & ~3 = 8 and column 8 gives 12, so a tab on a stop still advances a whole width.
    return ((Column + TabWidth) & ~(TabWidth - 1)) & 0x7FFFFFFF;
}

int NextStopAny(int Column, int TabWidth) {
    // With width 3, column 5 gives 5 + 3 - 2 = 6. A width of 0 would divide by zero;
    // GetExpandTabsRoutine sends widths up to 1 to the single-space variant.
    return Column + TabWidth - Column % TabWidth;
}

int NextStopSingle(int Column, int) {
    return Column + 1;
}

// The two passes: measure from the first tab, size the result once, fill it.
template <int (*NextStop)(int, int)>
const std::string& ExpandTabsWith(const std::string& S, int TabWidth, std::string& Result) {
    // S and Result must be different strings, since Result is resized and written while S is still
    // being read.
    int first;
    if (!FindFirstTab(S, first))
        return S;
    // 1. Measure the final length.
    int column = first;
    for (size_t i = size_t(first); i < S.size(); ++i)
        column = S[i] == '\t' ? NextStop(column, TabWidth) : column + 1;
    // 2. One allocation at most (none when Result is large enough already).
    Result.resize(size_t(column));
    // 3. Fill: the part before the first tab, then tabs and the text between them, and the
    //    rest after the last tab in one step.
    char* out = Result.data();
    std::memcpy(out, S.data(), size_t(first));
    column = first;
    size_t i = size_t(first);
    while (i < S.size()) {
        if (S[i] == '\t') {
            // This repeats the steps of the measuring pass, so the fill ends exactly at the size
            // set above.
            int stop = NextStop(column, TabWidth);
            std::memset(out + column, ' ', size_t(stop - column));
            column = stop;
            ++i;
            continue;
        }
        size_t next = S.find('\t', i);
        size_t run = (next == std::string::npos ? S.size() : next) - i;
        std::memcpy(out + column, S.data() + i, run);
        column += int(run);
        i += run;
    }
    return Result;
}

// The value of an expansion: the result moved out, or a copy of the unchanged source.
std::string Owned(const std::string& Expanded, std::string& Result) {
    // Comparing addresses tells whether an expansion took place; S belongs to the caller and must
    // be copied, not moved from.
    if (&Expanded == &Result)
        return std::move(Result);
    return Expanded;
}

} // namespace

const std::string& ExpandTabsSingle(const std::string& S, int TabWidth, std::string& Result) {
    return ExpandTabsWith<NextStopSingle>(S, TabWidth, Result);
}

const std::string& ExpandTabsPow2(const std::string& S, int TabWidth, std::string& Result) {
    return ExpandTabsWith<NextStopPow2>(S, TabWidth, Result);
}

const std::string& ExpandTabsAny(const std::string& S, int TabWidth, std::string& Result) {
    return ExpandTabsWith<NextStopAny>(S, TabWidth, Result);
}

std::string ExpandTabsSingle(const std::string& S, int TabWidth) {
    std::string result;
    return Owned(ExpandTabsSingle(S, TabWidth, result), result);
}

std::string ExpandTabsPow2(const std::string& S, int TabWidth) {
    std::string result;
    return Owned(ExpandTabsPow2(S, TabWidth, result), result);
}

std::string ExpandTabsAny(const std::string& S, int TabWidth) {
    std::string result;
    return Owned(ExpandTabsAny(S, TabWidth, result), result);
}

bool IsPowerOfTwo(int N) {
    int b = 2;
    // b doubles from 2 until it reaches N or the limit: 6 stops at 8 and is refused, 8 stops at 8
    // and is accepted.
    while (b < N && (b = 2 * b) < 65535) {
    }
    return N == b;
}

TExpandTabsProc GetExpandTabsRoutine(int TabWidth) {
    if (TabWidth <= 1)
        return &ExpandTabsSingle;
    if (IsPowerOfTwo(TabWidth))
        return &ExpandTabsPow2;
    return &ExpandTabsAny;
}

std::string TabsToSpaces(std::string S) {
    size_t tabs = size_t(std::count(S.begin(), S.end(), '\t'));
    if (tabs == 0)
        return S;
    std::string result;
    // A tab adds three bytes net, so one tab between two letters reserves 3 + 3 = 6, the final
    // length.
    result.reserve(S.size() + tabs * (TabSpaces - 1));
    for (char c : S) {
        if (c == '\t')
            result.append(size_t(TabSpaces), ' ');
        else
            result += c;
    }
    return result;
}

const char* FindLineEnd(const char* P) {
    if (!P)
        return nullptr;
    while (*P != 0 && *P != 10 && *P != 13)
        ++P;
    return P;
}

void TrimTrailingBlanks(std::string& S) {
    size_t keep = S.size();
    // Without the unsigned cast, bytes from 128 up could compare as negative and be trimmed as
    // blanks.
    while (keep > 0 && static_cast<unsigned char>(S[keep - 1]) <= ' ')
        --keep;
    S.resize(keep);
}

size_t TrailingBlankCount(std::string_view S) {
    size_t n = S.size();
    while (n > 0 && static_cast<unsigned char>(S[n - 1]) <= ' ')
        --n;
    return S.size() - n;
}

std::string WithoutTrailingBlanks(std::string S) {
    TrimTrailingBlanks(S);
    return S;
}
