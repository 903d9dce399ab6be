// What a Replace All changed, kept as one step of the history: for each line it touched,
// where its matches stood and the text each held, with the one text that replaced them all.
// The lines are rebuilt from these in one pass each way, however many matches a line holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

// A match as it stood in its line before the replacement: its 0-based position and text.
struct TReplacedSpan {
    size_t Position = 0;
    std::string Old;
};

// One line as it was before the replacement (1-based), its spans in ascending order, and the
// line breaks the replacement text brought into it.
struct TReplacedLine {
    int Line = 0;
    int Breaks = 0;
    std::vector<TReplacedSpan> Spans;
};

struct TReplacedLines {
    // The text every span got; its line breaks are CR LF, as the lines are joined below.
    std::string By;
    // Ascending by line.
    std::vector<TReplacedLine> Lines;
    // The caret and the selection before the replacement, and the caret after it.
    TPoint CaretBefore;
    TPoint AnchorBefore;
    TPoint ActiveBefore;
    TPoint CaretAfter;
};

// Text with every line break (CR LF, a lone CR, a lone LF) written as CR LF.
std::string WithCrLfBreaks(std::string_view Text);
// The number of CR LF pairs in Text.
int CrLfCount(std::string_view Text);

// The line as the replacement leaves it: every span of Before replaced by By. Lines after
// a break of By are joined by CR LF.
std::string Replaced(std::string_view Before, const std::vector<TReplacedSpan>& Spans,
                     std::string_view By);
// The line as it was: After (lines joined by CR LF) with every replacement given its span
// back.
std::string Restored(std::string_view After, const std::vector<TReplacedSpan>& Spans,
                     std::string_view By);
// The position just after the replacement of span Index in the text Replaced gives.
size_t EndOfReplacement(const std::vector<TReplacedSpan>& Spans, size_t Index, std::string_view By);
// The pieces of Text between its CR LF pairs.
std::vector<std::string_view> CrLfLines(std::string_view Text);
