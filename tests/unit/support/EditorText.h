// Editor texts, selections and undo records for the editor's tests, texts written on one
// line.
#pragma once

#include <string>

#include "editor/kxCustomEdit.h"

// The lines joined by '|'.
std::string LinesOf(const TkxCustomEdit& Edit);
// The editor text (CR LF after each line) of lines written with '|'.
std::string TextOf(const std::string& Bars);
// "(column,line)"
std::string PointText(TPoint P);
// A selection as the commands make one: the caret and the active end at Active, the anchor
// at Anchor.
void MakeSelection(TkxCustomEdit& Edit, TPoint Anchor, TPoint Active, TSelectionMode Mode);
void SetEditorOption(TkxCustomEdit& Edit, TkxEditorOption Option, bool On);
// The records of an undo list, oldest first, joined by "; ": the reason, the two points,
// the mode and the text with CR LF written as '|', e.g. "urPaste (1,2)-(3,4) column 'ab'".
std::string UndoRecords(const TUndoList& List);
