// Editor commands: their codes and names, and the keystroke table that turns key presses
// into commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/Types.h"

class TkxCustomEdit;

// A command code; codes from ecUserFirst up belong to the host program.
using TkxEditorCommand = uint16_t;

// Every named command with its code: the one list the constants and the name table are
// both made from. A movement command's selecting twin is its code + 100.
#define KX_EDITOR_COMMANDS(X)                                                                      \
    X(ecNone, 0)                                                                                   \
    X(ecLeft, 1)                                                                                   \
    X(ecRight, 2)                                                                                  \
    X(ecUp, 3)                                                                                     \
    X(ecDown, 4)                                                                                   \
    X(ecWordLeft, 5)                                                                               \
    X(ecWordRight, 6)                                                                              \
    X(ecLineStart, 7)                                                                              \
    X(ecLineEnd, 8)                                                                                \
    X(ecPageUp, 9)                                                                                 \
    X(ecPageDown, 10)                                                                              \
    X(ecPageLeft, 11)                                                                              \
    X(ecPageRight, 12)                                                                             \
    X(ecPageTop, 13)                                                                               \
    X(ecPageBottom, 14)                                                                            \
    X(ecEditorTop, 15)                                                                             \
    X(ecEditorBottom, 16)                                                                          \
    X(ecGotoXY, 17)                                                                                \
    X(ecSelLeft, 101)                                                                              \
    X(ecSelRight, 102)                                                                             \
    X(ecSelUp, 103)                                                                                \
    X(ecSelDown, 104)                                                                              \
    X(ecSelWordLeft, 105)                                                                          \
    X(ecSelWordRight, 106)                                                                         \
    X(ecSelLineStart, 107)                                                                         \
    X(ecSelLineEnd, 108)                                                                           \
    X(ecSelPageUp, 109)                                                                            \
    X(ecSelPageDown, 110)                                                                          \
    X(ecSelPageLeft, 111)                                                                          \
    X(ecSelPageRight, 112)                                                                         \
    X(ecSelPageTop, 113)                                                                           \
    X(ecSelPageBottom, 114)                                                                        \
    X(ecSelEditorTop, 115)                                                                         \
    X(ecSelEditorBottom, 116)                                                                      \
    X(ecSelGotoXY, 117)                                                                            \
    X(ecSelectAll, 199)                                                                            \
    X(ecDeleteLastChar, 401)                                                                       \
    X(ecDeleteChar, 402)                                                                           \
    X(ecDeleteWord, 403)                                                                           \
    X(ecDeleteLastWord, 404)                                                                       \
    X(ecDeleteBOL, 405)                                                                            \
    X(ecDeleteEOL, 406)                                                                            \
    X(ecDeleteLine, 407)                                                                           \
    X(ecClearAll, 408)                                                                             \
    X(ecLineBreak, 409)                                                                            \
    X(ecInsertLine, 410)                                                                           \
    X(ecChar, 411)                                                                                 \
    X(ecImeStr, 500)                                                                               \
    X(ecUndo, 601)                                                                                 \
    X(ecRedo, 602)                                                                                 \
    X(ecCut, 603)                                                                                  \
    X(ecCopy, 604)                                                                                 \
    X(ecPaste, 605)                                                                                \
    X(ecScrollUp, 606)                                                                             \
    X(ecScrollDown, 607)                                                                           \
    X(ecScrollLeft, 608)                                                                           \
    X(ecScrollRight, 609)                                                                          \
    X(ecInsertMode, 610)                                                                           \
    X(ecOverwriteMode, 611)                                                                        \
    X(ecToggleMode, 612)                                                                           \
    X(ecBlockIndent, 613)                                                                          \
    X(ecBlockUnindent, 614)                                                                        \
    X(ecNormalSelect, 615)                                                                         \
    X(ecColumnSelect, 616)                                                                         \
    X(ecLineSelect, 617)                                                                           \
    X(ecTab, 618)                                                                                  \
    X(ecShiftTab, 619)                                                                             \
    X(ecMatchBracket, 620)                                                                         \
    X(ecGotoMarker0, 701)                                                                          \
    X(ecGotoMarker1, 702)                                                                          \
    X(ecGotoMarker2, 703)                                                                          \
    X(ecGotoMarker3, 704)                                                                          \
    X(ecGotoMarker4, 705)                                                                          \
    X(ecGotoMarker5, 706)                                                                          \
    X(ecGotoMarker6, 707)                                                                          \
    X(ecGotoMarker7, 708)                                                                          \
    X(ecGotoMarker8, 709)                                                                          \
    X(ecGotoMarker9, 710)                                                                          \
    X(ecSetMarker0, 751)                                                                           \
    X(ecSetMarker1, 752)                                                                           \
    X(ecSetMarker2, 753)                                                                           \
    X(ecSetMarker3, 754)                                                                           \
    X(ecSetMarker4, 755)                                                                           \
    X(ecSetMarker5, 756)                                                                           \
    X(ecSetMarker6, 757)                                                                           \
    X(ecSetMarker7, 758)                                                                           \
    X(ecSetMarker8, 759)                                                                           \
    X(ecSetMarker9, 760)                                                                           \
    X(ecUserFirst, 1001)

