// Command codes and names, the keystroke classes and the default key map.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "editor/kxKeyCmds.h"

namespace {

// Every named command as "code name", in code order.
const char* const CommandTable = R"(
    0 ecNone 1 ecLeft 2 ecRight 3 ecUp 4 ecDown 5 ecWordLeft 6 ecWordRight 7 ecLineStart
    8 ecLineEnd 9 ecPageUp 10 ecPageDown 11 ecPageLeft 12 ecPageRight 13 ecPageTop
    14 ecPageBottom 15 ecEditorTop 16 ecEditorBottom 17 ecGotoXY
    101 ecSelLeft 102 ecSelRight 103 ecSelUp 104 ecSelDown 105 ecSelWordLeft 106 ecSelWordRight
    107 ecSelLineStart 108 ecSelLineEnd 109 ecSelPageUp 110 ecSelPageDown 111 ecSelPageLeft
    112 ecSelPageRight 113 ecSelPageTop 114 ecSelPageBottom 115 ecSelEditorTop
    116 ecSelEditorBottom 117 ecSelGotoXY 199 ecSelectAll
    401 ecDeleteLastChar 402 ecDeleteChar 403 ecDeleteWord 404 ecDeleteLastWord 405 ecDeleteBOL
    406 ecDeleteEOL 407 ecDeleteLine 408 ecClearAll 409 ecLineBreak 410 ecInsertLine 411 ecChar
    500 ecImeStr 601 ecUndo 602 ecRedo 603 ecCut 604 ecCopy 605 ecPaste 606 ecScrollUp
    607 ecScrollDown 608 ecScrollLeft 609 ecScrollRight 610 ecInsertMode 611 ecOverwriteMode
    612 ecToggleMode 613 ecBlockIndent 614 ecBlockUnindent 615 ecNormalSelect 616 ecColumnSelect
    617 ecLineSelect 618 ecTab 619 ecShiftTab 620 ecMatchBracket
    701 ecGotoMarker0 702 ecGotoMarker1 703 ecGotoMarker2 704 ecGotoMarker3 705 ecGotoMarker4
    706 ecGotoMarker5 707 ecGotoMarker6 708 ecGotoMarker7 709 ecGotoMarker8 710 ecGotoMarker9
    751 ecSetMarker0 752 ecSetMarker1 753 ecSetMarker2 754 ecSetMarker3 755 ecSetMarker4
    756 ecSetMarker5 757 ecSetMarker6 758 ecSetMarker7 759 ecSetMarker8 760 ecSetMarker9
    1001 ecUserFirst
)";

// One row of CommandTable: a command's numeric code and the exact identifier the lookups are
// expected to give for it.
struct TNamedCommand {
    int Code;
    std::string Name;
};

// Splits CommandTable at white space, so line breaks and indentation in it carry no meaning. Codes
// and names must strictly alternate.
std::vector<TNamedCommand> NamedCommands() {
    std::vector<TNamedCommand> result;
    std::istringstream in(CommandTable);
    TNamedCommand c;
    // The read of the next code fails at the end of the text and ends the loop. A malformed entry
    // would end it early too, which is why the caller checks the number of rows.
    while (in >> c.Code >> c.Name)
        result.push_back(c);
    return result;
}

std::string Upper(std::string S) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, and char may be signed.
    for (char& c : S)
        c = char(std::toupper((unsigned char)c));
    return S;
}

