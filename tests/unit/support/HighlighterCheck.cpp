/*
 * Checks a highlighter by scanning the same text in several ways and demanding equal tokens and
 * ranges. ScanLine scans one line from a given range, and ScanLines chains it, handing each line's
 * end range to the next. CheckHighlighterText takes that chain as the reference and compares it
 * with lines rescanned alone and with passes over the undivided text. Failures travel as strings,
 * where empty means that all held, and the first one ends the check. The scanner is shared by all
 * passes and keeps state, so each pass sets or resets the range before it gives the scanner text.
 */
#include "HighlighterCheck.h"

#include <algorithm>
#include <cstdint>

#include "highlighters/UnrealScriptParser2.h"
#include "platform/SysUtils.h"

namespace {

// A line counts up to its first zero byte: "ab", NUL, "cd" ends at 2.
int LineEnd(const std::string& Line) {
    size_t nul = Line.find('\0');
    return int(nul == std::string::npos ? Line.size() : nul);
}

bool IsBreak(const std::string& Token) {
    return Token == "\n" || Token == "\r\n" || Token == "\r";
}

std::string Quote(const std::string& S) {
    std::string out = "\"";
    // Read as unsigned, so a byte such as 0xE9 prints as \xE9 and isn't sign-extended.
    for (unsigned char c : S) {
        if (c == '"' || c == '\\')
            out += Format("\\%c", c);
        else if (c >= 32 && c < 127)
            out += char(c);
        else
            out += Format("\\x%02X", c);
    }
    return out + "\"";
}

std::string Describe(const TTokenRecord& T) {
    return Format("line %d pos %d %s %s", T.Line + 1, T.Pos, UnrealScript2KindName(T.Kind),
                  Quote(T.Text).c_str());
}

// Every break style becomes CR LF: "a\rb\nc\r\n" turns into "a\r\nb\r\nc\r\n", with the existing
// pair not doubled.
std::string ToCrLf(const std::string& Text) {
    std::string out;
    for (size_t i = 0; i < Text.size(); ++i) {
        char c = Text[i];
        if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
            continue; // the LF adds the pair
        if (c == '\n' || c == '\r')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

// One pass over the whole text: tokens regrouped by line, line breaks dropped, and the range
// at each line break.
std::vector<TLineScan> WholePass(TkxCustomHighLighter& H, const std::string& Text,
                                 std::string& Error) {
    // Starts with one open line, so lines.back() is valid even for an empty text.
    std::vector<TLineScan> lines(1);
    H.ResetRange();
    H.SetLine(Text, 0);
    int lineStart = 0;
    int expected = 0;
    for (size_t guard = 0; !H.GetEol(); H.Next()) {
        // Tokens must be non-empty, so there can't be more of them than bytes; the guard ends a
        // scanner that stands still.
        if (++guard > Text.size() + 1) {
            Error = "whole pass: the scanner does not reach the end";
            return lines;
        }
        int pos = H.GetTokenPos();
        std::string token = H.GetToken();
        // Tokens must cover the text without gap or overlap, each starting where the one before
        // ended.
        if (pos != expected || token.empty()) {
            Error = Format("whole pass: token at %d, expected at %d", pos, expected);
            return lines;
        }
        expected = pos + int(token.size());
        if (IsBreak(token)) {
            // The range is read while the break is the current token, before Next moves into the
            // following line.
            lines.back().EndRange = H.GetRange();
            lines.emplace_back();
            // Later positions count from here, to match the per-line scans: in "ab\r\nc" the token
            // "c" at 4 is stored as position 0 of the second line.
            lineStart = expected;
            continue;
        }
        if (token.find_first_of("\r\n") != std::string::npos) {
            Error = Format("whole pass: token %s spans a line break", Quote(token).c_str());
            return lines;
        }
        lines.back().Tokens.push_back(
            TTokenRecord{int(lines.size()) - 1, pos - lineStart, H.GetTokenKind(), token});
    }
    // The last line has no break after it, so its range comes from the end of the text. After a
    // trailing break this line is an extra, empty one.
    lines.back().EndRange = H.GetRange();
    return lines;
}

// Both vectors must hold at least Lines entries; further ones are ignored.
std::string CompareScans(const char* What, const std::vector<TLineScan>& Expected,
                         const std::vector<TLineScan>& Actual, size_t Lines) {
    for (size_t i = 0; i < Lines; ++i) {
        const auto& e = Expected[i].Tokens;
        const auto& a = Actual[i].Tokens;
        // Runs to the longer list, so a missing or surplus token is reported as "nothing" on one
        // side.
        for (size_t t = 0; t < std::max(e.size(), a.size()); ++t) {
            if (t < e.size() && t < a.size() && e[t] == a[t])
                continue;
            return Format("%s differs in line %zu: expected %s, got %s", What, i + 1,
                          t < e.size() ? Describe(e[t]).c_str() : "nothing",
                          t < a.size() ? Describe(a[t]).c_str() : "nothing");
        }
        if (Expected[i].EndRange != Actual[i].EndRange)
            return Format("%s: range at the end of line %zu is %s, expected %s", What, i + 1,
                          UnrealScript2RangeName(Actual[i].EndRange),
                          UnrealScript2RangeName(Expected[i].EndRange));
    }
    return "";
}

} // namespace

TLineScan ScanLine(TkxCustomHighLighter& H, const std::string& Line, int LineNo, TkxRange Start,
                   std::string& Error) {
    TLineScan scan;
    const int end = LineEnd(Line);
    // The range goes in before the text, because after SetLine the first token is already current
    // and is read without a call to Next.
    H.SetRange(Start);
    H.SetLine(Line, LineNo);
    int expected = 0;
    for (int guard = 0; !H.GetEol(); H.Next()) {
        TTokenRecord t{LineNo, H.GetTokenPos(), H.GetTokenKind(), H.GetToken()};
        if (++guard > end + 1) {
            Error = Format("line %d: more tokens than characters", LineNo + 1);
            return scan;
        }
        // A token must start where the last one stopped, hold at least one character, stay before
        // the end and repeat the line's own bytes.
        if (t.Pos != expected || t.Text.empty() || t.Pos + int(t.Text.size()) > end ||
            Line.compare(size_t(t.Pos), t.Text.size(), t.Text) != 0) {
            Error = Format("line %d: bad token %s after position %d", LineNo + 1,
                           Describe(t).c_str(), expected);
            return scan;
        }
        // Taken before the move below, which gives the token's text away.
        expected = t.Pos + int(t.Text.size());
        scan.Tokens.push_back(std::move(t));
    }
    // At the end the tokens must have reached the last character, and the scanner must report an
    // empty token without an attribute.
    if (expected != end || H.GetTokenPos() != end || !H.GetToken().empty() ||
        H.GetTokenAttribute() != nullptr) {
        Error = Format("line %d: the end of line is at %d with text %s, expected at %d", LineNo + 1,
                       H.GetTokenPos(), Quote(H.GetToken()).c_str(), end);
        return scan;
    }
    scan.EndRange = H.GetRange();
    H.Next(); // the end state is stable
    if (!H.GetEol() || H.GetTokenPos() != end || H.GetRange() != scan.EndRange)
        Error = Format("line %d: Next after the end of line leaves the end state", LineNo + 1);
    return scan;
}

std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> lines;
    std::string current;
    // Set by characters and cleared by breaks, so a final break opens no further line: "a\n" is
    // one line, "a\n\n" is two and "" is none.
    bool open = false;
    for (size_t i = 0; i < Text.size(); ++i) {
        char c = Text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
                ++i;
            lines.push_back(current);
            current.clear();
            open = false;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(current);
    return lines;
}

// Ranges[i] receives the range line i starts in, and the result holds its tokens and end range. On
// an error the scan stops, with the failing line's partial scan as the last entry; both vectors
// still have the same length.
std::vector<TLineScan> ScanLines(TkxCustomHighLighter& H, const std::vector<std::string>& Lines,
                                 std::vector<TkxRange>& Ranges, std::string& Error) {
    std::vector<TLineScan> scans;
    H.ResetRange();
    TkxRange range = H.GetRange();
    Ranges.clear();
    for (size_t i = 0; i < Lines.size() && Error.empty(); ++i) {
        Ranges.push_back(range);
        scans.push_back(ScanLine(H, Lines[i], int(i), range, Error));
        range = scans.back().EndRange;
    }
    return scans;
}

std::string CheckHighlighterText(TkxCustomHighLighter& H, const std::string& Text,
                                 const std::vector<TkxRange>& ValidRanges) {
    // The editor reads a file up to its first zero byte.
    const std::string text = Text.substr(0, Text.find('\0'));
    const std::vector<std::string> lines = SplitLines(text);
    std::string error;
    std::vector<TkxRange> ranges;
    std::vector<TLineScan> sequential = ScanLines(H, lines, ranges, error);
    if (!error.empty())
        return error;
    for (size_t i = 0; i < lines.size(); ++i)
        if (std::find(ValidRanges.begin(), ValidRanges.end(), sequential[i].EndRange) ==
            ValidRanges.end())
            return Format("line %zu ends in the invalid range %p", i + 1, sequential[i].EndRange);

    std::vector<TLineScan> alone(lines.size());
    // Goes backwards, so the scanner has just left the following line, not the preceding one. A
    // line that matches here depends on its start range alone and not on state left over from its
    // predecessor.
    for (size_t i = lines.size(); i-- > 0;) {
        alone[i] = ScanLine(H, lines[i], int(i), ranges[i], error);
        if (!error.empty())
            return error;
    }
    error = CompareScans("rescanning one line", sequential, alone, lines.size());
    if (!error.empty())
        return error;

    // The style of the breaks must not change tokens or ranges. A text that already has CR LF
    // throughout is simply passed twice.
    for (const std::string& variant : {text, ToCrLf(text)}) {
        std::vector<TLineScan> whole = WholePass(H, variant, error);
        if (!error.empty())
            return error;
        // More lines are allowed, since "a\n" gives two here and one in SplitLines; the comparison
        // covers the shared ones.
        if (whole.size() < lines.size())
            return Format("whole pass: %zu lines, expected %zu", whole.size(), lines.size());
        error = CompareScans(variant == text ? "whole pass" : "whole pass with CR LF", sequential,
                             whole, lines.size());
        if (!error.empty())
            return error;
    }
    return "";
}

const char* UnrealScript2KindName(int Kind) {
    // Indexed by the token kind's number, so the order must follow the parser's enum.
    static const char* const names[] = {"tkComment", "tkDocument",  "tkIdentifier", "tkInvalid",
                                        "tkKeyword", "tkEndOfLine", "tkNumber",     "tkSpace",
                                        "tkString",  "tkSymbol",    "tkUnknown"};
    return Kind >= 0 && Kind < int(std::size(names)) ? names[Kind] : "?";
}

const char* UnrealScript2RangeName(TkxRange Range) {
    // The range is a small number carried in a pointer, not an address to follow.
    switch (reinterpret_cast<uintptr_t>(Range)) {
    case 1:
        return "rsComment";
    case 2:
        return "rsDocument";
    case 3:
        return "rsNormal";
    default:
        return "?";
    }
}

// Writes each line's start range, tokens and end range. Without WithText a token shows its length
// in bytes in place of its text. After an error the lines scanned so far are still written, with
// the error last.
std::string DumpTokens(TkxCustomHighLighter& H, const std::vector<std::string>& Lines,
                       bool WithText) {
    std::string out;
    std::string error;
    std::vector<TkxRange> ranges;
    std::vector<TLineScan> scans = ScanLines(H, Lines, ranges, error);
    for (size_t i = 0; i < scans.size(); ++i) {
        out += Format("line %zu %s\n", i + 1, UnrealScript2RangeName(ranges[i]));
        for (const TTokenRecord& t : scans[i].Tokens) {
            std::string what = WithText ? Quote(t.Text) : Format("%zu", t.Text.size());
            out += Format("  %d %s %s\n", t.Pos, UnrealScript2KindName(t.Kind), what.c_str());
        }
        out += Format("  end %s\n", UnrealScript2RangeName(scans[i].EndRange));
    }
    if (!error.empty())
        out += "error: " + error + "\n";
    return out;
}

std::string CheckUnrealScript2Bytes(const uint8_t* Data, size_t Size) {
    // Kept across calls, so an input meets a scanner that has already worked on earlier ones.
    static TUnrealScriptParser2 h(nullptr);
    const std::vector<TkxRange> valid = {reinterpret_cast<TkxRange>(uintptr_t(rsComment)),
                                         reinterpret_cast<TkxRange>(uintptr_t(rsDocument)),
                                         reinterpret_cast<TkxRange>(uintptr_t(rsNormal))};
    const std::string bytes(reinterpret_cast<const char*>(Data), Size);
    // 0 and 0x1FF lie outside the three valid ranges; even from them a line must scan cleanly and
    // end in a valid one. The bytes go in undivided, so line breaks may occur inside the line.
    for (uintptr_t start : {0, 1, 2, 3, 0x1FF}) {
        std::string error;
        TLineScan scan = ScanLine(h, bytes, 0, reinterpret_cast<TkxRange>(start), error);
        if (error.empty() && std::find(valid.begin(), valid.end(), scan.EndRange) == valid.end())
            error = Format("the line ends in the invalid range %p", scan.EndRange);
        if (!error.empty())
            return Format("as one line from range %zu: ", size_t(start)) + error;
    }
    std::string error = CheckHighlighterText(h, bytes, valid);
    if (!error.empty())
        return "as a text: " + error;
    // The check above stops at the first zero byte. With blanks in their place the rest is scanned
    // too: "a", NUL, "b" is checked first as "a", then as "a b".
    std::string blanks = bytes;
    std::replace(blanks.begin(), blanks.end(), '\0', ' ');
    error = CheckHighlighterText(h, blanks, valid);
    return error.empty() ? "" : "as a text without NULs: " + error;
}
