// The main window's items beside its first menus: selection modes, block commands, Find
// Previous, zoom, the list of keys, recent files and placement kept between two starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/uAbout.h"
#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/Settings.h"
#include "platform/Version.h"
#include "platform/headless/HeadlessForms.h"
#include "support/MainWindowTest.h"
#include "support/TempDir.h"

namespace {

using CommandsTest = THeadlessMainWindowTest;

// Holds the checkmarks of the three mode items so that one comparison covers them all: it fails
// both when the right item is unchecked and when a second one is checked.
struct TModeItems {
    bool Normal, Column, Line;
    bool operator==(const TModeItems&) const = default;
};

// Reads the menu, not the editor, so a test can check GetSelectionMode and the checkmarks apart
// from each other.
TModeItems ModeItems(TfrmMain* Form) {
    return {Form->NormalMode1->Checked, Form->ColumnMode1->Checked, Form->LineMode1->Checked};
}

} // namespace

TEST_F(CommandsTest, TheSelectionModeItemsShowTheModeHoweverItWasChosen) {
    EXPECT_EQ(ModeItems(Form), (TModeItems{true, false, false}));
    for (TMenuItem* item : {Form->NormalMode1, Form->ColumnMode1, Form->LineMode1})
        EXPECT_TRUE(item->RadioItem);
    Form->ColumnMode1->Click();
    EXPECT_EQ(Form->Editor->GetSelectionMode(), smColumn);
    EXPECT_EQ(ModeItems(Form), (TModeItems{false, true, false}));
    // The key reaches the menu first and runs the same command.
    EXPECT_TRUE(Press('L', {ssCtrl, ssShift}));
    EXPECT_EQ(Form->Editor->GetSelectionMode(), smLine);
    EXPECT_EQ(ModeItems(Form), (TModeItems{false, false, true}));
    // A mode the editor sets itself shows too.
    Form->Editor->SetSelectionMode(smNormal);
    // No timer tick or menu refresh comes between the editor's change and this check, so the
    // checkmarks have to follow at once.
    EXPECT_EQ(ModeItems(Form), (TModeItems{true, false, false}));
}

TEST_F(CommandsTest, IndentUnindentAndMatchBracketRunTheEditorsCommands) {
    Form->Editor->SetText("a(b)\r\nc\r\n");
    Form->Editor->SelectAll();
    Form->IndentBlock1->Click();
    // Four spaces go before each of the two lines and none after the last line break, although
    // SelectAll reaches the empty line there.
    EXPECT_EQ(Form->Editor->GetText(), "    a(b)\r\n    c\r\n");
    EXPECT_EQ(Form->Caption(), "Tarvo - Untitled *");
    // Nothing is selected anew, so this step relies on the selection still covering both lines
    // after the indent.
    Form->UnindentBlock1->Click();
    EXPECT_EQ(Form->Editor->GetText(), "a(b)\r\nc\r\n");
    // Points are column first, then line: column 2 is the opening bracket of "a(b)", and its
    // partner stands in column 4.
    Form->Editor->SetCaretPoint(Point(2, 1));
    Form->MatchBracket1->Click();
    EXPECT_EQ(Form->Editor->CaretPoint(), Point(4, 1));
}

TEST_F(CommandsTest, FindPreviousSearchesUpWithTheLastTextAndOptions) {
    Form->Editor->SetText("Pawn pawn\r\nPAWN\r\npawn\r\n");
    // Nothing searched yet: nothing happens.
    Form->FindPrevious1->Click();
    EXPECT_FALSE(Form->Editor->HasSelection());
    Form->Find1->Click();
    Dialogs.FindNext("pawn", {frDown, frMatchCase});
    // The search runs down from the top: "Pawn" in column 1 differs in case, so the first match
    // starts in column 6.
    EXPECT_EQ(Form->Editor->SelectionStart(), Point(6, 1));
    Form->FindNext1->Click();
    EXPECT_EQ(Form->Editor->SelectionStart(), Point(1, 3)) << "match case: PAWN passed over";
    Form->FindPrevious1->Click();
    EXPECT_EQ(Form->Editor->SelectionStart(), Point(6, 1));
    EXPECT_EQ(Form->Editor->GetSelText(), "pawn");
    // Nothing further up: the message of Find, and the match stays.
    Headless.ExpectMessageBox("Cannot find search string.", "Tarvo", MB_OK, IDOK);
    Form->FindPrevious1->Click();
    EXPECT_EQ(Form->Editor->GetSelText(), "pawn");
}

