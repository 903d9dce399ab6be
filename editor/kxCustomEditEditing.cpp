// Editing commands: typing, deleting, line breaks, tabs, block indents and the insert mode.
#include "editor/kxCustomEdit.h"

bool TkxCustomEdit::ExecuteEditingCommand(TkxEditorCommand Command, char AChar, void* Data) {
    (void)AChar;
    (void)Data;
    switch (Command) {
    case ecInsertMode:
        SetInsertMode(true);
        break;
    case ecOverwriteMode:
        SetInsertMode(false);
        break;
    case ecToggleMode:
        SetInsertMode(!FInsertMode);
        break;
    default:
        break;
    }
    return true;
}
