// Random bytes through the UnrealScript highlighter's SkipToLineEnd: from every start range
// and every token boundary it must end where the tokens end, in the same range.
#include <cstdio>
#include <cstdlib>

#include "support/RangeScanCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string error = CheckUnrealScript2SkipBytes(Data, Size);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return 0;
}
