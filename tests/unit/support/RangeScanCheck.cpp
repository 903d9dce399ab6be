#include "RangeScanCheck.h"

#include <algorithm>
#include <vector>

#include "HighlighterCheck.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/SysUtils.h"

std::string CheckSkipToLineEnd(TkxCustomHighLighter& H, const std::string& Line, TkxRange Start) {
    // The reference: Next until the end of the line, as the base class skips.
    H.SetRange(Start);
    H.SetLine(Line, 0);
    int tokens = 0;
    for (; !H.GetEol() && tokens <= int(Line.size()); H.Next())
        ++tokens;
    const int endPos = H.GetTokenPos();
    const TkxRange endRange = H.GetRange();
    // Every token boundary of a short line; about sixteen spread over a long one.
    const int step = std::max(1, tokens / 16);
    for (int skipped = 0;; skipped = std::min(tokens, skipped + step)) {
        H.SetRange(Start);
        H.SetLine(Line, 0);
        for (int i = 0; i < skipped; ++i)
            H.Next();
        H.SkipToLineEnd();
        std::string where =
            Format("a line of %zu characters from range %zu, after %d of %d tokens: ", Line.size(),
                   size_t(reinterpret_cast<uintptr_t>(Start)), skipped, tokens);
        if (!H.GetEol() || H.GetTokenPos() != endPos || !H.GetToken().empty() ||
            H.GetTokenAttribute() != nullptr)
            return where + Format("ends at %d (end of line: %s), expected the end of line at %d",
                                  H.GetTokenPos(), H.GetEol() ? "yes" : "no", endPos);
        if (H.GetRange() != endRange)
            return where + Format("ends in range %zu, expected %zu",
                                  size_t(reinterpret_cast<uintptr_t>(H.GetRange())),
                                  size_t(reinterpret_cast<uintptr_t>(endRange)));
        H.Next();
        if (!H.GetEol() || H.GetTokenPos() != endPos || H.GetRange() != endRange)
            return where + "Next after it leaves the end of line";
        if (skipped == tokens)
            return "";
    }
}