TEST_F(CommandsTest, ZoomKeysWheelAndResetChangeTheFontAndTheLineHeightFollows) {
    // Kept from before the first zoom, to compare with the larger font and again after the reset.
    int line = Form->Editor->LineHeight();
    EXPECT_TRUE(Press(VK_OEM_PLUS, {ssCtrl}));
    EXPECT_EQ(Form->Zoom(), 14);
    // A negative font height gives the size of the characters rather than of the whole cell, so
    // zoom 14 becomes -14.
    EXPECT_EQ(Form->Editor->Font()->GetHeight(), -14);
    EXPECT_GT(Form->Editor->LineHeight(), line);
    EXPECT_TRUE(Press(VK_OEM_MINUS, {ssCtrl}));
    EXPECT_TRUE(Press(VK_OEM_MINUS, {ssCtrl}));
    EXPECT_EQ(Form->Zoom(), 12);
    // Ctrl and the wheel: a notch up is one step larger; half notches add up.
    Form->Editor->PerformMouseWheel(120, {ssCtrl}, 10, 10);
    EXPECT_EQ(Form->Zoom(), 13);
    // A full notch is 120. The first 60 leaves the zoom at 13; the second completes the notch and
    // makes it 14.
    Form->Editor->PerformMouseWheel(60, {ssCtrl}, 10, 10);
    EXPECT_EQ(Form->Zoom(), 13);
    Form->Editor->PerformMouseWheel(60, {ssCtrl}, 10, 10);
    EXPECT_EQ(Form->Zoom(), 14);
    EXPECT_EQ(Form->Editor->TopLine(), 1) << "the wheel zoomed and did not scroll";
    Form->ResetZoom1->Click();
    EXPECT_EQ(Form->Zoom(), TfrmMain::DefaultZoom);
    EXPECT_EQ(Form->Editor->LineHeight(), line);
    // Ctrl+0 is still Go to Bookmark 0.
    Form->Editor->SetText("a\r\nb\r\n");
    Form->Editor->PlaceBookmark(0, 1, 2);
    EXPECT_FALSE(Press('0', {ssCtrl}));
    EXPECT_EQ(Form->Editor->CaretY(), 2);
    EXPECT_EQ(Form->Zoom(), TfrmMain::DefaultZoom);
    // Far out, the steps stop at the ends.
    for (int i = 0; i < 40; ++i)
        Form->ZoomOut1->Click();
    // Forty steps down from 13 would pass zero, so the zoom has to be held at its lower end.
    EXPECT_EQ(Form->Zoom(), TfrmMain::MinZoom);
}

TEST_F(CommandsTest, TheListOfKeysHoldsEveryBindingOfTheMenusAndTheKeyMap) {
    Form->KeyboardShortcuts1->Click();
    ASSERT_EQ(Dialogs.KeyLists.size(), 1u);
    const std::vector<TKeyListRow>& rows = Dialogs.KeyLists[0].Rows;
    EXPECT_EQ(Dialogs.KeyLists[0].Caption, "Keyboard Shortcuts");
    auto has = [&](const std::string& Keys, const std::string& Command, const std::string& Where) {
        return std::any_of(rows.begin(), rows.end(), [&](const TKeyListRow& R) {
            return R.Keys == Keys && R.Command == Command && R.Where == Where;
        });
    };
    EXPECT_TRUE(has("Shift+Ctrl+C", "Edit > Selection Mode > Column", "Menu"));
    EXPECT_TRUE(has("Shift+F3", "Search > Find Previous", "Menu"));
    EXPECT_TRUE(has("Ctrl+S", "File > Save", "Menu"));
    // The same keys as the menu's Column item above: a binding is listed for both places, not
    // merged by its keys.
    EXPECT_TRUE(has("Shift+Ctrl+C", "Column Select", "Editor"));
    EXPECT_TRUE(has("Ctrl+Left", "Word Left", "Editor"));
    EXPECT_TRUE(has("Ctrl+0", "Goto Marker 0", "Editor"));
    // One row for each binding of the key map, however it changes.
    int editorRows = int(std::count_if(rows.begin(), rows.end(),
                                       [](const TKeyListRow& R) { return R.Where == "Editor"; }));
    EXPECT_EQ(editorRows, Form->Editor->Keystrokes()->Count());
    // Counted now: the second list may move the first one's rows.
    const size_t firstRows = rows.size();
    // With one binding gone, the second list must be one row shorter, which shows that the rows
    // are gathered anew at each click.
    Form->Editor->Keystrokes()->Delete(0);
    Form->KeyboardShortcuts1->Click();
    ASSERT_EQ(Dialogs.KeyLists.size(), 2u);
    EXPECT_EQ(Dialogs.KeyLists[1].Rows.size(), firstRows - 1);
}

