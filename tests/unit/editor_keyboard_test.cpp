// Keys, characters and composed strings reaching the editor's command processor, on the
// headless keyboard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "platform/Clipbrd.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "support/HeadlessTest.h"

namespace {

// A command as the recorder writes it: the name, with the character of ecChar or the
// string of ecImeStr.
std::string CommandText(TkxEditorCommand Command, char AChar, void* Data) {
    // Commands without a name come back as their number, which is why the tests below expect
    // entries such as "300" and "1002".
    std::string text = CommandToText(Command);
    // The cast keeps characters above 127 positive: where char is signed, '\xE9' would otherwise
    // be written as -23 instead of 233.
    if (Command == ecChar)
        text += "(" + std::to_string((unsigned char)AChar) + ")";
    // Data is read as a zero-terminated string for this command alone; the other commands in these
    // tests may pass nullptr.
    if (Command == ecImeStr)
        text += "(" + std::string(static_cast<const char*>(Data)) + ")";
    return text;
}

// The host side: what the command events and OnCommandDone saw, in order.
struct TCommandLog {
    // Entries take three forms: "ecLeft depth 0" before a command, "user 1002" for a user command,
    // and "done depth 0" after one.
    std::vector<std::string> Seen;
    TkxCustomEdit* Edit = nullptr;
    // ecNone here means "leave the command as it is", so this field cannot ask for a cancellation;
    // Cancel does that.
    TkxEditorCommand Replace = ecNone;
    bool Cancel = false;

    // The three events are bound to this object's address, so the log has to stay where it is
    // while the editor can still fire them.
    void Attach(TkxCustomEdit* E) {
        Edit = E;
        E->OnProcessCommand = TProcessCommandEvent::Bind<&TCommandLog::Command>(this);
        E->OnProcessUserCommand = TProcessCommandEvent::Bind<&TCommandLog::UserCommand>(this);
        E->OnCommandDone = TNotifyEvent::Bind<&TCommandLog::Done>(this);
    }
    // The entry is written before C is changed, so Seen holds the command that was asked for, not
    // the one that replaces it. Cancel wins over Replace when both are set.
    void Command(TObject*, TkxEditorCommand& C, char& AChar, void* Data) {
        Seen.push_back(CommandText(C, AChar, Data) + " depth " +
                       std::to_string(Edit->PaintLockDepth()));
        if (Cancel)
            C = ecNone;
        else if (Replace != ecNone)
            C = Replace;
    }
    // No depth is written here, and Commands() therefore returns these entries whole.
    void UserCommand(TObject*, TkxEditorCommand& C, char&, void*) {
        Seen.push_back("user " + CommandToText(C));
        if (Replace != ecNone)
            C = Replace;
    }
    void Done(TObject*) { Seen.push_back("done depth " + std::to_string(Edit->PaintLockDepth())); }
    // Just the commands, in order.
    std::vector<std::string> Commands() const {
        // rfind with position 0 is a test for the prefix "done". Of the rest, "ecTab depth 0" is
        // cut to "ecTab", while "user 1002" has no " depth", so find gives npos and substr keeps
        // it all.
        std::vector<std::string> result;
        for (const std::string& s : Seen)
            if (s.rfind("done", 0) != 0)
                result.push_back(s.substr(0, s.find(" depth")));
        return result;
    }
};

class EditorKeyboard : public THeadlessTest {
protected:
    // The order counts: the base class prepares the backend, HandleNeeded creates the window that
    // WindowOf then looks up, and the log is attached last so that it starts with the test's own
    // commands.
    void SetUp() override {
        THeadlessTest::SetUp();
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->SetBounds(0, 0, 640, 480);
        Edit->HandleNeeded();
        Window = THeadlessBackend::WindowOf(Edit.get());
        Window->Focus(true);
        Log.Attach(Edit.get());
    }
    void TearDown() override {
        // The editor is destroyed here because the fixture's members outlive TearDown, and its
        // window has to go while the backend is still set up.
        Edit.reset();
        THeadlessTest::TearDown();
    }
    std::unique_ptr<TkxCustomEdit> Edit;
    THeadlessWindow* Window = nullptr;
    TCommandLog Log;
};

using TCommands = std::vector<std::string>;

} // namespace

