// The main window's document commands on the headless backend: New, Open, Save, Save As,
// dropped files and the close prompt, with scripted dialogs and message boxes.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/CodePage.h"
#include "platform/headless/HeadlessDrop.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/HeadlessTest.h"
#include "support/HistoryMove.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

// Handed to every scripted Open and Save dialog below, so a change to the filter the main window
// passes has to be made here as well.
const char* const Filter = "UnrealScript Files|*.uc|All Files|*";
const char* const ZeroByteCaption = "Zero Byte";

// Holds the full path, as does the code page warning below; the questions asked before a save name
// the file without its folder.
std::string ZeroByteText(const std::string& Path) {
    return "The file \"" + Path +
           "\" contains a zero byte. The text after the zero byte was not loaded, and saving "
           "will shorten the file.";
}

// Count is the number of "?" put into the text, and a surrogate pair adds one to it, not two. One
// and many are separate sentences because the wording changes at three places: a count of 1 ends
// in "in its place", a count of 3 in "in their place".
std::string SubstituteText(const std::string& Path, int Count) {
    if (Count == 1)
        return "The file \"" + Path +
               "\" contains 1 character that code page 1252 cannot hold. It was loaded as \"?\", "
               "and saving will write \"?\" in its place.";
    return "The file \"" + Path + "\" contains " + std::to_string(Count) +
           " characters that code page 1252 cannot hold. They were loaded as \"?\", and saving "
           "will write \"?\" in their place.";
}

// Takes the bare file name, such as "Doc.uc", not the path.
std::string SaveAnywayText(const std::string& Name) {
    return "The file " + Name +
           " has been changed by another program since it was opened. Save anyway?";
}

// Each test scripts the answers first and then runs the command, because the boxes and dialogs are
// answered while the command is still running. Message boxes are scripted through Headless, file
// dialogs through Dialogs. The results are then read from the editor, the caption,
// Headless.ErrorBoxes and the files in Dir.
class DocumentFileTest : public THeadlessTest {
protected:
    // The command line is set before the form is created and holds the program name alone, so the
    // form comes up untitled; the tests of names on the command line build a second form with a
    // file name as the second argument. The title set here is the front part of every caption the
    // tests expect.
    void SetUp() override {
        THeadlessTest::SetUp();
        Application->Title = "Tarvo";
        const char* argv[] = {"tarvo"};
        SetCommandLine(1, const_cast<char**>(argv));
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
    }

    // A menu command as the menu runs it: what it raises goes to the error box.
    void Run(TMenuItem* Item) {
        // Without the catch an exception would leave the test body at once, and the checks that
        // follow a failed open or save would not run. Caught here, the failure can be read from
        // Headless.ErrorBoxes.
        try {
            Item->Click();
        } catch (...) {
            HandleEntryPointException();
        }
    }
    void Close() {
        // Closing can raise as well, when the save it offers fails. Whether the form really closed
        // is seen from Form->Showing(), as nothing is returned.
        try {
            Form->Close();
        } catch (...) {
            HandleEntryPointException();
        }
    }
    // Files dropped on the editor, which hands them to the form.
    void Drop(const std::vector<std::string>& Files) {
        // DropFilesOn gives back the control that took the files. With the editor's own dropping
        // off this has to be the form, so a test that turns it on calls DropFilesOn directly.
        EXPECT_EQ(DropFilesOn(Form->Editor, Files), Form);
    }
    // Answer is IDYES, IDNO or IDCANCEL. Only the text differs between the commands; caption and
    // buttons are the same for all of them.
    void ExpectPrompt(const char* Text, int Answer) {
        Headless.ExpectMessageBox(Text, "Changes", MB_YESNOCANCEL, Answer);
    }
    // The question before a save over a file the document holds only a part of.
    void ExpectLossPrompt(const std::string& Name, size_t Saved, size_t Loaded, int Answer) {
        // Saved is the number of bytes the save would write and Loaded the size of the file as it
        // was read, both with any byte order mark. MB_DEFBUTTON2 makes No the default, so a stray
        // Enter does not cut the file short.
        Headless.ExpectMessageBox(
            Name +
                " was not loaded whole: saving replaces it with the "
                "text shown (" +
                std::to_string(Saved) + " of " + std::to_string(Loaded) + " bytes). Save anyway?",
            "Confirm Save", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, Answer);
    }
    // A change recorded as typing records it.
    void Edit(const std::string& Line) {
        // Two steps: Put changes the text of the first line, and the pushed record gives the
        // history its entry. The record's positions are fixed and do not describe the real change,
        // so tests may count records or move them between the lists. Each call adds exactly one
        // record.
        Form->Editor->Lines()->Put(0, Line);
        Form->Editor->UndoList()->PushChange(urInsert, Point(1, 1), Point(2, 1), nullptr, smNormal);
    }
    // Loads Path (as the command line does) and edits it.
    void EditFile(const std::string& Path, const std::string& Bytes, const std::string& Line) {
        // After this call the history holds one record, the one from Edit, which is why later
        // checks expect a count of 1. LoadDocument asks nothing even when the current document is
        // modified; several loops rely on that and script no prompt for it.
        WriteBytes(Path, Bytes);
        Form->LoadDocument(Path);
        Edit(Line);
    }
    // A break at the end of the text adds no line, so "edited\r\n" gives one entry. An empty
    // document gives one empty string, not an empty list.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < Form->Editor->LineCount(); ++i)
            lines.push_back(Form->Editor->Lines()->Get(i));
        return lines;
    }

    TTempDir Dir;
    // Has to be set again after Application->Reset(), once a new form has been created; the old
    // pointer must not be used from then on.
    TfrmMain* Form = nullptr;
};

// ---- the save prompt of New, Open, a drop and closing ----------------------------------

enum TCommand { cmNew, cmOpen, cmDrop, cmExit };
// Indexed by TCommand, so the order has to match the enumeration.
const char* const CommandNames[] = {"New", "Open", "drop", "exit"};

// The fields down to SaveAsCancelled set up the case; Saves and GoesOn are the results expected of
// it. The two are separate because answering No goes on without saving.
struct TPromptCase {
    TCommand Command;
    bool Modified;
    bool Titled;          // the document came from a file
    int Answer;           // to the save prompt; 0 when there is none
    bool SaveAsCancelled; // the Save As dialog of an untitled document
    bool Saves;
    bool GoesOn; // the command does what it is for
};

std::string Describe(const TPromptCase& C) {
    // Zero means that no prompt is expected. Anything else that is neither IDYES nor IDNO is shown
    // as "Cancel".
    const char* answer = C.Answer == IDYES  ? "Yes"
                         : C.Answer == IDNO ? "No"
                         : C.Answer         ? "Cancel"
                                            : "none";
    return std::string(CommandNames[C.Command]) + (C.Modified ? " modified" : " unmodified") +
           (C.Titled ? " titled" : " untitled") + " answer " + answer +
           (C.SaveAsCancelled ? " Save As cancelled" : "");
}

std::vector<TPromptCase> PromptCases() {
    std::vector<TPromptCase> cases;
    // Six cases for each of the four commands, 24 in all. The last one answers Yes and then
    // cancels the Save As dialog: nothing is saved, and the command must stop just as if the
    // prompt itself had been cancelled, or the text would be lost.
    for (TCommand c : {cmNew, cmOpen, cmDrop, cmExit}) {
        cases.push_back({c, false, true, 0, false, false, true});
        cases.push_back({c, true, true, IDCANCEL, false, false, false});
        cases.push_back({c, true, true, IDNO, false, false, true});
        cases.push_back({c, true, true, IDYES, false, true, true});
        cases.push_back({c, true, false, IDYES, false, true, true});
        cases.push_back({c, true, false, IDYES, true, false, false});
    }
    return cases;
}

} // namespace