// The default key map as the menus would show its keys, in order.
const char* const DefaultMap[] = {
    "Up ecUp",
    "Shift+Up ecSelUp",
    "Ctrl+Up ecScrollUp",
    "Down ecDown",
    "Shift+Down ecSelDown",
    "Ctrl+Down ecScrollDown",
    "Left ecLeft",
    "Shift+Left ecSelLeft",
    "Ctrl+Left ecWordLeft",
    "Shift+Ctrl+Left ecSelWordLeft",
    "Right ecRight",
    "Shift+Right ecSelRight",
    "Ctrl+Right ecWordRight",
    "Shift+Ctrl+Right ecSelWordRight",
    "PgDn ecPageDown",
    "Shift+PgDn ecSelPageDown",
    "Ctrl+PgDn ecPageBottom",
    "Shift+Ctrl+PgDn ecSelPageBottom",
    "PgUp ecPageUp",
    "Shift+PgUp ecSelPageUp",
    "Ctrl+PgUp ecPageTop",
    "Shift+Ctrl+PgUp ecSelPageTop",
    "Home ecLineStart",
    "Shift+Home ecSelLineStart",
    "Ctrl+Home ecEditorTop",
    "Shift+Ctrl+Home ecSelEditorTop",
    "End ecLineEnd",
    "Shift+End ecSelLineEnd",
    "Ctrl+End ecEditorBottom",
    "Shift+Ctrl+End ecSelEditorBottom",
    "Ins ecToggleMode",
    "Ctrl+Ins ecCopy",
    "Shift+Ins ecPaste",
    "Del ecDeleteChar",
    "Shift+Del ecCut",
    "BkSp ecDeleteLastChar",
    "Ctrl+BkSp ecDeleteLastWord",
    "Alt+BkSp ecUndo",
    "Shift+Alt+BkSp ecRedo",
    "Enter ecLineBreak",
    "Ctrl+A ecSelectAll",
    "Ctrl+C ecCopy",
    "Shift+Ctrl+I ecBlockIndent",
    "Ctrl+M ecLineBreak",
    "Ctrl+N ecInsertLine",
    "Ctrl+T ecDeleteWord",
    "Shift+Ctrl+U ecBlockUnindent",
    "Ctrl+V ecPaste",
    "Ctrl+X ecCut",
    "Ctrl+Y ecDeleteLine",
    "Shift+Ctrl+Y ecDeleteEOL",
    "Ctrl+Z ecUndo",
    "Shift+Ctrl+Z ecRedo",
    "Ctrl+0 ecGotoMarker0",
    "Ctrl+1 ecGotoMarker1",
    "Ctrl+2 ecGotoMarker2",
    "Ctrl+3 ecGotoMarker3",
    "Ctrl+4 ecGotoMarker4",
    "Ctrl+5 ecGotoMarker5",
    "Ctrl+6 ecGotoMarker6",
    "Ctrl+7 ecGotoMarker7",
    "Ctrl+8 ecGotoMarker8",
    "Ctrl+9 ecGotoMarker9",
    "Shift+Ctrl+0 ecSetMarker0",
    "Shift+Ctrl+1 ecSetMarker1",
    "Shift+Ctrl+2 ecSetMarker2",
    "Shift+Ctrl+3 ecSetMarker3",
    "Shift+Ctrl+4 ecSetMarker4",
    "Shift+Ctrl+5 ecSetMarker5",
    "Shift+Ctrl+6 ecSetMarker6",
    "Shift+Ctrl+7 ecSetMarker7",
    "Shift+Ctrl+8 ecSetMarker8",
    "Shift+Ctrl+9 ecSetMarker9",
    "Shift+Ctrl+N ecNormalSelect",
    "Shift+Ctrl+C ecColumnSelect",
    "Shift+Ctrl+L ecLineSelect",
    "Tab ecTab",
    "Shift+Tab ecShiftTab",
    "Shift+Ctrl+B ecMatchBracket",
};

class KeyStrokesTest : public ::testing::Test {
protected:
    // A list without an owner. gtest builds a new fixture for each test, so each one starts with
    // no strokes, and the first stroke added has index 0.
    TkxKeyStrokes Strokes{nullptr};

    // Adds a stroke through the checked setters, so a pair of keys already in the list raises
    // EkxKeyError here. The two shortcuts go in one at a time: the first is checked before the
    // stroke has its second. The returned pointer refers to the stroke inside Strokes, and the
    // tests do not free it.
    TkxKeyStroke* AddStroke(TShortCut First, TShortCut Second, TkxEditorCommand Command) {
        TkxKeyStroke* s = Strokes.Add();
        s->SetShortCut(First);
        s->SetShortCut2(Second);
        s->SetCommand(Command);
        return s;
    }
};

// Neither Ctrl+K nor Ctrl+B is in the default map, where B appears with Shift+Ctrl. The tests use
// them both as one-key strokes and as halves of two-key strokes.
const TShortCut CtrlK = ShortCut('K', {ssCtrl});
const TShortCut CtrlB = ShortCut('B', {ssCtrl});

} // namespace

