// The main window on the headless backend: start, caption, menus, close, help and about.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/uAbout.h"
#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "editor/kxSupportClasses.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/Clipbrd.h"
#include "support/HeadlessTest.h"
#include "support/SocketFile.h"
#include "support/TempDir.h"

namespace {

// Tests build their files in Dir and queue dialog answers first, then call Start and check the
// returned form. Keys go through Headless and scripted answers through Headless or Dialogs, so no
// test needs a real window or a user.
class MainWindowTest : public THeadlessTest {
protected:
    // The base SetUp runs first, as the lines after it use the application and the clipboard. The
    // title set here is the "Tarvo" that the tests expect in front of captions and on message
    // boxes.
    void SetUp() override {
        THeadlessTest::SetUp();
        Application->Title = "Tarvo";
        // The cast is unchecked: Clipboard() has to be a TMemoryClipboard here. Clearing it gives
        // the tests a known start, so that Paste can be expected to be off until text is put
        // there.
        static_cast<TMemoryClipboard*>(Clipboard())->Clear();
    }
    // Starts the program with the given command line (after the program name).
    TfrmMain* Start(std::vector<std::string> Args = {}) {
        // The program name takes index 0, so a path passed by a test ends up as argv[1].
        Args.insert(Args.begin(), "tarvo");
        // These pointers lead into the strings of Args, so they are gathered after the insert,
        // which may move the strings. They end with Args when Start returns.
        std::vector<char*> argv;
        for (auto& a : Args)
            argv.push_back(a.data());
        // The command line has to be in place before the form is created and shown, because the
        // tests expect the named file to be loaded when Start returns.
        SetCommandLine(int(argv.size()), argv.data());
        TfrmMain* form = Application->CreateForm<TfrmMain>();
        form->Show();
        return form;
    }
    // Binary mode keeps the \r\n and tabs exactly as given. The stream is a temporary, so it is
    // flushed and closed at the end of the statement, before a form opens the file.
    void WriteFile(const std::string& Path, const std::string& Bytes) {
        std::ofstream(Path, std::ios::binary) << Bytes;
    }
    // GoogleTest builds a new fixture object for every test, so the tests do not share this member
    // and can reuse file names.
    TTempDir Dir;
};

// A snapshot of the Enabled flags, not a view of them: after another command or tick it has to be
// taken again.
struct TMenuState {
    bool Undo, Redo, Cut, Copy, Paste, PrintSelection;
};

// Besides reading the main menu, each call checks that the context menu's twin items agree with
// it. These are EXPECTs, so a mismatch is reported and the caller still gets its values.
// PrintSelection has no twin to compare here.
TMenuState MenuState(TfrmMain* F) {
    EXPECT_EQ(F->Undo1->Enabled, F->Undo2->Enabled);
    EXPECT_EQ(F->Redo1->Enabled, F->Redo2->Enabled);
    EXPECT_EQ(F->Cut1->Enabled, F->Cut2->Enabled);
    EXPECT_EQ(F->Copy1->Enabled, F->Copy2->Enabled);
    EXPECT_EQ(F->Paste1->Enabled, F->Paste2->Enabled);
    // The values fill TMenuState by position. All are bool, so a swapped pair would still compile
    // and give wrong answers.
    return {F->Undo1->Enabled, F->Redo1->Enabled,  F->Cut1->Enabled,
            F->Copy1->Enabled, F->Paste1->Enabled, F->PrintSelection1->Enabled};
}

} // namespace

TEST_F(MainWindowTest, StartsUntitledWithOneEmptyLineAndTheEditMenuOff) {
    TfrmMain* form = Start();
    EXPECT_EQ(form->Caption(), "Tarvo - Untitled");
    EXPECT_EQ(form->FileName(), "*");
    // An empty document still counts as one line, which is why Get(0) on the next line is valid.
    EXPECT_EQ(form->Editor->LineCount(), 1);
    EXPECT_EQ(form->Editor->Lines()->Get(0), "");
    TMenuState m = MenuState(form);
    EXPECT_FALSE(m.Undo || m.Redo || m.Cut || m.Copy || m.PrintSelection || m.Paste);
    // Paste follows the clipboard.
    Clipboard()->SetAsText("x");
    // 500 ms is the interval of MenuUpdateTimer, so this lets one refresh run, which picks up the
    // new clipboard text.
    Headless.Tick(500);
    EXPECT_TRUE(MenuState(form).Paste);
}

