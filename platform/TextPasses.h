// Passes over the whole text of a file as it is loaded, each over the parts of a large text
// side by side.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/TextBlock.h"

// Where the first byte 0 of Text stands, or Text.size() when it has none.
size_t FirstZeroByte(std::string_view Text);

// Each tab becomes exactly four spaces, wherever it stands (not up to a tab stop). The text
// grows where it stands, so it is never copied whole. Should memory run out (std::bad_alloc)
// the text may be left half moved.
void ExpandTabs(TTextBlock& Text);

// Cuts Text at its first byte 0 (true when it had one), then expands its tabs as ExpandTabs
// does; the zero byte and the tabs are looked for in one pass.
bool CutAtZeroAndExpandTabs(TTextBlock& Text);
