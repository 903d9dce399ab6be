// What a step of an editing session will do to the lines, as the marks see it (TLineChange):
// worked out before the step runs, from the editor's text, caret and selection, its history
// and the clipboard, by the rules the marks follow, never from the editor's own bookkeeping
// of marks.
#pragma once

#include <vector>

#include "support/MarkModel.h"

// A command as ProcessCommand runs it now (Data as the command takes it): the editing
// commands, cut, copy and paste, undo and redo; the others change no line.
std::vector<TLineChange> CommandChanges(const TkxCustomEdit& Edit, TkxEditorCommand Command,
                                        char AChar, const void* Data);
// The selection dropped on Drop (a caret position), moved, or copied with Ctrl held.
std::vector<TLineChange> DropChanges(const TkxCustomEdit& Edit, TPoint Drop, bool Copy);
