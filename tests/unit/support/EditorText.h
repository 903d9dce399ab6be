// Editor texts and undo records written on one line, for the editor's tests.
#pragma once

#include <string>

#include "editor/kxCustomEdit.h"

// The lines joined by '|'.
std::string LinesOf(const TkxCustomEdit& Edit);
// The editor text (CR LF after each line) of lines written with '|'.
std::string TextOf(const std::string& Bars);
// "(column,line)"
std::string PointText(TPoint P);
// The records of an undo list, oldest first, joined by "; ": the reason, the two points,
// the mode and the text with CR LF written as '|', e.g. "urPaste (1,2)-(3,4) column 'ab'".
std::string UndoRecords(const TUndoList& List);