TEST_F(MainWindowTest, TheComponentsCarryTheirSettings) {
    TfrmMain* form = Start();
    TkxCustomEdit* e = form->Editor;
    EXPECT_EQ(e->Align, alClient);
    EXPECT_EQ(e->PopupMenu(), form->PopupMenu1);
    EXPECT_EQ(e->Font()->GetName(), "Courier New");
    // A negative height measures the characters without the internal leading. At 96 dpi, 10 points
    // are 10 * 96 / 72 = 13.3, hence 13.
    EXPECT_EQ(e->Font()->GetHeight(), -13);
    EXPECT_TRUE(e->Gutter()->GetShowLineNumbers());
    EXPECT_EQ(e->GetHighLighter(), form->UnrealScriptParser2);
    EXPECT_EQ(e->GetMaxUndo(), 255);
    EXPECT_EQ(e->GetTabWidth(), 4);
    EXPECT_TRUE(e->GetWantTabs());
    EXPECT_EQ(form->MenuUpdateTimer->GetInterval(), 500);
    EXPECT_TRUE(form->MenuUpdateTimer->GetEnabled());
    EXPECT_EQ(form->OpenDialog->Title, "Open File");
    // Descriptions and masks alternate, split by bars: two pairs here. The save dialog is compared
    // with this same string below, so both filters have to change together.
    EXPECT_EQ(form->OpenDialog->Filter, "UnrealScript Files|*.uc|All Files|*");
    EXPECT_TRUE(form->OpenDialog->Options.Contains(ofFileMustExist));
    EXPECT_TRUE(form->OpenDialog->Options.Contains(ofPathMustExist));
    EXPECT_EQ(form->SaveDialog->Title, "Save File");
    EXPECT_EQ(form->SaveDialog->Filter, form->OpenDialog->Filter);
    EXPECT_EQ(form->SaveDialog->DefaultExt, "");
    TUnrealScriptParser2* h = form->UnrealScriptParser2;
    EXPECT_EQ(h->GetDefaultFilter(), "UnrealScript Files (*.uc)|*.uc");
    EXPECT_EQ(h->CommentAttri->GetForeground(), clGray);
    EXPECT_EQ(h->CommentAttri->GetStyle(), TFontStyles{fsItalic});
    EXPECT_EQ(h->KeyAttri->GetForeground(), clBlue);
    EXPECT_EQ(h->KeyAttri->GetStyle(), TFontStyles{fsBold});
    EXPECT_EQ(h->NumberAttri->GetForeground(), clPurple);
    EXPECT_EQ(h->StringAttri->GetForeground(), clRed);
    EXPECT_EQ(h->SymbolAttri->GetForeground(), clNavy);
}