#define KX_DECLARE_COMMAND(Name, Code) constexpr TkxEditorCommand Name = Code;
KX_EDITOR_COMMANDS(KX_DECLARE_COMMAND)
#undef KX_DECLARE_COMMAND

// The name of a named command; false when Code has none.
bool CommandToIdent(TkxEditorCommand Code, std::string& Name);
// The code of a command name, whatever its letter case; false when no command has it.
bool IdentToCommand(const std::string& Name, TkxEditorCommand& Code);
// The name, or the code in decimal when the command has none.
std::string CommandToText(TkxEditorCommand Code);

// Raised when a stroke would get the keys another stroke already has.
TARVO_EXCEPTION(EkxKeyError, Exception);

class TkxKeyStrokes;

// One key, or a sequence of two keys, bound to a command.
class TkxKeyStroke : public TCollectionItem {
public:
    explicit TkxKeyStroke(TCollection* ACollection) : TCollectionItem(ACollection) {}
    std::string ClassName() const override { return "TkxKeyStroke"; }
    // From another stroke: its keys and command, without the duplicate check.
    void Assign(TPersistent* Source) override;
    // "ecSelWordLeft - Shift+Ctrl+Left", the second key after a blank when there is one.
    std::string GetDisplayName() const override;

    // The keys as shortcuts. A write raises EkxKeyError when another stroke of the list
    // already has the same pair of shortcuts; 0 is never a duplicate.
    TShortCut GetShortCut() const { return ::ShortCut(FKey, FShift); }
    void SetShortCut(TShortCut Value);
    TShortCut GetShortCut2() const { return ::ShortCut(FKey2, FShift2); }
    void SetShortCut2(TShortCut Value);
    TkxEditorCommand GetCommand() const { return FCommand; }
    void SetCommand(TkxEditorCommand Value) { FCommand = Value; }

    // The fields themselves, without any check.
    uint16_t GetKey() const { return FKey; }
    void SetKey(uint16_t Value) { FKey = Value; }
    TShiftState GetShift() const { return FShift; }
    void SetShift(TShiftState Value) { FShift = Value; }
    uint16_t GetKey2() const { return FKey2; }
    void SetKey2(uint16_t Value) { FKey2 = Value; }
    TShiftState GetShift2() const { return FShift2; }
    void SetShift2(TShiftState Value) { FShift2 = Value; }

private:
    TkxKeyStrokes* Strokes() const;
    // Raises EkxKeyError when a stroke other than this one has the pair.
    void CheckUnique(TShortCut Value, TShortCut Value2) const;

    uint16_t FKey = 0;
    TShiftState FShift;
    uint16_t FKey2 = 0;
    TShiftState FShift2;
    TkxEditorCommand FCommand = ecNone;
};

// The ordered list of strokes of an editor.
class TkxKeyStrokes : public TCollection {
public:
    explicit TkxKeyStrokes(TkxCustomEdit* AOwner) : FOwner(AOwner) {}
    std::string ClassName() const override { return "TkxKeyStrokes"; }

    TkxKeyStroke* Add() { return static_cast<TkxKeyStroke*>(TCollection::Add()); }
    TkxKeyStroke* Items(int Index) const {
        return static_cast<TkxKeyStroke*>(TCollection::Items(Index));
    }
    TkxCustomEdit* Owner() const { return FOwner; }

    // The first one-key stroke of Key with Shift; -1 when there is none.
    int IndexOfKey(uint16_t Key, TShiftState Shift) const;
    // The first stroke of exactly these two keys; -1 when there is none.
    int IndexOfKeySequence(uint16_t Key1, TShiftState Shift1, uint16_t Key2,
                           TShiftState Shift2) const;
    // The first stroke with these shortcuts; -1 when there is none.
    int IndexOfShortCutPair(TShortCut ShortCut, TShortCut ShortCut2) const;
    // Clears the list and fills it with the default key map.
    void FillDefaults();

protected:
    std::unique_ptr<TCollectionItem> NewItem() override {
        return std::make_unique<TkxKeyStroke>(this);
    }

private:
    TkxCustomEdit* FOwner;
};