TEST_F(DocumentFileTest, SavePromptsOfNewOpenDropAndExit) {
    const std::string other = Dir.File("Other.uc");
    // The tab in the second line shows that Open and a drop both turn it into four spaces.
    WriteBytes(other, "class Other;\r\n\tvar int X;\r\n");
    for (const TPromptCase& c : PromptCases()) {
        SCOPED_TRACE(Describe(c));
        // A new form for each case, since an exit case closes the one it used. Resetting the
        // script as well keeps answers and error boxes of one case from reaching the next.
        Application->Reset();
        Headless.ResetScript();
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
        const std::string old = Dir.File("Old.uc"), named = Dir.File("Named.uc");
        // An earlier case may have saved here. Left in place, the file would bring up the question
        // about replacing it, and the check that nothing was saved would find it.
        fs::remove(named);
        if (c.Titled)
            EditFile(old, "old\r\n", c.Modified ? "edited" : "old");
        else
            Edit("edited");
        // Edit has marked the document in either case, so an unmodified one has its mark taken off
        // by hand. Its history still holds a record, which New, Open and a drop must clear.
        if (!c.Modified)
            Form->Editor->SetModified(false);
        // Either the path of Old.uc or "*"; a cancelled command must leave it as it is.
        const std::string before = Form->FileName();
        const char* prompt = c.Command == cmDrop   ? "Save changes first?"
                             : c.Command == cmExit ? "Save changes before exiting?"
                                                   : "Save changes?";
        // 1. The script: Open asks for the file first, then the prompt and any Save As.
        if (c.Command == cmOpen)
            Dialogs.ExpectOpen("Open File", Filter, other);
        if (c.Answer)
            ExpectPrompt(prompt, c.Answer);
        // Yes on an untitled document needs a name first, so the Save As dialog follows the
        // prompt. A titled document is written straight to its own file.
        if (c.Answer == IDYES && !c.Titled) {
            if (c.SaveAsCancelled)
                Dialogs.ExpectSaveCancelled("Save File", Filter);
            else
                Dialogs.ExpectSave("Save File", Filter, named);
        }
        // 2. The command.
        switch (c.Command) {
        case cmNew:
            Run(Form->New1);
            break;
        case cmOpen:
            Run(Form->Open1);
            break;
        case cmDrop:
            Drop({other});
            break;
        case cmExit:
            Close();
            break;
        }
        // 3. What was saved, and where.
        EXPECT_EQ(Headless.ErrorBoxes, std::vector<std::string>{}) << "cancelling is silent";
        // A titled document is saved to the file it came from, an untitled one to the name given
        // in the dialog.
        std::string saved = c.Titled ? old : named;
        if (c.Saves)
            EXPECT_EQ(ReadBytes(saved), "edited\r\n");
        else if (c.Titled)
            EXPECT_EQ(ReadBytes(old), "old\r\n");
        else
            EXPECT_FALSE(fs::exists(named));
        // 4. What the window shows.
        if (!c.GoesOn) {
            EXPECT_EQ(Lines(), std::vector<std::string>{"edited"});
            EXPECT_TRUE(Form->Editor->GetModified());
            EXPECT_EQ(Form->FileName(), before);
            EXPECT_TRUE(Form->Showing());
            EXPECT_TRUE(Form->Undo1->Enabled) << "the history stays";
            // The checks after the switch expect an unmodified document with an empty history, the
            // opposite of what a cancelled command leaves.
            continue;
        }
        switch (c.Command) {
        case cmNew:
            EXPECT_EQ(Lines(), std::vector<std::string>{""});
            EXPECT_EQ(Form->Caption(), "Tarvo - Untitled");
            EXPECT_FALSE(Form->Undo1->Enabled);
            break;
        case cmOpen:
            EXPECT_EQ(Lines(), (std::vector<std::string>{"class Other;", "    var int X;"}));
            EXPECT_EQ(Form->Caption(), "Tarvo - Other.uc");
            break;
        case cmDrop:
            EXPECT_EQ(Lines(), (std::vector<std::string>{"class Other;", "    var int X;"}));
            // The timer brings the caption up to date.
            EXPECT_EQ(Form->Caption(), "Tarvo - Untitled");
            // Until the timer has run, the caption reads Untitled even where the document had come
            // from Old.uc. A drop does not refresh it itself, unlike Open, whose caption is right
            // at once.
            Headless.Tick(500);
            EXPECT_EQ(Form->Caption(), "Tarvo - Other.uc");
            break;
        case cmExit:
            EXPECT_FALSE(Form->Showing());
            // The closed window has no new document whose state could be checked.
            continue;
        }
        EXPECT_FALSE(Form->Editor->GetModified());
        EXPECT_FALSE(Form->Undo1->Enabled);
        // "*" is the file name of an untitled document.
        EXPECT_EQ(Form->FileName(), c.Command == cmNew ? "*" : other);
        // Both scripts must be used up, so a prompt or dialog that was expected and did not come
        // fails the case too.
        EXPECT_EQ(Headless.ExpectAllAnswered(), "");
        EXPECT_EQ(Dialogs.ExpectAllAnswered(), "");
    }
}

TEST_F(DocumentFileTest, CancellingTheOpenDialogChangesNothing) {
    Edit("edited");
    Dialogs.ExpectOpenCancelled("Open File", Filter);
    Run(Form->Open1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"edited"});
    EXPECT_TRUE(Form->Editor->GetModified());
    EXPECT_TRUE(Headless.ErrorBoxes.empty());
    ASSERT_EQ(Dialogs.FileDialogs.size(), 1u);
    // With this option the dialog itself turns away names of files that do not exist.
    EXPECT_TRUE(Dialogs.FileDialogs[0].Options.Contains(ofFileMustExist));
}

TEST_F(DocumentFileTest, SavingAnUntitledDocumentAsksForAName) {
    Edit("edited");
    // The star appears with the edit itself, without a tick of the timer.
    EXPECT_EQ(Form->Caption(), "Tarvo - Untitled *");
    // Cancelled: still untitled and modified, nothing said.
    Dialogs.ExpectSaveCancelled("Save File", Filter);
    Run(Form->Save1);
    EXPECT_EQ(Form->FileName(), "*");
    EXPECT_TRUE(Form->Editor->GetModified());
    EXPECT_EQ(Form->Caption(), "Tarvo - Untitled *");
    EXPECT_TRUE(Headless.ErrorBoxes.empty());
    // Named: a name typed without extension is saved as typed.
    std::string path = Dir.File("Plain");
    Dialogs.ExpectSave("Save File", Filter, path);
    Run(Form->Save1);
    EXPECT_EQ(ReadBytes(path), "edited\r\n");
    EXPECT_EQ(Form->Caption(), "Tarvo - Plain");
    // An empty default extension keeps the dialog from turning "Plain" into a name with an
    // extension.
    EXPECT_EQ(Dialogs.FileDialogs.back().DefaultExt, "");
    // Save As asks again even for a titled document.
    std::string copy = Dir.File("Copy.uc");
    Dialogs.ExpectSave("Save File", Filter, copy);
    Run(Form->SaveAs1);
    EXPECT_EQ(ReadBytes(copy), "edited\r\n");
    EXPECT_EQ(Form->FileName(), copy);
}

TEST_F(DocumentFileTest, OpenTurnsEveryTabIntoFourSpaces) {
    std::string path = Dir.File("Tabs.uc");
    // Tabs stand alone on a line, before text, inside it, doubled and at a line's end. The width
    // does not depend on the column: "ab\tc" becomes "ab", four spaces and "c", where tab stops
    // every four columns would give only two spaces.
    WriteBytes(path, "class Tabs;\r\n\t\r\n\tx\r\nab\tc\r\n\t\tdeep\r\nend\t\r\n");
    Dialogs.ExpectOpen("Open File", Filter, path);
    Run(Form->Open1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"class Tabs;", "    ", "    x", "ab    c",
                                                 "        deep", "end    "}));
    // Turning the tabs changes the text against the file's bytes, yet it counts neither as a
    // modification nor as something to undo.
    EXPECT_FALSE(Form->Editor->GetModified());
    EXPECT_FALSE(Form->Undo1->Enabled);
    EXPECT_EQ(Form->Caption(), "Tarvo - Tabs.uc");
    // The first change marks it; saving writes the converted text.
    Edit("class Tabs; // edited");
    EXPECT_EQ(Form->Caption(), "Tarvo - Tabs.uc *");
    Run(Form->Save1);
    EXPECT_EQ(ReadBytes(path),
              "class Tabs; // edited\r\n    \r\n    x\r\nab    c\r\n        deep\r\nend    \r\n");
    EXPECT_EQ(Form->Caption(), "Tarvo - Tabs.uc");
}