TEST_F(MainWindowTest, MenusHoldTheirCaptionsAndStoredShortcuts) {
    TfrmMain* form = Start();
    struct {
        TMenuItem* Item;
        const char* Caption;
        // The low byte is the key code, with Shift adding 8192, Ctrl 16384 and Alt 32768.
        // Shift+Ctrl+N is 8192 + 16384 + 78 = 24654, and Alt+Left is 32768 + 37 = 32805. Zero
        // means no shortcut.
        TShortCut ShortCut;
    } items[] = {
        {form->New1, "&New", 16462},
        {form->Open1, "&Open...", 16463},
        {form->Save1, "&Save", 16467},
        {form->SaveAs1, "Save &As...", 0},
        {form->Print1, "&Print...", 16464},
        {form->PrintSelection1, "Print S&election...", 24656},
        {form->PrintPreview1, "Print Pre&view...", 0},
        {form->Exit1, "E&xit", 0},
        {form->Undo1, "&Undo", 16474},
        {form->Redo1, "&Redo", 16473},
        {form->Cut1, "Cu&t", 16472},
        {form->Copy1, "&Copy", 16451},
        {form->Paste1, "&Paste", 16470},
        {form->SelectAll1, "Select &All", 16449},
        {form->Find1, "&Find...", 16454},
        {form->FindNext1, "Find &Next", 114},
        {form->Replace1, "&Replace...", 16456},
        {form->GoTo1, "&Go To...", 16455},
        {form->GoToDeclaration1, "Go to &Declaration", 123}, // F12
        {form->GoToSymbol1, "Go to S&ymbol...", 24655},      // Ctrl+Shift+O
        {form->Outline1, "&Outline", 119},                   // F8
        {form->Back1, "&Back", 32805},                       // Alt+Left
        {form->Forward1, "F&orward", 32807},                 // Alt+Right
        {form->HelpTopics1, "&Help Topics..", 112},
        {form->NormalMode1, "&Normal", 24654}, // Shift+Ctrl+N
        {form->ColumnMode1, "&Column", 24643}, // Shift+Ctrl+C
        {form->LineMode1, "&Line", 24652},     // Shift+Ctrl+L
        {form->IndentBlock1, "&Indent Block", 24649},
        {form->UnindentBlock1, "U&nindent Block", 24661},
        {form->MatchBracket1, "&Match Bracket", 24642},
        {form->FindPrevious1, "Find &Previous", 8306}, // Shift+F3
        {form->ZoomIn1, "Zoom &In", 16571},            // Ctrl+=
        {form->ZoomOut1, "Zoom &Out", 16573},          // Ctrl+-
        {form->ResetZoom1, "&Reset Zoom", 0},          // Ctrl+0 stays Go to Bookmark 0
        {form->KeyboardShortcuts1, "&Keyboard Shortcuts...", 0},
        {form->ExportHtml1, "Export as &HTML...", 0},
        {form->About1, "&About...", 0},
        {form->GoTo2, "Go To...", 0},
        {form->SelectAll2, "Select &All", 0},
    };
    for (const auto& i : items) {
        EXPECT_EQ(i.Item->Caption, i.Caption);
        // The caption is added to the message because two differing numbers alone would not tell
        // which item failed.
        EXPECT_EQ(i.Item->ShortCut, i.ShortCut) << i.Caption;
    }
    TMenuItem* root = form->MainMenu1->Items();
    // ASSERT rather than EXPECT, since the lines below index into these menus and must not run
    // past a shorter one. Adding or removing an item means updating the counts here; positions
    // count from 0, so Items(8) is the ninth entry.
    ASSERT_EQ(root->Count(), 5);
    ASSERT_EQ(root->Items(0)->Count(), 13);
    EXPECT_EQ(root->Items(0)->Items(8), form->PrintPreview1) << "after Print Selection";
    EXPECT_EQ(root->Items(1)->Count(), 13);
    EXPECT_EQ(root->Items(1)->Items(9), form->SelectionMode1);
    EXPECT_EQ(form->SelectionMode1->Count(), 3);
    EXPECT_EQ(root->Items(2)->Count(), 11);
    EXPECT_EQ(root->Items(3), form->View1);
    EXPECT_EQ(form->View1->Count(), 6);
    EXPECT_EQ(root->Items(4)->Count(), 4);
    EXPECT_EQ(form->PopupMenu1->Items()->Count(), 10);
}

TEST_F(MainWindowTest, ACommandLineFileIsLoadedAsOpenLoadsIt) {
    std::string path = Dir.File("Actor.uc");
    WriteFile(path, "class Actor;\r\n\tvar int X;\t// x\r\n");
    TfrmMain* form = Start({path});
    EXPECT_EQ(form->Caption(), "Tarvo - Actor.uc");
    EXPECT_EQ(form->FileName(), path);
    // The final \r\n ends line two and does not start a third.
    ASSERT_EQ(form->Editor->LineCount(), 2);
    // Each tab becomes four spaces whatever its column. The second one stands at column 14, after
    // 4 + 10 characters, where filling up to the next tab stop would give just two.
    EXPECT_EQ(form->Editor->Lines()->Get(1), "    var int X;    // x") << "tabs become spaces";
    EXPECT_FALSE(form->Editor->GetModified());
    // The tab conversion counts neither as a modification nor as a step that Undo could take back.
    EXPECT_FALSE(form->Editor->CanUndo());
}