// A bound key whose character got through would add a second entry, such as ecChar(8) after
// ecDeleteLastChar. Unbound Ctrl+letter types the letter's position in the alphabet, so Ctrl+B
// gives ecChar(2), while Ctrl+M is bound and gives none.
TEST_F(EditorKeyboard, KeysRunTheirBindingAndTheirCharacterIsDroppedOtherKeysType) {
    struct {
        uint16_t Key;
        TShiftState Shift;
        TCommands Expected;
    } cases[] = {
        {'A', {}, {"ecChar(97)"}},
        {'A', {ssShift}, {"ecChar(65)"}},
        {VK_BACK, {}, {"ecDeleteLastChar"}},
        {VK_ESCAPE, {}, {"ecChar(27)"}},
        {VK_RETURN, {}, {"ecLineBreak"}},
        {VK_RETURN, {ssShift}, {"ecChar(13)"}},
        {'M', {ssCtrl}, {"ecLineBreak"}},
        {'B', {ssCtrl}, {"ecChar(2)"}},
        {'B', {ssCtrl, ssShift}, {"ecMatchBracket"}},
        {'1', {ssCtrl, ssShift}, {"ecSetMarker1"}},
        {'0', {ssCtrl}, {"ecGotoMarker0"}},
        {VK_BACK, {ssAlt}, {"ecUndo"}},
        {VK_BACK, {ssAlt, ssShift}, {"ecRedo"}},
        {VK_BACK, {ssCtrl}, {"ecDeleteLastWord"}},
        {VK_LEFT, {ssCtrl, ssShift}, {"ecSelWordLeft"}},
        {VK_F5, {}, {}},
        {'Q', {ssAlt}, {}},
    };
    // The text stays as it is, so that each key shows its own command alone (a redone line
    // break would run ecLineBreak again).
    Edit->SetReadOnly(true);
    for (const auto& c : cases) {
        Log.Seen.clear();
        Window->PressKey(c.Key, c.Shift);
        EXPECT_EQ(Log.Commands(), c.Expected) << ShortCutToText(ShortCut(c.Key, c.Shift));
    }
}

// Both host events are fired outside the lock, hence depth 0 on either side of a plain command;
// the depth of 1 while it runs is seen through OnSelectionChange.
TEST_F(EditorKeyboard, EveryCommandRunsInsideThePaintLockAndEndsWithCommandDone) {
    Edit->SetText("one\r\ntwo\r\n");
    Log.Seen.clear();
    Window->PressKey(VK_INSERT);
    Edit->ProcessCommand(300, '\0', nullptr); // no command of its own
    EXPECT_EQ(Log.Seen,
              (TCommands{"ecToggleMode depth 0", "done depth 0", "300 depth 0", "done depth 0"}));
    EXPECT_FALSE(Edit->GetInsertMode());

    // A command may run another one from inside: the paint lock nests.
    Log.Seen.clear();
    std::vector<int> depths;
    // Fired while ecSelectAll runs. Only the first call starts the inner command, so a further
    // selection change could not start another.
    Edit->OnSelectionChange = TNotifyEvent::FromFunction([&](TObject*) {
        depths.push_back(Edit->PaintLockDepth());
        if (depths.size() == 1)
            Edit->ProcessCommand(ecToggleMode, '\0', nullptr);
    });
    Window->PressKey('A', {ssCtrl});
    EXPECT_EQ(depths, std::vector<int>{1});
    // The inner command reports depth 1 before and after itself because the outer lock is still
    // held, and its done entry comes before the outer one.
    EXPECT_EQ(Log.Seen, (TCommands{"ecSelectAll depth 0", "ecToggleMode depth 1", "done depth 1",
                                   "done depth 0"}));
    EXPECT_EQ(Edit->PaintLockDepth(), 0);
    // Insert switched the mode off above and the inner toggle switched it on again.
    EXPECT_TRUE(Edit->GetInsertMode());
}