TEST_F(DocumentFileTest, OpenTurnsTabsAtEveryPlaceOfALongFile) {
    // The text moves up in pieces of sixteen bytes: tabs alone and in runs at every place
    // of such a piece, and a line made of nothing else.
    std::string in;
    for (int i = 0; i < 200; ++i)
        in += std::string(size_t(i % 37), 'a' + char(i % 26)) + std::string(size_t(i % 4), '\t') +
              "x\ty" + (i % 9 == 0 ? "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t" : "") + "\r\n";
    std::vector<std::string> expected;
    std::string line;
    // Builds the expected lines one character at a time, apart from the way the loader does it.
    // Every input line ends in CR LF, so each LF completes a line and nothing is left over after
    // the loop.
    for (char c : in) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            expected.push_back(line);
            line.clear();
        } else {
            line += c == '\t' ? std::string("    ") : std::string(1, c);
        }
    }
    std::string path = Dir.File("Long.uc");
    WriteBytes(path, in);
    Form->LoadDocument(path);
    EXPECT_EQ(Lines(), expected);
}

// A file dropped on the window comes in as Open brings it: tabs turned, not modified, with
// nothing to undo.
TEST_F(DocumentFileTest, ADroppedFileHasItsTabsTurnedAsOpenTurnsThem) {
    std::string path = Dir.File("Dropped.uc");
    WriteBytes(path, "class Dropped;\r\n\tvar int X;\t// x\r\n");
    Drop({path});
    EXPECT_EQ(Lines(), (std::vector<std::string>{"class Dropped;", "    var int X;    // x"}));
    EXPECT_FALSE(Form->Editor->GetModified());
    EXPECT_FALSE(Form->Editor->CanUndo());
    // Save writes the document although it is not modified, so the spaces now replace the tabs in
    // the file.
    Run(Form->Save1);
    EXPECT_EQ(ReadBytes(path), "class Dropped;\r\n    var int X;    // x\r\n");
}

TEST_F(DocumentFileTest, OpenTurnsTabsAtTheEndsOfTheFileAndInRuns) {
    // The tab is the first byte, the last byte or all there is, the places where a conversion that
    // works in place could read or write past an end. Three tabs grow from 3 bytes to 12; the last
    // case has nothing to turn and must come back as it was.
    const struct {
        const char* In;
        std::vector<std::string> Lines;
    } cases[] = {
        {"\t", {"    "}},
        {"\t\t\t", {"            "}},
        {"\tfirst\r\nlast\t", {"    first", "last    "}},
        {"a\t\tb\n\t", {"a        b", "    "}},
        {"no tabs\n", {"no tabs"}},
    };
    // Loaded as Open loads it, tabs turned.
    std::string path = Dir.File("Ends.uc");
    for (const auto& c : cases) {
        WriteBytes(path, c.In);
        Form->LoadDocument(path);
        EXPECT_EQ(Lines(), c.Lines) << testing::PrintToString(std::string(c.In));
    }
}

TEST_F(DocumentFileTest, EveryLineIsSavedWithCrLf) {
    // The breaks are read one by one: LF CR counts as two, so "a\n\rb" gains an empty line in the
    // middle. A last line without a break gets one, and an empty file, which loads as one empty
    // line, is saved as a single CR LF.
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},     {"a\nb", "a\r\nb\r\n"},           {"a\rb\r", "a\r\nb\r\n"},
        {"a\n\rb", "a\r\n\r\nb\r\n"}, {"a\r\n\r\nb", "a\r\n\r\nb\r\n"}, {"", "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.In)));
        std::string path = Dir.File("Ends.uc");
        WriteBytes(path, c.In);
        Dialogs.ExpectOpen("Open File", Filter, path);
        Run(Form->Open1);
        // Puts the first line back unchanged, which marks the document as modified and leaves its
        // text alone.
        Edit(Form->Editor->Lines()->Get(0));
        Run(Form->Save1);
        EXPECT_EQ(ReadBytes(path), c.Out);
    }
}

TEST_F(DocumentFileTest, AZeroByteIsToldBeforeAnythingIsLost) {
    std::string path = Dir.File("Zero.uc");
    // The length is given because a plain C string would end at the zero byte: 5 bytes for the
    // first line, 2 for "de", 1 for the zero, 4 for "fg" with its break and 5 for the last line
    // make 17.
    WriteBytes(path, std::string("abc\r\nde\0fg\r\nhij\r\n", 17));
    // Open, a drop and the command line all warn.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        Headless.ExpectMessageBox(ZeroByteText(path), ZeroByteCaption, MB_OK | MB_ICONWARNING,
                                  IDOK);
        if (how == 0) {
            Dialogs.ExpectOpen("Open File", Filter, path);
            Run(Form->Open1);
        } else if (how == 1) {
            Drop({path});
        } else {
            Form->LoadDocument(path);
        }
        // The text stops in the middle of the second line. "fg" and the whole third line are gone
        // from the editor, although real breaks follow the zero byte.
        EXPECT_EQ(Lines(), (std::vector<std::string>{"abc", "de"}));
        EXPECT_FALSE(Form->Editor->GetModified());
        EXPECT_EQ(ReadBytes(path).size(), 17u) << "the file is untouched until a save";
    }
    Edit("abc");
    // The lines "abc" and "de" with their breaks make 5 + 4 = 9 bytes, out of the 17 the file had.
    ExpectLossPrompt("Zero.uc", 9, 17, IDYES);
    Run(Form->Save1);
    EXPECT_EQ(ReadBytes(path), "abc\r\nde\r\n");
}

TEST_F(DocumentFileTest, AFailedReadLeavesTheDocumentAsItWas) {
    fs::create_directory(Dir.Path() / "Folder.uc");
    // One name leads nowhere and the other to a folder, so the reading fails for two different
    // reasons.
    const std::string unreadable[] = {Dir.File("Missing.uc"), Dir.File("Folder.uc")};
    const std::string mine = Dir.File("Mine.uc");
    for (const std::string& bad : unreadable) {
        for (bool drop : {false, true}) {
            SCOPED_TRACE(bad + (drop ? " dropped" : " opened"));
            Headless.ResetScript();
            EditFile(mine, "mine\r\n", "edited");
            // A second record, so that the count of 2 below shows the whole history was kept and
            // not just its newest entry.
            Edit("edited again");
            // The user has already given up the changes with No when the reading fails. The old
            // document must still be there, so it may be replaced only after the new file has been
            // read.
            ExpectPrompt(drop ? "Save changes first?" : "Save changes?", IDNO);
            if (drop) {
                Drop({bad});
            } else {
                Dialogs.ExpectOpen("Open File", Filter, bad);
                Run(Form->Open1);
            }
            ASSERT_EQ(Headless.ErrorBoxes.size(), 1u);
            EXPECT_NE(Headless.ErrorBoxes[0].find(bad), std::string::npos);
            EXPECT_EQ(Lines(), std::vector<std::string>{"edited again"});
            EXPECT_EQ(Form->FileName(), mine);
            EXPECT_TRUE(Form->Editor->GetModified());
            EXPECT_EQ(Form->Editor->UndoList()->Count(), 2) << "the history stays";
            // A later save writes this document to its own file, never to the bad name.
            Run(Form->Save1);
            EXPECT_EQ(ReadBytes(mine), "edited again\r\n");
            EXPECT_EQ(Form->Caption(), "Tarvo - Mine.uc");
        }
    }
    // The failed attempts must not have left an empty file under the name.
    EXPECT_FALSE(fs::exists(Dir.File("Missing.uc")));
}

