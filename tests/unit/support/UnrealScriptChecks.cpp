/*
 * Describes two highlighters to the shared checks and runs those checks over raw bytes. Each
 * traits table pairs the names of token kinds and ranges with the reference scanner that gives the
 * expected tokens. The byte checks hand such a table and a parser to CheckHighlighterBytes; the
 * one for the directive highlighter then scans the bytes again from other start ranges.
 */
#include "UnrealScriptChecks.h"

#include "highlighters/UnrealScriptParser.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/SysUtils.h"

const THighlighterTraits& UnrealScript2Traits() {
    static const THighlighterTraits traits{
        {"tkComment", "tkDocument", "tkIdentifier", "tkInvalid", "tkKeyword", "tkEndOfLine",
         "tkNumber", "tkSpace", "tkString", "tkSymbol", "tkUnknown"},
        {{rsComment, "rsComment"}, {rsDocument, "rsDocument"}, {rsNormal, "rsNormal"}},
        false,
        &ReferenceUnrealScript2Line,
    };
    return traits;
}

const THighlighterTraits& UnrealScriptTraits() {
    static const THighlighterTraits traits{
        {"tkComment", "tkDirective", "tkIdentifier", "tkKeyword", "tkEndOfLine", "tkNumber",
         "tkSpace", "tkString", "tkSymbol", "tkUnknown"},
        {{0, "0"}},
        true,
        &ReferenceUnrealScriptLine,
    };
    return traits;
}

std::string CheckUnrealScript2Bytes(const uint8_t* Data, size_t Size) {
    // Built on the first call and reused by later ones, so calls must not run at the same time.
    static TUnrealScriptParser2 h(nullptr);
    return CheckHighlighterBytes(h, UnrealScript2Traits(), {0, 1, 2, 3, 0x1FF},
                                 std::string(reinterpret_cast<const char*>(Data), Size));
}

std::string CheckUnrealScriptBytes(const uint8_t* Data, size_t Size) {
    static TUnrealScriptParser h(nullptr);
    const THighlighterTraits& traits = UnrealScriptTraits();
    const std::string bytes(reinterpret_cast<const char*>(Data), Size);
    std::string error = CheckHighlighterBytes(h, traits, {0}, bytes);
    if (!error.empty())
        return error;
    // The range is stored but never read.
    const TLineScan fromZero = ScanLine(h, traits, bytes, 0, nullptr, error);
    // 0x1FF does not fit in a byte: a line started with it may end in 0xFF or 0, while ending in
    // 0x1FF is an error.
    for (uintptr_t start : {1, 3, 0x1FF}) {
        TLineScan scan = ScanLine(h, traits, bytes, 0, reinterpret_cast<TkxRange>(start), error);
        uintptr_t end = reinterpret_cast<uintptr_t>(scan.EndRange);
        if (error.empty() && scan.Tokens != fromZero.Tokens)
            error = "other tokens than from range 0";
        else if (error.empty() && end != (start & 0xFF) && end != 0)
            error = Format("it ends in range %zu", size_t(end));
        // Stops at the first start range that fails and names it in front of the message.
        if (!error.empty())
            return Format("as one line from range %zu: ", size_t(start)) + error;
    }
    return "";
}