TEST_F(CommandsTest, TheAboutBoxGivesTheVersionAndNoAddress) {
    auto about = std::make_unique<TfrmAbout>(Application);
    // A line break follows each caption, so a search cannot match across the end of one label and
    // the start of the next.
    std::string text;
    for (TLabel* label : {about->lblHeading, about->lblAuthor, about->lblTrademark,
                          about->lblThanks, about->lblDescription})
        text += label->Caption() + "\n";
    EXPECT_NE(text.find(std::string("Version ") + ProgramVersion()), std::string::npos) << text;
    EXPECT_EQ(text.find('@'), std::string::npos) << text;
    EXPECT_EQ(text.find("example"), std::string::npos) << text;
}

namespace {

// Two starts of the program sharing one settings store, as two runs share the file.
class KeptSettingsTest : public THeadlessTest {
protected:
    // The command line holds just the program name, so no file is named to open. A test that
    // prepares the store must do so before calling this, as the settings are read during the
    // start.
    TfrmMain* Start() {
        Application->Title = "Tarvo";
        char name[] = "tarvo";
        char* argv[] = {name};
        SetCommandLine(1, argv);
        TfrmMain* form = Application->CreateForm<TfrmMain>();
        form->Show();
        return form;
    }
    // The form is closed while the application is still set up, and only then is the application
    // reset. Headless.Store is left alone, which is what carries the settings over. Pointers taken
    // from the old form, such as its peer, must be fetched again afterwards.
    void Restart() {
        Form->Close();
        Application->Reset();
        Form = Start();
    }
    std::string Write(const std::string& Name) {
        std::string path = Dir.File(Name);
        // Binary mode keeps "\r\n" as written on Windows too. The stream is a temporary, so the
        // file is flushed and closed before the path is returned.
        std::ofstream(path, std::ios::binary) << "class " << Name << ";\r\n";
        return path;
    }
    std::vector<std::string> ShownRecent() const {
        std::vector<std::string> shown;
        // Goes by visibility, as unused items stay in the menu hidden. The captions carry the
        // number and doubled '&', unlike the plain paths of RecentFiles.
        for (TMenuItem* item : Form->RecentFile)
            if (item->Visible)
                shown.push_back(item->Caption);
        return shown;
    }
    TTempDir Dir;
    // Null until the test calls Start, which must come before Restart or ShownRecent.
    TfrmMain* Form = nullptr;
};

} // namespace

TEST_F(KeptSettingsTest, RecentFilesAreNewestFirstKeptAcrossStartsAndMissingOnesLeftOut) {
    Form = Start();
    EXPECT_TRUE(ShownRecent().empty());
    EXPECT_FALSE(Form->ClearRecent1->Enabled);
    std::string a = Write("A.uc"), b = Write("B & C.uc"), c = Write("C.uc");
    Form->LoadDocument(a);
    Form->LoadDocument(b);
    Form->LoadDocument(c);
    // Loading A again moves its entry to the top instead of adding a second one: a, b, c, a gives
    // a, c, b.
    Form->LoadDocument(a);
    EXPECT_EQ(Form->RecentFiles(), (std::vector<std::string>{a, c, b}));
    Restart();
    EXPECT_EQ(Form->RecentFiles(), (std::vector<std::string>{a, c, b}));
    // Captions number the files; '&' in a name stays a character.
    EXPECT_EQ(ShownRecent(),
              (std::vector<std::string>{"&1 " + a, "&2 " + c, "&3 " + Dir.File("B && C.uc")}));
    // Choosing one opens it, as Open does, and it goes to the top.
    Form->RecentFile[1]->Click();
    // Index 1 is the second entry, C, as the order was a, c, b.
    EXPECT_EQ(Form->FileName(), c);
    EXPECT_EQ(Form->RecentFiles().front(), c);
    // A file gone is not offered; the list keeps at most ten.
    std::filesystem::remove(b);
    for (int i = 0; i < 12; ++i)
        Form->LoadDocument(Write("F" + std::to_string(i) + ".uc"));
    Restart();
    EXPECT_EQ(Form->RecentFiles().size(), size_t(TfrmMain::MaxRecentFiles));
    // Twelve new files overfill the list: F11 down to F2 stay, while F1, F0 and the older ones
    // drop off.
    EXPECT_EQ(Form->RecentFiles().front(), Dir.File("F11.uc"));
    Form->ClearRecent1->Click();
    // The restart shows that the clearing was stored too; otherwise the old list would come back
    // here.
    Restart();
    EXPECT_TRUE(Form->RecentFiles().empty());
    EXPECT_TRUE(ShownRecent().empty());
}