TEST_F(DocumentFileTest, AFailedSaveKeepsTheOldFileAndTheModifiedMark) {
    const std::string old = "class Old;\r\n";
    // 65536 bytes against the limit of 4096 set below, so the writing starts and then fails part
    // of the way.
    const std::string big(64 * 1024, 'x');
    enum { wfFull, wfFolderGone, wfTargetIsFolder };
    for (int how : {wfFull, wfFolderGone, wfTargetIsFolder}) {
        SCOPED_TRACE(how);
        Headless.ResetScript();
        fs::path sub = Dir.Path() / "sub";
        // Every pass starts from an empty folder, whatever the one before left; the count of one
        // entry further down depends on it.
        fs::remove_all(sub);
        fs::create_directory(sub);
        std::string path = (sub / "Doc.uc").string();
        EditFile(path, old, how == wfFull ? big : "edited");
        if (how == wfFolderGone)
            fs::remove_all(sub);
        // A folder takes the place of the file under the same name, so the document's path exists
        // but cannot be replaced by a file.
        if (how == wfTargetIsFolder) {
            fs::remove(path);
            fs::create_directory(path);
        }
        // The file is not the one that was read: the save asks before it tries.
        if (how != wfFull)
            Headless.ExpectMessageBox(SaveAnywayText("Doc.uc"), "File Changed",
                                      MB_YESNO | MB_ICONWARNING, IDYES);
        {
            // The limit lives only for the block around the save, so that the reads and checks
            // after it run without it. The other two ways to fail set no limit.
            TFileSizeLimit limit(how == wfFull ? 4096 : RLIM_INFINITY);
            Run(Form->Save1);
        }
        ASSERT_EQ(Headless.ErrorBoxes.size(), 1u);
        EXPECT_NE(Headless.ErrorBoxes[0].find(path), std::string::npos) << Headless.ErrorBoxes[0];
        EXPECT_TRUE(Form->Editor->GetModified());
        EXPECT_EQ(Form->Caption(), "Tarvo - Doc.uc *");
        EXPECT_EQ(Form->FileName(), path);
        if (how == wfFull) {
            EXPECT_EQ(ReadBytes(path), old) << "byte for byte";
            // The one entry is Doc.uc itself.
            EXPECT_EQ(std::distance(fs::directory_iterator(sub), fs::directory_iterator()), 1)
                << "no temporary file is left";
        }
        if (how == wfTargetIsFolder) {
            EXPECT_TRUE(fs::is_directory(path));
        }
    }
}

TEST_F(DocumentFileTest, AFailedSaveOnExitKeepsTheWindowOpen) {
    std::string path = Dir.File("sub/Doc.uc");
    fs::create_directory(Dir.Path() / "sub");
    EditFile(path, "old\r\n", "edited");
    fs::remove_all(Dir.Path() / "sub");
    // Two questions come one after the other: whether to save, then whether to save although the
    // file on disk has changed, since its folder was removed. Both are answered Yes, and only then
    // does the writing fail. The window must stay open, as it holds the only copy of the text.
    ExpectPrompt("Save changes before exiting?", IDYES);
    Headless.ExpectMessageBox(SaveAnywayText("Doc.uc"), "File Changed", MB_YESNO | MB_ICONWARNING,
                              IDYES);
    Close();
    EXPECT_EQ(Headless.ErrorBoxes.size(), 1u);
    EXPECT_TRUE(Form->Showing());
    EXPECT_TRUE(Form->Editor->GetModified());
}

TEST_F(DocumentFileTest, SavingThroughALinkReplacesItsTarget) {
    fs::create_directory(Dir.Path() / "real");
    std::string target = Dir.File("real/Target.uc");
    WriteBytes(target, "old\r\n");
    // A mode that differs from the usual 0644, so a target created anew with default permissions
    // would be noticed.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // The link's target is relative and is resolved from the folder the link is in, not from the
    // current one.
    fs::create_symlink("real/Target.uc", Dir.Path() / "Link.uc");
    std::string link = Dir.File("Link.uc");
    Dialogs.ExpectOpen("Open File", Filter, link);
    Run(Form->Open1);
    EXPECT_EQ(Form->Caption(), "Tarvo - Link.uc");
    Edit("new");
    Run(Form->Save1);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "new\r\n");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits, so only the permissions with the set-id and sticky bits
    // are compared.
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
}

TEST_F(DocumentFileTest, DroppedFiles) {
    // Several: the first is loaded after the message.
    std::string first = Dir.File("First.uc"), second = Dir.File("Second.uc");
    WriteBytes(first, "first\r\n");
    WriteBytes(second, "second\r\n");
    Headless.ExpectMessageBox(
        "Multiple files were dropped. The first one identified will be opened.", "Tarvo", MB_OK,
        IDOK);
    Drop({first, second});
    EXPECT_EQ(Lines(), std::vector<std::string>{"first"});
    EXPECT_EQ(Form->FileName(), first);
    // A path longer than 255 characters is taken whole.
    fs::path deep = Dir.Path();
    // Folder names of 60 characters keep each part within the file system's limit of 255 for one
    // name, while the whole path grows past 300.
    while (deep.string().size() < 300)
        deep /= std::string(60, 'd');
    fs::create_directories(deep);
    std::string longPath = (deep / "Long.uc").string();
    WriteBytes(longPath, "long\r\n");
    Drop({longPath});
    EXPECT_EQ(Form->FileName(), longPath);
    EXPECT_EQ(Lines(), std::vector<std::string>{"long"});
    // With the editor's own dropping on, the editor takes them.
    TkxEditorOptions options = Form->Editor->GetOptions();
    // With this option on, the form gets no word of the drop: the document and its file name stay
    // those of the drop before.
    options.Include(kxeoDropFiles);
    Form->Editor->SetOptions(options);
    EXPECT_EQ(DropFilesOn(Form->Editor, {first}), Form->Editor);
    EXPECT_EQ(Form->FileName(), longPath);
}

// ---- names, kinds of file, and the Save As flow ---------------------------------------------

TEST_F(DocumentFileTest, FileNamesAreShownAsTheFileSystemSpellsThem) {
    // UTF-8 names go to the caption and the boxes byte for byte; a backslash is an ordinary
    // character of a name.
    const std::string names[] = {"W\xC3\xA4rme \xD0\x96.uc", "a\\b.uc", "\xC3\xBC\\\\.uc"};
    const std::string other = Dir.File("\xC3\x84lter.uc");
    WriteBytes(other, "older\r\n");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string path = Dir.File(name);
        // The zero byte, third of the 6, brings up the warning that shows the full path, so the
        // spelling is checked in a message box as well as in the caption.
        WriteBytes(path, std::string("ab\0c\r\n", 6));
        // True from the second name on, as each pass ends with its edit unsaved.
        if (Form->Editor->GetModified())
            ExpectPrompt("Save changes?", IDNO);
        Headless.ExpectMessageBox(ZeroByteText(path), ZeroByteCaption, MB_OK | MB_ICONWARNING,
                                  IDOK);
        Dialogs.ExpectOpen("Open File", Filter, path);
        Run(Form->Open1);
        EXPECT_EQ(Form->Caption(), "Tarvo - " + name);
        Edit("edited");
        EXPECT_EQ(Form->Caption(), "Tarvo - " + name + " *");
        // Saved as another existing file: the question names it.
        Dialogs.ExpectSave("Save File", Filter, other);
        // No leads back to the dialog, which therefore has to be scripted a second time and is
        // cancelled there. The document keeps its name and its star.
        Headless.ExpectMessageBox("\xC3\x84lter.uc already exists. Do you want to replace it?",
                                  "Confirm Save As", MB_YESNO | MB_ICONWARNING, IDNO);
        Dialogs.ExpectSaveCancelled("Save File", Filter);
        Run(Form->SaveAs1);
        EXPECT_EQ(Form->Caption(), "Tarvo - " + name + " *");
    }
    // A file that cannot be read is named in the error box as it is spelt.
    std::string missing = Dir.File("Fl\xC3\xBCgel.uc");
    Headless.ResetScript();
    // The edit made for the last name is still unsaved, so the drop asks about it first.
    ExpectPrompt("Save changes first?", IDNO);
    Drop({missing});
    ASSERT_EQ(Headless.ErrorBoxes.size(), 1u);
    EXPECT_EQ(Headless.ErrorBoxes[0],
              "Cannot open file \"" + missing + "\". No such file or directory");
    EXPECT_EQ(ReadBytes(other), "older\r\n");
}

