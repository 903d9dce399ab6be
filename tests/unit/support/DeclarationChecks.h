// What the declaration reader's fuzz target checks of one input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The bytes as a source's lines, read for declarations: every name stands in its line where
// the declaration says, in the order of the text; every parent comes before its members at
// one level less; no text holds a line break or grows without bound; reading the same lines
// from a string list gives the same. Empty when all holds, else what did not.
std::string CheckDeclarationsBytes(const uint8_t* Data, size_t Size);
