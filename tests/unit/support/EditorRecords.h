// Points, selections and undo records of the editor, for the editor's tests; records are
// written on one line.
#pragma once

#include <string>

#include "editor/kxCustomEdit.h"

// "(column,line)"
std::string PointText(TPoint P);
// A selection as the commands make one: the caret and the active end at Active, the anchor
// at Anchor.
void MakeSelection(TkxCustomEdit& Edit, TPoint Anchor, TPoint Active, TSelectionMode Mode);
// The records of an undo list, oldest first, joined by "; ": the reason, the two points,
// the mode and the text with CR LF written as '|', e.g. "urPaste (1,2)-(3,4) column 'ab'".
std::string UndoRecords(const TUndoList& List);