TEST_F(DocumentFileTest, OnlyRegularFilesAreOpened) {
    // A device would be read until memory ran out; a pipe would hold the window; neither
    // is a document. Each is refused by name, and the document stays as it was.
    std::string pipe = Dir.File("Pipe.uc");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string Name;
        const char* Kind;
    } files[] = {{"/dev/zero", "a device"}, {pipe, "a named pipe"}};
    // Three ways in, each of which must refuse the file by itself. The command line is the odd
    // one: it has no earlier document to keep, so the form has to come up empty and untitled
    // instead.
    enum { hwOpen, hwDrop, hwCommandLine };
    const std::string mine = Dir.File("Mine.uc");
    for (const auto& f : files) {
        for (int how : {hwOpen, hwDrop, hwCommandLine}) {
            SCOPED_TRACE(f.Name + (how == hwOpen   ? " opened"
                                   : how == hwDrop ? " dropped"
                                                   : " given"));
            Headless.ResetScript();
            if (how == hwCommandLine) {
                // The form reads its argument as it starts, so this way needs a new form after the
                // command line has been set.
                Application->Reset();
                const char* argv[] = {"tarvo", f.Name.c_str()};
                SetCommandLine(2, const_cast<char**>(argv));
                Form = Application->CreateForm<TfrmMain>();
                Form->Show();
            } else {
                EditFile(mine, "mine\r\n", "edited");
                ExpectPrompt(how == hwDrop ? "Save changes first?" : "Save changes?", IDNO);
                if (how == hwDrop) {
                    Drop({f.Name});
                } else {
                    Dialogs.ExpectOpen("Open File", Filter, f.Name);
                    Run(Form->Open1);
                }
            }
            // The whole list is compared: exactly one box, with the kind of file in words.
            EXPECT_EQ(Headless.ErrorBoxes,
                      std::vector<std::string>{"Cannot open file \"" + f.Name + "\". It is " +
                                               f.Kind + ", not a regular file."});
            EXPECT_TRUE(Form->Showing());
            if (how == hwCommandLine) {
                EXPECT_EQ(Form->Caption(), "Tarvo - Untitled");
                EXPECT_EQ(Lines(), std::vector<std::string>{""});
                continue;
            }
            EXPECT_EQ(Lines(), std::vector<std::string>{"edited"});
            EXPECT_EQ(Form->FileName(), mine);
            EXPECT_TRUE(Form->Editor->GetModified());
            EXPECT_EQ(Form->Editor->UndoList()->Count(), 1) << "the history stays";
        }
    }
}

TEST_F(DocumentFileTest, SaveAsAsksBeforeReplacingAnotherFile) {
    const std::string mine = Dir.File("Mine.uc"), other = Dir.File("Other.uc");
    WriteBytes(other, "other\r\n");
    EditFile(mine, "mine\r\n", "edited");
    const std::string prompt = "Other.uc already exists. Do you want to replace it?";
    // Must be called once for each time the question is expected; every No brings the dialog up
    // again, and choosing the same file there would ask again.
    auto expectPrompt = [&](int Answer) {
        Headless.ExpectMessageBox(prompt, "Confirm Save As", MB_YESNO | MB_ICONWARNING, Answer);
    };
    // No: back to the dialog, which may then be cancelled without a word.
    Dialogs.ExpectSave("Save File", Filter, other);
    expectPrompt(IDNO);
    Dialogs.ExpectSaveCancelled("Save File", Filter);
    Run(Form->SaveAs1);
    EXPECT_EQ(ReadBytes(other), "other\r\n");
    EXPECT_EQ(Form->FileName(), mine);
    EXPECT_TRUE(Form->Editor->GetModified());
    EXPECT_TRUE(Headless.ErrorBoxes.empty());
    // No, then another name: saved there.
    const std::string fresh = Dir.File("Fresh.uc");
    Dialogs.ExpectSave("Save File", Filter, other);
    expectPrompt(IDNO);
    Dialogs.ExpectSave("Save File", Filter, fresh);
    Run(Form->SaveAs1);
    EXPECT_EQ(ReadBytes(fresh), "edited\r\n");
    EXPECT_EQ(ReadBytes(other), "other\r\n");
    EXPECT_EQ(Form->FileName(), fresh);
    // Yes: replaced.
    Edit("again");
    Dialogs.ExpectSave("Save File", Filter, other);
    expectPrompt(IDYES);
    Run(Form->SaveAs1);
    EXPECT_EQ(ReadBytes(other), "again\r\n");
    EXPECT_EQ(Form->Caption(), "Tarvo - Other.uc");
    // The document's own file, under any of its names, is saved without a question.
    fs::create_directory(Dir.Path() / "sub");
    fs::create_symlink("Other.uc", Dir.Path() / "Link.uc");
    // The same file under three spellings: its own path, a path through another folder and back,
    // and a link. No question is scripted for them, so comparing the names as text would not be
    // enough.
    for (const std::string& own : {other, Dir.File("sub/../Other.uc"), Dir.File("Link.uc")}) {
        SCOPED_TRACE(own);
        // The text contains the name used, so each of the three saves leaves different bytes and
        // none can pass on the result of the one before.
        Edit("own " + own);
        Dialogs.ExpectSave("Save File", Filter, own);
        Run(Form->SaveAs1);
        EXPECT_EQ(ReadBytes(other), "own " + own + "\r\n");
    }
    // An untitled document has no own file: every existing one is asked about.
    Run(Form->New1);
    // Other.uc was this window's own file until New. The question shows that the new document has
    // not kept that claim.
    Edit("new");
    Dialogs.ExpectSave("Save File", Filter, other);
    expectPrompt(IDNO);
    Dialogs.ExpectSaveCancelled("Save File", Filter);
    Run(Form->Save1);
    EXPECT_EQ(Form->FileName(), "*");
    // Saving under the link's name wrote to the file behind it and did not put a plain file in the
    // link's place.
    EXPECT_TRUE(fs::is_symlink(Dir.Path() / "Link.uc"));
}

TEST_F(DocumentFileTest, AFailedSaveAsKeepsTheNameAndTheModifiedState) {
    const std::string mine = Dir.File("Mine.uc");
    // The folder "gone" is never created, so the writing fails after the dialog has been answered.
    const std::string nowhere = Dir.File("gone/Doc.uc");
    const struct { bool Titled, Modified; } cases[] = {{true, false}, {true, true}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Titled ? "titled" : "untitled") +
                     (c.Modified ? " modified" : " unmodified"));
        Headless.ResetScript();
        if (c.Titled) {
            EditFile(mine, "mine\r\n", "edited");
        } else {
            // New asks nothing here, because the titled case before it ended with a save.
            Run(Form->New1);
            Edit("edited");
        }
        // The unmodified state is reached by a real save, which an untitled document could not do
        // without a dialog of its own.
        if (!c.Modified)
            Run(Form->Save1);
        // Taken before the failing command, so each case is compared with its own state, with or
        // without the star.
        const std::string caption = Form->Caption(), name = Form->FileName();
        Dialogs.ExpectSave("Save File", Filter, nowhere);
        Run(Form->SaveAs1);
        ASSERT_EQ(Headless.ErrorBoxes.size(), 1u);
        EXPECT_NE(Headless.ErrorBoxes[0].find(nowhere), std::string::npos);
        EXPECT_EQ(Form->FileName(), name);
        EXPECT_EQ(Form->Caption(), caption);
        EXPECT_EQ(Form->Editor->GetModified(), c.Modified);
        if (c.Titled) {
            // The next Save goes to the document's own file.
            Edit("saved");
            Run(Form->Save1);
            EXPECT_EQ(ReadBytes(mine), "saved\r\n");
        }
    }
}

