#include "app/StartFiles.h"

#include "platform/FileUtils.h"

namespace {

// The line of a trailing ":digits", or 0 when the name has none (or it is 0 or too big).
int TrailingLine(const std::string& Name, size_t& Colon) {
    Colon = Name.rfind(':');
    // The name before it must name a file, not be empty or a folder.
    if (Colon == std::string::npos || Colon == 0 || Name[Colon - 1] == '/' ||
        Colon + 1 == Name.size() || Name.size() - Colon - 1 > 9)
        return 0;
    int line = 0;
    for (size_t i = Colon + 1; i < Name.size(); ++i) {
        if (Name[i] < '0' || Name[i] > '9')
            return 0;
        line = line * 10 + (Name[i] - '0');
    }
    return line;
}

} // namespace

TStartFile ResolveStartFile(const std::string& Param) {
    if (!NothingAt(Param))
        return {Param, 0};
    size_t colon;
    int line = TrailingLine(Param, colon);
    if (line <= 0)
        return {Param, 0};
    return {Param.substr(0, colon), line};
}
