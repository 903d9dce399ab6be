// Go to declaration in the main window: F12 and Ctrl+click, a declaration in the document,
// one in another file of the source tree (a new window at its line), and none at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "editor/kxCustomEdit.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/FilterList.h"
#include "platform/Launcher.h"
#include "support/MainWindowTest.h"

namespace fs = std::filesystem;

namespace {

const fs::path Trees = fs::path(TARVO_SOURCE_DIR) / "tests/data/classtree";

class MainWindowDeclarationTest : public THeadlessMainWindowTest {
protected:
    void Load(const fs::path& File) {
        Form->LoadDocument(File.string());
        Form->Editor->SetFocus();
    }
    // F12 with the caret at Column of Line.
    void GoFrom(int Column, int Line) {
        Form->Editor->SetCaretPoint(Point(Column, Line));
        Press(VK_F12);
    }
    std::vector<std::string> StartedFor(const fs::path& File, int Line) {
        return EditorArgsFor(fs::absolute(File).lexically_normal().string(), Line);
    }
};

TEST_F(MainWindowDeclarationTest, ANameOfTheDocumentMovesTheCaretAndBackReturns) {
    Load(Trees / "packages/MyMod/classes/MyPawn.UC");
    // "Score++;" on line 7: Score is declared on line 3, its name in column 9.
    GoFrom(6, 7);
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(9, 3));
    EXPECT_FALSE(Form->Editor->HasSelection());
    EXPECT_TRUE(Headless.Launcher.Started.empty());
    Press(VK_LEFT, {ssAlt});
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(6, 7));
}

TEST_F(MainWindowDeclarationTest, ANameOfAParentOpensItsFileInANewWindow) {
    Load(Trees / "packages/MyMod/classes/MyPawn.UC");
    std::string text = Form->Editor->Lines()->Text();
    // "Died();" on line 8, declared in Pawn.uc on line 3; "Log" in Object.uc on line 18;
    // the parent's class name in the header, the caret right after it.
    GoFrom(6, 8);
    GoFrom(5, 9);
    GoFrom(33, 1);
    EXPECT_EQ(Headless.Launcher.Started,
              (std::vector<std::vector<std::string>>{
                  StartedFor(Trees / "packages/Engine/Classes/Pawn.uc", 3),
                  StartedFor(Trees / "packages/Core/Classes/Object.uc", 18),
                  StartedFor(Trees / "packages/Engine/Classes/Pawn.uc", 1)}));
    // This window keeps its document and its caret.
    EXPECT_EQ(Form->Editor->Lines()->Text(), text);
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(33, 1));
    EXPECT_EQ(Form->FileName(), (Trees / "packages/MyMod/classes/MyPawn.UC").string());
}

TEST_F(MainWindowDeclarationTest, NothingFoundIsSaidInTheStatusBar) {
    Load(Trees / "packages/MyMod/classes/MyPawn.UC");
    // The package name in "extends Engine.Pawn" is declared nowhere.
    GoFrom(22, 1);
    EXPECT_EQ(Form->StatusBar1->MessageText(), "No declaration of Engine found");
    EXPECT_TRUE(Headless.Launcher.Started.empty());
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(22, 1));
    // Where no name stands (an empty line, a number), nothing happens.
    Form->StatusBar1->ShowMessage("", 0);
    GoFrom(1, 2);
    EXPECT_EQ(Form->StatusBar1->MessageText(), "");
}

TEST_F(MainWindowDeclarationTest, AnUntitledDocumentLooksInItselfOnly) {
    Form->Editor->SetText(
        "class A extends Object;\r\nvar int Own;\r\nfunction F() { Own = Log; }\r\n");
    GoFrom(17, 3);
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(9, 2));
    GoFrom(23, 3);
    EXPECT_EQ(Form->StatusBar1->MessageText(), "No declaration of Log found");
}

TEST_F(MainWindowDeclarationTest, CtrlClickGoesToTheNameClicked) {
    Load(Trees / "packages/MyMod/classes/MyPawn.UC");
    THeadlessWindow* window = THeadlessBackend::WindowOf(Form->Editor);
    int x = Form->Editor->CaretPosToPixel(Point(7, 7)).X;
    int y = Form->Editor->CaretPosToPixel(Point(7, 7)).Y;
    // A plain click only places the caret.
    window->Click(x, y);
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(7, 7));
    window->Click(x, y, {ssCtrl});
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(9, 3));
    // On a name of the parent: a new window.
    x = Form->Editor->CaretPosToPixel(Point(6, 8)).X;
    y = Form->Editor->CaretPosToPixel(Point(6, 8)).Y;
    window->Click(x, y, {ssCtrl});
    ASSERT_EQ(Headless.Launcher.Started.size(), 1u);
    EXPECT_EQ(Headless.Launcher.Started[0],
              StartedFor(Trees / "packages/Engine/Classes/Pawn.uc", 3));
}