// The lock has to be released while the exception passes through, but OnCommandDone is skipped, so
// a host cannot take it as the end of every command it was told about.
TEST_F(EditorKeyboard, AFailingCommandKeepsThePaintLockBalancedAndIsNotDone) {
    Edit->SetText("text\r\n");
    TNotifyEvent fail =
        TNotifyEvent::FromFunction([](TObject*) { throw Exception("selection failed"); });
    Edit->OnSelectionChange = fail;
    // Called directly, the exception reaches the caller; the key press further down goes through
    // the window, where it ends in an error box.
    EXPECT_THROW(Edit->ProcessCommand(ecSelectAll, '\0', nullptr), Exception);
    EXPECT_EQ(Edit->PaintLockDepth(), 0);
    EXPECT_EQ(Log.Seen, TCommands{"ecSelectAll depth 0"});

    // From a key, the error box shows it and the editor goes on.
    Edit->OnSelectionChange = nullptr;
    Edit->SetCaretPoint(Point(1, 1));
    Edit->OnSelectionChange = fail;
    Window->PressKey('A', {ssCtrl});
    EXPECT_EQ(Headless.ErrorBoxes, std::vector<std::string>{"selection failed"});
    Headless.ErrorBoxes.clear();
    Edit->OnSelectionChange = nullptr;
    Log.Seen.clear();
    // Also shows that the failed Ctrl+A leaves nothing behind that swallows the next typed
    // character.
    Window->TypeChar('x');
    EXPECT_EQ(Log.Commands(), TCommands{"ecChar(120)"});
}

TEST_F(EditorKeyboard, TheHostMayCancelOrChangeACommand) {
    Log.Cancel = true;
    Window->PressKey(VK_INSERT);
    EXPECT_TRUE(Edit->GetInsertMode());
    EXPECT_EQ(Log.Seen, TCommands{"ecToggleMode depth 0"}) << "no OnCommandDone";

    Log.Cancel = false;
    Log.Replace = ecOverwriteMode;
    Log.Seen.clear();
    Window->PressKey(VK_INSERT);
    // Two presses are needed to tell the cases apart: two toggles would end in insert mode again,
    // two ecOverwriteMode commands do not.
    Window->PressKey(VK_INSERT);
    EXPECT_FALSE(Edit->GetInsertMode()) << "overwrite twice, never toggled";
    EXPECT_EQ(Log.Seen.back(), "done depth 0");
}

// User commands skip OnProcessCommand, and OnCommandDone follows only when the host turns them
// into a built-in command.
TEST_F(EditorKeyboard, UserCommandsGoToTheHostAlone) {
    Edit->ProcessCommand(ecUserFirst, '\0', nullptr);
    EXPECT_EQ(Log.Seen, TCommands{"user ecUserFirst"});

    // Bound to a key, and turned into a built-in command by the host, which then runs.
    TkxKeyStroke* stroke = Edit->Keystrokes()->Add();
    // F5 has no binding in the default map, so this stroke is the only one that can answer it.
    stroke->SetShortCut(ShortCut(VK_F5, {}));
    stroke->SetCommand(1002);
    Log.Seen.clear();
    Window->PressKey(VK_F5);
    EXPECT_EQ(Log.Seen, TCommands{"user 1002"});
    Log.Replace = ecToggleMode;
    Log.Seen.clear();
    Window->PressKey(VK_F5);
    // The replacement runs without being announced through OnProcessCommand: there is no
    // ecToggleMode entry between the two.
    EXPECT_EQ(Log.Seen, (TCommands{"user 1002", "done depth 0"}));
    EXPECT_FALSE(Edit->GetInsertMode());
}

TEST_F(EditorKeyboard, ACharacterAfterACommandKeyIsDroppedUntilTheNextKey) {
    // Left runs a command and types nothing; a character that comes without a key press of
    // its own is the one the system would send for it, and is dropped.
    Window->PressKey(VK_LEFT);
    // PerformKeyPress delivers a bare character with no key press before it. The flag set by Left
    // works once: x is dropped and clears it, so y (121) arrives.
    Edit->PerformKeyPress('x');
    Edit->PerformKeyPress('y');
    EXPECT_EQ(Log.Commands(), (TCommands{"ecLeft", "ecChar(121)"}));

    // A key press without a command clears the flag, even one without a character.
    Log.Seen.clear();
    Window->PressKey(VK_LEFT);
    Window->PressKey(VK_SHIFT, {ssShift});
    Edit->PerformKeyPress('x');
    EXPECT_EQ(Log.Commands(), (TCommands{"ecLeft", "ecChar(120)"}));

    // A character without a key of its own still counts as a key press.
    Log.Seen.clear();
    Window->PressKey(VK_RIGHT);
    // Unlike PerformKeyPress, TypeChar clears the flag that Right has set, so the character is
    // kept.
    Window->TypeChar('\xE9');
    EXPECT_EQ(Log.Commands(), (TCommands{"ecRight", "ecChar(233)"}));
}

