// End-to-end cases: reading a case file, recording the commands the editor sees, and running
// a case in the main window through a backend's keyboard (see tests/e2e/README.md).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/kxKeyCmds.h"
#include "platform/Dialogs.h"
#include "platform/Types.h"

class TkxCustomEdit;
class TObject;

// One step of a key script.
struct TKeyStep {
    enum TKind { ksKey, ksText, ksCompose };
    TKind Kind = ksKey;
    // ksKey: the key and its modifiers; Keypad for the keypad's keys with Num Lock off.
    uint16_t Key = 0;
    TShiftState Shift;
    bool Keypad = false;
    // ksText, ksCompose: the characters, in the document code page.
    std::string Text;
    // The token as the case writes it.
    std::string Token;
};

// A command the editor saw; the characters of consecutive ecChar commands are joined, and
// ecImeStr carries its string (code-page bytes).
struct TSeenCommand {
    TkxEditorCommand Command = ecNone;
    std::string Text;
    bool operator==(const TSeenCommand&) const = default;
};

// What the user does in a dialog the keys open, in the order the dialogs open.
struct TDialogAnswer {
    enum TKind { daMessage, daWarning, daQuestion, daInput, daFind, daReplace };
    TKind Kind = daMessage;
    // daMessage: the box's text (a box with one button, OK, which is pressed).
    // daWarning: a warning box of one button, OK: its caption (Prompt) and text.
    // daQuestion: a warning box with Yes and No, No the default: its caption (Prompt) and
    // text, and Yes pressed, or Enter (which takes the default).
    // daInput: the box's caption and prompt, and what is typed over its field before OK;
    // Cancelled: Esc instead. daFind, daReplace: the find text (Text) and the replace text
    // (Typed) typed over the fields, the boxes checked and the buttons pressed in turn
    // (frFindNext, frReplace, frReplaceAll); then the dialog is closed.
    std::string Text;
    std::string Prompt;
    std::string Typed;
    bool Cancelled = false;
    bool Yes = false;
    bool Up = false;
    bool MatchCase = false;
    bool WholeWord = false;
    bool SelectionOnly = false;
    std::vector<TFindOption> Buttons;
    // The line as the case writes it.
    std::string Line;
};

struct TE2eCase {
    // The case's path below the folder of cases, without ".case".
    std::string Name;
    std::string Path;
    std::string Input;
    std::vector<TKeyStep> Keys;
    std::optional<std::string> Output;
    std::optional<std::vector<TSeenCommand>> Commands;
    // Where the keys left the caret (column, line), and the text they left selected.
    std::optional<TPoint> Caret;
    std::optional<std::string> Selected;
    std::vector<TDialogAnswer> Dialogs;
};

// The names of all cases: the path of every case file below the folder of cases, without
// ".case", sorted.
std::vector<std::string> CaseNames();
// Reads the case of that name; a mistake in it raises std::runtime_error naming the file
// and line.
TE2eCase LoadCase(const std::string& Name);
// The case's name as a test name: every character but letters and digits becomes '_'.
std::string CaseTestName(const std::string& Name);

// Joins consecutive ecChar commands, as the recorder keeps them.
void AppendCommand(std::vector<TSeenCommand>& Commands, TSeenCommand Command);
// One command per line, as a case writes them.
std::string CommandsText(const std::vector<TSeenCommand>& Commands);
// Bytes shown readably: line ends and other control characters as escapes, a line break
// after each LF.
std::string ShowBytes(const std::string& Bytes);

// Records the commands an editor is asked to run (through OnProcessCommand and
// OnProcessUserCommand), leaving them as they are.
class TCommandRecorder {
public:
    void Attach(TkxCustomEdit* Edit);
    std::vector<TSeenCommand> Seen;

private:
    void Command(TObject* Sender, TkxEditorCommand& Command, char& AChar, void* Data);
};

// What plays a key script: a backend's keyboard, as a user types on it.
class TE2eKeyboard {
public:
    virtual ~TE2eKeyboard() = default;
    virtual void Press(const TKeyStep& Key) = 0;
    virtual void Type(const std::string& Utf8) = 0;
    virtual void Compose(const std::string& Utf8) = 0;
    // The answers to the dialogs the keys will open; called before the first key.
    virtual void Script(const std::vector<TDialogAnswer>& Answers) = 0;
    // What went wrong on the backend meanwhile (error boxes, unexpected prompts, answers no
    // dialog took), or "".
    virtual std::string Problems() = 0;
};

// The boxes of a find or replace dialog as an answer leaves them checked (the direction
// down unless Up; the replace dialog has none).
TFindOptions AnswerChoices(const TDialogAnswer& Answer);

// Starts the main window on the case's input as a command-line file, plays the keys, saves
// with Ctrl+S and compares. Returns "" when the case holds, else what differs.
std::string RunCase(const TE2eCase& Case, TE2eKeyboard& Keyboard);