TEST(EditorCommands, TheNameTableHoldsEveryNamedCodeBothWays) {
    std::vector<TNamedCommand> table = NamedCommands();
    // 18 codes from 0 to 17, 18 selecting ones, 11 from 401, ecImeStr, 20 from 601, 20 for markers
    // and ecUserFirst make 89. The check comes first because a table cut short would let the loop
    // pass on fewer rows.
    ASSERT_EQ(table.size(), 89u);
    for (const TNamedCommand& c : table) {
        std::string name;
        ASSERT_TRUE(CommandToIdent(TkxEditorCommand(c.Code), name)) << c.Code;
        EXPECT_EQ(name, c.Name);
        EXPECT_EQ(CommandToText(TkxEditorCommand(c.Code)), c.Name);
        // The upper-case spelling shows that names are looked up without regard to case.
        for (const std::string& spelling : {c.Name, Upper(c.Name)}) {
            // 9999 is no code of the table, so a lookup that returned true without storing a
            // result would be noticed.
            TkxEditorCommand code = 9999;
            EXPECT_TRUE(IdentToCommand(spelling, code)) << spelling;
            EXPECT_EQ(code, c.Code) << spelling;
        }
    }
    // No code outside the table has a name.
    int named = 0;
    // The counter is an int so that it can pass 0xFFFF and end the loop; a 16-bit counter would
    // wrap to 0 and run for ever.
    for (int code = 0; code <= 0xFFFF; ++code) {
        std::string name;
        named += CommandToIdent(TkxEditorCommand(code), name);
    }
    // The loop above found a name for each of the 89 table codes. An equal total over the whole
    // 16-bit range therefore leaves no room for a named code that the table lacks.
    EXPECT_EQ(named, 89);
}

TEST(EditorCommands, UnnamedCodesAndUnknownNames) {
    EXPECT_EQ(CommandToText(ecUserFirst), "ecUserFirst");
    // A code without a name is shown as its decimal number. 1002 lies just past ecUserFirst, and
    // 18 in the gap between ecGotoXY (17) and ecSelLeft (101).
    EXPECT_EQ(CommandToText(1002), "1002");
    EXPECT_EQ(CommandToText(18), "18");
    // The preset value shows that a failed lookup leaves the caller's variable as it was; the
    // preset 7 below does the same for the other direction.
    std::string name = "kept";
    EXPECT_FALSE(CommandToIdent(1002, name));
    EXPECT_EQ(name, "kept");
    // A name must match as a whole: an empty string, a bare or missing prefix, a name one letter
    // short or long, and a trailing space are all refused.
    for (const char* unknown : {"", "ec", "ecLef", "ecLeftx", "Left", "ecSelectAll "}) {
        TkxEditorCommand code = 7;
        EXPECT_FALSE(IdentToCommand(unknown, code)) << unknown;
        EXPECT_EQ(code, 7) << unknown;
    }
}

TEST(EditorCommands, EveryMovementHasASelectingTwinAHundredHigher) {
    // Stepping with ++ relies on the movement codes being contiguous, from 1 to 17. A new movement
    // outside that range would not be covered here.
    for (TkxEditorCommand move = ecLeft; move <= ecGotoXY; ++move) {
        std::string name, twin;
        ASSERT_TRUE(CommandToIdent(move, name));
        ASSERT_TRUE(CommandToIdent(TkxEditorCommand(move + 100), twin)) << name;
        // Dropping the two letters "ec" turns ecLeft (1) into "Left", so code 101 must be called
        // "ecSelLeft".
        EXPECT_EQ(twin, "ecSel" + name.substr(2));
    }
    std::string none;
    // 199 - 100 is 99, which has no name, so the offset of 100 must not be applied to ecSelectAll.
    EXPECT_FALSE(CommandToIdent(ecSelectAll - 100, none)) << "select all is no twin";
    // Marker codes follow the digits without gaps, so digit 9 gives 701 + 9 = 710 for going to a
    // marker and 751 + 9 = 760 for setting one.
    EXPECT_EQ(ecGotoMarker0 + 9, ecGotoMarker9);
    EXPECT_EQ(ecSetMarker0 + 9, ecSetMarker9);
}

