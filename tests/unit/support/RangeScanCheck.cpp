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

std::string CheckUnrealScript2SkipBytes(const uint8_t* Data, size_t Size) {
    static TUnrealScriptParser2 h(nullptr);
    const std::string bytes(reinterpret_cast<const char*>(Data), Size);
    for (uintptr_t start : {0, 1, 2, 3, 0x1FF}) {
        std::string error = CheckSkipToLineEnd(h, bytes, reinterpret_cast<TkxRange>(start));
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
    return "";
}
