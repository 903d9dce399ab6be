// A second, deliberately plain reading of the UnrealScript token rules, written from the
// rules themselves and sharing no code or table with the highlighters: tokens by kind name,
// operators as lists of their forms, keywords as a set of words. The checks compare the
// highlighters with it, so that a golden file records what the rules say and not only what
// the scanner did.
#pragma once

#include <string>
#include <vector>

// A token with its kind by name ("tkKeyword").
struct TNamedToken {
    int Pos = 0;
    std::string Kind;
    std::string Text;
    bool operator==(const TNamedToken&) const = default;
};

// The tokens of one editor line (no line breaks in it; a NUL ends it) for the highlighter
// with block comments over several lines. Range names the range at the line's start
// ("rsNormal", "rsComment", "rsDocument") and is set to the range at its end.
std::vector<TNamedToken> ReferenceUnrealScript2Line(const std::string& Line, std::string& Range);

// The same for the highlighter with directives, which keeps no state: Range is "0".
std::vector<TNamedToken> ReferenceUnrealScriptLine(const std::string& Line, std::string& Range);

// The 79 keywords.
const std::vector<std::string>& ReferenceKeywords();