TEST_F(KeyStrokesTest, TheDefaultMapHoldsTheSeventyNineStrokesInOrder) {
    Strokes.FillDefaults();
    // This must stop the test on a mismatch, since the loop below indexes DefaultMap with the
    // list's own count.
    ASSERT_EQ(Strokes.Count(), int(std::size(DefaultMap)));
    ASSERT_EQ(Strokes.Count(), 79);
    for (int i = 0; i < Strokes.Count(); ++i) {
        TkxKeyStroke* s = Strokes.Items(i);
        // Comparing the joined text checks the keys, the command and the position at once: stroke
        // 1 must read "Shift+Up ecSelUp".
        EXPECT_EQ(ShortCutToText(s->GetShortCut()) + " " + CommandToText(s->GetCommand()),
                  DefaultMap[i])
            << "stroke " << i;
        EXPECT_EQ(s->GetShortCut2(), scNone) << DefaultMap[i];
        EXPECT_EQ(s->Index(), i);
    }
    // The stored values of the shortcuts, as the form keeps them.
    struct {
        // A stored shortcut is the key code plus 8192 for Shift, 16384 for Ctrl and 32768 for Alt.
        // Shift+Ctrl+Left is 8192 + 16384 + 37 = 24613, and Alt+BkSp is 32768 + 8 = 32776.
        // Changing these values would change the meaning of shortcuts already stored.
        TShortCut Stored;
        TkxEditorCommand Command;
    } stored[] = {{38, ecUp},      {8230, ecSelUp}, {16422, ecScrollUp},    {24613, ecSelWordLeft},
                  {32776, ecUndo}, {40968, ecRedo}, {24642, ecMatchBracket}};
    for (const auto& s : stored) {
        // A one-key stroke is found as a pair whose second half is scNone. A missing pair gives
        // -1, which has to be ruled out before Items is called.
        int i = Strokes.IndexOfShortCutPair(s.Stored, scNone);
        ASSERT_GE(i, 0) << s.Stored;
        EXPECT_EQ(Strokes.Items(i)->GetCommand(), s.Command) << s.Stored;
    }
    // Filling again starts from an empty list.
    Strokes.FillDefaults();
    EXPECT_EQ(Strokes.Count(), 79);
}

TEST_F(KeyStrokesTest, ADuplicateShortcutPairIsRefusedAndTheStrokeKeepsItsKeys) {
    TkxKeyStroke* first = AddStroke(CtrlK, scNone, ecUp);
    TkxKeyStroke* second = AddStroke(CtrlB, scNone, ecDown);
    // The error is caught by hand because its text is compared too, which EXPECT_THROW cannot do.
    try {
        second->SetShortCut(CtrlK);
        FAIL() << "no error";
    } catch (const EkxKeyError& e) {
        EXPECT_STREQ(e.what(), "Shortcut already exists");
    }
    EXPECT_EQ(second->GetShortCut(), CtrlB);
    // Setting a stroke's own value, or 0, never raises.
    EXPECT_NO_THROW(first->SetShortCut(CtrlK));
    EXPECT_NO_THROW(first->SetShortCut(scNone));
    // Both strokes now have no keys at all. Empty shortcuts are exempt from the duplicate check,
    // so any number of strokes may be without keys.
    EXPECT_NO_THROW(second->SetShortCut(scNone));
    EXPECT_EQ(first->GetKey(), 0);
    // A first shortcut may be shared when the second ones differ; the second is checked too.
    AddStroke(CtrlK, CtrlB, ecLeft);
    // This works because the first stroke gave up Ctrl+K above: while AddStroke sets the first
    // shortcut, no other stroke has Ctrl+K alone. Moving the second key to Ctrl+B then repeats the
    // third stroke's pair and is refused.
    TkxKeyStroke* fourth = AddStroke(CtrlK, ShortCut('C', {ssCtrl}), ecRight);
    EXPECT_THROW(fourth->SetShortCut2(CtrlB), EkxKeyError);
    EXPECT_EQ(fourth->GetShortCut2(), ShortCut('C', {ssCtrl}));
}

TEST_F(KeyStrokesTest, LookupsTellOneKeyStrokesFromSequences) {
    // The two-key stroke goes in first on purpose: a lookup that compared only the first key would
    // return 0 for Ctrl+K instead of 2.
    AddStroke(CtrlK, CtrlB, ecMatchBracket);
    AddStroke(CtrlB, scNone, ecLineBreak);
    AddStroke(CtrlK, scNone, ecTab);
    EXPECT_EQ(Strokes.IndexOfKey('K', {ssCtrl}), 2) << "never the two-key stroke";
    EXPECT_EQ(Strokes.IndexOfKey('B', {ssCtrl}), 1);
    // The shift state must match exactly; an extra Shift here, or a missing Ctrl on the second key
    // below, finds nothing.
    EXPECT_EQ(Strokes.IndexOfKey('B', {ssCtrl, ssShift}), -1);
    EXPECT_EQ(Strokes.IndexOfKeySequence('K', {ssCtrl}, 'B', {ssCtrl}), 0);
    EXPECT_EQ(Strokes.IndexOfKeySequence('K', {ssCtrl}, 'B', {}), -1);
    EXPECT_EQ(Strokes.IndexOfShortCutPair(CtrlK, CtrlB), 0);
    EXPECT_EQ(Strokes.IndexOfShortCutPair(CtrlK, scNone), 2);
    // The order within a pair counts: Ctrl+K Ctrl+B is in the list, Ctrl+B Ctrl+K is not.
    EXPECT_EQ(Strokes.IndexOfShortCutPair(CtrlB, CtrlK), -1);
}

