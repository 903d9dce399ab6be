/*
 * Translates editor commands to and from their names, and manages the keystrokes that bind one
 * chord, or a sequence of two, to a command. Both directions of translation scan one table
 * expanded from KX_EDITOR_COMMANDS. Before SetShortCut or SetShortCut2 stores a chord, the stroke
 * asks its owning TkxKeyStrokes whether another stroke already has the same pair. The IndexOf
 * searches give the first match in list order, or -1. FillDefaults empties the list and rebuilds
 * it through the checked SetShortCut, so the default tables must hold no key and modifier pair
 * twice.
 */
#include "editor/kxKeyCmds.h"

#include <cctype>

namespace {

const char* const SkxShortcutExists = "Shortcut already exists";

struct TCommandName {
    TkxEditorCommand Code;
    const char* Name;
};

// KX_EDITOR_COMMANDS applies this to its entries, and #Name turns the identifier into text, so a
// command added to that list gets its name here as well.
#define KX_COMMAND_NAME(Name, Code) {Code, #Name},
const TCommandName CommandNames[] = {KX_EDITOR_COMMANDS(KX_COMMAND_NAME)};
#undef KX_COMMAND_NAME

// Both strings must end together, so "ecSel" does not match "ecSelUp". The casts are needed
// because tolower is undefined for negative char values other than EOF.
bool SameIdent(const std::string& A, const char* B) {
    size_t i = 0;
    for (; i < A.size() && B[i]; ++i)
        if (std::tolower((unsigned char)A[i]) != std::tolower((unsigned char)B[i]))
            return false;
    return i == A.size() && !B[i];
}

} // namespace

// Name is left as it was when the code is not in the table.
bool CommandToIdent(TkxEditorCommand Code, std::string& Name) {
    for (const TCommandName& c : CommandNames)
        if (c.Code == Code) {
            Name = c.Name;
            return true;
        }
    return false;
}

// Letter case is ignored. On false Code keeps its old value, so the caller has to test the result.
bool IdentToCommand(const std::string& Name, TkxEditorCommand& Code) {
    for (const TCommandName& c : CommandNames)
        if (SameIdent(Name, c.Name)) {
            Code = c.Code;
            return true;
        }
    return false;
}

std::string CommandToText(TkxEditorCommand Code) {
    std::string name;
    if (CommandToIdent(Code, name))
        return name;
    // A code without a name is shown as its decimal number, so the text is not empty.
    return std::to_string(Code);
}

// ---- TkxKeyStroke ------------------------------------------------------------------------

TkxKeyStrokes* TkxKeyStroke::Strokes() const {
    // Null when the stroke is in no collection or in one of another type; CheckUnique then has
    // nothing to compare with and accepts the value.
    return dynamic_cast<TkxKeyStrokes*>(Collection());
}

void TkxKeyStroke::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TkxKeyStroke*>(Source);
    if (!other) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetKey(other->FKey);
    SetShift(other->FShift);
    SetKey2(other->FKey2);
    SetShift2(other->FShift2);
    SetCommand(other->FCommand);
}

std::string TkxKeyStroke::GetDisplayName() const {
    std::string result = CommandToText(FCommand) + " - " + ShortCutToText(GetShortCut());
    if (GetShortCut2() != scNone)
        result += " " + ShortCutToText(GetShortCut2());
    return result.empty() ? TCollectionItem::GetDisplayName() : result;
}

// Both chords are compared, so several sequences may share a first chord. Finding the stroke
// itself is no clash, which lets it be given the shortcut it already has. The setters call this
// before they store anything, so a thrown EkxKeyError leaves the stroke as it was.
void TkxKeyStroke::CheckUnique(TShortCut Value, TShortCut Value2) const {
    TkxKeyStrokes* strokes = Strokes();
    if (!strokes)
        return;
    int i = strokes->IndexOfShortCutPair(Value, Value2);
    if (i != -1 && i != Index())
        throw EkxKeyError(SkxShortcutExists);
}

// scNone is stored unchecked, so many strokes may stand without a shortcut. Otherwise Value is
// checked together with the present second chord. When another stroke holds the first chord alone,
// a new sequence beginning with it needs its second chord set first, or this call throws.
void TkxKeyStroke::SetShortCut(TShortCut Value) {
    if (Value != scNone)
        CheckUnique(Value, GetShortCut2());
    ShortCutToKey(Value, FKey, FShift);
}

void TkxKeyStroke::SetShortCut2(TShortCut Value) {
    if (Value != scNone)
        CheckUnique(GetShortCut(), Value);
    ShortCutToKey(Value, FKey2, FShift2);
}

// ---- TkxKeyStrokes --------------------------------------------------------------------------

int TkxKeyStrokes::IndexOfKey(uint16_t Key, TShiftState Shift) const {
    for (int i = 0; i < Count(); ++i) {
        const TkxKeyStroke* s = Items(i);
        if (s->GetKey() == Key && s->GetShift() == Shift && s->GetKey2() == 0)
            return i;
    }
    return -1;
}

int TkxKeyStrokes::IndexOfKeySequence(uint16_t Key1, TShiftState Shift1, uint16_t Key2,
                                      TShiftState Shift2) const {
    for (int i = 0; i < Count(); ++i) {
        const TkxKeyStroke* s = Items(i);
        if (s->GetKey() == Key1 && s->GetShift() == Shift1 && s->GetKey2() == Key2 &&
            s->GetShift2() == Shift2)
            return i;
    }
    return -1;
}

// Works on the combined shortcut values that the setters take. With scNone as the second it finds
// strokes of a single chord.
int TkxKeyStrokes::IndexOfShortCutPair(TShortCut ShortCut, TShortCut ShortCut2) const {
    for (int i = 0; i < Count(); ++i) {
        const TkxKeyStroke* s = Items(i);
        if (s->GetShortCut() == ShortCut && s->GetShortCut2() == ShortCut2)
            return i;
    }
    return -1;
}

