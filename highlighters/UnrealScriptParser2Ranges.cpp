// The range-only scan of the UnrealScript highlighter: the rest of a line is passed over for
// the range at its end alone. Only comments change the range, and outside them the only
// tokens that can hold a slash are strings, names and line comments; every other token is
// made of characters that are none of these, so each "/", double quote or apostrophe met
// between tokens starts a token of its own. The scan therefore jumps from one such
// character to the next and follows the tokenizer's own rules only there.
#include <algorithm>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "highlighters/UnrealScriptParser2.h"

namespace {

// The line being scanned: its characters, and the NUL that ends it at End.
struct TLineText {
    const char* Begin;
    const char* End;
};

template <char... Stops> bool IsStop(char C) {
    return C == '\0' || ((C == Stops) || ...);
}

// The first character at or after P that is one of Stops or a NUL; the NUL at the end of
// the line stops it at the latest.
template <char... Stops> const char* JumpTo(const char* P, const TLineText& Line) {
#if defined(__SSE2__)
    // Sixteen characters at a time. The last sixteen of the line are read as one piece with
    // the ones already passed shifted out, so nothing past the end of the line is read.
    auto hits = [](const char* Q) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Q));
        __m128i hit = _mm_cmpeq_epi8(v, _mm_setzero_si128());
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(Stops)))), ...);
        return unsigned(_mm_movemask_epi8(hit));
    };
    for (; Line.End - P >= 16; P += 16)
        if (unsigned h = hits(P))
            return P + __builtin_ctz(h);
    if (P < Line.End && Line.End - Line.Begin >= 16) {
        const char* last = Line.End - 16;
        unsigned h = hits(last) >> (P - last);
        return h ? P + __builtin_ctz(h) : Line.End;
    }
#endif
    while (!IsStop<Stops...>(*P))
        ++P;
    return P;
}

// From the opening quote past the literal, as the tokenizer takes it: it ends after the
// first quote not escaped by a backslash right before it, or before a line break or the end
// of the line.
template <char Quote> const char* SkipQuoted(const char* P, const TLineText& Line) {
    ++P;
    for (;;) {
        P = JumpTo<Quote, '\\', '\r', '\n'>(P, Line);
        if (*P == Quote)
            return P + 1;
        if (*P != '\\')
            return P; // a line break or the end: the literal is open to there
        // A backslash escapes a quote right after it; it is an ordinary character else.
        P += P[1] == Quote ? 2 : 1;
    }
}

// The scan of many lines at once reads a text that has no NUL at its end, so every look
// ahead is bounded by End instead.

// The first character at or after P that is one of Stops, or End. Sixteen at a time as
// JumpTo does, the last sixteen of the text read as one piece with the ones passed shifted
// out.
template <char... Stops> const char* JumpWithin(const char* P, const char* Begin, const char* End) {
#if defined(__SSE2__)
    auto hits = [](const char* Q) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Q));
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(Stops)))), ...);
        return unsigned(_mm_movemask_epi8(hit));
    };
    for (; End - P >= 16; P += 16)
        if (unsigned h = hits(P))
            return P + __builtin_ctz(h);
    if (P < End && End - Begin >= 16) {
        const char* last = End - 16;
        unsigned h = hits(last) >> (P - last);
        return h ? P + __builtin_ctz(h) : End;
    }
#endif
    while (P < End && !((*P == Stops) || ...))
        ++P;
    return P;
}

// SkipQuoted within a text of many lines: the literal ends at a line break at the latest.
template <char Quote>
const char* SkipQuotedWithin(const char* P, const char* Begin, const char* End) {
    ++P;
    for (;;) {
        P = JumpWithin<Quote, '\\', '\r', '\n'>(P, Begin, End);
        if (P == End)
            return P;
        if (*P == Quote)
            return P + 1;
        if (*P != '\\')
            return P;
        P += P + 1 < End && P[1] == Quote ? 2 : 1;
    }
}

// The 64 bytes at P as bit masks: the characters outside comments that may start a token
// that matters ("/", a double quote, an apostrophe), and the ends of lines (an LF, or a CR
// that no LF follows; Next is the byte after the 64).
struct TPieceMasks {
    uint64_t Specials = 0;
    uint64_t LineEnds = 0;
};

#if defined(__SSE2__)
TPieceMasks MasksOf64(const char* P, char Next) {
    TPieceMasks m;
    uint64_t cr = 0, lf = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 16 * i));
        __m128i special = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))));
        m.Specials |= uint64_t(unsigned(_mm_movemask_epi8(special))) << (16 * i);
        cr |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))))
              << (16 * i);
        lf |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))))
              << (16 * i);
    }
    const uint64_t lfAfter = (lf >> 1) | (Next == '\n' ? uint64_t(1) << 63 : 0);
    m.LineEnds = lf | (cr & ~lfAfter);
    return m;
}
#endif

