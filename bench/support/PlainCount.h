// The least any search of a text costs: memmem counting a pattern in it as one block, with
// no line structure. The yardstick the Replace All benchmarks measure against.
#pragma once

#include <string>

// The matches of Pattern in Text that do not overlap.
int CountPlain(const std::string& Text, const std::string& Pattern);