TEST_F(DocumentFileTest, AfterASaveUndoingBackToTheLoadedTextIsAChange) {
    const std::string path = Dir.File("Doc.uc");
    EditFile(path, "loaded\r\n", "saved");
    Run(Form->Save1);
    EXPECT_EQ(Form->Caption(), "Tarvo - Doc.uc");
    // Undone: the text is the loaded one again, which the file no longer holds.
    MoveNewestRecord(Form->Editor->UndoList(), Form->Editor->RedoList());
    // The modified mark follows the place in the history where the last save happened, not the
    // text that was loaded. Going back to before that place is therefore a change, and returning
    // to it clears the mark again.
    EXPECT_EQ(Form->Caption(), "Tarvo - Doc.uc *");
    Headless.Tick(500);
    EXPECT_EQ(Form->Caption(), "Tarvo - Doc.uc *") << "the refresh keeps it";
    // Cancel keeps the window, so the redo below can be tried on the same document.
    ExpectPrompt("Save changes before exiting?", IDCANCEL);
    Close();
    EXPECT_TRUE(Form->Showing());
    // Redone: the saved text, and nothing to ask.
    MoveNewestRecord(Form->Editor->RedoList(), Form->Editor->UndoList());
    EXPECT_EQ(Form->Caption(), "Tarvo - Doc.uc");
    Close();
    EXPECT_FALSE(Form->Showing());
}

TEST_F(DocumentFileTest, SavingInAFolderTheUserMayNotWrite) {
    // The file is the user's to write, the folder is not: the file is written where it is.
    fs::permissions(Dir.Path(), fs::perms(0755));
    fs::path folder = Dir.Path() / "ro";
    fs::create_directory(folder);
    std::string path = (folder / "Doc.uc").string();
    WriteBytes(path, "class Doc;\r\n");
    // The superuser hands both the folder and the file to the ordinary user. That user then owns
    // them, and only the modes set below decide what may be written.
    if (RunningAsRoot()) {
        ASSERT_EQ(::chown(folder.c_str(), OrdinaryUid(), OrdinaryGid()), 0);
        ASSERT_EQ(::chown(path.c_str(), OrdinaryUid(), OrdinaryGid()), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // Mode 0555 lets the user enter and read the folder but create nothing in it, so a save that
    // needs a new file beside the old one cannot work here.
    fs::permissions(folder, fs::perms(0555));
    EditFile(path, "class Doc;\r\n", "class Doc; // saved");
    // Exit codes: 1 an error box, 2 still modified.
    int code = RunUnprivileged([&] {
        Run(Form->Save1);
        if (!Headless.ErrorBoxes.empty())
            return 1;
        return Form->Editor->GetModified() ? 2 : 0;
    });
    // Put back before the skip below can leave the test, so that the folder's contents can be
    // removed afterwards.
    fs::permissions(folder, fs::perms(0755));
    if (code == NoOrdinaryUser)
        GTEST_SKIP() << "no ordinary user to run as: the superuser may write any folder";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(path), "class Doc; // saved\r\n");
}

// ---- UTF-16 sources ------------------------------------------------------------------------

namespace {

// Writes the byte order mark and then each unit as two bytes: U+0416 becomes 04 16 in big-endian
// and 16 04 in little-endian order. Surrogates need no special care, as both units of a pair are
// simply written in turn.
std::string Utf16Bytes(std::u16string_view Units, bool BigEndian) {
    std::string bytes = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : Units) {
        char hi = char(u >> 8), lo = char(u & 0xFF);
        bytes += BigEndian ? hi : lo;
        bytes += BigEndian ? lo : hi;
    }
    return bytes;
}

// A UTF-16 file's units after its mark, and what the document makes of it: characters
// the code page lacks become '?' (a surrogate pair one '?'), and every line ends in CR LF.
struct TUtf16File {
    bool BigEndian = false;
    std::u16string Units;
    // Without the mark, like Units; Utf16Bytes puts it in front when the expected bytes are made.
    std::u16string Saved;
    int Unconvertible = 0;
};

// Bytes must start with one of the two marks, as the caller makes sure: only the first byte is
// looked at, and anything but FE is taken for little-endian. An odd byte at the very end is passed
// over.
TUtf16File ReadUtf16File(const std::string& Bytes) {
    TUtf16File f;
    f.BigEndian = Bytes[0] == '\xFE';
    for (size_t i = 2; i + 1 < Bytes.size(); i += 2) {
        auto a = static_cast<unsigned char>(Bytes[i]), b = static_cast<unsigned char>(Bytes[i + 1]);
        f.Units += char16_t(f.BigEndian ? (a << 8) | b : (b << 8) | a);
    }
    for (size_t i = 0; i < f.Units.size(); ++i) {
        char16_t u = f.Units[i];
        // D800 to DBFF are the first halves of surrogate pairs. The second half is skipped with
        // it, so U+1F600, stored as D83D DE00, gives one "?" and a count of 1. A second half is
        // taken to follow without being checked.
        bool pair = u >= 0xD800 && u <= 0xDBFF;
        if (pair || CodePageFromUnicode(u) < 0) {
            f.Saved += u'?';
            ++f.Unconvertible;
            i += pair ? 1 : 0;
        } else if (u == u'\t') {
            f.Saved += u"    ";
        } else {
            f.Saved += u;
        }
    }
    // A save ends the last line with a break even where the source had none.
    if (!f.Saved.ends_with(u"\r\n"))
        f.Saved += u"\r\n";
    return f;
}

} // namespace

TEST_F(DocumentFileTest, Utf16SourcesComeBackAsTheyWere) {
    fs::path corpus = fs::path(TARVO_CORPUS_DIR) / "uc";
    if (!fs::exists(corpus))
        GTEST_SKIP() << "no corpus";
    int sources = 0, unchanged = 0;
    bool little = false, big = false;
    for (const auto& e : fs::recursive_directory_iterator(corpus)) {
        std::string original = ReadBytes(e.path().string());
        // Only sources that begin with either byte order mark are taken; the rest of the corpus is
        // passed over without being counted.
        if (e.path().extension() != ".uc" ||
            (!original.starts_with("\xFF\xFE") && !original.starts_with("\xFE\xFF")))
            continue;
        SCOPED_TRACE(e.path().filename().string());
        ++sources;
        TUtf16File f = ReadUtf16File(original);
        (f.BigEndian ? big : little) = true;
        // A copy, loaded as the command line loads it (tabs turned) and saved unchanged.
        std::string copy = Dir.File(e.path().filename().string());
        WriteBytes(copy, original);
        // The warning has to be scripted before the load and with the exact count, so the loader
        // must count substitutes in the same way as ReadUtf16File.
        if (f.Unconvertible > 0)
            Headless.ExpectMessageBox(SubstituteText(copy, f.Unconvertible), "Characters Replaced",
                                      MB_OK | MB_ICONWARNING, IDOK);
        Form->LoadDocument(copy);
        EXPECT_EQ(Form->FileFormat(), f.BigEndian ? ffUtf16BE : ffUtf16LE);
        EXPECT_GT(Form->Editor->LineCount(), 10);
        EXPECT_FALSE(Form->Editor->GetModified());
        // Only a source that lost characters asks before it is saved over. Turned tabs change the
        // bytes as well, but they are no loss and bring up no question.
        if (f.Unconvertible > 0)
            ExpectLossPrompt(e.path().filename().string(), Utf16Bytes(f.Saved, f.BigEndian).size(),
                             original.size(), IDYES);
        Run(Form->Save1);
        std::string saved = ReadBytes(copy);
        EXPECT_EQ(saved, Utf16Bytes(f.Saved, f.BigEndian));
        // A source comes back unchanged only if it has no tabs, no character outside the code page
        // and a CR LF at its end.
        unchanged += saved == original ? 1 : 0;
    }
    EXPECT_EQ(sources, 10) << "ten of the corpus sources are UTF-16";
    EXPECT_TRUE(little && big) << "both byte orders";
    EXPECT_GT(unchanged, 0) << "some come back byte for byte";
}

