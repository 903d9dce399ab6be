// Keyboard and input-method input: key presses become the commands of the key map,
// characters ecChar, composed strings ecImeStr.
#include "editor/kxCustomEdit.h"

namespace {

// Presses of keys with codes in this range may start a two-key stroke; any other press
// (the modifier keys themselves, Backspace, Tab, Enter, Esc) ends a pending one.
bool MayStartSequence(uint16_t Code) {
    return Code >= 30 && Code <= 145;
}

} // namespace

void TkxCustomEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // The key map binds no data to a key; Data stays the caller's nil.
    void* data = nullptr;
    TkxEditorCommand command = KeyToCommand(Key, Shift, data);
    if (command == ecNone) {
        FEditState.Exclude(esSkipNextChar);
        return;
    }
    Key = 0;
    FEditState.Include(esSkipNextChar);
    ProcessCommand(command, '\0', data);
}

TkxEditorCommand TkxCustomEdit::KeyToCommand(uint16_t Code, TShiftState Shift, void*& Data) {
    (void)Data;
    TkxEditorCommand result = ecNone;
    int i = FKeystrokes->IndexOfKeySequence(FLastKey, FLastShift, Code, Shift);
    if (i < 0)
        i = FKeystrokes->IndexOfKey(Code, Shift);
    if (i >= 0)
        result = FKeystrokes->Items(i)->GetCommand();
    if (result == ecNone && MayStartSequence(Code)) {
        FLastKey = Code;
        FLastShift = Shift;
    } else {
        FLastKey = 0;
        FLastShift = {};
    }
    return result;
}

void TkxCustomEdit::KeyPress(char& Key) {
    if (FCharsToSkip > 0) {
        --FCharsToSkip;
        return;
    }
    if (FEditState.Contains(esSkipNextChar)) {
        FEditState.Exclude(esSkipNextChar);
        return;
    }
    TCustomControl::KeyPress(Key);
    ProcessCommand(ecChar, Key, nullptr);
}

uint32_t TkxCustomEdit::GetDlgCode(TShiftState Shift) {
    uint32_t code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (FWantTabs && !Shift.Contains(ssCtrl))
        code |= DLGC_WANTTAB;
    return code;
}

void TkxCustomEdit::ImeResult(const std::string& Text) {
    FCharsToSkip = int(Text.size());
    // The command reads a zero-terminated string.
    std::string buffer = Text;
    ProcessCommand(ecImeStr, '\0', buffer.data());
}
