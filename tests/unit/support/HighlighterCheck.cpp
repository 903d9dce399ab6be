#include "HighlighterCheck.h"

#include <algorithm>
#include <cstdint>

#include "platform/SysUtils.h"

namespace {

// One line as names: the range at its start, its tokens and the range at its end.
struct TNamedLine {
    std::string Start;
    std::vector<TNamedToken> Tokens;
    std::string End;
};

int LineEnd(const std::string& Line) {
    size_t nul = Line.find('\0');
    return int(nul == std::string::npos ? Line.size() : nul);
}

bool IsBreak(const std::string& Token) {
    return Token == "\n" || Token == "\r\n" || Token == "\r";
}

std::string Quote(const std::string& S) {
    std::string out = "\"";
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

std::string Describe(const std::string& Kind, int Line, int Pos, const std::string& Text) {
    return Format("line %d pos %d %s %s", Line + 1, Pos, Kind.c_str(), Quote(Text).c_str());
}

std::string Describe(const THighlighterTraits& Traits, const TTokenRecord& T) {
    return Describe(Traits.KindName(T.Kind), T.Line, T.Pos, T.Text);
}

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

// One pass over a text from the range Start: tokens regrouped by line (numbered from
// FirstLine), line breaks dropped, and the range at each line break.
std::vector<TLineScan> WholePass(TkxCustomHighLighter& H, const std::string& Text, TkxRange Start,
                                 int FirstLine, std::string& Error) {
    std::vector<TLineScan> lines(1);
    H.SetRange(Start);
    H.SetLine(Text, 0);
    int lineStart = 0;
    int expected = 0;
    for (size_t guard = 0; !H.GetEol(); H.Next()) {
        if (++guard > Text.size() + 1) {
            Error = "whole pass: the scanner does not reach the end";
            return lines;
        }
        int pos = H.GetTokenPos();
        std::string token = H.GetToken();
        if (pos != expected || token.empty()) {
            Error = Format("whole pass: token at %d, expected at %d", pos, expected);
            return lines;
        }
        expected = pos + int(token.size());
        if (IsBreak(token)) {
            lines.back().EndRange = H.GetRange();
            lines.emplace_back();
            lineStart = expected;
            continue;
        }
        if (token.find_first_of("\r\n") != std::string::npos) {
            Error = Format("whole pass: token %s spans a line break", Quote(token).c_str());
            return lines;
        }
        lines.back().Tokens.push_back(TTokenRecord{FirstLine + int(lines.size()) - 1,
                                                   pos - lineStart, H.GetTokenKind(), token});
    }
    lines.back().EndRange = H.GetRange();
    return lines;
}

// The pieces of a text that one pass may scan: the whole text, or, where a backslash escapes
// a line feed, the text cut there, the line feed left out.
std::vector<std::string> PassPieces(const THighlighterTraits& Traits, const std::string& Text) {
    if (!Traits.LineFeedEscapes)
        return {Text};
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t at; (at = Text.find("\\\n", from)) != std::string::npos; from = at + 2)
        pieces.push_back(Text.substr(from, at + 1 - from));
    pieces.push_back(Text.substr(from));
    return pieces;
}

// The passes over every piece of Text, each from the stored range of its first line.
std::vector<TLineScan> WholePasses(TkxCustomHighLighter& H, const THighlighterTraits& Traits,
                                   const std::string& Text, const std::vector<TkxRange>& Ranges,
                                   std::string& Error) {
    H.ResetRange();
    const TkxRange reset = H.GetRange();
    std::vector<TLineScan> lines;
    std::vector<std::string> pieces = PassPieces(Traits, Text);
    for (size_t i = 0; i < pieces.size() && Error.empty(); ++i) {
        if (i > 0 && pieces[i].empty())
            break; // the text ended with the cut
        size_t first = lines.size();
        std::vector<TLineScan> piece = WholePass(
            H, pieces[i], first < Ranges.size() ? Ranges[first] : reset, int(first), Error);
        lines.insert(lines.end(), piece.begin(), piece.end());
    }
    return lines;
}

std::vector<TNamedLine> Named(const THighlighterTraits& Traits, const std::vector<TLineScan>& Scans,
                              const std::vector<TkxRange>& Ranges) {
    std::vector<TNamedLine> lines;
    for (size_t i = 0; i < Scans.size(); ++i) {
        TNamedLine line{Traits.RangeName(Ranges[i]), {}, Traits.RangeName(Scans[i].EndRange)};
        for (const TTokenRecord& t : Scans[i].Tokens)
            line.Tokens.push_back({t.Pos, Traits.KindName(t.Kind), t.Text});
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<TNamedLine> ReferenceLines(const THighlighterTraits& Traits, const std::string& Start,
                                       const std::vector<std::string>& Lines) {
    std::vector<TNamedLine> lines;
    std::string range = Start;
    for (const std::string& text : Lines) {
        TNamedLine line{range, {}, {}};
        line.Tokens = Traits.Reference(text, range);
        line.End = range;
        lines.push_back(std::move(line));
    }
    return lines;
}

// The first difference of tokens or end range between Expected and Actual in their first
// Lines lines, empty when there is none.
std::string CompareLines(const char* What, const std::vector<TNamedLine>& Expected,
                         const std::vector<TNamedLine>& Actual, size_t Lines) {
    for (size_t i = 0; i < Lines; ++i) {
        const auto& e = Expected[i].Tokens;
        const auto& a = Actual[i].Tokens;
        for (size_t t = 0; t < std::max(e.size(), a.size()); ++t) {
            if (t < e.size() && t < a.size() && e[t] == a[t])
                continue;
            auto describe = [&](const std::vector<TNamedToken>& Tokens) {
                if (t >= Tokens.size())
                    return std::string("nothing");
                return Describe(Tokens[t].Kind, int(i), Tokens[t].Pos, Tokens[t].Text);
            };
            return Format("%s differs in line %zu: expected %s, got %s", What, i + 1,
                          describe(e).c_str(), describe(a).c_str());
        }
        if (Expected[i].End != Actual[i].End)
            return Format("%s: range at the end of line %zu is %s, expected %s", What, i + 1,
                          Actual[i].End.c_str(), Expected[i].End.c_str());
    }
    return "";
}

std::string FormatLines(const std::vector<TNamedLine>& Lines, bool WithText) {
    std::string out;
    for (size_t i = 0; i < Lines.size(); ++i) {
        out += Format("line %zu %s\n", i + 1, Lines[i].Start.c_str());
        for (const TNamedToken& t : Lines[i].Tokens) {
            std::string what = WithText ? Quote(t.Text) : Format("%zu", t.Text.size());
            out += Format("  %d %s %s\n", t.Pos, t.Kind.c_str(), what.c_str());
        }
        out += Format("  end %s\n", Lines[i].End.c_str());
    }
    return out;
}

} // namespace

const char* THighlighterTraits::KindName(int Kind) const {
    return Kind >= 0 && Kind < int(KindNames.size()) ? KindNames[size_t(Kind)] : "?";
}

std::string THighlighterTraits::RangeName(TkxRange Range) const {
    for (const auto& [value, name] : Ranges)
        if (reinterpret_cast<TkxRange>(value) == Range)
            return name;
    return Format("%p", Range);
}

bool THighlighterTraits::IsValid(TkxRange Range) const {
    return std::any_of(Ranges.begin(), Ranges.end(), [Range](const auto& Entry) {
        return reinterpret_cast<TkxRange>(Entry.first) == Range;
    });
}

TLineScan ScanLine(TkxCustomHighLighter& H, const THighlighterTraits& Traits,
                   const std::string& Line, int LineNo, TkxRange Start, std::string& Error) {
    TLineScan scan;
    const int end = LineEnd(Line);
    H.SetRange(Start);
    H.SetLine(Line, LineNo);
    int expected = 0;
    for (int guard = 0; !H.GetEol(); H.Next()) {
        TTokenRecord t{LineNo, H.GetTokenPos(), H.GetTokenKind(), H.GetToken()};
        if (++guard > end + 1) {
            Error = Format("line %d: more tokens than characters", LineNo + 1);
            return scan;
        }
        if (t.Pos != expected || t.Text.empty() || t.Pos + int(t.Text.size()) > end ||
            Line.compare(size_t(t.Pos), t.Text.size(), t.Text) != 0) {
            Error = Format("line %d: bad token %s after position %d", LineNo + 1,
                           Describe(Traits, t).c_str(), expected);
            return scan;
        }
        expected = t.Pos + int(t.Text.size());
        scan.Tokens.push_back(std::move(t));
    }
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

std::vector<TLineScan> ScanLines(TkxCustomHighLighter& H, const THighlighterTraits& Traits,
                                 const std::vector<std::string>& Lines,
                                 std::vector<TkxRange>& Ranges, std::string& Error) {
    std::vector<TLineScan> scans;
    H.ResetRange();
    TkxRange range = H.GetRange();
    Ranges.clear();
    for (size_t i = 0; i < Lines.size() && Error.empty(); ++i) {
        Ranges.push_back(range);
        scans.push_back(ScanLine(H, Traits, Lines[i], int(i), range, Error));
        range = scans.back().EndRange;
    }
    return scans;
}

std::string CheckHighlighterText(TkxCustomHighLighter& H, const THighlighterTraits& Traits,
                                 const std::string& Text) {
    // The editor reads a file up to its first zero byte.
    const std::string text = Text.substr(0, Text.find('\0'));
    const std::vector<std::string> lines = SplitLines(text);
    std::string error;
    std::vector<TkxRange> ranges;
    std::vector<TLineScan> sequential = ScanLines(H, Traits, lines, ranges, error);
    if (!error.empty())
        return error;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!Traits.IsValid(sequential[i].EndRange))
            return Format("line %zu ends in the invalid range %s", i + 1,
                          Traits.RangeName(sequential[i].EndRange).c_str());

    std::vector<TLineScan> alone(lines.size());
    for (size_t i = lines.size(); i-- > 0;) {
        alone[i] = ScanLine(H, Traits, lines[i], int(i), ranges[i], error);
        if (!error.empty())
            return error;
    }
    const std::vector<TNamedLine> named = Named(Traits, sequential, ranges);
    error = CompareLines("rescanning one line", named, Named(Traits, alone, ranges), lines.size());
    if (!error.empty())
        return error;

    if (Traits.Reference) {
        // The scanner is the one tested here: the reading of the rules is what it should give.
        error = CompareLines("the reading of the rules",
                             ReferenceLines(Traits, named.empty() ? "" : named[0].Start, lines),
                             named, lines.size());
        if (!error.empty())
            return error;
    }

    for (const std::string& variant : {text, ToCrLf(text)}) {
        std::vector<TLineScan> whole = WholePasses(H, Traits, variant, ranges, error);
        if (!error.empty())
            return error;
        if (whole.size() < lines.size())
            return Format("whole pass: %zu lines, expected %zu", whole.size(), lines.size());
        whole.resize(lines.size());
        error = CompareLines(variant == text ? "whole pass" : "whole pass with CR LF", named,
                             Named(Traits, whole, ranges), lines.size());
        if (!error.empty())
            return error;
    }
    return "";
}

std::string CheckHighlighterBytes(TkxCustomHighLighter& H, const THighlighterTraits& Traits,
                                  const std::vector<uintptr_t>& Starts, const std::string& Bytes) {
    for (uintptr_t start : Starts) {
        std::string error;
        TLineScan scan = ScanLine(H, Traits, Bytes, 0, reinterpret_cast<TkxRange>(start), error);
        if (error.empty() && !Traits.IsValid(scan.EndRange))
            error = "the line ends in the invalid range " + Traits.RangeName(scan.EndRange);
        if (!error.empty())
            return Format("as one line from range %zu: ", size_t(start)) + error;
    }
    std::string error = CheckHighlighterText(H, Traits, Bytes);
    if (!error.empty())
        return "as a text: " + error;
    std::string blanks = Bytes;
    std::replace(blanks.begin(), blanks.end(), '\0', ' ');
    error = CheckHighlighterText(H, Traits, blanks);
    return error.empty() ? "" : "as a text without NULs: " + error;
}

std::string DumpTokens(TkxCustomHighLighter& H, const THighlighterTraits& Traits,
                       const std::vector<std::string>& Lines, bool WithText) {
    std::string error;
    std::vector<TkxRange> ranges;
    std::vector<TLineScan> scans = ScanLines(H, Traits, Lines, ranges, error);
    std::string out = FormatLines(Named(Traits, scans, ranges), WithText);
    if (!error.empty())
        out += "error: " + error + "\n";
    return out;
}

std::string DumpReference(const THighlighterTraits& Traits, const std::string& Start,
                          const std::vector<std::string>& Lines, bool WithText) {
    return FormatLines(ReferenceLines(Traits, Start, Lines), WithText);
}
