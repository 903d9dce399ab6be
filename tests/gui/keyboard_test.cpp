// The keyboard and the input method of the real Qt window: what Qt sends for each layout
// reaches the editor as the key itself, its characters and its command.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTest>
#include <string>
#include <vector>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtWindows.h"
#include "support/E2eCase.h"
#include "support/GuiTest.h"
#include "support/KeyEvents.h"

namespace {

// A press as "Shift+Ctrl+0 \"chars\"", characters beyond printable ASCII as \xHH.
std::string PressText(const TQtKeyPress& P) {
    // A key that has a shortcut name prints by it, so Key_Equal at scan code 19 with Ctrl+Shift
    // reads "Shift+Ctrl+0". An empty result means the key has no name.
    std::string text = ShortCutToText(ShortCut(P.Key, P.Shift));
    // Nameless keys print their decimal code after the modifiers, such as "Ctrl+17" or "103". The
    // std::string around the middle operand makes the chain compile, since two plain literals
    // cannot be added.
    if (text.empty())
        text = (P.Shift.Contains(ssShift) ? "Shift+" : "") +
               std::string(P.Shift.Contains(ssCtrl) ? "Ctrl+" : "") +
               (P.Shift.Contains(ssAlt) ? "Alt+" : "") + std::to_string(P.Key);
    text += " \"";
    // Where char is signed, a byte from 0x80 up is negative and fails the first test; where it is
    // unsigned, it fails the second. Either way it is escaped, and the cast keeps it at two
    // digits: 0x80 gives \x80, not \xffffff80.
    for (char c : P.Chars)
        text += c >= 32 && c < 127 ? std::string(1, c) : Format("\\x%02x", (unsigned char)c);
    return text + "\"";
}

// A form with the editor and a button to take the focus.
class TKeyForm : public TForm {
public:
    // The editor fills the top 260 of 300 pixels and the button sits in the strip below. The two
    // are the form's only controls, which is what makes the focus moves in the tab test
    // predictable.
    explicit TKeyForm(TComponent* AOwner) : TForm(AOwner) {
        SetClientSize(500, 300);
        Editor = new TkxCustomEdit(this);
        Editor->SetParent(this);
        Editor->SetBounds(0, 0, 500, 260);
        TFont font;
        font.SetName("Courier New");
        // A negative height gives the character height in pixels; the input method test expects a
        // 13 pixel font back.
        font.SetHeight(-13);
        Editor->SetFont(&font);
        Editor->SetWantTabs(true);
        Button = new TButton(this);
        Button->SetParent(this);
        Button->SetCaption("Close");
        Button->SetBounds(10, 265, 80, 25);
        SetActiveControl(Editor);
    }
    TkxCustomEdit* Editor;
    TButton* Button;
};

// Each test gets a fresh form whose editor has the focus, sends Qt key events to Area, and reads
// from Recorder which commands the editor ran.
class QtKeyboard : public ::testing::Test {
protected:
    // The order matters: a widget has the focus only in an active window, so activation is awaited
    // before the focus is set. A fatal failure here skips the test body, so the bodies use the
    // pointers unchecked.
    void SetUp() override {
        Form = new TKeyForm(Application);
        Form->Show();
        Window = qobject_cast<QMainWindow*>(QtWidgetOf(Form));
        ASSERT_NE(Window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
        Area = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(Form->Editor));
        ASSERT_NE(Area, nullptr);
        Area->setFocus();
        ASSERT_TRUE(WaitFor([&] { return Area->hasFocus(); }));
        // Attached last, so that the list starts with what the test itself sends.
        Recorder.Attach(Form->Editor);
    }
    void TearDown() override {
        // The form was created with Application as its owner and goes with it; nothing here
        // deletes it directly.
        Application->DestroyComponents();
        // Objects released through deleteLater() wait for the event loop, which does not run
        // between tests. Sending their events now keeps them from living on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Reading empties the list, so each call reports only the commands since the call before. No
    // command at all reads "(none)", and characters typed in a row share one ecChar line.
    std::string Seen() {
        std::string text = CommandsText(Recorder.Seen);
        Recorder.Seen.clear();
        return text;
    }
    TKeyForm* Form = nullptr;
    QMainWindow* Window = nullptr;
    QAbstractScrollArea* Area = nullptr;
    TCommandRecorder Recorder;
};

constexpr Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers CtrlAlt = Qt::ControlModifier | Qt::AltModifier;

} // namespace

TEST(QtKeys, APressIsTheKeyItselfWithTheCharactersItTypes) {
    // Each row holds the Qt key, modifiers, scan code and text of an event. Where Qt reports a
    // symbol, the scan code tells the key: Key_Slash at 16 is 7. A Latin letter stays itself, as Z
    // at 29 does. Without a scan code, "%" still leads to 5, while é is left as text under key
    // 231. Characters come out as single bytes, "?" standing for one that has none.
    struct {
        const char* What;
        TQtKey Event;
        const char* Expected;
    } cases[] = {
        {"letter", {Qt::Key_A, {}, 38, "a"}, "A \"a\""},
        {"Ctrl+letter", {Qt::Key_A, Qt::ControlModifier, 38, "\x01"}, "Ctrl+A \"\\x01\""},
        {"Alt+letter", {Qt::Key_A, Qt::AltModifier, 38, "a"}, "Alt+A \"\""},
        {"Shift+digit, US", {Qt::Key_Percent, Qt::ShiftModifier, 14, "%"}, "Shift+5 \"%\""},
        {"Shift+digit without a key code",
         {Qt::Key_Percent, Qt::ShiftModifier, 0, "%"},
         "Shift+5 \"%\""},
        {"Shift+7, German", {Qt::Key_Slash, Qt::ShiftModifier, 16, "/"}, "Shift+7 \"/\""},
        {"Ctrl+Shift+0, German", {Qt::Key_Equal, CtrlShift, 19, "="}, "Shift+Ctrl+0 \"\""},
        {"digit row, French", {Qt::Key_Ampersand, {}, 10, "&"}, "1 \"&\""},
        {"Z, German", {Qt::Key_Z, {}, 29, "z"}, "Z \"z\""},
        {"Cyrillic letter", {0x0424, {}, 38, QString::fromUtf8("ф")}, "A \"?\""},
        {"AltGr+Q, German", {Qt::Key_At, Qt::GroupSwitchModifier, 24, "@"}, "Q \"@\""},
        {"AltGr as Ctrl+Alt", {Qt::Key_At, CtrlAlt, 24, "@"}, "Q \"@\""},
        {"AltGr+E as Ctrl+Alt", {0x20AC, CtrlAlt, 26, QString::fromUtf8("€")}, "E \"\\x80\""},
        {"Ctrl+Alt+letter", {Qt::Key_Q, CtrlAlt, 24, "\x11"}, "Ctrl+Alt+Q \"\""},
        {"Ctrl+Alt+digit", {Qt::Key_1, CtrlAlt, 10, "1"}, "Ctrl+Alt+1 \"\""},
        {"AltGr itself", {Qt::Key_AltGr, Qt::GroupSwitchModifier, 108, ""}, "18 \"\""},
        {"dead key", {Qt::Key_Dead_Acute, {}, 21, ""}, "= \"\""}, // VK_OEM_PLUS
        {"Shift+Tab", {Qt::Key_Backtab, Qt::ShiftModifier, 23, ""}, "Shift+Tab \"\\x09\""},
        {"Backtab without Shift", {Qt::Key_Backtab, {}, 23, ""}, "Shift+Tab \"\\x09\""},
        {"Ctrl+Tab", {Qt::Key_Tab, Qt::ControlModifier, 23, "\t"}, "Ctrl+Tab \"\""},
        {"Enter", {Qt::Key_Return, {}, 36, "\r"}, "Enter \"\\x0d\""},
        {"Ctrl+Enter", {Qt::Key_Return, Qt::ControlModifier, 36, "\r"}, "Ctrl+Enter \"\\x0a\""},
        {"keypad Enter", {Qt::Key_Enter, Qt::KeypadModifier, 104, "\r"}, "Enter \"\\x0d\""},
        {"Backspace", {Qt::Key_Backspace, {}, 22, "\b"}, "BkSp \"\\x08\""},
        {"Esc", {Qt::Key_Escape, {}, 9, "\x1b"}, "Esc \"\\x1b\""},
        {"Del", {Qt::Key_Delete, {}, 119, "\x7f"}, "Del \"\""},
        {"keypad 7, Num Lock", {Qt::Key_7, Qt::KeypadModifier, 79, "7"}, "103 \"7\""},
        {"keypad Home", {Qt::Key_Home, Qt::KeypadModifier, 79, ""}, "Home \"\""},
        {"keypad Del", {Qt::Key_Delete, Qt::KeypadModifier, 91, "\x7f"}, "Del \"\""},
        {"keypad decimal", {Qt::Key_Comma, Qt::KeypadModifier, 91, ","}, "110 \",\""},
        {"F3", {Qt::Key_F3, {}, 69, ""}, "F3 \"\""},
        {"Shift+PgDn", {Qt::Key_PageDown, Qt::ShiftModifier, 117, ""}, "Shift+PgDn \"\""},
        // Qt reports a modifier key with the modifiers held before it, and adds its own.
        {"Ctrl", {Qt::Key_Control, {}, 37, ""}, "Ctrl+17 \"\""},
        {"text without a key", {Qt::Key_unknown, {}, 0, QString::fromUtf8("€")}, "231 \"\\x80\""},
        {"text the code page lacks", {Qt::Key_unknown, {}, 0, QString::fromUtf8("ő")}, "231 \"?\""},
        {"accented letter without a key code",
         {Qt::Key_Eacute, {}, 0, QString::fromUtf8("é")},
         "231 \"\\xe9\""},
        {"two characters", {Qt::Key_unknown, {}, 0, QString::fromUtf8("e\xCC\x81")}, "231 \"e?\""},
    };
    for (const auto& c : cases) {
        // The native virtual key and native modifiers are zero, so the result can rest only on the
        // four values of the row.
        QKeyEvent event(QEvent::KeyPress, c.Event.Key, c.Event.Modifiers, c.Event.ScanCode, 0, 0,
                        c.Event.Text);
        EXPECT_EQ(PressText(KeyPressFromQt(event)), c.Expected) << c.What;
    }
}

TEST_F(QtKeyboard, CtrlShiftDigitsSetTheBookmarksOnUsAndGermanLayouts) {
    // What Qt reports for Ctrl+Shift+0..9: the shifted symbol of the layout.
    struct {
        const char* Layout;
        // Indexed by digit, so the symbol of the 0 key comes first although that key is last in
        // the row.
        int Keys[10];
        // UTF-8: the German section sign takes two bytes here and becomes one character in
        // fromUtf8.
        const char* Texts[10];
    } layouts[] = {
        {"US",
         {Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign, Qt::Key_Dollar,
          Qt::Key_Percent, Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
          Qt::Key_ParenLeft},
         {")", "!", "@", "#", "$", "%", "^", "&", "*", "("}},
        {"German",
         {Qt::Key_Equal, Qt::Key_Exclam, Qt::Key_QuoteDbl, Qt::Key_section, Qt::Key_Dollar,
          Qt::Key_Percent, Qt::Key_Ampersand, Qt::Key_Slash, Qt::Key_ParenLeft, Qt::Key_ParenRight},
         {"=", "!", "\"", "\xC2\xA7", "$", "%", "&", "/", "(", ")"}},
    };
    for (const auto& layout : layouts) {
        std::string expected;
        for (int digit = 0; digit <= 9; ++digit) {
            // The digit row runs 1 to 9 and then 0, so 1 is 10, 7 is 16, 9 is 18 and 0 is 19.
            quint32 scanCode = digit == 0 ? 19 : 9 + digit;
            ClickKey(Area, {layout.Keys[digit], CtrlShift, scanCode,
                            QString::fromUtf8(layout.Texts[digit])});
            // Only the marker command is expected: a symbol typed along with it would add an
            // ecChar line and fail the comparison.
            expected += "ecSetMarker" + std::to_string(digit) + "\n";
        }
        EXPECT_EQ(Seen(), expected) << layout.Layout;
    }
}

TEST_F(QtKeyboard, AltGrTypesItsCharacterAndRunsNoCtrlAltBinding) {
    // A binding on Ctrl+Alt+Q makes a mistake visible: if AltGr+Q were taken for that shortcut,
    // ecUserFirst would show up in place of "@".
    TkxKeyStroke* stroke = Form->Editor->Keystrokes()->Add();
    stroke->SetShortCut(ShortCut('Q', {ssCtrl, ssAlt}));
    stroke->SetCommand(ecUserFirst);
    // On X11 AltGr is a key of its own with a modifier of its own; elsewhere it is Ctrl+Alt.
    TQtKey altGr{Qt::Key_AltGr, Qt::GroupSwitchModifier, 108, ""};
    SendKeyPress(Area, altGr);
    ClickKey(Area, {Qt::Key_At, Qt::GroupSwitchModifier, 24, "@"});
    ClickKey(Area, {Qt::Key_BraceLeft, Qt::GroupSwitchModifier, 16, "{"});
    SendKeyRelease(Area, altGr);
    // The Ctrl+Alt form of AltGr, with no AltGr key held. It gives the last "@" of the expected
    // text; the AltGr press itself adds nothing.
    SendKeyPress(Area, {Qt::Key_At, CtrlAlt, 24, "@"});
    EXPECT_EQ(Seen(), "ecChar\"@{@\"\n");
    // Ctrl and Alt held by the user still reach their binding.
    ClickKey(Area, {Qt::Key_Q, CtrlAlt, 24, "\x11"});
    // Modifiers and scan code equal those of the "@" press above. Only the Qt key and the text
    // differ, here Q with a control character, and that makes it a shortcut.
    EXPECT_EQ(Seen(), "ecUserFirst\n");
}

TEST_F(QtKeyboard, TabAndShiftTabStayInTheEditorWhileItWantsTabs) {
    ClickKey(Area, UsKey(VK_TAB, {}));
    ClickKey(Area, UsKey(VK_TAB, {ssShift}));
    EXPECT_EQ(Seen(), "ecTab\necShiftTab\n");
    EXPECT_TRUE(Area->hasFocus());

    // Ctrl+Tab never reaches it, and without WantTabs Tab moves on to the button.
    QWidget* button = QtWidgetOf(Form->Button);
    // The focus leaves the editor here, so it has to be given back before the next key is tried.
    ClickKey(Area, UsKey(VK_TAB, {ssCtrl}));
    EXPECT_TRUE(button->hasFocus());
    Area->setFocus();
    Form->Editor->SetWantTabs(false);
    // With only two controls to stop at, going backwards from the editor wraps round to the
    // button.
    ClickKey(Area, UsKey(VK_TAB, {ssShift}));
    EXPECT_TRUE(button->hasFocus());
    // Covers both keys since the last reading: neither Ctrl+Tab nor the Shift+Tab without WantTabs
    // ran a command.
    EXPECT_EQ(Seen(), "(none)\n");
}

TEST_F(QtKeyboard, EveryAutoRepeatRunsTheCommandOnceMore) {
    TQtKey right = UsKey(VK_RIGHT, {});
    // One press and two repeats make three commands. The release marked as a repeat, which comes
    // between the repeats, adds none and does not end the run.
    SendKeyPress(Area, right);
    SendKeyPress(Area, right, true);
    SendKeyRelease(Area, right, true);
    SendKeyPress(Area, right, true);
    SendKeyRelease(Area, right);
    EXPECT_EQ(Seen(), "ecRight\necRight\necRight\n");
}

TEST_F(QtKeyboard, AComposedStringGoesInOnceAndTheCompositionShowsApartFromTheText) {
    // A steady caret, so that two grabs compare.
    int flash = QApplication::cursorFlashTime();
    // Zero stops the blinking. The caret already on show is then hidden and shown again, so that
    // it starts anew under this setting.
    QApplication::setCursorFlashTime(0);
    TkxCustomEdit* edit = Form->Editor;
    edit->HideTextCaret();
    edit->ShowTextCaret();
    edit->SetText("var int Health;\r\n");
    // Column 5 is just after "var ", so the composition is drawn over existing text in the middle
    // of a line.
    edit->SetCaretPoint(Point(5, 1));
    // The string reaches the editor as its command but leaves the text alone, so that the
    // window can be compared with the one before.
    edit->SetReadOnly(true);
    QWidget* viewport = Area->viewport();
    // Two equal grabs with the event queue run between them mean that the window has settled. A
    // late repaint would otherwise pass for an effect of the composition.
    ASSERT_TRUE(WaitFor([&] {
        QImage before = viewport->grab().toImage();
        QCoreApplication::processEvents();
        return viewport->grab().toImage() == before;
    }));
    QImage plain = viewport->grab().toImage();

    // While composing, the text, the history and the commands stay as they were.
    CommitText(Area, "", QString::fromUtf8("d\xC3\xA9"));
    EXPECT_NE(viewport->grab().toImage(), plain);
    // PreeditRect belongs to the editor's own widget class, while Area is held as the plain Qt
    // base class.
    QRect shown = static_cast<TQtControlWidget*>(Area)->PreeditRect();
    EXPECT_LE(std::abs(shown.left() - edit->CaretPixelX()), 1);
    EXPECT_EQ(edit->GetText(), "var int Health;\r\n");
    // Still false, so neither SetText nor the composition left an undo step.
    EXPECT_FALSE(edit->CanUndo());
    EXPECT_EQ(Seen(), "(none)\n");

    // The committed string is one command; its composition goes from the screen.
    CommitText(Area, QString::fromUtf8("d\xC3\xA9j\xC3\xA0"));
    EXPECT_EQ(Seen(), "ecImeStr\"d\xC3\xA9j\xC3\xA0\"\n");
    // The text is read-only, so equal pixels show that the composition was erased and nothing else
    // was drawn.
    EXPECT_EQ(viewport->grab().toImage(), plain);
    // The flash time belongs to the whole application, so it is put back for the tests that
    // follow.
    QApplication::setCursorFlashTime(flash);
}

// A committed string with line breaks breaks the line where the caret is, as a paste does,
// and its tabs become four spaces: no line holds CR, LF or a tab that draws wider than it
// counts.
TEST_F(QtKeyboard, AComposedStringWithLineBreaksAndTabsBreaksTheLineAsPastedText) {
    TkxCustomEdit* edit = Form->Editor;
    edit->SetText("xy\r\n");
    // Between x and y, so the first inserted piece must join "x" and the last one "y".
    edit->SetCaretPoint(Point(2, 1));
    CommitText(Area, QString::fromUtf8("a\r\n\tb\nc"));
    // A prefix check: the recorded string holds line breaks itself, so only the kind of the first
    // command is compared.
    EXPECT_EQ(Seen().rfind("ecImeStr", 0), 0u) << "one composed string";
    // CR LF and a lone LF each break the line, and both come out as CR LF: "x" + "a", then the tab
    // as four spaces before "b", then "c" + "y".
    EXPECT_EQ(edit->GetText(), "xa\r\n    b\r\ncy\r\n");
    // Behind the inserted "c", on the third line.
    EXPECT_EQ(edit->CaretPoint(), Point(2, 3));
    // A single Undo restores the text, so the whole string with its breaks must be one undo step.
    edit->Undo();
    EXPECT_EQ(edit->GetText(), "xy\r\n");
}

TEST_F(QtKeyboard, TheInputMethodWindowFollowsTheCaretInTheEditorsFont) {
    TkxCustomEdit* edit = Form->Editor;
    edit->SetText("first\r\nsecond line\r\n");
    edit->SetCaretPoint(Point(4, 2));
    QInputMethodQueryEvent query(Qt::ImCursorRectangle | Qt::ImFont);
    // sendEvent returns after the widget has handled the event, so the answers can be read from it
    // at once.
    QApplication::sendEvent(Area, &query);
    QRect cursor = query.value(Qt::ImCursorRectangle).toRect();
    // The caret's pixels count from the viewport, the answered rectangle from the whole scroll
    // area; mapTo adds the offset between them.
    QPoint caret = Area->viewport()->mapTo(Area, QPoint(edit->CaretPixelX(), edit->CaretPixelY()));
    EXPECT_LE(std::abs(cursor.left() - caret.x()), 1);
    EXPECT_EQ(cursor.top(), caret.y());
    EXPECT_GT(cursor.height(), 0);
    QFont font = query.value(Qt::ImFont).value<QFont>();
    // The expected name goes through the same conversion as the editor's font, so both sides are
    // Qt family names.
    EXPECT_EQ(font.family(), QFontFromTFont(*edit->Font()).family());
    EXPECT_EQ(font.pixelSize(), 13);
}

TEST(QtMainWindowKeys, TheEditMenuKeysNeverReachTheEditor) {
    // A writable array, because argv takes char* and a string literal is const. The count of 1
    // passes the program name and no file.
    char name[] = "tarvo";
    char* argv[] = {name};
    SetCommandLine(1, argv);
    auto* form = Application->CreateForm<TfrmMain>();
    form->Show();
    QWidget* editor = QtWidgetOf(form->Editor);
    TCommandRecorder recorder;
    recorder.Attach(form->Editor);
    // The editor has bindings of its own for some of these: in a form without menus Ctrl+Y deletes
    // a line and Ctrl+N inserts one. The menu must take the keys first, even while an item such as
    // Redo is disabled.
    for (uint16_t key : {'N', 'Y', 'Z', 'X', 'C', 'V', 'A'})
        ClickKey(editor, UsKey(key, {ssCtrl}));
    EXPECT_EQ(CommandsText(recorder.Seen), "(none)\n");
    // Their Ctrl+Shift neighbours are the editor's.
    ClickKey(editor, UsKey('Z', {ssCtrl, ssShift}));
    ClickKey(editor, UsKey('N', {ssCtrl, ssShift}));
    // The list was not cleared in between; it was still empty, so it holds just these two.
    EXPECT_EQ(CommandsText(recorder.Seen), "ecRedo\necNormalSelect\n");
    // There is no fixture here, so the test takes down its own window and resets Application
    // before it flushes the deferred deletes.
    Application->DestroyComponents();
    Application->Reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