TEST_F(MainWindowTest, AMissingCommandLineFileStartsAnEmptyDocumentThatASaveCreates) {
    std::string path = Dir.File("New.uc");
    TfrmMain* form = Start({path});
    EXPECT_EQ(form->Caption(), "Tarvo - New.uc");
    EXPECT_EQ(form->FileName(), path);
    EXPECT_EQ(form->Editor->LineCount(), 1);
    EXPECT_EQ(form->Editor->Lines()->Get(0), "");
    EXPECT_FALSE(form->Editor->GetModified());
    EXPECT_TRUE(Headless.ErrorBoxes.empty());
    EXPECT_TRUE(Headless.MessageBoxes.empty());
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written before a save";
    form->Editor->SetText("class New;\r\n");
    // The form already holds the path from the command line, so Save can write there without
    // asking for a name.
    form->Save1->Click();
    EXPECT_TRUE(Dialogs.ExpectAllAnswered().empty()) << "no Save As dialog";
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "class New;\r\n");
    EXPECT_EQ(form->Caption(), "Tarvo - New.uc");
}

TEST_F(MainWindowTest, AnUnreadableCommandLineFileShowsTheErrorAndTheWindowStaysUsable) {
    // A socket exists as a file but cannot be opened for reading, whoever runs the test.
    std::string path = Dir.File("socket.uc");
    // The object lives to the end of the test, so the path still exists when Start tries to load
    // it.
    TSocketFile socket(path);
    // Without a bound socket the path could be missing, and a missing file takes a different
    // course: an empty document that keeps the name, with no error box.
    ASSERT_TRUE(socket.Bound());
    TfrmMain* form = Start({path});
    EXPECT_EQ(Headless.ErrorBoxes.size(), 1u);
    EXPECT_EQ(form->Caption(), "Tarvo - Untitled");
    // Unlike a missing file, a failed load does not keep the path: the document goes back to being
    // untitled.
    EXPECT_EQ(form->FileName(), "*");
    EXPECT_EQ(form->Editor->LineCount(), 1);
    EXPECT_TRUE(form->Showing());
    // Still usable: the menus work.
    form->Editor->SetText("abc\r\n");
    form->SelectAll1->Click();
    EXPECT_EQ(form->Editor->GetSelText(), "abc");
}

// No time is ticked between the change and the checks, so the caption and menus have to follow the
// change itself and not the timer.
TEST_F(MainWindowTest, ChangesShowInTheCaptionAndEnableUndo) {
    TfrmMain* form = Start();
    // A recorded change, as a typed character makes one.
    form->Editor->UndoList()->PushChange(urInsert, Point(1, 1), Point(2, 1), nullptr, smNormal);
    EXPECT_EQ(form->Caption(), "Tarvo - Untitled *");
    EXPECT_TRUE(MenuState(form).Undo);
}

// Typed text, then undone and redone through the Edit menu's keys and the context menu: the
// caption's " *" and the enabled Undo and Redo items follow at once.
TEST_F(MainWindowTest, UndoAndRedoFollowTheHistoryInTheCaptionAndTheMenus) {
    std::string file = Dir.File("Pawn.uc");
    WriteFile(file, "class Pawn;\r\n");
    TfrmMain* form = Start({file});
    form->Editor->SetFocus();
    // Points are column first, then line, both from 1. "class Pawn;" has 11 characters, so column
    // 12 is just behind the semicolon.
    form->Editor->SetCaretPoint(Point(12, 1));
    // The argument is a key, not a character: without Shift it types the small x seen in the text
    // below.
    Headless.PressKey('X');
    EXPECT_EQ(form->Caption(), "Tarvo - Pawn.uc *");
    TMenuState m = MenuState(form);
    EXPECT_TRUE(m.Undo);
    EXPECT_FALSE(m.Redo);
    EXPECT_TRUE(Headless.PressKey('Z', {ssCtrl}));
    EXPECT_EQ(form->Editor->GetText(), "class Pawn;\r\n");
    // Undoing back to the loaded text also takes the star away, so the modified state follows the
    // history and is not just set by the first edit.
    EXPECT_EQ(form->Caption(), "Tarvo - Pawn.uc");
    m = MenuState(form);
    EXPECT_FALSE(m.Undo);
    EXPECT_TRUE(m.Redo);
    EXPECT_TRUE(Headless.PressKey('Y', {ssCtrl}));
    EXPECT_EQ(form->Editor->GetText(), "class Pawn;x\r\n");
    EXPECT_EQ(form->Caption(), "Tarvo - Pawn.uc *");
    // The context menu's items run the same handlers.
    form->Undo2->Click();
    EXPECT_EQ(form->Caption(), "Tarvo - Pawn.uc");
    EXPECT_TRUE(MenuState(form).Redo);
    form->Redo2->Click();
    EXPECT_EQ(form->Editor->GetText(), "class Pawn;x\r\n");
    EXPECT_FALSE(MenuState(form).Redo);
}