// From P in the given range to the end of the line, or with Braces to the first brace
// outside comments and strings (returned); Range is left as the tokens would leave it.
template <bool Braces>
const char* SkipInRange(const char* P, const TLineText& Line, uint8_t& Range) {
    while (*P != '\0') {
        if (Range != rsNormal) {
            // Inside a block comment only its closing pair counts; openers do not nest.
            P = JumpTo<'*'>(P, Line);
            if (P[0] == '*' && P[1] == '/') {
                Range = rsNormal;
                P += 2;
            } else if (*P != '\0') {
                ++P;
            }
            continue;
        }
        if constexpr (Braces)
            P = JumpTo<'/', '"', '\'', '{', '}'>(P, Line);
        else
            P = JumpTo<'/', '"', '\''>(P, Line);
        switch (*P) {
        case '/':
            if (P[1] == '/') { // a line comment runs to the next line break
                P = JumpTo<'\r', '\n'>(P + 2, Line);
            } else if (P[1] == '*') {
                bool documentation = P[2] == '*';
                Range = documentation ? rsDocument : rsComment;
                P += documentation ? 3 : 2;
            } else {
                ++P;
            }
            break;
        case '"':
            // Three double quotes need no rule here: the tokenizer's string from the third
            // ends where an empty string and a string opened by the third would.
            P = SkipQuoted<'"'>(P, Line);
            break;
        case '\'':
            P = SkipQuoted<'\''>(P, Line);
            break;
        case '{':
        case '}':
            return P;
        default: // the end of the line
            break;
        }
    }
    return P;
}

TkxRange RangeValue(uint8_t Range) {
    return reinterpret_cast<TkxRange>(uintptr_t(Range));
}

// Any range but the two comments starts a line as the normal one.
uint8_t LineStartRange(uint8_t Range) {
    return Range == rsComment || Range == rsDocument ? Range : uint8_t(rsNormal);
}

// The scan of SkipLines from Range; returns the range at the end of the text. It reads
// nothing but its arguments, so several may run at once.
uint8_t ScanLines(std::string_view Text, int Count, uint8_t Range, TkxRange* Ends) {
    const char* begin = Text.data();
    const char* end = begin + Text.size();
    const char* p = begin;
    uint8_t range = LineStartRange(Range);
    int line = 0;
    // The rules of SkipToLineEnd, where a line break ends a line and the next one starts in
    // the range the break found.
    while (line < Count - 1) {
#if defined(__SSE2__)
        // Outside comments, the lines up to the next character that matters end as they
        // began: they are counted 64 bytes at a time.
        if (range == rsNormal && end - p > 64) {
            const TPieceMasks m = MasksOf64(p, p[64]);
            const uint64_t before = m.Specials ? (m.Specials & (0 - m.Specials)) - 1 : ~uint64_t(0);
            uint64_t ends = m.LineEnds & before;
            int lines = 0;
            for (uint64_t e = ends; e != 0; e &= e - 1)
                ++lines;
            if (lines <= Count - 1 - line) {
                for (int k = 0; k < lines; ++k)
                    Ends[line++] = RangeValue(rsNormal);
                if (!m.Specials) {
                    p += 64;
                    continue;
                }
                p += __builtin_ctzll(m.Specials);
            }
        }
#endif
        if (range != rsNormal) {
            p = JumpWithin<'*', '\r', '\n'>(p, begin, end);
            if (p == end)
                break;
            if (*p == '*') {
                if (p + 1 < end && p[1] == '/') {
                    range = rsNormal;
                    p += 2;
                } else {
                    ++p;
                }
                continue;
            }
        } else {
            p = JumpWithin<'/', '"', '\'', '\r', '\n'>(p, begin, end);
            if (p == end)
                break;
            switch (*p) {
            case '/':
                if (p + 1 < end && p[1] == '/') {
                    p = JumpWithin<'\r', '\n'>(p + 2, begin, end);
                } else if (p + 1 < end && p[1] == '*') {
                    bool documentation = p + 2 < end && p[2] == '*';
                    range = documentation ? rsDocument : rsComment;
                    p += documentation ? 3 : 2;
                } else {
                    ++p;
                }
                continue;
            case '"':
                p = SkipQuotedWithin<'"'>(p, begin, end);
                continue;
            case '\'':
                p = SkipQuotedWithin<'\''>(p, begin, end);
                continue;
            default: // a line break
                break;
            }
        }
        Ends[line++] = RangeValue(range);
        p += p[0] == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
    }
    // The last line runs to the end of the text.
    while (p < end) {
        if (range != rsNormal) {
            p = JumpWithin<'*'>(p, begin, end);
            if (p == end)
                break;
            if (p + 1 < end && p[1] == '/') {
                range = rsNormal;
                p += 2;
            } else {
                ++p;
            }
            continue;
        }
        p = JumpWithin<'/', '"', '\''>(p, begin, end);
        if (p == end)
            break;
        if (*p == '/') {
            if (p + 1 < end && p[1] == '/')
                break; // a line comment to the end
            if (p + 1 < end && p[1] == '*') {
                bool documentation = p + 2 < end && p[2] == '*';
                range = documentation ? rsDocument : rsComment;
                p += documentation ? 3 : 2;
            } else {
                ++p;
            }
        } else {
            p = *p == '"' ? SkipQuotedWithin<'"'>(p, begin, end)
                          : SkipQuotedWithin<'\''>(p, begin, end);
        }
    }
    // A text of fewer lines than asked leaves the rest where its last line ended.
    while (line < Count)
        Ends[line++] = RangeValue(range);
    return range;
}

} // namespace

