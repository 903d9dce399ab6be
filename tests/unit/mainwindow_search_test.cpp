// The Search menu of the main window on the headless backend, with the find and replace
// dialogs played as their user and the input box answered from the script: Find, Find Next,
// Go To and Replace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MainWindowTest.h"

namespace {

constexpr uint16_t VK_F = 'F', VK_G = 'G', VK_H = 'H';

std::string Str(TPoint P) {
    return "(" + std::to_string(P.X) + "," + std::to_string(P.Y) + ")";
}

class MainWindowSearchTest : public THeadlessMainWindowTest {
protected:
    void SetUp() override {
        THeadlessMainWindowTest::SetUp();
        Edit = Form->Editor;
    }
    void Open(const std::string& Text) {
        Edit->SetText(Text);
        Edit->ClearUndoHistory();
    }
    // As the mouse or the keys select: the caret goes with the active end.
    void Select(TPoint Anchor, TPoint Active, TSelectionMode Mode = smNormal) {
        Edit->SetSelectionMode(Mode);
        Edit->SetCaretPoint(Active);
        Edit->SetSelectionStart(Anchor);
        Edit->SetSelectionEnd(Active);
        // The window hears of the new selection at its next refresh.
        Headless.Tick(500);
    }
    std::string Selected() const {
        return Edit->HasSelection() ? Str(Edit->SelectionStart()) + "-" + Str(Edit->SelectionEnd())
                                    : "none at " + Str(Edit->CaretPoint());
    }
    void ExpectNotFound() {
        Headless.ExpectMessageBox("Cannot find search string.", "Tarvo", MB_OK, IDOK);
    }
    void OpenFind() { ASSERT_TRUE(Press(VK_F, {ssCtrl})); }
    void OpenReplace() { ASSERT_TRUE(Press(VK_H, {ssCtrl})); }

    TkxCustomEdit* Edit = nullptr;
};

const TFindOptions Down{frDown};
const TFindOptions Up{};

} // namespace

// ---- Find and Find Next -----------------------------------------------------------------------

TEST_F(MainWindowSearchTest, FindNextRightAfterTheStartDoesNothing) {
    Open("foo\r\nfoo\r\n");
    EXPECT_TRUE(Press(VK_F3));
    EXPECT_EQ(Selected(), "none at (1,1)");
    EXPECT_TRUE(Headless.MessageBoxes.empty());
    EXPECT_TRUE(Dialogs.FindShows.empty());
}

TEST_F(MainWindowSearchTest, CtrlFShowsTheModelessDialogOrBringsItToTheFront) {
    OpenFind();
    ASSERT_EQ(Dialogs.OpenFindDialog(), Form->FindDialog);
    OpenFind();
    ASSERT_EQ(Dialogs.FindShows.size(), 2u);
    EXPECT_FALSE(Dialogs.FindShows[0].WasOpen);
    EXPECT_TRUE(Dialogs.FindShows[1].WasOpen);
    EXPECT_EQ(Dialogs.FindShows[0].Options.Bits(), TFindOptions({frDown, frFindNext}).Bits())
        << "down at first";
}

TEST_F(MainWindowSearchTest, FindSelectsTheMatchAndFindNextReportsTheEnd) {
    Open("class A;\r\nvar int X;\r\nvar Foo F;\r\n");
    OpenFind();
    Dialogs.FindNext("foo", Down);
    EXPECT_EQ(Selected(), "(5,3)-(8,3)");
    EXPECT_EQ(Edit->CaretPoint(), Point(8, 3));
    EXPECT_TRUE(Form->Cut1->Enabled) << "the menus follow the selection";
    // F3 finds no further match: the message, and the selection stays.
    ExpectNotFound();
    EXPECT_TRUE(Press(VK_F3));
    EXPECT_EQ(Selected(), "(5,3)-(8,3)");
    EXPECT_EQ(Edit->CaretPoint(), Point(8, 3));
    // The dialog was asked to keep clear of the match, in the editor's pixels.
    ASSERT_EQ(Dialogs.KeepClearCalls.size(), 1u);
    const auto& clear = Dialogs.KeepClearCalls[0];
    EXPECT_EQ(clear.Dialog, Form->FindDialog);
    EXPECT_EQ(clear.Control, Edit);
    TPoint start = Edit->CaretPosToPixel(Point(5, 3));
    TPoint end = Edit->CaretPosToPixel(Point(8, 3));
    EXPECT_EQ(clear.Rect, Rect(start.X, start.Y - 1, end.X, start.Y - 1 + Edit->LineHeight()));
}