// A command that the editor records in several changes (typing over a selection taken
// back or made again, Replace All) refreshes the caption and the menus once, at
// its end: each refresh asks the desktop's clipboard what it holds, a round trip to its
// server, so a refresh per change made Replace All in a real window take minutes.
TEST_F(MainWindowTest, ACommandRefreshesTheCaptionAndMenusOnce) {
    TfrmMain* form = Start();
    TkxCustomEdit* edit = form->Editor;
    Headless.SystemClipboard.SetAsText("pasted");
    struct {
        const char* What;
        // Set for a command that needs the Replace dialog open. The loop opens it before the
        // counter is reset, so whatever opening costs is not counted.
        bool InReplaceDialog;
        std::function<void()> Command;
    } cases[] = {
        {"Undo of typing over a selection", false, [&] { form->Undo1Click(nullptr); }},
        {"Redo of it", false, [&] { form->Redo1Click(nullptr); }},
        {"Replace All from the dialog", true,
         [&] {
             Headless.ExpectMessageBox("2 occurrences replaced.", "Tarvo", MB_OK, IDOK);
             Dialogs.ReplaceAll("e", "E", {});
         }},
    };
    edit->SetText("one two three\r\n");
    // Columns 1 to 4 select "one", so the typed x leaves "x two three". The cases build on this in
    // order: the first undoes it, the second redoes it, and Replace All then finds the two e's of
    // "three", hence "2 occurrences".
    edit->SetSelectionStart(Point(1, 1));
    edit->SetSelectionEnd(Point(4, 1));
    edit->ProcessCommand(ecChar, 'x', nullptr);
    // Confirms that typing over the selection was stored as two changes. With a single one, the
    // undo and redo cases could not tell a refresh per command from a refresh per change.
    ASSERT_EQ(edit->UndoList()->Count(), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.InReplaceDialog)
            form->Replace1Click(nullptr);
        std::string before = edit->GetText();
        // Reset right before the command, so that the count covers the command alone.
        Headless.SystemClipboard.FormatQueries = 0;
        c.Command();
        // Makes sure the command did something, as a single refresh after no change would prove
        // nothing.
        EXPECT_NE(edit->GetText(), before);
        EXPECT_EQ(Headless.SystemClipboard.FormatQueries, 1) << "one refresh, which asks once";
        // That refresh came after the last change.
        EXPECT_EQ(form->Caption(), edit->GetModified() ? "Tarvo - Untitled *" : "Tarvo - Untitled");
        TMenuState m = MenuState(form);
        // Compared with the editor's own answer instead of fixed values, so the same lines fit
        // every case and would show a refresh that came too early.
        EXPECT_EQ(m.Undo, edit->CanUndo());
        EXPECT_EQ(m.Redo, edit->CanRedo());
        if (c.InReplaceDialog)
            Dialogs.CancelFindDialog();
    }
}

TEST_F(MainWindowTest, TheTimerRefreshesCaptionAndMenus) {
    TfrmMain* form = Start();
    form->Editor->SetText("some text\r\n");
    form->Editor->SelectAll();
    // Text and selection were set directly on the editor, not through a menu command, so the items
    // stay as they were until the timer fires.
    EXPECT_FALSE(MenuState(form).Cut);
    // 499 ms stops one short of the 500 ms interval; the single millisecond after it completes the
    // interval and brings the refresh.
    Headless.Tick(499);
    EXPECT_FALSE(MenuState(form).Cut);
    Headless.Tick(1);
    TMenuState m = MenuState(form);
    EXPECT_TRUE(m.Cut && m.Copy && m.PrintSelection);
}

TEST_F(MainWindowTest, MenuShortcutsComeBeforeTheEditor) {
    TfrmMain* form = Start();
    form->Editor->SetText("abc\r\n");
    form->Editor->SetFocus();
    // Ctrl+A selects all through the menu; Ctrl+Y with nothing to redo does nothing.
    EXPECT_TRUE(Headless.PressKey('A', {ssCtrl}));
    EXPECT_EQ(form->Editor->GetSelText(), "abc");
    // Cut is on without a tick, so Select All from the menu refreshes the items itself.
    EXPECT_TRUE(MenuState(form).Cut);
    std::string before = form->Editor->GetText();
    EXPECT_FALSE(form->Redo1->Enabled);
    // The key counts as handled although Redo is disabled. The unchanged text and selection below
    // show that it has no effect in the editor either.
    EXPECT_TRUE(Headless.PressKey('Y', {ssCtrl}));
    EXPECT_EQ(form->Editor->GetText(), before);
    EXPECT_EQ(form->Editor->GetSelText(), "abc");
}