void TUnrealScriptParser2::SkipLines(std::string_view Text, int, int Count, TkxRange* Ends) {
    if (Count > 0)
        FRange = ScanLines(Text, Count, FRange, Ends);
}

TkxRange TUnrealScriptParser2::SkipLinesFrom(std::string_view Text, int Count, TkxRange Start,
                                             TkxRange* Ends) const {
    const auto start = uint8_t(reinterpret_cast<uintptr_t>(Start));
    return Count > 0 ? RangeValue(ScanLines(Text, Count, start, Ends)) : Start;
}

namespace {

// Where a range-only skip of Line from From ends (at the end, or with Braces at the first
// brace outside comments and strings), Range updated as the tokens would leave it.
template <bool Braces> int SkipRestOfLine(const std::string& Line, int From, uint8_t& Range) {
    const TLineText line{Line.data(), Line.data() + Line.size()};
    // The next token would set any range but the two comments to rsNormal.
    if (Range != rsComment && Range != rsDocument)
        Range = rsNormal;
    return int(SkipInRange<Braces>(line.Begin + From, line, Range) - line.Begin);
}

} // namespace

void TUnrealScriptParser2::SkipToLineEnd() {
    if (GetEol())
        return;
    FScanPos = SkipRestOfLine<false>(FLine, FScanPos, FRange);
    FTokenPos = FScanPos;
    FTokenKind = tkEndOfLine;
}

void TUnrealScriptParser2::SkipToBraceOrLineEnd() {
    if (GetEol())
        return;
    FScanPos = SkipRestOfLine<true>(FLine, FScanPos, FRange);
    if (FLine.data()[FScanPos] == '\0') {
        FTokenPos = FScanPos;
        FTokenKind = tkEndOfLine;
        return;
    }
    Next(); // the brace, in the normal range
}

// ---- places ---------------------------------------------------------------------------------

namespace {

// The scan of ScanPlaces: the rules of SkipInRange over a line read where it stands (so every
// look ahead is bounded by its end, and a NUL in it ends it as the tokens take it), stopping
// where the sink wants a place.
class TPlaceScan {
public:
    TPlaceScan(std::string_view Line, TkxPlaceSink& Sink)
        : FBegin(Line.data()), FEnd(Line.data() + Line.size()), FSink(Sink),
          FWanted(Sink.Wanted()) {}

    // From P in State to the end of the line; false when the sink ended it. State is left
    // as the range at the end.
    bool Run(const char* P, uint8_t& State);

private:
    size_t At(const char* P) const { return size_t(P - FBegin); }
    // Where a jump from P may go before the next place is due: the wanted byte when it lies
    // ahead, the end of the line else.
    const char* Bound(const char* P) const {
        return FWanted > At(P) && FWanted < size_t(FEnd - FBegin) ? FBegin + FWanted : FEnd;
    }
    bool Due(const char* P) const { return At(P) >= FWanted && P < FEnd; }
    bool Place(const char* P, uint8_t State) {
        bool go = FSink.Found({At(P), RangeValue(State)});
        FWanted = FSink.Wanted();
        return go;
    }
    // Inside a block comment: from P to just past its "*/", or to the end.
    bool BlockComment(const char*& P, uint8_t& State);
    // Inside a line comment: from P to the line break that ends it, or to the end.
    bool LineComment(const char*& P);
    // Inside a literal of Quote: from P past its closing quote, or to the line break or the
    // end that leaves it open.
    template <char Quote> bool Quoted(const char*& P, uint8_t Inside);
    // Outside comments and strings: from P to the next "/", quote, NUL or the end, with the
    // places asked for on the way at the starts of white-space runs, where a token starts.
    bool Normal(const char*& P);

