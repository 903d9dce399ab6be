// The bookmark keys: jumping to a numbered bookmark and setting or removing it.
#include "editor/kxCustomEdit.h"

void TkxCustomEdit::ExecuteBookmarkCommand(TkxEditorCommand Command) {
    (void)Command;
}