TEST_F(EditorKeyboard, AComposedStringRunsOnceAndItsCharactersAreDropped) {
    Window->CommitComposition("d\xE9j\xE0");
    Window->TypeChar('x');
    EXPECT_EQ(Log.Commands(), (TCommands{"ecImeStr(d\xE9j\xE0)", "ecChar(120)"}));

    // The count is the string's length in bytes: exactly that many characters go.
    Log.Seen.clear();
    // Sets the count to 4, so a to d are swallowed and e (101) is the first to run as a command.
    Edit->PerformImeResult("abcd");
    for (char c : std::string("abcde"))
        Edit->PerformKeyPress(c);
    EXPECT_EQ(Log.Commands(), (TCommands{"ecImeStr(abcd)", "ecChar(101)"}));
}

// Ctrl+B is both the second key of the pair and a stroke of its own. The command it runs thus
// tells whether Ctrl+K was still pending: ecMatchBracket if so, ecLineBreak if not.
TEST_F(EditorKeyboard, TwoKeyStrokesRunWhenTheSecondKeyFollowsDirectly) {
    TkxKeyStrokes map(nullptr);
    TkxKeyStroke* pair = map.Add();
    pair->SetShortCut(ShortCut('K', {ssCtrl}));
    pair->SetShortCut2(ShortCut('B', {ssCtrl}));
    pair->SetCommand(ecMatchBracket);
    TkxKeyStroke* single = map.Add();
    single->SetShortCut(ShortCut('B', {ssCtrl}));
    single->SetCommand(ecLineBreak);
    // This map replaces the default one, so Enter is unbound here and arrives as ecChar(13).
    Edit->SetKeystrokes(&map);

    struct {
        const char* Name;
        std::vector<std::pair<uint16_t, TShiftState>> Presses;
        TCommands Expected;
    } cases[] = {
        // The first key runs nothing, so its character (Ctrl+K) arrives.
        {"directly", {{'K', {ssCtrl}}, {'B', {ssCtrl}}}, {"ecChar(11)", "ecMatchBracket"}},
        {"Ctrl again",
         {{'K', {ssCtrl}}, {VK_CONTROL, {ssCtrl}}, {'B', {ssCtrl}}},
         {"ecChar(11)", "ecLineBreak"}},
        {"a command between",
         {{'K', {ssCtrl}}, {'B', {ssCtrl}}, {'B', {ssCtrl}}},
         {"ecChar(11)", "ecMatchBracket", "ecLineBreak"}},
        {"another key",
         {{'K', {ssCtrl}}, {'Q', {}}, {'B', {ssCtrl}}},
         {"ecChar(11)", "ecChar(113)", "ecLineBreak"}},
        {"Enter between",
         {{'K', {ssCtrl}}, {VK_RETURN, {}}, {'B', {ssCtrl}}},
         {"ecChar(11)", "ecChar(13)", "ecLineBreak"}},
    };
    for (const auto& c : cases) {
        Log.Seen.clear();
        for (auto [key, shift] : c.Presses)
            Window->PressKey(key, shift);
        EXPECT_EQ(Log.Commands(), c.Expected) << c.Name;
        // Escape is unbound in this map and logs ecChar(27), which the clear at the start of the
        // next case removes.
        Window->PressKey(VK_ESCAPE); // forgets any pending first key
    }
}

// Four presses give three entries, because Left has no character and, without a map, no command
// either.
TEST_F(EditorKeyboard, WithoutAKeyMapEveryCharacterArrivesAsTyped) {
    Edit->SetKeystrokes(nullptr);
    Window->PressKey(VK_BACK);
    Window->PressKey(VK_LEFT);
    Window->PressKey('A', {ssCtrl});
    Window->TypeChar('z');
    EXPECT_EQ(Log.Commands(), (TCommands{"ecChar(8)", "ecChar(1)", "ecChar(122)"}));
}