TEST_F(MainWindowTest, ClosingAsksAboutUnsavedChanges) {
    TfrmMain* form = Start();
    form->Editor->SetModified(true);
    // The answer is queued before Close, which asks the question while it runs. Cancel keeps the
    // window open with its changes, so the same form can be closed again below, where No lets it
    // go.
    Headless.ExpectMessageBox("Save changes before exiting?", "Changes", MB_YESNOCANCEL, IDCANCEL);
    form->Close();
    EXPECT_TRUE(form->Showing());
    Headless.ExpectMessageBox("Save changes before exiting?", "Changes", MB_YESNOCANCEL, IDNO);
    form->Close();
    EXPECT_FALSE(form->Showing());
}

TEST_F(MainWindowTest, ClosingUnchangedAsksNothing) {
    TfrmMain* form = Start();
    form->Close();
    EXPECT_FALSE(form->Showing());
}

TEST_F(MainWindowTest, HelpTopicsShowsItsText) {
    // The returned form is not needed, as the key below is sent through Headless.
    Start();
    Headless.ExpectMessageBox(
        "Keyboard commands are identical to the standardized Windows hotkeys.\r\r"
        "Using this program is just like using Notepad.\r\r"
        "One item of interest may be that when Tarvo opens UnrealScript files, it \r"
        "converts the tabs to spaces; this is done automatically upon loading.  If \r"
        "you save the file (Tarvo doesn't treat it as modified after tab conversion) \r"
        "the tab conversions will be saved as well.",
        "Tarvo", MB_OK, IDOK);
    // VK_F1 is 112, the shortcut that the menu table gives for HelpTopics1.
    EXPECT_TRUE(Headless.PressKey(VK_F1));
}

TEST_F(MainWindowTest, AboutShowsTheModalBox) {
    TfrmMain* form = Start();
    std::string caption;
    // The callback runs while the box is open, inside the About1 click below, so the locals it
    // captures by reference are still alive.
    Headless.ExpectModal([&](TForm& box) {
        caption = box.Caption();
        // A cast to a reference throws std::bad_cast if some other form was shown, so the lines
        // below cannot work on the wrong type.
        auto& about = dynamic_cast<TfrmAbout&>(box);
        EXPECT_EQ(about.lblHeading->Caption(), "About Tarvo...");
        EXPECT_EQ(about.imgIcon->GetPictureFile(), "") << "no file: the program's icon";
        EXPECT_EQ(about.btnClose->Caption(), "Close");
        // Default makes Enter press the button, and Cancel does the same for Esc.
        EXPECT_TRUE(about.btnClose->Default);
        EXPECT_TRUE(about.btnClose->Cancel);
        about.btnClose->Click();
    });
    form->About1->Click();
    // The string is filled in by the callback, so this also shows that the box was really opened.
    EXPECT_EQ(caption, "About Tarvo");
}

TEST_F(MainWindowTest, TheEditorHoldsTheDefaultKeyMap) {
    TfrmMain* form = Start();
    TkxKeyStrokes* strokes = form->Editor->Keystrokes();
    // A separate map filled with the defaults serves as the reference; the editor's strokes must
    // match it entry by entry, in the same order.
    TkxKeyStrokes defaults(nullptr);
    defaults.FillDefaults();
    // Stops the test on a wrong count before the loop uses the same index in both maps. A stroke
    // added to the defaults has to be counted here too.
    ASSERT_EQ(strokes->Count(), 79);
    for (int i = 0; i < strokes->Count(); ++i) {
        EXPECT_EQ(strokes->Items(i)->GetShortCut(), defaults.Items(i)->GetShortCut()) << i;
        EXPECT_EQ(strokes->Items(i)->GetShortCut2(), scNone) << i;
        EXPECT_EQ(strokes->Items(i)->GetCommand(), defaults.Items(i)->GetCommand()) << i;
    }
}
