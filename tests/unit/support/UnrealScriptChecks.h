// The two UnrealScript highlighters as the token checks see them, and what their fuzz targets
// check of one input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "HighlighterCheck.h"

// The highlighter with block comments over several lines.
const THighlighterTraits& UnrealScript2Traits();
// The highlighter with directives.
const THighlighterTraits& UnrealScriptTraits();

// The bytes as one line from every start range (also values no line ends in), and as a text
// of lines (see CheckHighlighterText), also with its NULs made blanks. Empty when all holds.
std::string CheckUnrealScript2Bytes(const uint8_t* Data, size_t Size);
// The same for the highlighter with directives, which also gives the same tokens from any
// start value and ends a line in that value's low byte or in 0.
std::string CheckUnrealScriptBytes(const uint8_t* Data, size_t Size);