TEST_F(MainWindowSearchTest, FindNextRepeatsTheSearchWithItsOptions) {
    struct {
        const char* Name;
        TPoint Caret;
        TFindOptions Choices;
        const char* Search;
        std::vector<std::string> Walk; // the dialog's find, then each F3
    } cases[] = {
        // clang-format off
        {"down", {1, 1}, Down, "foo",
         {"(1,1)-(4,1)", "(5,1)-(8,1)", "(1,2)-(4,2)", "(5,2)-(8,2)"}},
        {"up from the end of a line: the nearest match that ends before the caret", {11, 1},
         Up, "foo", {"(5,1)-(8,1)", "(1,1)-(4,1)"}},
        {"match case", {1, 1}, {frDown, frMatchCase}, "Foo", {"(5,1)-(8,1)"}},
        {"whole word leaves foobar alone", {1, 1}, {frDown, frWholeWord}, "foo",
         {"(1,1)-(4,1)", "(5,1)-(8,1)", "(1,2)-(4,2)"}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Open("foo Foo ba\r\nfoo(foobar)\r\n");
        Edit->SetCaretPoint(c.Caret);
        OpenFind();
        Dialogs.FindNext(c.Search, c.Choices);
        std::vector<std::string> walk{Selected()};
        for (size_t i = 1; i < c.Walk.size(); ++i) {
            EXPECT_TRUE(Press(VK_F3));
            walk.push_back(Selected());
        }
        EXPECT_EQ(walk, c.Walk);
        ExpectNotFound();
        EXPECT_TRUE(Press(VK_F3));
        EXPECT_EQ(Selected(), c.Walk.back());
        Dialogs.CancelFindDialog();
    }
}

TEST_F(MainWindowSearchTest, WholeWordDoesNotFindTheTextInsideAWord) {
    Open("var foobar;\r\n");
    OpenFind();
    ExpectNotFound();
    Dialogs.FindNext("foo", {frDown, frWholeWord});
    EXPECT_EQ(Selected(), "none at (1,1)");
}

TEST_F(MainWindowSearchTest, AnEmptyFindTextDoesNothingAtAll) {
    Open("foo\r\n");
    Form->FindDialog->FindText = "";
    Form->FindDialogFind(Form->FindDialog);
    EXPECT_TRUE(Press(VK_F3));
    EXPECT_EQ(Selected(), "none at (1,1)");
    EXPECT_TRUE(Headless.MessageBoxes.empty());
}

// ---- Go To --------------------------------------------------------------------------------------

TEST_F(MainWindowSearchTest, GoToMovesTheCaretToTheLineTyped) {
    std::string text;
    for (int i = 1; i <= 50; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    struct {
        const char* Answer;
        bool Cancelled;
        int Line;
    } cases[] = {
        {"20", false, 20},          {"0", false, 1},   {"500", false, 50},
        {"abc", false, 12},         {" 7 ", false, 7}, {"-3", false, 1},
        {"+9", false, 9},           {"", false, 12},   {"4x", false, 12},
        {"99999999999", false, 12}, {"30", true, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        Open(text);
        Edit->SetCaretPoint(Point(3, 12));
        Dialogs.InputQueries.clear();
        if (c.Cancelled)
            Dialogs.ExpectInputQueryCancelled("Go To", "Line Number:");
        else
            Dialogs.ExpectInputQuery("Go To", "Line Number:", c.Answer);
        EXPECT_TRUE(Press(VK_G, {ssCtrl}));
        ASSERT_EQ(Dialogs.InputQueries.size(), 1u);
        EXPECT_EQ(Dialogs.InputQueries[0].Shown, "12") << "the field holds the caret line";
        EXPECT_EQ(Edit->CaretY(), c.Line);
        EXPECT_EQ(Edit->CaretX(), 3);
    }
}

TEST_F(MainWindowSearchTest, GoToFromTheContextMenuLeavesTheSelection) {
    Open("abc\r\ndef\r\nghi\r\n");
    Select(Point(1, 1), Point(3, 1));
    Dialogs.ExpectInputQuery("Go To", "Line Number:", "3");
    Form->GoTo2->Click();
    EXPECT_EQ(Edit->CaretY(), 3);
    EXPECT_EQ(Edit->GetSelText(), "ab");
}

// ---- Replace
// --------------------------------------------------------------------------------------

TEST_F(MainWindowSearchTest, CtrlHShowsTheReplaceDialogWithTheLastSearch) {
    Open("foo\r\n");
    OpenFind();
    Dialogs.FindNext("foo", Down);
    Dialogs.CancelFindDialog();
    OpenReplace();
    ASSERT_EQ(Dialogs.OpenFindDialog(), Form->ReplaceDialog);
    const auto& shown = Dialogs.FindShows.back();
    EXPECT_FALSE(shown.WasOpen);
    EXPECT_EQ(shown.FindText, "foo");
    EXPECT_FALSE(shown.Options.Contains(frDisableSelectionOnly)) << "foo is selected";
    // Without a selection the box is greyed; it comes back with one.
    Edit->SetSelectionStart(Point(1, 1));
    Headless.Tick(500);
    EXPECT_TRUE(Form->ReplaceDialog->Options.Contains(frDisableSelectionOnly));
    int refreshes = Dialogs.FindRefreshes;
    Select(Point(1, 1), Point(2, 1));
    EXPECT_FALSE(Form->ReplaceDialog->Options.Contains(frDisableSelectionOnly));
    EXPECT_EQ(Dialogs.FindRefreshes, refreshes + 1);
    Headless.Tick(500);
    EXPECT_EQ(Dialogs.FindRefreshes, refreshes + 1) << "refreshed only when it changes";
}

TEST_F(MainWindowSearchTest, ReplaceFindsThenReplacesOneByOne) {
    Open("a cat, a cat\r\ncat\r\n");
    OpenReplace();
    // The first press only finds: nothing was selected.
    Dialogs.Replace("cat", "dog", {});
    EXPECT_EQ(Selected(), "(3,1)-(6,1)");
    std::vector<std::string> after;
    for (int i = 0; i < 2; ++i) {
        Dialogs.Replace("cat", "dog", {});
        after.push_back(Edit->Lines()->Get(0) + "|" + Selected());
    }
    EXPECT_EQ(after,
              (std::vector<std::string>{"a dog, a cat|(10,1)-(13,1)", "a dog, a dog|(1,2)-(4,2)"}));
    // The last one is replaced and nothing follows.
    ExpectNotFound();
    Dialogs.Replace("cat", "dog", {});
    EXPECT_EQ(Edit->GetText(), "a dog, a dog\r\ndog\r\n");
    EXPECT_EQ(Selected(), "none at (4,2)");
    EXPECT_EQ(Edit->UndoList()->Count(), 3) << "one step for each replacement";
    const TUndoItem& last = Edit->UndoList()->Items(2);
    ASSERT_EQ(last.Reason, urReplaceAll);
    ASSERT_EQ(last.Replacement->Lines.size(), 1u);
    EXPECT_EQ(last.Replacement->Lines[0].Line, 2);
    EXPECT_EQ(last.Replacement->Lines[0].Spans[0].Old, "cat");
    EXPECT_EQ(Form->Caption(), "Tarvo - Untitled *");
}

TEST_F(MainWindowSearchTest, FindNextSkipsAndReplaceTakesOnlyTheSelectedMatch) {
    Open("x = x + x;\r\n");
    OpenReplace();
    Dialogs.FindNext("x", {});
    Dialogs.FindNext("x", {});
    EXPECT_EQ(Selected(), "(5,1)-(6,1)");
    Dialogs.Replace("x", "y", {});
    EXPECT_EQ(Edit->Lines()->Get(0), "x = y + x;");
    EXPECT_EQ(Selected(), "(9,1)-(10,1)");
    // A selection that is no match is not replaced: the first match from its start is
    // selected.
    Select(Point(1, 1), Point(4, 1));
    Dialogs.Replace("x", "y", {});
    EXPECT_EQ(Edit->Lines()->Get(0), "x = y + x;");
    EXPECT_EQ(Selected(), "(1,1)-(2,1)");
    // F3 goes on with the replace dialog's search.
    Edit->SetCaretPoint(Point(6, 1));
    EXPECT_TRUE(Press(VK_F3));
    EXPECT_EQ(Selected(), "(9,1)-(10,1)");
}

TEST_F(MainWindowSearchTest, ReplaceAllSaysHowManyItReplaced) {
    struct {
        const char* Name;
        const char* Search;
        TFindOptions Choices;
        const char* Want;
        const char* Message;
    } cases[] = {
        {"any case", "x", {}, "int n; n = ny + n;", "4 occurrences replaced."},
        {"match case", "x", {frMatchCase}, "int n; n = ny + X;", "3 occurrences replaced."},
        {"whole word", "x", {frWholeWord}, "int n; n = xy + n;", "3 occurrences replaced."},
        {"both", "x", {frMatchCase, frWholeWord}, "int n; n = xy + X;", "2 occurrences replaced."},
        {"nothing to replace", "z", {}, "int x; x = xy + X;", "0 occurrences replaced."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Open("int x; x = xy + X;\r\n");
        // From anywhere: the whole text.
        Edit->SetCaretPoint(Point(12, 1));
        OpenReplace();
        Headless.ExpectMessageBox(c.Message, "Tarvo", MB_OK, IDOK);
        Dialogs.ReplaceAll(c.Search, "n", c.Choices);
        EXPECT_EQ(Edit->Lines()->Get(0), c.Want);
        Dialogs.CancelFindDialog();
    }
}

TEST_F(MainWindowSearchTest, ReplacingInTheSelectionKeepsToItsScope) {
    const std::string text = "a1 a2\r\na3 a4\r\na5 a6\r\n";
    struct {
        const char* Name;
        TPoint Anchor, Active;
        TSelectionMode Mode;
        std::vector<std::string> Finds; // what each Find Next selects
        const char* Want;               // after Replace pressed until nothing follows
    } cases[] = {
        // clang-format off
        {"a run of text", {4, 1}, {1, 3}, smNormal,
         {"(4,1)-(5,1)", "(1,2)-(2,2)", "(4,2)-(5,2)"},
         "a1 b2\r\nb3 b4\r\na5 a6\r\n"},
        {"a column block, made right to left", {6, 1}, {4, 3}, smColumn,
         {"(4,1)-(5,1)", "(4,2)-(5,2)", "(4,3)-(5,3)"},
         "a1 b2\r\na3 b4\r\na5 b6\r\n"},
        {"whole lines", {3, 2}, {1, 3}, smLine,
         {"(1,2)-(2,2)", "(4,2)-(5,2)", "(1,3)-(2,3)", "(4,3)-(5,3)"},
         "a1 a2\r\nb3 b4\r\nb5 b6\r\n"},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(text);
        Select(c.Anchor, c.Active, c.Mode);
        OpenReplace();
        std::vector<std::string> finds;
        for (size_t i = 0; i < c.Finds.size(); ++i) {
            Dialogs.FindNext("a", {frSelectionOnly});
            finds.push_back(Selected());
        }
        // Past the last match of the scope: the message, and the last match stays selected.
        ExpectNotFound();
        Dialogs.FindNext("a", {frSelectionOnly});
        EXPECT_EQ(Selected(), c.Finds.back());
        EXPECT_EQ(finds, c.Finds);

        // Anew from the scope's start, one by one: the scope is the first selection, not the
        // match selected in it.
        Select(c.Anchor, c.Active, c.Mode);
        Dialogs.Replace("a", "b", {frSelectionOnly});
        for (size_t i = 0; i < c.Finds.size() - 1; ++i)
            Dialogs.Replace("a", "b", {frSelectionOnly});
        ExpectNotFound();
        Dialogs.Replace("a", "b", {frSelectionOnly});
        EXPECT_EQ(Edit->GetText(), c.Want);
        // The scope is selected again.
        EXPECT_EQ(Edit->GetSelectionMode(), c.Mode);
        EXPECT_TRUE(Edit->HasSelection());
        Dialogs.CancelFindDialog();
    }
}

// A replacement text pasted with line breaks moves the rest of the scope down; the presses
// that follow still reach the scope's last match, and no further.
TEST_F(MainWindowSearchTest, ReplacingInTheSelectionFollowsTheLinesAReplacementBrings) {
    struct {
        const char* Name;
        TPoint Anchor, Active;
        TSelectionMode Mode;
        const char* Scope; // selected again after the last replacement
    } cases[] = {
        {"a run of text", {1, 1}, {4, 2}, smNormal, "(1,1)-(2,6)"},
        {"whole lines", {2, 1}, {1, 2}, smLine, "(2,1)-(1,6)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Open("a a\r\na a\r\na\r\n");
        Select(c.Anchor, c.Active, c.Mode);
        OpenReplace();
        Dialogs.Replace("a", "x\ny", {frSelectionOnly});
        EXPECT_EQ(Selected(), "(1,1)-(2,1)") << "the first press finds";
        for (int i = 0; i < 3; ++i)
            Dialogs.Replace("a", "x\ny", {frSelectionOnly});
        ExpectNotFound();
        Dialogs.Replace("a", "x\ny", {frSelectionOnly});
        EXPECT_EQ(Edit->GetText(), "x\r\ny x\r\ny\r\nx\r\ny x\r\ny\r\na\r\n");
        EXPECT_EQ(Selected(), c.Scope);
        Dialogs.CancelFindDialog();
    }
}

// "Selection only" stays checked once the user has checked it. The match a search selects
// is what was found, not a selection to replace in: Replace goes on through the text, and
// Replace All takes the whole text.
TEST_F(MainWindowSearchTest, AMatchASearchSelectedIsNoScopeToReplaceIn) {
    Open("a cat, a cat\r\ncat\r\ncat\r\n");
    Select(Point(1, 2), Point(4, 2));
    OpenReplace();
    Headless.ExpectMessageBox("1 occurrences replaced.", "Tarvo", MB_OK, IDOK);
    Dialogs.ReplaceAll("cat", "dog", {frSelectionOnly});
    Edit->SetCaretPoint(Point(1, 1));
    Headless.Tick(500);
    ASSERT_TRUE(Form->ReplaceDialog->Options.Contains(frSelectionOnly));
    ASSERT_TRUE(Form->ReplaceDialog->Options.Contains(frDisableSelectionOnly));

    std::vector<std::string> presses;
    for (int i = 0; i < 3; ++i) {
        Dialogs.Replace("cat", "dog", {frSelectionOnly});
        presses.push_back(Edit->Lines()->Get(0) + " " + Selected());
    }
    EXPECT_EQ(presses,
              (std::vector<std::string>{"a cat, a cat (3,1)-(6,1)", "a dog, a cat (10,1)-(13,1)",
                                        "a dog, a dog (1,3)-(4,3)"}));
    Headless.ExpectMessageBox("1 occurrences replaced.", "Tarvo", MB_OK, IDOK);
    Dialogs.ReplaceAll("cat", "dog", {frSelectionOnly});
    EXPECT_EQ(Edit->GetText(), "a dog, a dog\r\ndog\r\ndog\r\n");

    // Found with the find dialog, the same.
    Open("cat cat\r\n");
    Dialogs.CancelFindDialog();
    OpenFind();
    Dialogs.FindNext("cat", Down);
    Dialogs.CancelFindDialog();
    OpenReplace();
    Headless.ExpectMessageBox("2 occurrences replaced.", "Tarvo", MB_OK, IDOK);
    Dialogs.ReplaceAll("cat", "dog", {frSelectionOnly});
    EXPECT_EQ(Edit->GetText(), "dog dog\r\n");
}

TEST_F(MainWindowSearchTest, ReplaceAllInTheSelectionTakesTheWholeScope) {
    Open("a a\r\na a\r\na a\r\n");
    Select(Point(1, 1), Point(4, 2));
    OpenReplace();
    // A Find Next selects one match; Replace All still covers the selection it started in.
    Dialogs.FindNext("a", {frSelectionOnly});
    EXPECT_EQ(Selected(), "(1,1)-(2,1)");
    Headless.ExpectMessageBox("4 occurrences replaced.", "Tarvo", MB_OK, IDOK);
    Dialogs.ReplaceAll("a", "bb", {frSelectionOnly});
    EXPECT_EQ(Edit->GetText(), "bb bb\r\nbb bb\r\na a\r\n");
    EXPECT_EQ(Edit->UndoList()->Count(), 1) << "one step";
}

TEST_F(MainWindowSearchTest, SearchMenuHoldsReplaceAfterFindNext) {
    TMenuItem* search = Form->MainMenu1->Items()->Items(2);
    ASSERT_EQ(search->Count(), 11);
    EXPECT_EQ(search->Items(2), Form->FindPrevious1);
    EXPECT_EQ(search->Items(3), Form->Replace1);
    EXPECT_EQ(Form->Replace1->Caption, "&Replace...");
    EXPECT_EQ(Form->Replace1->ShortCut, 16456) << "Ctrl+H";
    EXPECT_TRUE(Form->Replace1->Enabled);
}