TEST_F(DocumentFileTest, Utf16CharactersOutsideTheCodePageAreToldAndSavedAsTheSubstitute) {
    const struct {
        bool BigEndian;
        // The units without the byte order mark, which Utf16Bytes adds when the file is written.
        std::u16string File;
        std::vector<std::string> Lines; // after Open, tabs turned
        std::u16string Saved;
        // In the second case the surrogate pair counts once and the two Cyrillic letters once
        // each, which makes 3. The euro sign in the first case does not count, as code page 1252
        // holds it as byte 80.
        int Unconvertible;
        bool Zero;
    } cases[] = {
        {false,
         u"class W\u00E4rme;\r\n\t// \u20AC \u0416\r\n",
         {"class W\xE4rme;", "    // \x80 ?"},
         u"class W\u00E4rme;\r\n    // \u20AC ?\r\n",
         1,
         false},
        {true,
         u"a \U0001F600\nb \u0416\u0416\rc",
         {"a ?", "b ??", "c"},
         u"a ?\r\nb ??\r\nc\r\n",
         3,
         false},
        {true, std::u16string(u"a\0b\r\n", 5), {"a"}, u"a\r\n", 0, true},
        {false, u"", {""}, u"\r\n", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Lines));
        std::string path = Dir.File("Wide.uc");
        WriteBytes(path, Utf16Bytes(c.File, c.BigEndian));
        if (c.Unconvertible > 0)
            Headless.ExpectMessageBox(SubstituteText(path, c.Unconvertible), "Characters Replaced",
                                      MB_OK | MB_ICONWARNING, IDOK);
        if (c.Zero)
            Headless.ExpectMessageBox(ZeroByteText(path), ZeroByteCaption, MB_OK | MB_ICONWARNING,
                                      IDOK);
        Dialogs.ExpectOpen("Open File", Filter, path);
        Run(Form->Open1);
        EXPECT_EQ(Lines(), c.Lines);
        EXPECT_EQ(Form->Caption(), "Tarvo - Wide.uc");
        // Both sizes include the two bytes of the mark. In the case with the zero, "a" and its
        // break make 2 + 3 * 2 = 8 bytes out of 2 + 5 * 2 = 12.
        if (c.Unconvertible > 0 || c.Zero)
            ExpectLossPrompt("Wide.uc", Utf16Bytes(c.Saved, c.BigEndian).size(),
                             Utf16Bytes(c.File, c.BigEndian).size(), IDYES);
        Run(Form->Save1);
        EXPECT_EQ(ReadBytes(path), Utf16Bytes(c.Saved, c.BigEndian));
        // Save As keeps the form; a new document is plain bytes again.
        std::string copy = Dir.File("Copy.uc");
        // Copy.uc is left from the case before and would bring up the question about replacing it.
        fs::remove(copy);
        Dialogs.ExpectSave("Save File", Filter, copy);
        Run(Form->SaveAs1);
        EXPECT_EQ(ReadBytes(copy), Utf16Bytes(c.Saved, c.BigEndian));
        Run(Form->New1);
        // The last character is a single byte of code page 1252. Had the UTF-16 form stayed with
        // the window after New, the file would start with a mark and hold two bytes for each
        // character.
        Edit("plain \xE4");
        fs::remove(copy);
        Dialogs.ExpectSave("Save File", Filter, copy);
        Run(Form->Save1);
        EXPECT_EQ(ReadBytes(copy), "plain \xE4\r\n");
    }
}

// ---- files loaded with loss, read-only files and stray bytes --------------------------------

TEST_F(DocumentFileTest, AFileLoadedWithLossAsksBeforeItsFirstSaveOverIt) {
    const std::string path = Dir.File("Cut.uc");
    // The length is given so that the string goes on past the zero byte in its middle.
    const std::string original("class Cut;\r\n\0tail that was not loaded\r\n", 40);
    const std::string shown = "class Cut;\r\n";
    // Writes the damaged file anew and loads it, so the loss is there again after a save has
    // replaced the file. Each load warns, so each one needs its own box in the script.
    auto load = [&] {
        WriteBytes(path, original);
        Headless.ExpectMessageBox(ZeroByteText(path), ZeroByteCaption, MB_OK | MB_ICONWARNING,
                                  IDOK);
        Form->LoadDocument(path);
    };
    // No, the default: nothing is written, by Save nor by Save As onto the same file, and
    // the document stays as it was.
    load();
    // The question comes although nothing has been edited: it is the save that would cut the file,
    // not the edit.
    ExpectLossPrompt("Cut.uc", shown.size(), original.size(), IDNO);
    Run(Form->Save1);
    Edit("class Cut; // edited");
    // The edited line has 20 characters and its break 2. The question counts what would be written
    // now, not what was shown after loading.
    ExpectLossPrompt("Cut.uc", 22, original.size(), IDNO);
    Dialogs.ExpectSave("Save File", Filter, path);
    Run(Form->SaveAs1);
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(Form->Editor->GetModified());
    EXPECT_TRUE(Headless.ErrorBoxes.empty());
    // Save As to another file loses nothing and does not ask; nor does a later save there.
    const std::string other = Dir.File("Other.uc");
    Dialogs.ExpectSave("Save File", Filter, other);
    Run(Form->SaveAs1);
    // The document now belongs to Other.uc, which holds all of it, so the earlier loss no longer
    // matters to its saves.
    Edit("class Cut; // again");
    Run(Form->Save1);
    EXPECT_EQ(ReadBytes(other), "class Cut; // again\r\n");
    EXPECT_EQ(ReadBytes(path), original);
    // Yes saves, and only the first save asks.
    load();
    ExpectLossPrompt("Cut.uc", shown.size(), original.size(), IDYES);
    Run(Form->Save1);
    EXPECT_EQ(ReadBytes(path), shown);
    // The first save has made file and document equal, so there is nothing left to lose.
    Edit("class Cut; // edited");
    Run(Form->Save1);
    EXPECT_EQ(ReadBytes(path), "class Cut; // edited\r\n");
    // A file without loss never asks.
    WriteBytes(path, shown);
    Form->LoadDocument(path);
    Run(Form->Save1);
    EXPECT_EQ(ReadBytes(path), shown);
}