    const char* FBegin;
    const char* FEnd;
    TkxPlaceSink& FSink;
    size_t FWanted;
};

bool TPlaceScan::BlockComment(const char*& P, uint8_t& State) {
    for (;;) {
        if (Due(P) && !Place(P, State))
            return false;
        const char* bound = Bound(P);
        P = JumpWithin<'*', '\0'>(P, FBegin, bound);
        if (P == bound) {
            if (P == FEnd)
                return true;
            continue;
        }
        if (*P == '\0')
            return true;
        if (P + 1 < FEnd && P[1] == '/') {
            P += 2;
            State = rsNormal;
            return true;
        }
        ++P;
    }
}

bool TPlaceScan::LineComment(const char*& P) {
    for (;;) {
        if (Due(P) && !Place(P, psLineComment))
            return false;
        const char* bound = Bound(P);
        P = JumpWithin<'\r', '\n', '\0'>(P, FBegin, bound);
        if (P != bound || P == FEnd)
            return true;
    }
}

template <char Quote> bool TPlaceScan::Quoted(const char*& P, uint8_t Inside) {
    for (;;) {
        if (Due(P) && !Place(P, Inside))
            return false;
        const char* bound = Bound(P);
        P = JumpWithin<Quote, '\\', '\r', '\n', '\0'>(P, FBegin, bound);
        if (P == bound) {
            if (P == FEnd)
                return true;
            continue;
        }
        if (*P == Quote) {
            ++P;
            return true;
        }
        if (*P != '\\')
            return true; // a line break or a NUL: the literal is open to there
        P += P + 1 < FEnd && P[1] == Quote ? 2 : 1;
    }
}

bool TPlaceScan::Normal(const char*& P) {
    const char* next = JumpWithin<'/', '"', '\'', '\0'>(P, FBegin, FEnd);
    // A white-space run starts a token wherever the byte before it is none of its own.
    while (FWanted < At(next)) {
        const char* q = FBegin + std::max(FWanted, At(P));
        while (q < next &&
               !(IsUnrealScriptBlank(*q) && (q == FBegin || !IsUnrealScriptBlank(q[-1]))))
            ++q;
        if (q == next)
            break;
        if (!Place(q, rsNormal))
            return false;
        if (FWanted <= At(q))
            FWanted = At(q) + 1;
    }
    P = next;
    return true;
}

bool TPlaceScan::Run(const char* P, uint8_t& State) {
    while (P < FEnd) {
        bool go = true;
        switch (State) {
        case rsComment:
        case rsDocument:
            go = BlockComment(P, State);
            // Just past "*/" a token starts.
            if (go && State == rsNormal && Due(P))
                go = Place(P, rsNormal);
            break;
        case psLineComment:
            go = LineComment(P);
            State = rsNormal;
            break;
        case psString:
            go = Quoted<'"'>(P, psString);
            State = rsNormal;
            break;
        case psName:
            go = Quoted<'\''>(P, psName);
            State = rsNormal;
            break;
        default:
            State = rsNormal;
            go = Normal(P);
            if (!go || P == FEnd)
                break;
            switch (*P) {
            case '\0':
                return true;
            case '/':
                if (P + 1 < FEnd && P[1] == '/') {
                    P += 2;
                    State = psLineComment;
                } else if (P + 1 < FEnd && P[1] == '*') {
                    bool documentation = P + 2 < FEnd && P[2] == '*';
                    State = documentation ? rsDocument : rsComment;
                    P += documentation ? 3 : 2;
                } else {
                    // A slash of its own is a token.
                    if (Due(P))
                        go = Place(P, rsNormal);
                    ++P;
                }
                break;
            case '"':
                ++P;
                State = psString;
                break;
            default: // an apostrophe
                ++P;
                State = psName;
                break;
            }
            break;
        }
        if (!go)
            return false;
        // A NUL ends the line as the tokens take it.
        if (P < FEnd && *P == '\0')
            return true;
    }
    return true;
}

} // namespace

bool TUnrealScriptParser2::ScanPlacesFrom(std::string_view Line, TkxLinePlace From,
                                          TkxPlaceSink& Sink, TkxRange& End) const {
    uint8_t state = uint8_t(reinterpret_cast<uintptr_t>(From.State) & 0xFF);
    if (state != rsComment && state != rsDocument && state != psLineComment && state != psString &&
        state != psName)
        state = rsNormal;
    TPlaceScan scan(Line, Sink);
    if (!scan.Run(Line.data() + std::min(From.Raw, Line.size()), state))
        return false;
    // The tokens would leave any state but the two comments as the normal range.
    End = RangeValue(LineStartRange(state));
    return true;
}

bool TUnrealScriptParser2::ScanPlaces(std::string_view Line, TkxLinePlace From,
                                      TkxPlaceSink& Sink) {
    TkxRange end = nullptr;
    if (!ScanPlacesFrom(Line, From, Sink, end))
        return false;
    FRange = uint8_t(reinterpret_cast<uintptr_t>(end));
    FTokenKind = tkEndOfLine;
    return true;
}
