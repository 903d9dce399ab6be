// Random bytes through the UnrealScript highlighter with block comments: tokens contiguous
// and within the line, a clean end of line, ranges 1..3, the same tokens line by line as in
// one pass, and the same tokens as the reference reading of the rules.
#include <cstdio>
#include <cstdlib>

#include "support/UnrealScriptChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string error = CheckUnrealScript2Bytes(Data, Size);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return 0;
}
