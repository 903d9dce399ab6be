// Token checks shared by the highlighter tests, the golden files and the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ReferenceScanner.h"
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

// What the checks know of one highlighter beyond its interface.
struct THighlighterTraits {
    // The token-kind names by ordinal.
    std::vector<const char*> KindNames;
    // Every range a line may end in, with its name.
    std::vector<std::pair<uintptr_t, const char*>> Ranges;
    // A backslash directly before a line feed escapes it inside a string, so a pass over a
    // whole text runs on there where the editor's lines (which hold no line feed) end.
    bool LineFeedEscapes = false;
    // The independent reading of the rules: one line's tokens from the range named Range,
    // which it sets to the name of the range at the line's end.
    std::vector<TNamedToken> (*Reference)(const std::string& Line, std::string& Range) = nullptr;

    const char* KindName(int Kind) const;
    // The name, or the value in hexadecimal for a range not listed.
    std::string RangeName(TkxRange Range) const;
    bool IsValid(TkxRange Range) const;
};

// What an exporter was handed for one token.
struct TExported {
    std::string Text;
    TkxHighLightAttributes* Attr;
    bool Flag1, Flag2;
    bool operator==(const TExported&) const = default;
};

class TRecordingExporter : public TkxHighlighterExporter {
public:
    std::vector<TExported> Tokens;
    void FormatToken(const std::string& Token, TkxHighLightAttributes* Attribute, bool Flag1,
                     bool Flag2) override {
        Tokens.push_back({Token, Attribute, Flag1, Flag2});
    }
};

// Scans one line from Start. Contract violations (a gap between tokens, an empty token,
// text that does not match the position, an end state that is not clean, too many tokens)
// go into Error; the scan stops at the first.
TLineScan ScanLine(TkxCustomHighLighter& H, const THighlighterTraits& Traits,
                   const std::string& Line, int LineNo, TkxRange Start, std::string& Error);

// Splits text into lines at CR LF, lone CR and lone LF.
std::vector<std::string> SplitLines(const std::string& Text);

// Scans line after line, each from the range the previous one ended in; Ranges gets the
// range at the start of every line.
std::vector<TLineScan> ScanLines(TkxCustomHighLighter& H, const THighlighterTraits& Traits,
                                 const std::vector<std::string>& Lines,
                                 std::vector<TkxRange>& Ranges, std::string& Error);

// The full contract check for one text, empty when it holds:
// - every line's tokens are contiguous, cover the line up to its end or first NUL, and the
//   range at every line end is a valid one;
// - rescanning each line alone from its stored start range (in reverse order) gives the same
//   tokens and end range;
// - the reference reading gives the same tokens, kinds and ranges;
// - one pass over the whole text (line breaks included) gives the same tokens per line and the
//   same range at each line break, for the text as given and with CR LF line breaks.
std::string CheckHighlighterText(TkxCustomHighLighter& H, const THighlighterTraits& Traits,
                                 const std::string& Text);

// Bytes as one line from each of Starts (the contract of ScanLine, and an end range that
// Traits lists), then as a text of lines (see CheckHighlighterText), also with its NULs made
// blanks. Empty when all holds.
std::string CheckHighlighterBytes(TkxCustomHighLighter& H, const THighlighterTraits& Traits,
                                  const std::vector<uintptr_t>& Starts, const std::string& Bytes);

// The golden dump: per line its start range, its tokens (position, kind, and the quoted
// text when WithText, else the length) and its end range.
std::string DumpTokens(TkxCustomHighLighter& H, const THighlighterTraits& Traits,
                       const std::vector<std::string>& Lines, bool WithText);
// The same dump of the reference reading, from the range named Start.
std::string DumpReference(const THighlighterTraits& Traits, const std::string& Start,
                          const std::vector<std::string>& Lines, bool WithText);
