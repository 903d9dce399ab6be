// The status bar: the panels' texts as the caret, the selection and the modes change, and
// the short messages other commands show there.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/ComCtrls.h"
#include "support/MainWindowTest.h"
#include "support/TempDir.h"

namespace {

class StatusBarTest : public THeadlessMainWindowTest {
protected:
    // Every panel after the message, joined by " | ".
    std::string Panels() const {
        std::string text;
        for (int i = 1; i < Form->StatusBar1->PanelCount(); ++i)
            text += (i > 1 ? " | " : "") + Form->StatusBar1->PanelText(i);
        return text;
    }
};

} // namespace

TEST_F(StatusBarTest, ThePanelsFollowTheCaretTheSelectionAndTheModes) {
    Form->Editor->SetText("class Actor;\r\n\tvar int X;\r\nend\r\n");
    TkxCustomEdit* editor = Form->Editor;
    const struct {
        const char* What;
        std::function<void()> Step;
        std::string Panels;
    } steps[] = {
        {"start", [] {}, "Ln 1, Col 1 |  | INS | Normal | Windows-1252 | CR LF"},
        {"End", [&] { Press(VK_END); }, "Ln 1, Col 13 |  | INS | Normal | Windows-1252 | CR LF"},
        {"Shift+Left twice",
         [&] {
             Press(VK_LEFT, {ssShift});
             Press(VK_LEFT, {ssShift});
         },
         "Ln 1, Col 11 | 2 selected | INS | Normal | Windows-1252 | CR LF"},
        // From the anchor at the end of line 1: the line break counts as one character,
        // then "\tvar int " on line 2.
        {"Shift+Down", [&] { Press(VK_DOWN, {ssShift}); },
         "Ln 2, Col 11 | 11 selected | INS | Normal | Windows-1252 | CR LF"},
        {"Ctrl+Shift+C",
         [&] {
             Press('C', {ssCtrl, ssShift});
         },
         "Ln 2, Col 11 | block 2 x 2 | INS | Column | Windows-1252 | CR LF"},
        {"Ctrl+Shift+L",
         [&] {
             Press('L', {ssCtrl, ssShift});
         },
         "Ln 2, Col 11 | 2 lines | INS | Line | Windows-1252 | CR LF"},
        {"Ctrl+Shift+N, Insert",
         [&] {
             Press('N', {ssCtrl, ssShift});
             Press(VK_INSERT);
         },
         "Ln 2, Col 11 | 11 selected | OVR | Normal | Windows-1252 | CR LF"},
        {"the selection collapses", [&] { editor->SetSelectionStart(Point(3, 2)); },
         "Ln 2, Col 11 |  | OVR | Normal | Windows-1252 | CR LF"},
        {"typing over", [&] { THeadlessBackend::WindowOf(editor)->TypeChar('x'); },
         "Ln 2, Col 12 |  | OVR | Normal | Windows-1252 | CR LF"},
    };
    for (const auto& s : steps) {
        s.Step();
        EXPECT_EQ(Panels(), s.Panels) << s.What;
    }
}

TEST_F(StatusBarTest, TheFormatIsTheOneTheFileWasReadIn) {
    TTempDir dir;
    const struct {
        std::string Bytes;
        std::string Format;
    } cases[] = {
        {std::string("\xFF\xFE"
                     "a\0\r\0\n\0",
                     8),
         "UTF-16 LE"},
        {std::string("\xFE\xFF\0a\0\r\0\n", 8), "UTF-16 BE"},
        {"a\r\n", "Windows-1252"},
    };
    for (const auto& c : cases) {
        std::string path = dir.File("f.uc");
        std::ofstream(path, std::ios::binary) << c.Bytes;
        Form->LoadDocument(path);
        EXPECT_EQ(Form->StatusBar1->PanelText(5), c.Format);
    }
    Form->NewDocument();
    EXPECT_EQ(Form->StatusBar1->PanelText(5), "Windows-1252");
}

TEST_F(StatusBarTest, AMessageShowsForAWhileAndTheNextReplacesIt) {
    Form->ShowStatusMessage("No declaration of Foo found");
    EXPECT_EQ(Form->StatusBar1->MessageText(), "No declaration of Foo found");
    Headless.Tick(TStatusBar::DefaultMessageTime - 100);
    Form->ShowStatusMessage("No declaration of Bar found");
    // The second one's time starts anew.
    Headless.Tick(200);
    EXPECT_EQ(Form->StatusBar1->MessageText(), "No declaration of Bar found");
    Headless.Tick(TStatusBar::DefaultMessageTime);
    EXPECT_EQ(Form->StatusBar1->MessageText(), "");
    // The caret's panel is not touched by messages.
    EXPECT_EQ(Form->StatusBar1->PanelText(1), "Ln 1, Col 1");
}

TEST_F(StatusBarTest, ATextThatStaysTheSameDoesNotReachTheWindow) {
    THeadlessWindow* window = THeadlessBackend::WindowOf(Form->StatusBar1);
    ASSERT_NE(window, nullptr);
    int before = window->PropertiesChangedCount;
    Form->UpdateStatusBar();
    EXPECT_EQ(window->PropertiesChangedCount, before);
    Press(VK_INSERT);
    EXPECT_EQ(window->PropertiesChangedCount, before + 1) << "one panel changed: one update";
}

TEST_F(StatusBarTest, TheStatusBarSitsUnderTheEditorAcrossTheWindow) {
    Form->SetClientSize(600, 400);
    TStatusBar* bar = Form->StatusBar1;
    EXPECT_GT(bar->GetHeight(), 0);
    EXPECT_EQ(bar->GetTop() + bar->GetHeight(), Form->ClientHeight());
    EXPECT_EQ(bar->GetWidth(), Form->ClientWidth());
    EXPECT_EQ(Form->Editor->GetTop() + Form->Editor->GetHeight(), bar->GetTop());
}
