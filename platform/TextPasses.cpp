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

// Part k of the text moves up by three bytes for each tab before it. It runs over the start
// of the part after it, so each part's head that the parts before it will cover is put
// aside first; then every part moves its own bytes down from its end, where no other part
// writes, and last its head from the copy.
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
    // Shift[k]: how far part k moves up.
    std::vector<size_t> shift(size_t(parts) + 1, 0);
    for (int k = 0; k < parts; ++k)
        shift[size_t(k) + 1] = shift[size_t(k)] + TabGrowth * tabs[size_t(k)];
    if (shift.back() == 0)
        return;
    Text.Resize(size + shift.back());
    char* data = Text.Data();
    std::vector<std::string> heads(static_cast<size_t>(parts));
    for (int k = 1; k < parts; ++k) {
        const size_t from = bounds[size_t(k)], length = bounds[size_t(k) + 1] - from;
        heads[size_t(k)].assign(data + from, std::min(shift[size_t(k)], length));
    }
    RunParallelParts(parts, [&](int Part) {
        const size_t k = size_t(Part);
        const size_t from = bounds[k] + heads[k].size(), to = bounds[k + 1];
        char* moved = ExpandBackward(data + from, to - from, data + to + shift[k + 1]);
        const size_t headTabs = size_t(std::count(heads[k].begin(), heads[k].end(), '\t'));
        char* headTo = moved - heads[k].size() - TabGrowth * headTabs;
        ExpandForward(heads[k].data(), heads[k].size(), headTo);
    });
}