namespace {

// A line of a text: where it starts and how long it is, its break left out.
struct TLinePlace {
    size_t Start;
    size_t Length;
};

// The lines as the line list splits them: at CR, LF or CR LF, with no empty line after a
// break at the very end.
std::vector<TLinePlace> LinePlaces(const std::string& Text) {
    std::vector<TLinePlace> places;
    size_t start = 0;
    for (size_t i = 0; i < Text.size(); ++i)
        if (Text[i] == '\r' || Text[i] == '\n') {
            places.push_back({start, i - start});
            if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    if (start < Text.size())
        places.push_back({start, Text.size() - start});
    return places;
}

} // namespace

std::string CheckSkipLines(TkxCustomHighLighter& H, const std::string& Text, TkxRange Start) {
    const std::vector<TLinePlace> places = LinePlaces(Text);
    // The reference: every line's tokens, each line from where the one before ended.
    std::vector<TkxRange> expected;
    H.SetRange(Start);
    for (const TLinePlace& place : places) {
        H.SetLine(Text.substr(place.Start, place.Length), 0);
        while (!H.GetEol())
            H.Next();
        expected.push_back(H.GetRange());
    }
    // Passed over in groups of several sizes, each group's text as the list gives it: from
    // its first line's start to its last line's end.
    for (size_t group : {size_t(1), size_t(2), size_t(7), std::max<size_t>(places.size(), 1)}) {
        H.SetRange(Start);
        for (size_t first = 0; first < places.size(); first += group) {
            const size_t count = std::min(group, places.size() - first);
            const TLinePlace& last = places[first + count - 1];
            const size_t from = places[first].Start;
            std::string_view text(Text.data() + from, last.Start + last.Length - from);
            std::vector<TkxRange> ends(count, reinterpret_cast<TkxRange>(uintptr_t(0xDEAD)));
            H.SkipLines(text, int(first), int(count), ends.data());
            for (size_t k = 0; k < count; ++k)
                if (ends[k] != expected[first + k])
                    return Format("lines passed over %zu at a time from range %zu: line %zu ends "
                                  "in range %zu, expected %zu",
                                  group, size_t(reinterpret_cast<uintptr_t>(Start)), first + k + 1,
                                  size_t(reinterpret_cast<uintptr_t>(ends[k])),
                                  size_t(reinterpret_cast<uintptr_t>(expected[first + k])));
            if (H.GetRange() != ends[count - 1])
                return Format("lines passed over %zu at a time: the range is not left where "
                              "line %zu ended",
                              group, first + count);
            if (!H.CanSkipLinesFrom())
                continue;
            // The same lines from the same range without the highlighter's own state.
            const TkxRange before = first == 0 ? Start : expected[first - 1];
            std::vector<TkxRange> free(count, reinterpret_cast<TkxRange>(uintptr_t(0xDEAD)));
            const TkxRange end = H.SkipLinesFrom(text, int(count), before, free.data());
            if (free != ends || end != ends[count - 1])
                return Format("lines passed over %zu at a time without the highlighter's "
                              "state from line %zu differ from SkipLines",
                              group, first + 1);
        }
    }
    return "";
}

namespace {

// The attribute of every byte the tokens reach from the current token on, from byte From of
// the line; the bytes before From and past the end of the line stay nullptr.
std::vector<TkxHighLightAttributes*> ByteAttributes(TkxCustomHighLighter& H, size_t Size) {
    std::vector<TkxHighLightAttributes*> bytes(Size, nullptr);
    for (size_t tokens = 0; !H.GetEol() && tokens <= Size; H.Next(), ++tokens) {
        size_t at = size_t(H.GetTokenPos());
        for (size_t k = 0; k < H.GetToken().size() && at + k < Size; ++k)
            bytes[at + k] = H.GetTokenAttribute();
    }
    return bytes;
}

// Asks for a place every Every bytes and keeps what it is given.
class TEverySink : public TkxPlaceSink {
public:
    explicit TEverySink(size_t Every) : FEvery(Every), FNext(Every) {}
    size_t Wanted() const override { return FNext; }
    bool Found(const TkxLinePlace& Place) override {
        if (Place.Raw < FNext)
            Wrong = true;
        Places.push_back(Place);
        FNext = Place.Raw + FEvery;
        return true;
    }
    std::vector<TkxLinePlace> Places;
    bool Wrong = false;

private:
    size_t FEvery;
    size_t FNext;
};

} // namespace

std::string CheckPlaces(TkxCustomHighLighter& H, const std::string& Line, TkxRange Start,
                        size_t Every) {
    H.SetRange(Start);
    H.SetLine(Line, 0);
    const std::vector<TkxHighLightAttributes*> expected = ByteAttributes(H, Line.size());
    const TkxRange endRange = H.GetRange();
    const std::string where =
        Format("a line of %zu bytes from range %zu, a place every %zu: ", Line.size(),
               size_t(reinterpret_cast<uintptr_t>(Start)), Every);
    TEverySink sink(Every);
    if (!H.ScanPlaces(Line, {0, Start}, sink))
        return where + "the scan did not reach the end";
    if (H.GetRange() != endRange)
        return where + Format("the scan ends in range %zu, the tokens in %zu",
                              size_t(reinterpret_cast<uintptr_t>(H.GetRange())),
                              size_t(reinterpret_cast<uintptr_t>(endRange)));
    if (sink.Wrong)
        return where + "a place before the byte asked for";
    for (const TkxLinePlace& place : sink.Places) {
        std::string at = where + Format("the place at byte %zu (state %zu)", place.Raw,
                                        size_t(reinterpret_cast<uintptr_t>(place.State)));
        if (place.Raw > Line.size() || !H.SetLineFrom(std::string_view(Line).substr(place.Raw), 0,
                                                      int(place.Raw), place.State))
            return at + " cannot be taken up";
        std::vector<TkxHighLightAttributes*> got = ByteAttributes(H, Line.size());
        if (H.GetRange() != endRange)
            return at + ": its tokens end in another range";
        for (size_t k = place.Raw; k < Line.size(); ++k)
            if (got[k] != expected[k])
                return at + Format(": byte %zu gets attribute %s, the whole line's tokens %s", k,
                                   got[k] ? got[k]->Name().c_str() : "none",
                                   expected[k] ? expected[k]->Name().c_str() : "none");
        TEverySink again(Every);
        if (!H.ScanPlaces(Line, place, again) || H.GetRange() != endRange)
            return at + ": a scan from it ends in another range";
    }
    return "";
}

std::string CheckUnrealScript2SkipBytes(const uint8_t* Data, size_t Size) {
    static TUnrealScriptParser2 h(nullptr);
    const std::string bytes(reinterpret_cast<const char*>(Data), Size);
    for (uintptr_t start : {0, 1, 2, 3, 0x1FF}) {
        std::string error = CheckSkipToLineEnd(h, bytes, reinterpret_cast<TkxRange>(start));
        if (!error.empty())
            return error;
    }
    for (uintptr_t start : {1, 3})
        for (size_t every : {size_t(1), size_t(7)}) {
            std::string error = CheckPlaces(h, bytes, reinterpret_cast<TkxRange>(start), every);
            if (!error.empty())
                return error;
        }
    // As the editor holds a text: up to its zero byte, each line from the range the tokens
    // of the line before ended in.
    h.ResetRange();
    TkxRange range = h.GetRange();
    for (const std::string& line : SplitLines(bytes.substr(0, bytes.find('\0')))) {
        std::string error = CheckSkipToLineEnd(h, line, range);
        if (!error.empty())
            return error;
        range = h.GetRange(); // the check leaves the highlighter at the line's end
    }
    // The lines passed over many at a time, from each range a line may start in.
    for (uintptr_t start : {1, 2, 3}) {
        std::string error =
            CheckSkipLines(h, bytes.substr(0, bytes.find('\0')), reinterpret_cast<TkxRange>(start));
        if (!error.empty())
            return error;
    }
    return "";
}
