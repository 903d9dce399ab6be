// Recovery copies of unsaved text on the headless backend: kept a delay after the last
// change, gone once the text is safe or given up, offered at the next start, written at
// once when a signal ends the program.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "app/RecoveryKeeper.h"
#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/Recovery.h"
#include "platform/SysUtils.h"
#include "support/FileBytes.h"
#include "support/GonePid.h"
#include "support/HeadlessTest.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// An owner that surely runs no more: a child that has ended and been reaped.
TRecoveryOwner GoneOwner() {
    return {GonePid(), 1};
}

std::vector<TRecoveryCopy> Copies() {
    return ListRecoveryCopies();
}

std::string Prompt(const std::string& Name, int64_t Time) {
    time_t t = time_t(Time);
    tm local{};
    localtime_r(&t, &local);
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    return "Tarvo was not closed properly and " + Name + " has unsaved changes from " + when +
           ". Recover them?";
}

class RecoveryTest : public THeadlessTest {
protected:
    void SetUp() override {
        THeadlessTest::SetUp();
        // Each test starts with a state folder of its own.
        ::setenv("XDG_STATE_HOME", State.Path().c_str(), 1);
        Path = Dir.File("Actor.uc");
        WriteBytes(Path, Original);
    }
    void TearDown() override {
        if (Form)
            Form->Recovery->WaitForWrite();
        THeadlessTest::TearDown();
    }
    // The program starting on File ("" for none), as a new process would.
    void Start(const std::string& File) {
        Application->Reset();
        Application->Title = "Tarvo";
        std::vector<std::string> args = {"tarvo"};
        if (!File.empty())
            args.push_back(File);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        SetCommandLine(int(argv.size()), argv.data());
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
        Form->Editor->SetFocus();
    }
    void Type(const std::string& Text) { THeadlessBackend::WindowOf(Form->Editor)->TypeText(Text); }
    // Time passes until the copy is due, and the idle loop makes it.
    void LetTheCopyBeWritten() {
        Headless.Tick(TRecoveryKeeper::Delay);
        for (int i = 0; i < 1000 && Headless.TimerCount() > 0; ++i)
            Headless.Tick(1);
        Form->Recovery->WaitForWrite();
    }
    TRecoveryCopy OwnCopy() {
        TRecoveryCopy copy;
        EXPECT_TRUE(ReadRecoveryCopy(Form->Recovery->CopyFile(), copy)) << "no copy";
        return copy;
    }
    // A copy a process that is gone left for File.
    TRecoveryCopy LeaveCopy(const std::string& File, const std::string& Text,
                            TRecoveryOwner Owner = GoneOwner()) {
        TRecoveryCopy copy;
        copy.CopyFile = RecoveryFolder() + "/unsaved-left-" + std::to_string(Owner.Pid) + ".copy";
        copy.Path = File;
        copy.Time = 1700000000;
        copy.CodePage = 1252;
        copy.Owner = Owner;
        WriteRecoveryCopy(copy, Text);
        return copy;
    }

    TTempDir State;
    TTempDir Dir;
    std::string Path;
    TfrmMain* Form = nullptr;
    const std::string Original = "class Actor;\r\nvar int A;\r\n";
};

