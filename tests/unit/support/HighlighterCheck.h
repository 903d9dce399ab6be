// Token checks shared by the highlighter tests, the golden files and the fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/kxHighlighter.h"

struct TTokenRecord {
    int Line = 0; // 0-based
    int Pos = 0;  // 0-based in the line
    int Kind = 0;
    std::string Text;
    bool operator==(const TTokenRecord&) const = default;
};

// What one line gave: its tokens and the range at its end.
struct TLineScan {
    std::vector<TTokenRecord> Tokens;
    TkxRange EndRange = nullptr;
};

// Scans one line from Start. Contract violations (a gap between tokens, an empty token,
// text that does not match the position, an end state that is not clean, too many tokens)
// go into Error; the scan stops at the first.
TLineScan ScanLine(TkxCustomHighLighter& H, const std::string& Line, int LineNo, TkxRange Start,
                   std::string& Error);

// Splits text into lines at CR LF, lone CR and lone LF.
std::vector<std::string> SplitLines(const std::string& Text);

// Scans line after line, each from the range the previous one ended in; Ranges gets the
// range at the start of every line.
std::vector<TLineScan> ScanLines(TkxCustomHighLighter& H, const std::vector<std::string>& Lines,
                                 std::vector<TkxRange>& Ranges, std::string& Error);

// The full contract check for one text, empty when it holds:
// - every line's tokens are contiguous, cover the line up to its end or first NUL, and the
//   range at every line end is one of ValidRanges;
// - rescanning each line alone from its stored start range (in reverse order) gives the same
//   tokens and end range;
// - one pass over the whole text (line breaks included) gives the same tokens per line and the
//   same range at each line break, for the text as given and with CR LF line breaks.
std::string CheckHighlighterText(TkxCustomHighLighter& H, const std::string& Text,
                                 const std::vector<TkxRange>& ValidRanges);

// What the fuzz target checks for one input: the bytes as one line from every start range,
// and as a text of lines (see CheckHighlighterText), also with its NULs made blanks.
std::string CheckUnrealScript2Bytes(const uint8_t* Data, size_t Size);

// The token-kind names of the UnrealScript highlighter.
const char* UnrealScript2KindName(int Kind);
const char* UnrealScript2RangeName(TkxRange Range);

// The golden dump: per line its start range, its tokens (position, kind, and the quoted
// text when WithText, else the length) and its end range.
std::string DumpTokens(TkxCustomHighLighter& H, const std::vector<std::string>& Lines,
                       bool WithText);