TEST_F(KeyStrokesTest, DisplayNamesShowTheCommandAndTheKeys) {
    // The modifiers are given as Ctrl, Shift but shown as Shift+Ctrl, because the text has a fixed
    // order of its own.
    EXPECT_EQ(
        AddStroke(ShortCut(VK_LEFT, {ssCtrl, ssShift}), scNone, ecSelWordLeft)->GetDisplayName(),
        "ecSelWordLeft - Shift+Ctrl+Left");
    EXPECT_EQ(AddStroke(CtrlK, CtrlB, ecUserFirst)->GetDisplayName(),
              "ecUserFirst - Ctrl+K Ctrl+B");
    // Without keys the separator stays, trailing space included.
    EXPECT_EQ(AddStroke(scNone, scNone, 1002)->GetDisplayName(), "1002 - ");
}

TEST_F(KeyStrokesTest, AssignCopiesEveryStrokeWithoutTheDuplicateCheck) {
    // Fields written directly are not checked, so the source may hold the same keys twice.
    for (int i = 0; i < 2; ++i) {
        TkxKeyStroke* s = Strokes.Add();
        s->SetKey('K');
        s->SetShift({ssCtrl});
        s->SetKey2('B');
        s->SetShift2({ssCtrl, ssAlt});
        s->SetCommand(TkxEditorCommand(ecUserFirst + i));
    }
    TkxKeyStrokes copy(nullptr);
    // The target is filled first to show that Assign replaces its strokes: 2 must remain, not 79 +
    // 2.
    copy.FillDefaults();
    copy.Assign(&Strokes);
    ASSERT_EQ(copy.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(copy.Items(i)->GetShortCut(), CtrlK);
        EXPECT_EQ(copy.Items(i)->GetShortCut2(), ShortCut('B', {ssCtrl, ssAlt}));
        EXPECT_EQ(copy.Items(i)->GetCommand(), ecUserFirst + i);
        // The copies are separate objects, so a later change to one list cannot reach the other.
        EXPECT_NE(copy.Items(i), Strokes.Items(i));
    }
    // Assigning a list to itself must keep its strokes; clearing the target before reading the
    // source would leave none.
    copy.Assign(&copy);
    EXPECT_EQ(copy.Count(), 2);
    // A single stroke is not a list, so Assign refuses it with the conversion error.
    TkxKeyStroke lone(nullptr);
    EXPECT_THROW(copy.Assign(&lone), EConvertError);
}

TEST(EditorKeystrokes, TheEditorStartsWithTheDefaultsAndNeverSharesAList) {
    TkxCustomEdit edit(nullptr);
    TkxKeyStrokes defaults(nullptr);
    defaults.FillDefaults();
    ASSERT_EQ(edit.Keystrokes()->Count(), 79);
    for (int i = 0; i < 79; ++i) {
        EXPECT_EQ(edit.Keystrokes()->Items(i)->GetShortCut(), defaults.Items(i)->GetShortCut());
        EXPECT_EQ(edit.Keystrokes()->Items(i)->GetCommand(), defaults.Items(i)->GetCommand());
    }
    EXPECT_EQ(edit.Keystrokes()->Owner(), &edit);

    TkxKeyStrokes mine(nullptr);
    mine.Add()->SetShortCut(ShortCut(VK_F5, {}));
    edit.SetKeystrokes(&mine);
    // The source is changed from F5 to F6 after it was handed over. The editor still has F5, which
    // shows that SetKeystrokes copied the strokes.
    mine.Items(0)->SetShortCut(ShortCut(VK_F6, {}));
    ASSERT_EQ(edit.Keystrokes()->Count(), 1);
    EXPECT_EQ(edit.Keystrokes()->Items(0)->GetShortCut(), ShortCut(VK_F5, {}));

    // A null list empties the editor's map and does not bring back the defaults; those return only
    // with the explicit call below.
    edit.SetKeystrokes(nullptr);
    EXPECT_EQ(edit.Keystrokes()->Count(), 0);
    edit.LoadDefaultKeystrokes();
    EXPECT_EQ(edit.Keystrokes()->Count(), 79);
}
