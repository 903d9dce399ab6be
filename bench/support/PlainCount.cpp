/*
 * Counts by hopping from match to match with memmem.
 */
#include "support/PlainCount.h"

#include <cstring>

int CountPlain(const std::string& Text, const std::string& Pattern) {
    int found = 0;
    // Stepping over the whole match prevents overlaps: "aa" in "aaaa" counts 2, not 3.
    for (const char *at = Text.data(), *end = at + Text.size();
         (at = static_cast<const char*>(
              ::memmem(at, size_t(end - at), Pattern.data(), Pattern.size())));
         at += Pattern.size())
        ++found;
    return found;
}