namespace {

// Has no place for a second chord, so the strokes made from these rows are single chords.
struct TDefaultStroke {
    uint16_t Key;
    TShiftState Shift;
    TkxEditorCommand Command;
};

constexpr TShiftState Plain{};
constexpr TShiftState Shift{ssShift};
constexpr TShiftState Ctrl{ssCtrl};
constexpr TShiftState CtrlShift{ssCtrl, ssShift};
constexpr TShiftState Alt{ssAlt};
constexpr TShiftState AltShift{ssAlt, ssShift};

// The default key map, in the order the list holds it.
const TDefaultStroke DefaultStrokes[] = {
    {VK_UP, Plain, ecUp},
    {VK_UP, Shift, ecSelUp},
    {VK_UP, Ctrl, ecScrollUp},
    {VK_DOWN, Plain, ecDown},
    {VK_DOWN, Shift, ecSelDown},
    {VK_DOWN, Ctrl, ecScrollDown},
    {VK_LEFT, Plain, ecLeft},
    {VK_LEFT, Shift, ecSelLeft},
    {VK_LEFT, Ctrl, ecWordLeft},
    {VK_LEFT, CtrlShift, ecSelWordLeft},
    {VK_RIGHT, Plain, ecRight},
    {VK_RIGHT, Shift, ecSelRight},
    {VK_RIGHT, Ctrl, ecWordRight},
    {VK_RIGHT, CtrlShift, ecSelWordRight},
    {VK_NEXT, Plain, ecPageDown},
    {VK_NEXT, Shift, ecSelPageDown},
    {VK_NEXT, Ctrl, ecPageBottom},
    {VK_NEXT, CtrlShift, ecSelPageBottom},
    {VK_PRIOR, Plain, ecPageUp},
    {VK_PRIOR, Shift, ecSelPageUp},
    {VK_PRIOR, Ctrl, ecPageTop},
    {VK_PRIOR, CtrlShift, ecSelPageTop},
    {VK_HOME, Plain, ecLineStart},
    {VK_HOME, Shift, ecSelLineStart},
    {VK_HOME, Ctrl, ecEditorTop},
    {VK_HOME, CtrlShift, ecSelEditorTop},
    {VK_END, Plain, ecLineEnd},
    {VK_END, Shift, ecSelLineEnd},
    {VK_END, Ctrl, ecEditorBottom},
    {VK_END, CtrlShift, ecSelEditorBottom},
    {VK_INSERT, Plain, ecToggleMode},
    {VK_INSERT, Ctrl, ecCopy},
    {VK_INSERT, Shift, ecPaste},
    {VK_DELETE, Plain, ecDeleteChar},
    {VK_DELETE, Shift, ecCut},
    {VK_BACK, Plain, ecDeleteLastChar},
    {VK_BACK, Ctrl, ecDeleteLastWord},
    {VK_BACK, Alt, ecUndo},
    {VK_BACK, AltShift, ecRedo},
    {VK_RETURN, Plain, ecLineBreak},
    {'A', Ctrl, ecSelectAll},
    {'C', Ctrl, ecCopy},
    {'I', CtrlShift, ecBlockIndent},
    {'M', Ctrl, ecLineBreak},
    {'N', Ctrl, ecInsertLine},
    {'T', Ctrl, ecDeleteWord},
    {'U', CtrlShift, ecBlockUnindent},
    {'V', Ctrl, ecPaste},
    {'X', Ctrl, ecCut},
    {'Y', Ctrl, ecDeleteLine},
    {'Y', CtrlShift, ecDeleteEOL},
    {'Z', Ctrl, ecUndo},
    {'Z', CtrlShift, ecRedo},
};

// After the table: the bookmark digits, then the selection modes, Tab and brackets.
const TDefaultStroke TrailingStrokes[] = {
    {'N', CtrlShift, ecNormalSelect}, {'C', CtrlShift, ecColumnSelect},
    {'L', CtrlShift, ecLineSelect},   {VK_TAB, Plain, ecTab},
    {VK_TAB, Shift, ecShiftTab},      {'B', CtrlShift, ecMatchBracket},
};

} // namespace

// Clear has to come first: strokes left in the list could hold the same shortcuts and make the
// setter throw.
void TkxKeyStrokes::FillDefaults() {
    Clear();
    auto add = [this](uint16_t K, TShiftState S, TkxEditorCommand C) {
        // The stroke joins the list before it gets its shortcut, because CheckUnique reaches the
        // other strokes through the collection. A command may appear under several keys, as ecCopy
        // does under Ctrl+Insert and Ctrl+C.
        TkxKeyStroke* stroke = Add();
        stroke->SetShortCut(::ShortCut(K, S));
        stroke->SetCommand(C);
    };
    for (const TDefaultStroke& s : DefaultStrokes)
        add(s.Key, s.Shift, s.Command);
    // The digit keys have the character codes of '0' to '9' as key codes. The ten marker commands
    // must be numbered without a gap: n = 3 binds Ctrl+3 to ecGotoMarker0 + 3.
    for (int n = 0; n <= 9; ++n)
        add(uint16_t('0' + n), Ctrl, TkxEditorCommand(ecGotoMarker0 + n));
    // The same digits can be used again because the added Shift makes a different shortcut;
    // ecSetMarker0 needs nine consecutive codes after it as well.
    for (int n = 0; n <= 9; ++n)
        add(uint16_t('0' + n), CtrlShift, TkxEditorCommand(ecSetMarker0 + n));
    for (const TDefaultStroke& s : TrailingStrokes)
        add(s.Key, s.Shift, s.Command);
}
