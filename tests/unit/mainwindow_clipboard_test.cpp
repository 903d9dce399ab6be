// The main window's Cut, Copy and Paste, from the Edit menu and the context menu, on the
// headless backend.
#include <gtest/gtest.h>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/Clipbrd.h"
#include "support/BarLines.h"
#include "support/EditorRecords.h"
#include "support/MainWindowTest.h"

namespace {

class MainWindowClipboard : public THeadlessMainWindowTest {
protected:
    void SetUp() override {
        THeadlessMainWindowTest::SetUp();
        Edit = Form->Editor;
    }
    void Select(TPoint Anchor, TPoint Active, TSelectionMode Mode = smNormal) {
        MakeSelection(*Edit, Anchor, Active, Mode);
        Form->UpdateCaptionAndMenus();
    }

    TkxCustomEdit* Edit = nullptr;
    THeadlessClipboard& Clip = Headless.SystemClipboard;
};

} // namespace

TEST_F(MainWindowClipboard, TheEditMenuAndTheContextMenuCutCopyAndPaste) {
    // Both menus run the same handlers.
    for (bool context : {false, true}) {
        Edit->SetText(TextOf("one two|three"));
        Edit->ClearUndoHistory();
        Edit->SetModified(false);
        Clip.Reset();
        Form->UpdateCaptionAndMenus();
        TMenuItem* cut = context ? Form->Cut2 : Form->Cut1;
        TMenuItem* copy = context ? Form->Copy2 : Form->Copy1;
        TMenuItem* paste = context ? Form->Paste2 : Form->Paste1;
        EXPECT_FALSE(cut->Enabled || copy->Enabled || paste->Enabled) << context;

        Select(Point(1, 1), Point(4, 1));
        ASSERT_TRUE(copy->Enabled && cut->Enabled) << context;
        copy->Click();
        EXPECT_EQ(Clip.GetAsText(), "one") << context;
        EXPECT_EQ(Form->Caption(), "Tarvo - Untitled") << "copying changes nothing";

        Select(Point(5, 1), Point(2, 2));
        cut->Click();
        EXPECT_EQ(Clip.GetAsText(), "two\r\nt") << context;
        EXPECT_EQ(LinesOf(*Edit), "one hree") << context;
        // The handler refreshed the window at once.
        EXPECT_EQ(Form->Caption(), "Tarvo - Untitled *") << context;
        EXPECT_FALSE(cut->Enabled || copy->Enabled) << context;
        EXPECT_TRUE(paste->Enabled) << context;
        EXPECT_TRUE(Form->Undo1->Enabled) << context;

        Select(Point(1, 1), Point(4, 1));
        paste->Click();
        EXPECT_EQ(LinesOf(*Edit), "two|t hree") << context;
        EXPECT_EQ(UndoRecords(*Edit->UndoList()),
                  "urDelete (5,1)-(2,2) normal 'two|t'; urSelDelete (1,1)-(4,1) normal 'one'; "
                  "urPaste (1,1)-(2,2) normal ''")
            << context;
    }
}

TEST_F(MainWindowClipboard, AColumnBlockPastesAsARectangleThroughTheMenus) {
    Edit->SetText(TextOf("abcd|efgh|ijkl"));
    Select(Point(2, 1), Point(4, 2), smColumn);
    Form->Copy1->Click();
    // Copying refreshes nothing; the timer enables Paste.
    EXPECT_FALSE(Form->Paste1->Enabled);
    Headless.Tick(500);
    Edit->SetSelectionMode(smNormal);
    Edit->SetCaretPoint(Point(1, 3));
    Edit->SetSelectionStart(Point(1, 3));
    Form->Paste1->Click();
    EXPECT_EQ(LinesOf(*Edit), "abcd|efgh|bcijkl|fg");
    EXPECT_EQ(Edit->CaretPoint(), Point(1, 4)) << "below the rectangle, at its left column";
}

TEST_F(MainWindowClipboard, TheEditKeysFindTheMenusAsTheSelectionIsNow) {
    // The keys come faster than the timer: each selection below is made by keys and used at
    // once, before any refresh could enable Cut, Copy or Paste.
    Edit->SetText(TextOf("one two"));
    Clip.Reset();
    Form->UpdateCaptionAndMenus();
    ASSERT_FALSE(Form->Copy1->Enabled || Form->Paste1->Enabled);
    for (int i = 0; i < 3; ++i)
        Press(VK_RIGHT, {ssShift});
    EXPECT_TRUE(Press('C', {ssCtrl}));
    EXPECT_EQ(Clip.GetAsText(), "one");
    Press(VK_END);
    EXPECT_TRUE(Press('V', {ssCtrl}));
    EXPECT_EQ(LinesOf(*Edit), "one twoone");
    Press(VK_HOME, {ssShift});
    EXPECT_TRUE(Press('X', {ssCtrl}));
    EXPECT_EQ(LinesOf(*Edit), "");
    EXPECT_EQ(Clip.GetAsText(), "one twoone");
    // Without a selection Copy is off, and still takes its key.
    EXPECT_TRUE(Press('C', {ssCtrl}));
    EXPECT_EQ(Clip.GetAsText(), "one twoone");
    EXPECT_FALSE(Form->Copy1->Enabled);
}