TEST_F(RecoveryTest, UnsavedTextIsCopiedADelayAfterTheLastChange) {
    Start(Path);
    Type("x");
    Headless.Tick(TRecoveryKeeper::Delay - 100);
    Type("y");
    // The first change's delay has passed, the second's not.
    Headless.Tick(200);
    EXPECT_TRUE(Copies().empty());
    LetTheCopyBeWritten();
    TRecoveryCopy copy = OwnCopy();
    EXPECT_EQ(copy.Text, "xy" + Original);
    EXPECT_EQ(copy.Kind, rkUnsaved);
    EXPECT_EQ(copy.Path, Path);
    EXPECT_EQ(copy.Owner.Pid, int(::getpid()));
    EXPECT_EQ(copy.CodePage, 1252);
    EXPECT_NEAR(double(copy.Time), double(std::time(nullptr)), 5);
    // The folders are the user's alone.
    for (const fs::path& folder : {State.Path() / "tarvo", State.Path() / "tarvo" / "recovery"}) {
        struct stat st;
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    // Later changes replace the copy; no other file appears beside it.
    Type("z");
    LetTheCopyBeWritten();
    EXPECT_EQ(OwnCopy().Text, "xyz" + Original);
    EXPECT_EQ(std::distance(fs::directory_iterator(RecoveryFolder()), fs::directory_iterator()), 1);
}

TEST_F(RecoveryTest, TheCopyGoesOnceTheTextIsSafeOrGivenUp) {
    struct TCase {
        const char* What;
        std::function<void()> Act;
    } cases[] = {
        {"Save", [this] { Form->Save1->Click(); }},
        {"New",
         [this] {
             Headless.ExpectMessageBox("Save changes?", "Changes", MB_YESNOCANCEL, IDNO);
             Form->New1->Click();
         }},
        {"Open of another file",
         [this] {
             std::string other = Dir.File("Other.uc");
             WriteBytes(other, "other\r\n");
             Dialogs.ExpectOpen("Open File", "UnrealScript Files|*.uc|All Files|*", other);
             Headless.ExpectMessageBox("Save changes?", "Changes", MB_YESNOCANCEL, IDNO);
             Form->Open1->Click();
         }},
        {"closing without saving",
         [this] {
             Headless.ExpectMessageBox("Save changes before exiting?", "Changes", MB_YESNOCANCEL,
                                       IDNO);
             Form->Close();
             Form = nullptr;
         }},
        {"undo back to the file's text", [this] { Form->Undo1->Click(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Start(Path);
        Type("x");
        LetTheCopyBeWritten();
        ASSERT_EQ(Copies().size(), 1u);
        c.Act();
        EXPECT_TRUE(Copies().empty());
        EXPECT_EQ(Headless.ExpectAllAnswered(), "");
        EXPECT_EQ(Dialogs.ExpectAllAnswered(), "");
        WriteBytes(Path, Original);
    }
}

TEST_F(RecoveryTest, AChangeDuringTheCopyStartsItAgainLater) {
    // Enough text for several slices.
    std::string line(1000, 'a');
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += line + "\r\n";
    WriteBytes(Path, text);
    Start(Path);
    Type("x");
    Headless.Tick(TRecoveryKeeper::Delay);
    EXPECT_TRUE(Form->Recovery->Step());
    Type("y");
    // The copy begun before the change is given up.
    EXPECT_FALSE(Form->Recovery->Step());
    Form->Recovery->WaitForWrite();
    EXPECT_TRUE(Copies().empty());
    LetTheCopyBeWritten();
    EXPECT_EQ(OwnCopy().Text, "xy" + text);
}

TEST_F(RecoveryTest, AStartOffersWhatAProcessThatIsGoneLeft) {
    TRecoveryCopy left = LeaveCopy(Path, "recovered\r\ntext\r\n");
    Headless.ExpectMessageBox(Prompt("Actor.uc", left.Time), "Recovery", MB_YESNO | MB_ICONWARNING,
                              IDYES);
    Start(Path);
    EXPECT_EQ(Form->Editor->GetText(), "recovered\r\ntext\r\n");
    EXPECT_TRUE(Form->Editor->GetModified());
    EXPECT_FALSE(Form->Editor->CanUndo());
    EXPECT_EQ(ReadBytes(Path), Original) << "the file waits for a save";
    // The text is this process's to keep now: its own copy, and the old one gone.
    std::vector<TRecoveryCopy> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Owner.Pid, int(::getpid()));
    EXPECT_EQ(OwnCopy().Text, "recovered\r\ntext\r\n");
    Form->Save1->Click();
    EXPECT_EQ(ReadBytes(Path), "recovered\r\ntext\r\n");
    EXPECT_TRUE(Copies().empty());
}

TEST_F(RecoveryTest, NoRemovesTheCopy) {
    TRecoveryCopy left = LeaveCopy(Path, "unwanted\r\n");
    Headless.ExpectMessageBox(Prompt("Actor.uc", left.Time), "Recovery", MB_YESNO | MB_ICONWARNING,
                              IDNO);
    Start(Path);
    EXPECT_EQ(Form->Editor->GetText(), Original);
    EXPECT_FALSE(Form->Editor->GetModified());
    EXPECT_TRUE(Copies().empty());
}

TEST_F(RecoveryTest, AnOfferTheProgramsEndClosedKeepsTheCopy) {
    TRecoveryCopy left = LeaveCopy(Path, "kept\r\n");
    Headless.ExpectMessageBox(Prompt("Actor.uc", left.Time), "Recovery", MB_YESNO | MB_ICONWARNING,
                              IDCANCEL);
    Start(Path);
    EXPECT_EQ(Form->Editor->GetText(), Original);
    ASSERT_EQ(Copies().size(), 1u);
    EXPECT_EQ(Copies()[0].CopyFile, left.CopyFile);
}

TEST_F(RecoveryTest, OnlyTheDocumentsOwnCopiesOfGoneProcessesAreOffered) {
    // Another file's copy, and one a running window keeps.
    LeaveCopy(Dir.File("Other.uc"), "other\r\n");
    LeaveCopy(Path, "kept by a running window\r\n", TRecoveryOwner{int(::getppid()), 0});
    Start(Path);
    EXPECT_EQ(Form->Editor->GetText(), Original);
    EXPECT_EQ(Copies().size(), 2u);
    // An untitled start offers untitled copies only, and a link leads to its file's copy.
    Application->Reset();
    TRecoveryCopy untitled = LeaveCopy("", "untitled text\r\n");
    Headless.ExpectMessageBox(Prompt("Untitled", untitled.Time), "Recovery",
                              MB_YESNO | MB_ICONWARNING, IDYES);
    Start("");
    EXPECT_EQ(Form->Editor->GetText(), "untitled text\r\n");
    Form->Recovery->WaitForWrite();
    fs::create_symlink(Dir.File("Other.uc"), Dir.File("Link.uc"));
    WriteBytes(Dir.File("Other.uc"), "x\r\n");
    Application->Reset();
    Headless.ExpectMessageBox(Prompt("Other.uc", 1700000000), "Recovery", MB_YESNO | MB_ICONWARNING,
                              IDNO);
    Start(Dir.File("Link.uc"));
}

TEST_F(RecoveryTest, CopiesReadBackAsWrittenAndPartsAreNoCopies) {
    TRecoveryCopy copy;
    copy.CopyFile = RecoveryFolder() + "/unsaved-1.copy";
    copy.Kind = rkSaving;
    copy.Path = std::string("/odd\nname \xff/x.uc", 16);
    copy.Time = 1234567890;
    copy.CodePage = 932;
    copy.Format = 2;
    copy.Owner = {42, 77};
    std::string text = std::string("bytes\0\r\n\xff", 9);
    WriteRecoveryCopy(copy, text);
    TRecoveryCopy back;
    ASSERT_TRUE(ReadRecoveryCopy(copy.CopyFile, back));
    EXPECT_EQ(back.Kind, rkSaving);
    EXPECT_EQ(back.Path, copy.Path);
    EXPECT_EQ(back.Time, copy.Time);
    EXPECT_EQ(back.CodePage, 932);
    EXPECT_EQ(back.Format, 2);
    EXPECT_EQ(back.Owner.Pid, 42);
    EXPECT_EQ(back.Owner.Start, 77u);
    EXPECT_EQ(back.Text, text);
    // Cut anywhere, or grown, it is no copy.
    std::string whole = ReadBytes(copy.CopyFile);
    for (size_t cut : {size_t(0), size_t(10), whole.size() / 2, whole.size() - 1}) {
        WriteBytes(copy.CopyFile, whole.substr(0, cut));
        EXPECT_FALSE(ReadRecoveryCopy(copy.CopyFile, back)) << cut;
    }
    WriteBytes(copy.CopyFile, whole + "x");
    EXPECT_FALSE(ReadRecoveryCopy(copy.CopyFile, back));
    EXPECT_TRUE(ListRecoveryCopies().empty());
}

TEST_F(RecoveryTest, TheStateFolderFollowsTheDesktopsRules) {
    ::setenv("XDG_STATE_HOME", "relative/ignored", 1);
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", State.Path().c_str(), 1);
    EXPECT_EQ(StateFolder(), (State.Path() / ".local/state/tarvo").string());
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_STATE_HOME", (State.Path() / "deep/er").c_str(), 1);
    EXPECT_EQ(RecoveryFolder(), (State.Path() / "deep/er/tarvo/recovery").string());
}

TEST_F(RecoveryTest, ASignalSavesTheCopyFromTheLoopAndEndsTheProgram) {
    Start(Path);
    Application->HandleTerminationSignals();
    Type("unsaved ");
    ASSERT_EQ(::raise(SIGTERM), 0);
    // The handler only wrote to the pipe; the loop does the rest.
    EXPECT_TRUE(Copies().empty());
    EXPECT_FALSE(Application->Terminated());
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Terminated());
    ASSERT_EQ(Copies().size(), 1u);
    EXPECT_EQ(OwnCopy().Text, "unsaved " + Original);
    // A command whose box the end closed goes on, and gives nothing up.
    Form->NewDocument();
    EXPECT_EQ(Copies().size(), 1u);
    // SIGHUP too; the session's end comes the same way.
    Application->Reset();
    Start(Path);
    Type("hup ");
    ASSERT_EQ(::raise(SIGHUP), 0);
    Application->HandleTerminationSignals();
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(OwnCopy().Text, "hup " + Original);
}

} // namespace
