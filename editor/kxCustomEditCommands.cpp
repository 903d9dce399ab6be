// The command processor: the command events, the paint lock around every command, and the
// dispatch of each command to its family.
#include "editor/kxCustomEdit.h"

namespace {

// Both ends count, so a family holds whatever codes lie between its bounds: a code added there
// joins it.
bool InRange(TkxEditorCommand Command, TkxEditorCommand First, TkxEditorCommand Last) {
    return Command >= First && Command <= Last;
}

bool IsNavigationCommand(TkxEditorCommand C) {
    return InRange(C, ecLeft, ecGotoXY) || InRange(C, ecSelLeft, ecSelGotoXY) ||
           InRange(C, ecScrollUp, ecScrollRight) || C == ecMatchBracket ||
           InRange(C, ecNormalSelect, ecLineSelect);
}

// The editing commands that ReadOnly stops.
bool IsTextCommand(TkxEditorCommand C) {
    // ecShiftTab belongs here although it edits nothing, so that it is taken as handled.
    return InRange(C, ecDeleteLastChar, ecChar) || C == ecImeStr || C == ecTab || C == ecShiftTab ||
           C == ecBlockIndent || C == ecBlockUnindent;
}

// Kept apart from the text commands, though the same method runs both, so that the insert mode can
// be switched in a read-only editor.
bool IsModeCommand(TkxEditorCommand C) {
    return InRange(C, ecInsertMode, ecToggleMode);
}

bool IsBookmarkCommand(TkxEditorCommand C) {
    return InRange(C, ecGotoMarker0, ecGotoMarker9) || InRange(C, ecSetMarker0, ecSetMarker9);
}

} // namespace

// Command and AChar go by reference, so what a handler writes into them is what ProcessCommand
// goes on with.
void TkxCustomEdit::FireProcessCommand(TkxEditorCommand& Command, char& AChar, void* Data) {
    if (Command >= ecUserFirst)
        OnProcessUserCommand(this, Command, AChar, Data);
    else
        OnProcessCommand(this, Command, AChar, Data);
}

void TkxCustomEdit::ProcessCommand(TkxEditorCommand Command, char AChar, void* Data) {
    FireProcessCommand(Command, AChar, Data);
    // User commands are the host's own business.
    if (Command == ecNone || Command >= ecUserFirst)
        return;
    // Stays false when ecDeleteChar or ecDeleteLastChar removed a selection; OnCommandDone is then
    // not fired.
    bool done = false;
    LockPaint();
    // The paint lock is released before OnCommandDone runs, and also when the command raises.
    TryFinally([&] { done = ExecuteCommand(Command, AChar, Data); }, [&] { UnlockPaint(); });
    if (done)
        OnCommandDone(this);
}

bool TkxCustomEdit::ExecuteCommand(TkxEditorCommand Command, char AChar, void* Data) {
    if (IsNavigationCommand(Command)) {
        ExecuteNavigationCommand(Command, Data);
        return true;
    }
    if (IsTextCommand(Command))
        return GetReadOnly() || ExecuteEditingCommand(Command, AChar, Data);
    if (IsModeCommand(Command))
        return ExecuteEditingCommand(Command, AChar, Data);
    if (IsBookmarkCommand(Command)) {
        // With the keys disabled the command does nothing but still counts as done.
        if (FBookMarkOptions->EnableKeys())
            ExecuteBookmarkCommand(Command);
        return true;
    }
    switch (Command) {
    case ecSelectAll:
        SelectAll();
        break;
    // Undo, redo, cut and paste are outside IsTextCommand, so each tests read-only itself; copying
    // needs no test.
    case ecUndo:
        if (!GetReadOnly())
            Undo();
        break;
    case ecRedo:
        if (!GetReadOnly())
            Redo();
        break;
    case ecCut:
        if (!GetReadOnly() && HasSelection())
            CutToClipboard();
        break;
    case ecCopy:
        CopyToClipboard();
        break;
    case ecPaste:
        if (!GetReadOnly())
            PasteFromClipboard();
        break;
    default:
        // Codes without a meaning of their own run nothing.
        break;
    }
    return true;
}