TEST_F(DocumentFileTest, AReadOnlyFileAsksBeforeItIsReplaced) {
    // Whoever runs the editor: the test's own user (the superuser too) and an ordinary one.
    const std::string path = Dir.File("Locked.uc");
    fs::permissions(Dir.Path(), fs::perms(0755));
    const std::string prompt = "Locked.uc is read-only. Replace it anyway?";
    auto expectPrompt = [&](int Answer) {
        Headless.ExpectMessageBox(prompt, "Confirm Save", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2,
                                  Answer);
    };
    // Sets up the same state for each answer: a document edited from "old" to "new", over a file
    // nobody may write. The mode is taken away last, as the file has to be written first.
    auto prepare = [&] {
        EditFile(path, "old\r\n", "new");
        // The ordinary user must own the folder and the file, so that only the file's mode stands
        // between the user and the save.
        if (RunningAsRoot()) {
            ASSERT_EQ(::chown(Dir.Path().c_str(), OrdinaryUid(), OrdinaryGid()), 0);
            ASSERT_EQ(::chown(path.c_str(), OrdinaryUid(), OrdinaryGid()), 0);
        }
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    };
    for (bool ordinary : {false, true}) {
        SCOPED_TRACE(ordinary ? "an ordinary user" : "the test's user");
        // Runs the same steps directly or as an ordinary user. The body reports through one
        // number, with 0 for success, so both ways are judged alike.
        auto run = [&](const std::function<int()>& Body) {
            return ordinary ? RunUnprivileged(Body) : Body();
        };
        // No keeps the file and the modified mark; Save As onto it asks the same.
        prepare();
        int code = run([&] {
            expectPrompt(IDNO);
            Run(Form->Save1);
            expectPrompt(IDNO);
            Dialogs.ExpectSave("Save File", Filter, path);
            Run(Form->SaveAs1);
            // All three conditions go into one result: the file is untouched, the document still
            // modified, and declining has raised no error box.
            return ReadBytes(path) == "old\r\n" && Form->Editor->GetModified() &&
                           Headless.ErrorBoxes.empty()
                       ? 0
                       : 1;
        });
        // There is no ordinary user to run as, so only the first pass counts.
        if (code == NoOrdinaryUser)
            continue;
        EXPECT_EQ(code, 0) << "No replaced the file or lost the modified mark";
        // Yes replaces it, and it stays read-only.
        prepare();
        code = run([&] {
            expectPrompt(IDYES);
            Run(Form->Save1);
            return Headless.ErrorBoxes.empty() && !Form->Editor->GetModified() ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << "Yes did not save";
        EXPECT_EQ(ReadBytes(path), "new\r\n");
        // The file that took the old one's place must be read-only again, so the next save asks
        // once more.
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(0444));
        fs::permissions(path, fs::perms(0644));
    }
}

TEST_F(DocumentFileTest, AStrayByteAfterTheLastUtf16CharacterIsToldAndKept) {
    const std::string path = Dir.File("Odd.uc");
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        // The mark, 12 units of two bytes and the single byte make 27 bytes, an odd number, so the
        // last one cannot be half of any unit.
        const std::string file = Utf16Bytes(u"class Odd;\r\n", big) + "\x41";
        WriteBytes(path, file);
        Headless.ExpectMessageBox(
            "The file \"" + path +
                "\" ends in a stray byte after its last UTF-16 character. It is not part of the "
                "text, and saving keeps it at the end of the file.",
            "Stray Byte", MB_OK | MB_ICONWARNING, IDOK);
        Dialogs.ExpectOpen("Open File", Filter, path);
        Run(Form->Open1);
        EXPECT_EQ(Lines(), std::vector<std::string>{"class Odd;"});
        // Nothing was lost, so the save does not ask, and the byte comes back.
        Run(Form->Save1);
        // Had the load counted as one with loss, this save would have brought up a question nobody
        // has scripted.
        EXPECT_EQ(ReadBytes(path), file);
        const std::string copy = Dir.File("Copy.uc");
        fs::remove(copy);
        Edit("class Even;");
        Dialogs.ExpectSave("Save File", Filter, copy);
        Run(Form->SaveAs1);
        // The stray byte belongs to the document and goes along to another file, after the changed
        // text and in the same byte order.
        EXPECT_EQ(ReadBytes(copy), Utf16Bytes(u"class Even;\r\n", big) + "\x41");
        // A new document has none.
        Run(Form->New1);
        fs::remove(copy);
        Dialogs.ExpectSave("Save File", Filter, copy);
        Run(Form->Save1);
        // New has dropped the byte order, the mark and the stray byte; only the break of the one
        // empty line is written.
        EXPECT_EQ(ReadBytes(copy), "\r\n");
    }
}

TEST_F(DocumentFileTest, ALineLongerThanTheEditorHoldsIsRefusedByNumber) {
    // The limit is lowered so that the refusal needs no gigabytes; the check is the one
    // every open goes through. Open counts a line after its tabs became spaces.
    const std::string mine = Dir.File("Mine.uc"), path = Dir.File("Long.uc");
    // The limit is inclusive: 8 bytes open, 9 are refused. Two tabs come to exactly 8 spaces and
    // still fit, while an "x" after them makes 9, although that line has only 3 bytes in the file.
    // Lines are counted from 1, with CR, LF and CR LF each ending one.
    const struct {
        std::string Bytes;
        int Line; // the line named, 0 when the file opens
        size_t Length;
    } cases[] = {
        {"12345678\r\nab\r\n", 0, 0},
        {"ab\r\n123456789\r\nabc", 2, 9},
        {"a\rb\r123456789abc\r", 3, 12},
        {"a\n\t\t\n", 0, 0},
        {"a\n\t\tx\n", 2, 9},
    };
    // Holds for every load from here on, including the one in EditFile, whose "mine" is short
    // enough to pass.
    Form->SetLineLengthLimit(8);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes));
        Headless.ResetScript();
        EditFile(mine, "mine\r\n", "edited");
        WriteBytes(path, c.Bytes);
        // The question about unsaved changes comes first, even when the file is then refused.
        ExpectPrompt("Save changes?", IDNO);
        Dialogs.ExpectOpen("Open File", Filter, path);
        Run(Form->Open1);
        if (c.Line == 0) {
            EXPECT_TRUE(Headless.ErrorBoxes.empty());
            EXPECT_EQ(Form->FileName(), path);
            continue;
        }
        EXPECT_EQ(Headless.ErrorBoxes,
                  std::vector<std::string>{
                      "Cannot open file \"" + path + "\". Line " + std::to_string(c.Line) + " is " +
                      std::to_string(c.Length) + " bytes long; a line may hold at most 8 bytes."});
        EXPECT_EQ(Lines(), std::vector<std::string>{"edited"});
        EXPECT_EQ(Form->FileName(), mine);
        EXPECT_TRUE(Form->Editor->GetModified());
        EXPECT_EQ(Form->Editor->UndoList()->Count(), 1) << "the history stays";
    }
}

TEST_F(DocumentFileTest, ABadNameOnTheCommandLineGetsTheErrorBoxOfOpen) {
    // Four names that exist in some way or cannot exist at all: a folder, two links that point at
    // each other, a name beyond the file system's limit of 255 and a path that goes through a
    // plain file as if it were a folder.
    fs::create_directory(Dir.Path() / "Folder.uc");
    fs::create_symlink("Loop2.uc", Dir.Path() / "Loop1.uc");
    fs::create_symlink("Loop1.uc", Dir.Path() / "Loop2.uc");
    WriteBytes(Dir.File("Plain.uc"), "x");
    const std::string names[] = {Dir.File("Folder.uc"), Dir.File("Loop1.uc"),
                                 Dir.File(std::string(300, 'n') + ".uc"),
                                 Dir.File("Plain.uc/Inside.uc")};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Headless.ResetScript();
        Dialogs.ExpectOpen("Open File", Filter, name);
        Run(Form->Open1);
        ASSERT_EQ(Headless.ErrorBoxes.size(), 1u) << "Open refuses it";
        // What Open said is kept as the expected text, so the test demands equal wording from both
        // ways without spelling out the messages of the system.
        const std::vector<std::string> open = Headless.ErrorBoxes;
        Headless.ResetScript();
        Application->Reset();
        const char* argv[] = {"tarvo", name.c_str()};
        SetCommandLine(2, const_cast<char**>(argv));
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
        // Being unable to open the file must not keep the program from starting: the box is shown,
        // and the window comes up empty.
        EXPECT_EQ(Headless.ErrorBoxes, open);
        EXPECT_TRUE(Form->Showing());
        EXPECT_EQ(Form->Caption(), "Tarvo - Untitled");
    }
    // A name that leads nowhere starts an empty document of that name without a word.
    Headless.ResetScript();
    Application->Reset();
    // The same kind of name given to Open ends in an error box. On the command line it names a
    // document still to be written, so the caption shows it although there is no file yet.
    const std::string missing = Dir.File("Missing.uc");
    const char* argv[] = {"tarvo", missing.c_str()};
    SetCommandLine(2, const_cast<char**>(argv));
    Form = Application->CreateForm<TfrmMain>();
    Form->Show();
    EXPECT_TRUE(Headless.ErrorBoxes.empty());
    EXPECT_EQ(Form->Caption(), "Tarvo - Missing.uc");
    // Starting with the name creates nothing on disk.
    EXPECT_FALSE(fs::exists(missing));
}