TEST_F(MainWindowDeclarationTest, GoToSymbolListsTheDeclarationsAndGoesToThePickedOne) {
    Load(Trees / "packages/Engine/Classes/Actor.uc");
    Form->Editor->SetCaretPoint(Point(3, 11));
    // "DY" leaves the state alone, in any letter case.
    Dialogs.ExpectChooseItem("Go to Symbol", "DY", 0);
    Press('O', {ssCtrl, ssShift});
    ASSERT_EQ(Dialogs.Choices.size(), 1u);
    EXPECT_EQ(Dialogs.Choices[0].Items,
              (std::vector<std::string>{"class Actor extends Object abstract  (1)",
                                        "var float Health  (4)", "event Tick(float DeltaTime)  (6)",
                                        "state Dying  (8)", "  Begin:  (10)"}));
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(7, 8));
    Press(VK_LEFT, {ssAlt});
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(3, 11));
    // The second of what "e" leaves: the variable; a cancelled list leaves the caret.
    Dialogs.ExpectChooseItem("Go to Symbol", "e", 1);
    Press('O', {ssCtrl, ssShift});
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(11, 4));
    Dialogs.ExpectChooseItem("Go to Symbol", "", 0, true);
    Press('O', {ssCtrl, ssShift});
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(11, 4));
}

TEST_F(MainWindowDeclarationTest, F8ShowsTheOutlineBesideTheEditorWhichFollowsEditsAndGoes) {
    Load(Trees / "packages/Engine/Classes/Actor.uc");
    int width = Form->Editor->GetWidth();
    Press(VK_F8);
    TFilterList* outline = Form->OutlineList;
    ASSERT_TRUE(outline->Visible);
    EXPECT_EQ(outline->Items(),
              (std::vector<std::string>{"class Actor extends Object abstract  (1)",
                                        "var float Health  (4)", "event Tick(float DeltaTime)  (6)",
                                        "state Dying  (8)", "  Begin:  (10)"}));
    // Beside the editor, which gives it the room.
    EXPECT_EQ(Form->Editor->GetWidth(), width - outline->GetWidth());
    EXPECT_EQ(outline->GetLeft(), Form->Editor->GetLeft() + Form->Editor->GetWidth());
    // The filter narrows the list; picking goes to the declaration as a jump.
    outline->SetFilter("TICK");
    EXPECT_EQ(outline->Shown(), (std::vector<int>{2}));
    outline->Pick();
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(7, 6));
    // An edit shows in the list once the moment after it has passed, not at once.
    Form->Editor->SetCaretPoint(Point(1, 5));
    Form->Editor->SetSelText("var int Armor;\r\n");
    EXPECT_EQ(outline->Items().size(), 5u);
    Headless.FireTimers();
    ASSERT_EQ(outline->Items().size(), 6u);
    EXPECT_EQ(outline->Items()[2], "var int Armor  (5)");
    EXPECT_EQ(outline->Items()[3], "event Tick(float DeltaTime)  (7)");
    // F8 again hides it; the editor takes the room back.
    Form->Editor->SetFocus();
    Press(VK_F8);
    EXPECT_FALSE(outline->Visible);
    EXPECT_EQ(Form->Editor->GetWidth(), width);
}

TEST_F(MainWindowDeclarationTest, TheOutlineFollowsTypingAsAWholeReadingWould) {
    Load(Trees / "packages/Core/Classes/Object.uc");
    Press(VK_F8);
    const char* const typed[] = {"function F();", "/*",   "*/",        "{",      "}",
                                 "var int V;",    "\r\n", "state S {", "Begin:", "enum E { A };",
                                 "// x"};
    std::mt19937 random(8);
    for (int round = 0; round < 150; ++round) {
        int line = 1 + int(random() % size_t(Form->Editor->LineCount()));
        Form->Editor->SetCaretPoint(Point(1 + int(random() % 4), line));
        if (random() % 4 == 0)
            Form->Editor->ProcessCommand(ecDeleteLine, '\0', nullptr);
        else
            Form->Editor->SetSelText(typed[random() % std::size(typed)]);
        if (random() % 3 == 0)
            continue; // several changes before the outline looks
        Headless.FireTimers();
        TDeclarationList whole =
            ReadDeclarations(TStringsDeclarationSource(*Form->Editor->Lines()));
        std::vector<std::string> texts;
        for (const TUnrealScriptDeclaration& d : whole)
            texts.push_back(std::string(size_t(d.Depth) * 2, ' ') + DeclarationText(d) + "  (" +
                            std::to_string(d.Line) + ")");
        ASSERT_EQ(Form->OutlineList->Items(), texts) << "round " << round;
    }
}

TEST(FilterList, ReplacedItemsAreShownAsInAWholeNewList) {
    TFilterList list(nullptr);
    list.SetItems({"var int A", "function Tick()", "var int B", "state S"});
    list.SetFilter("VAR");
    list.ReplaceItems(1, 1, {"var int T1", "var int T2"});
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"var int A", "var int T1", "var int T2",
                                                      "var int B", "state S"}));
    EXPECT_EQ(list.Shown(), (std::vector<int>{0, 1, 2, 3}));
    list.ReplaceItems(3, 2, {});
    EXPECT_EQ(list.Shown(), (std::vector<int>{0, 1, 2}));
    // The same items again change nothing the window would show.
    const int version = list.ListVersion();
    list.ReplaceItems(0, 2, {"var int A", "var int T1"});
    EXPECT_EQ(list.ListVersion(), version);
}

TEST(FilterItems, SubstringsInAnyLetterCase) {
    const std::vector<std::string> items = {"var int Health", "function Tick()", "state Dying",
                                            "  Begin:"};
    const struct {
        const char* Filter;
        std::vector<int> Shown;
    } cases[] = {
        {"", {0, 1, 2, 3}}, {"TICK", {1}}, {"in", {0, 2, 3}}, {"E d", {2}}, {"xyz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterItems(items, c.Filter), c.Shown) << c.Filter;
}

} // namespace
