// Navigation and selection commands: caret movement, its selecting twins, scrolling,
// bracket matching and the selection modes.
#include "editor/kxCustomEdit.h"

void TkxCustomEdit::ExecuteNavigationCommand(TkxEditorCommand Command, void* Data) {
    (void)Command;
    (void)Data;
}