TEST_F(EditorKeyboard, TheKeyEventsComeFirstAndMayChangeTheKey) {
    // A key set to 0 finds no binding, so ecDeleteLastChar does not run; nothing then marks the
    // character for dropping, and Backspace's 8 still arrives.
    Edit->OnKeyDown = TKeyEvent::FromFunction([](TObject*, uint16_t& Key, TShiftState) {
        if (Key == VK_BACK)
            Key = 0;
    });
    // The change is made before the command is built, so the log shows b (98) and not a (97).
    Edit->OnKeyPress = TKeyPressEvent::FromFunction([](TObject*, char& Key) {
        if (Key == 'a')
            Key = 'b';
    });
    Window->PressKey(VK_BACK);
    Window->TypeChar('a');
    EXPECT_EQ(Log.Commands(), (TCommands{"ecChar(8)", "ecChar(98)"}));
}

namespace {

// Read-only state comes from Locked alone here, so the tests can switch it without SetReadOnly.
class TReadOnlyEdit : public TkxCustomEdit {
public:
    using TkxCustomEdit::TkxCustomEdit;
    bool Locked = true;
    bool GetReadOnly() const override { return Locked; }
};

} // namespace

TEST_F(EditorKeyboard, ReadOnlyStopsTheChangingCommandsButNotTheOthers) {
    // The check goes through the virtual getter.
    auto edit = std::make_unique<TReadOnlyEdit>(nullptr);
    // Locked is already true at this point: read-only holds back editing commands, not text set by
    // the program.
    edit->SetText("some text\r\n");
    edit->SelectAll();
    TCommandLog log;
    log.Attach(edit.get());
    IClipboard* clipboard = Clipboard();
    struct {
        TkxEditorCommand Command;
        bool Locked;
        bool Copies;
    } cases[] = {
        {ecCopy, true, true}, {ecCopy, false, true}, {ecCut, true, false}, {ecCut, false, true}};
    // The order of the cases matters: the unlocked cut removes the selected text and so has to
    // come last, while the locked cut leaves it for that case.
    for (const auto& c : cases) {
        clipboard->SetAsText("");
        edit->Locked = c.Locked;
        log.Seen.clear();
        edit->ProcessCommand(c.Command, '\0', nullptr);
        EXPECT_EQ(clipboard->GetAsText(), c.Copies ? "some text" : "")
            << CommandToText(c.Command) << (c.Locked ? " locked" : "");
        // A refused cut still counts as a finished command; it changes nothing and does not throw.
        EXPECT_EQ(log.Seen.back(), "done depth 0");
    }
    edit->Locked = true;
    edit->ProcessCommand(ecToggleMode, '\0', nullptr);
    EXPECT_FALSE(edit->GetInsertMode()) << "the modes switch also while read-only";
    edit->ProcessCommand(ecInsertMode, '\0', nullptr);
    EXPECT_TRUE(edit->GetInsertMode());
}

TEST_F(EditorKeyboard, TabReachesTheEditorOnlyWhenItWantsTabsAndNeverWithCtrl) {
    auto* form = new TForm(Application);
    form->SetBounds(0, 0, 400, 300);
    // The form owns the editor and the button, and Application owns the form, so nothing is
    // deleted here.
    auto* edit = new TkxCustomEdit(form);
    edit->SetParent(form);
    edit->SetBounds(0, 0, 400, 250);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(0, 260, 80, 25);
    // The button is the only other control, so Tab and Shift+Tab both lead to it when the editor
    // does not take the key.
    form->SetActiveControl(edit);
    form->Show();
    TCommandLog log;
    log.Attach(edit);

    struct {
        bool WantTabs;
        TShiftState Shift;
        TCommands Expected;
        bool FocusMoves;
    } cases[] = {
        {true, {}, {"ecTab"}, false}, {true, {ssShift}, {"ecShiftTab"}, false},
        {true, {ssCtrl}, {}, true},   {false, {}, {}, true},
        {false, {ssShift}, {}, true},
    };
    for (const auto& c : cases) {
        edit->SetWantTabs(c.WantTabs);
        // An earlier case may have left the focus on the button, so each case starts by taking it
        // back.
        edit->SetFocus();
        log.Seen.clear();
        // Sent through the backend instead of one window, so that the key can either reach the
        // focused editor or move the focus.
        Headless.PressKey(VK_TAB, c.Shift);
        EXPECT_EQ(log.Commands(), c.Expected) << c.WantTabs << ShortCutToText(ShortCut(9, c.Shift));
        EXPECT_EQ(button->Focused(), c.FocusMoves)
            << c.WantTabs << ShortCutToText(ShortCut(9, c.Shift));
    }
}
