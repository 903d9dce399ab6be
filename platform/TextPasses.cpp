#include "platform/TextPasses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ParallelParts.h"

namespace {

// The bytes a part of a pass holds at least.
constexpr size_t BytesPerPart = 4 << 20;
// The heads put aside by a move of tabs in parts are at most this share of the text.
constexpr size_t MostHeadShare = 16;
// The bytes a survey of a part looks at twice in a row.
constexpr size_t SurveyPieceBytes = 128 << 10;
constexpr size_t TabWidth = 4;
constexpr size_t TabGrowth = TabWidth - 1;

// The bounds of Parts parts of Size bytes: part k is [Bounds[k], Bounds[k + 1]).
std::vector<size_t> PartBounds(size_t Size, int Parts) {
    std::vector<size_t> bounds(size_t(Parts) + 1);
    for (int k = 0; k <= Parts; ++k)
        bounds[size_t(k)] = size_t(uint64_t(Size) * uint64_t(k) / uint64_t(Parts));
    return bounds;
}

// Moves the bytes From .. From + Count up to end at To, each tab as four spaces, from the
// last byte down: the bytes land at or after where they were read, so the run may overlap
// its own destination. Returns where the moved bytes start.
char* ExpandBackward(const char* From, size_t Count, char* To) {
    const char* end = From + Count;
    while (end > From) {
        const auto* tab = static_cast<const char*>(::memrchr(From, '\t', size_t(end - From)));
        const char* runStart = tab ? tab + 1 : From;
        const size_t run = size_t(end - runStart);
        To -= run;
        std::memmove(To, runStart, run);
        if (!tab)
            break;
        To -= TabWidth;
        std::memset(To, ' ', TabWidth);
        end = tab;
    }
    return To;
}

// Copies Count bytes from From to To, each tab as four spaces.
void ExpandForward(const char* From, size_t Count, char* To) {
    const char* end = From + Count;
    while (From < end) {
        const auto* tab = static_cast<const char*>(std::memchr(From, '\t', size_t(end - From)));
        const char* runEnd = tab ? tab : end;
        std::memcpy(To, From, size_t(runEnd - From));
        To += runEnd - From;
        if (!tab)
            break;
        std::memset(To, ' ', TabWidth);
        To += TabWidth;
        From = tab + 1;
    }
}

// Part k of the text moves up by three bytes for each tab before it. It runs over the start
// of the part after it, so each part's head that the parts before it will cover is put
// aside first; then every part moves its own bytes down from its end, where no other part
// writes, and last its head from the copy.
void ExpandTabsOfParts(TTextBlock& Text, const std::vector<size_t>& Bounds,
                       const std::vector<size_t>& Tabs) {
    const size_t parts = Tabs.size();
    // Shift[k]: how far part k moves up.
    std::vector<size_t> shift(parts + 1, 0);
    size_t headBytes = 0;
    for (size_t k = 0; k < parts; ++k) {
        shift[k + 1] = shift[k] + TabGrowth * Tabs[k];
        headBytes += std::min(shift[k], Bounds[k + 1] - Bounds[k]);
    }
    if (shift.back() == 0)
        return;
    // A text of tabs above all would put much of itself aside: it moves as one part.
    if (parts > 1 && headBytes > Bounds.back() / MostHeadShare) {
        ExpandTabsOfParts(Text, {Bounds.front(), Bounds.back()}, {shift.back() / TabGrowth});
        return;
    }
    Text.Resize(Bounds.back() + shift.back());
    char* data = Text.Data();
    std::vector<std::string> heads(parts);
    for (size_t k = 1; k < parts; ++k) {
        const size_t from = Bounds[k], length = Bounds[k + 1] - from;
        heads[k].assign(data + from, std::min(shift[k], length));
    }
    RunParallelParts(int(parts), [&](int Part) {
        const size_t k = size_t(Part);
        const size_t from = Bounds[k] + heads[k].size(), to = Bounds[k + 1];
        char* moved = ExpandBackward(data + from, to - from, data + to + shift[k + 1]);
        const size_t headTabs = size_t(std::count(heads[k].begin(), heads[k].end(), '\t'));
        char* headTo = moved - heads[k].size() - TabGrowth * headTabs;
        ExpandForward(heads[k].data(), heads[k].size(), headTo);
    });
}

// A part's first zero byte (its offset in the part, or the part's size) and its tabs before
// it, found a piece at a time so that the second look at a piece finds it in the cache.
struct TPartSurvey {
    size_t Zero = 0;
    size_t Tabs = 0;
};

TPartSurvey SurveyPart(const char* From, const char* To) {
    TPartSurvey survey;
    for (const char* piece = From; piece < To;) {
        const char* end = piece + std::min<size_t>(SurveyPieceBytes, size_t(To - piece));
        const auto* zero = static_cast<const char*>(std::memchr(piece, 0, size_t(end - piece)));
        survey.Tabs += size_t(std::count(piece, zero ? zero : end, '\t'));
        if (zero) {
            survey.Zero = size_t(zero - From);
            return survey;
        }
        piece = end;
    }
    survey.Zero = size_t(To - From);
    return survey;
}

} // namespace

