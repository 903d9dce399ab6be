// Random bytes through the declaration reader: it ends, and what it lists holds together
// (names where they stand, in order, parents first, short one-line texts).
#include <cstdio>
#include <cstdlib>

#include "support/DeclarationChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string error = CheckDeclarationsBytes(Data, Size);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return 0;
}
