// Editing sessions: a start text, options, and a sequence of steps (the navigation, editing
// and selection commands, caret and selection writes, selected-text writes, option toggles,
// cut, copy and paste, what other programs put on the clipboard, dragging the selection with
// the mouse, Replace All, undo and redo) played on an editor in a headless window with the
// UnrealScript highlighter.
//
// Every session must keep these: no step raises or shows the error box; no line holds a CR or
// an LF; the stored highlighter
// ranges equal a fresh scan of every line; the window as painted equals a fresh paint; the
// marks (bookmarks spread over the text, other marks on its first and last lines) stand after
// every step, every undo and every redo on the lines a model of the step's changes gives
// (TMarkModel, StepChanges); undoing everything gives back the start text byte for byte (and
// Modified false); redoing as many steps gives the edited text byte for byte. The random
// sessions of the unit test and the fuzz target are checked the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"

// The navigation and selection commands a session draws from; every one moves the caret,
// selects or scrolls, and none changes the text.
inline constexpr TkxEditorCommand NavigationCommands[] = {
    ecLeft,          ecRight,        ecUp,
    ecDown,          ecWordLeft,     ecWordRight,
    ecLineStart,     ecLineEnd,      ecPageUp,
    ecPageDown,      ecPageLeft,     ecPageRight,
    ecPageTop,       ecPageBottom,   ecEditorTop,
    ecEditorBottom,  ecGotoXY,       ecSelLeft,
    ecSelRight,      ecSelUp,        ecSelDown,
    ecSelWordLeft,   ecSelWordRight, ecSelLineStart,
    ecSelLineEnd,    ecSelPageUp,    ecSelPageDown,
    ecSelPageLeft,   ecSelPageRight, ecSelPageTop,
    ecSelPageBottom, ecSelEditorTop, ecSelEditorBottom,
    ecSelGotoXY,     ecScrollUp,     ecScrollDown,
    ecScrollLeft,    ecScrollRight,  ecNormalSelect,
    ecColumnSelect,  ecLineSelect,   ecMatchBracket,
    ecSelectAll,
};

struct TEditStep {
    enum TKind : uint8_t {
        esCommand,
        esCaret,
        esSelect,
        esSelText,
        esOption,
        esClipboard,
        esDrag,
        esPrint,
        esReplaceAll
    };
    TKind Kind = esCommand;
    TkxEditorCommand Command = ecNone;
    char Char = 0;
    // ecImeStr's string, the selected text written, the text put on the clipboard, what
    // Replace All searches for.
    std::string Text;
    // What Replace All puts in place of each match, and its flags besides srfReplaceAll.
    std::string By;
    TkxSearchFlags Flags;
    // The caret; the anchor and the active end of a selection. A drag selects from the caret
    // to A when nothing is selected, and drops on the cell B of the window (0-based, from
    // the top left of the text area).
    TPoint A;
    TPoint B;
    // The selection's mode; the mode of a block put on the clipboard.
    TSelectionMode Mode = smNormal;
    // The clipboard gets plain text alone, as another program puts it there; the text is
    // printed without highlighting.
    bool Plain = false;
    // The drag copies (Ctrl held) rather than moves.
    bool Ctrl = false;
    TkxEditorOption Option = kxeoAutoIndent;
    // How a failing session shows the step.
    std::string Describe() const;
};

struct TEditSession {
    std::string Text;
    TkxEditorOptions Options = TkxEditorOptions::FromBits(kxDefaultOptionBits);
    int TabWidth = 4;
    bool InsertMode = true;
    int CodePage = 1252;
    std::vector<TEditStep> Steps;
    std::string Describe() const;
};

// A random session on Text, its options and steps drawn from Seed; positions fall within the
// text's lines and a little beyond.
TEditSession RandomSession(uint32_t Seed, const std::string& Text, int Steps);
// A session read from fuzz input: its first bytes choose the options, the rest the steps.
TEditSession SessionFromBytes(const uint8_t* Data, size_t Size);

// Plays the session and runs the checks: after every step when EveryStep, else at the end.
// Returns "" when all hold, else what failed first.
std::string PlaySession(const TEditSession& Session, bool EveryStep);
// The session with as few steps as could be left out while it still fails.
TEditSession ShrinkSession(const TEditSession& Session, bool EveryStep);

// A short text of lines with tabs, trailing blanks, strings and comments, drawn from Rng.
std::string SmallSourceText(std::mt19937& Rng);