TEST_F(KeptSettingsTest, ASaveUnderANewNameIsARecentFile) {
    Form = Start();
    std::string path = Dir.File("Saved.uc");
    Dialogs.ExpectSave("Save File", "UnrealScript Files|*.uc|All Files|*", path);
    Form->SaveAs1->Click();
    // Nothing was loaded in this test, so the entry can come from the save alone.
    EXPECT_EQ(Form->RecentFiles(), std::vector<std::string>{path});
}

TEST_F(KeptSettingsTest, PlacementAndZoomComeBackAtTheNextStart) {
    Form = Start();
    auto* window = dynamic_cast<THeadlessFormWindow*>(Form->Peer());
    ASSERT_NE(window, nullptr);
    window->SetBounds(40, 30, 700, 500);
    // The flag is set beside the bounds. The stored placement keeps both: the four numbers of the
    // normal window, then 1 for maximized.
    window->Maximized = true;
    Form->ZoomIn1->Click();
    Form->ZoomIn1->Click();
    Restart();
    // The earlier pointer belonged to the form that Restart closed.
    window = dynamic_cast<THeadlessFormWindow*>(Form->Peer());
    EXPECT_EQ(window->SavePlacement(), "40 30 700 500 1");
    EXPECT_EQ(Form->Zoom(), 15);
    EXPECT_EQ(Form->Editor->Font()->GetHeight(), -15);
}

TEST_F(KeptSettingsTest, NonsenseInTheSettingsGivesTheDefaults) {
    Headless.Store.Write("Window/Placement", "not a placement");
    Headless.Store.Write("Editor/FontSize", "huge");
    Headless.Store.Write("RecentFiles/File/1", Dir.File("gone.uc"));
    Form = Start();
    EXPECT_EQ(Form->Zoom(), TfrmMain::DefaultZoom);
    EXPECT_EQ(Form->ClientWidth(), THeadlessFormWindow::DefaultClientWidth);
    EXPECT_TRUE(ShownRecent().empty());
    // Unusable settings are passed over quietly: neither a message nor an error box may appear at
    // the start.
    EXPECT_TRUE(Headless.MessageBoxes.empty());
    EXPECT_TRUE(Headless.ErrorBoxes.empty());
    // A size out of range is held to the range.
    Form->Close();
    Application->Reset();
    // Written between the reset and the next start, which is why Restart is not used: nothing the
    // closing window stores can replace the 500.
    Headless.Store.Write("Editor/FontSize", "500");
    Form = Start();
    EXPECT_EQ(Form->Zoom(), TfrmMain::MaxZoom);
}

TEST(Settings, ListsAndIntegersReadBackAsWritten) {
    TMemorySettings store;
    store.WriteList("R/File", {"a", "b", "c"});
    EXPECT_EQ(store.ReadList("R/File"), (std::vector<std::string>{"a", "b", "c"}));
    // A shorter list leaves nothing of the longer one behind.
    store.WriteList("R/File", {"x"});
    EXPECT_EQ(store.ReadList("R/File"), std::vector<std::string>{"x"});
    // List entries are stored under the name followed by a number from 1, so the old second entry
    // would still be found here if it had not been removed.
    EXPECT_FALSE(store.Read("R/File/2"));
    store.WriteInteger("Z", -14);
    EXPECT_EQ(store.ReadInteger("Z", 0), -14);
    // The whole text must be a number that fits an int. Reading just the leading digits would give
    // 12 for "12px" and 1 for "1e3" instead of the default 7, and the last value is too large for
    // 32 bits.
    for (const char* bad : {"", "12px", "1e3", "99999999999"}) {
        store.Write("Z", bad);
        EXPECT_EQ(store.ReadInteger("Z", 7), 7) << bad;
    }
}
