// Every allocation of the program is counted, so that a benchmark can tell what one step
// allocated. A program that calls AllocatedBytes links the counting operator new.
#pragma once

#include <cstdint>

uint64_t AllocatedBytes();
