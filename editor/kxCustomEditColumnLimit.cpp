// The column limit: at least 1024, and always past the end of the longest line, so that
// every character of a long line can be scrolled to, selected by column and clicked.
// It is raised as lines arrive and change; it only falls back when the text is cleared.
#include <algorithm>

#include "editor/kxCustomEdit.h"

void TkxCustomEdit::NoteLineLength(int Index) {
    FMaxColumns = std::max(FMaxColumns, int(FLines->LineView(Index).size()) + 1);
}

void TkxCustomEdit::MeasureAllLines() {
    // As NoteLineLength for each line, in one walk over the list.
    if (FLines->Count() > 0)
        FMaxColumns = std::max(FMaxColumns, int(FLines->MaxLineLength()) + 1);
}
