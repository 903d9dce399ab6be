// The check of a highlighter's SkipToLineEnd against its tokens, shared by the range-scan
// tests and their fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/kxHighlighter.h"

// The line from Start, skipped to its end after none, one and more of its tokens (every one
// for short lines), must end where calling Next would end it: at the end of line, at the same
// position, in the same range, and stay there. Empty when it holds.
std::string CheckSkipToLineEnd(TkxCustomHighLighter& H, const std::string& Line, TkxRange Start);

// The lines of Text (split as the line list splits them) passed over with SkipLines, in
// groups of several sizes, must end each in the range its tokens end it in, from Start.
// Empty when it holds.
std::string CheckSkipLines(TkxCustomHighLighter& H, const std::string& Text, TkxRange Start);

// The places ScanPlaces gives on Line from Start, one asked for every Every bytes: taken up
// there, the tokens give every byte the attribute the tokens of the whole line give it, and
// a scan from there ends in the range the line ends in. "" when they do, else what differs.
std::string CheckPlaces(TkxCustomHighLighter& H, const std::string& Line, TkxRange Start,
                        size_t Every);

// CheckSkipToLineEnd with the UnrealScript highlighter for the bytes as one line from every
// start range, and for every line of them taken as a text, from the range the line before
// ended in; and CheckSkipLines for that text.
std::string CheckUnrealScript2SkipBytes(const uint8_t* Data, size_t Size);
