/*
 * Rewrites a line from a list of spans and reverses that, each in one left-to-right pass that
 * copies the text between spans and swaps the spans themselves. Spans must be ascending and must
 * not overlap, and Restored needs the same spans and replacement text that Replaced got. The other
 * functions turn line breaks into CR LF, count them or split at them.
 */
#include "editor/kxReplacedLines.h"

namespace {

const std::string_view CrLf = "\r\n";

} // namespace

std::string WithCrLfBreaks(std::string_view Text) {
    std::string result;
    result.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '\r' || c == '\n') {
            result += CrLf;
            // Skips the LF of a pair, which would otherwise give a second break.
            if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
                ++i;
        } else {
            result += c;
        }
    }
    return result;
}

int CrLfCount(std::string_view Text) {
    int count = 0;
    for (size_t at = Text.find(CrLf); at != std::string_view::npos; at = Text.find(CrLf, at + 2))
        ++count;
    return count;
}

std::string Replaced(std::string_view Before, const std::vector<TReplacedSpan>& Spans,
                     std::string_view By) {
    size_t length = Before.size();
    // The difference may wrap around in size_t when the replacement is shorter; the sum still
    // comes out right.
    for (const TReplacedSpan& span : Spans)
        length += By.size() - span.Old.size();
    std::string result;
    result.reserve(length);
    size_t from = 0;
    for (const TReplacedSpan& span : Spans) {
        result.append(Before.substr(from, span.Position - from));
        result.append(By);
        from = span.Position + span.Old.size();
    }
    result.append(Before.substr(from));
    return result;
}

std::string Restored(std::string_view After, const std::vector<TReplacedSpan>& Spans,
                     std::string_view By) {
    size_t length = After.size();
    for (const TReplacedSpan& span : Spans)
        length += span.Old.size() - By.size();
    std::string result;
    result.reserve(length);
    // Each replacement stands where its span stood, moved by what the ones before it added
    // (sizes wrap around alike, so a shorter replacement moves them back).
    size_t from = 0;
    size_t shift = 0;
    for (const TReplacedSpan& span : Spans) {
        const size_t at = span.Position + shift;
        result.append(After.substr(from, at - from));
        result.append(span.Old);
        from = at + By.size();
        shift += By.size() - span.Old.size();
    }
    result.append(After.substr(from));
    return result;
}

size_t EndOfReplacement(const std::vector<TReplacedSpan>& Spans, size_t Index,
                        std::string_view By) {
    size_t shift = 0;
    for (size_t i = 0; i < Index; ++i)
        shift += By.size() - Spans[i].Old.size();
    // For one-character spans at 2 and 5 and a three-character replacement, Index 1 gives 5 + 2 +
    // 3 = 10. Index must be below the number of spans.
    return Spans[Index].Position + shift + By.size();
}

// The pieces are views into Text, so its characters must outlive them.
std::vector<std::string_view> CrLfLines(std::string_view Text) {
    std::vector<std::string_view> lines;
    size_t from = 0;
    for (size_t at = Text.find(CrLf); at != std::string_view::npos; at = Text.find(CrLf, from)) {
        lines.push_back(Text.substr(from, at - from));
        from = at + 2;
    }
    // The rest is added even when empty, so there is one more piece than there are breaks, and an
    // empty Text gives one empty piece.
    lines.push_back(Text.substr(from));
    return lines;
}