size_t FirstZeroByte(std::string_view Text) {
    const int parts = ParallelPartsFor(Text.size(), BytesPerPart);
    if (parts < 2) {
        const void* zero = Text.empty() ? nullptr : std::memchr(Text.data(), 0, Text.size());
        return zero ? size_t(static_cast<const char*>(zero) - Text.data()) : Text.size();
    }
    const std::vector<size_t> bounds = PartBounds(Text.size(), parts);
    std::vector<size_t> zeros(size_t(parts), Text.size());
    RunParallelParts(parts, [&](int Part) {
        const size_t from = bounds[size_t(Part)], to = bounds[size_t(Part) + 1];
        if (const void* zero = std::memchr(Text.data() + from, 0, to - from))
            zeros[size_t(Part)] = size_t(static_cast<const char*>(zero) - Text.data());
    });
    return *std::min_element(zeros.begin(), zeros.end());
}

void ExpandTabs(TTextBlock& Text) {
    const size_t size = Text.Size();
    if (size == 0)
        return;
    const int parts = ParallelPartsFor(size, BytesPerPart);
    const std::vector<size_t> bounds = PartBounds(size, parts);
    std::vector<size_t> tabs(static_cast<size_t>(parts));
    RunParallelParts(parts, [&](int Part) {
        tabs[size_t(Part)] = size_t(std::count(Text.Data() + bounds[size_t(Part)],
                                               Text.Data() + bounds[size_t(Part) + 1], '\t'));
    });
    ExpandTabsOfParts(Text, bounds, tabs);
}

bool CutAtZeroAndExpandTabs(TTextBlock& Text) {
    const size_t size = Text.Size();
    if (size == 0)
        return false;
    const int parts = ParallelPartsFor(size, BytesPerPart);
    std::vector<size_t> bounds = PartBounds(size, parts);
    std::vector<TPartSurvey> surveys(static_cast<size_t>(parts));
    RunParallelParts(parts, [&](int Part) {
        const size_t k = size_t(Part);
        surveys[k] = SurveyPart(Text.Data() + bounds[k], Text.Data() + bounds[k + 1]);
    });
    // The text ends at the first part's zero; the parts after it go.
    std::vector<size_t> tabs;
    bool cut = false;
    for (size_t k = 0; k < surveys.size() && !cut; ++k) {
        tabs.push_back(surveys[k].Tabs);
        cut = bounds[k] + surveys[k].Zero < bounds[k + 1];
        if (cut) {
            bounds.resize(k + 2);
            bounds[k + 1] = bounds[k] + surveys[k].Zero;
            Text.Resize(bounds[k + 1]);
        }
    }
    ExpandTabsOfParts(Text, bounds, tabs);
    return cut;
}
