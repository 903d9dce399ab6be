// Saves that are cut short or that must keep what the old file carried: the backup of an
// in-place save, kills at random moments of one, the temporary files of killed atomic
// saves, and extended attributes and ACLs across a save.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/RecoveryKeeper.h"
#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/FileUtils.h"
#include "platform/Recovery.h"
#include "platform/SysUtils.h"
#include "support/FileBytes.h"
#include "support/GonePid.h"
#include "support/HeadlessTest.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// What a shell command prints, and whether it succeeded.
bool Shell(const std::string& Command, std::string* Out = nullptr) {
    FILE* pipe = ::popen((Command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return false;
    std::string out;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    bool ok = ::pclose(pipe) == 0;
    if (Out)
        *Out = out;
    return ok;
}

std::string Quote(const std::string& Path) {
    return "'" + Path + "'";
}

class SaveSafetyTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_STATE_HOME", State.Path().c_str(), 1); }
    std::vector<TRecoveryCopy> Backups() {
        std::vector<TRecoveryCopy> found;
        for (TRecoveryCopy& c : ListRecoveryCopies())
            if (c.Kind == rkSaving)
                found.push_back(c);
        return found;
    }
    TTempDir State;
    TTempDir Dir;
};

TEST_F(SaveSafetyTest, AnInPlaceSaveLeavesNoBackupOnceDone) {
    std::string file = Dir.File("a.uc");
    WriteBytes(file, "old\r\n");
    fs::create_hard_link(file, Dir.File("b.uc"));
    WriteFileAtomic(file, "new text\r\n");
    EXPECT_EQ(ReadBytes(Dir.File("b.uc")), "new text\r\n") << "written in place";
    EXPECT_TRUE(Backups().empty());
    // A backup that cannot be written stops the save before the file is touched.
    fs::remove_all(State.Path());
    WriteBytes(State.Path().string(), "a file where the state folder should be");
    EXPECT_THROW(WriteFileAtomic(file, "newer\r\n"), EFCreateError);
    EXPECT_EQ(ReadBytes(file), "new text\r\n");
    fs::remove(State.Path());
    fs::create_directory(State.Path());
}

// The child saves a large hard-linked file in place and is killed at a random moment; the
// file then holds the old bytes, the new ones, or a mix while a backup holds the new whole.
TEST_F(SaveSafetyTest, KillsAtRandomMomentsOfAnInPlaceSaveLoseNothing) {
    const size_t size = 16 << 20;
    std::string oldBytes(size, 'o'), newBytes(size, 'n');
    for (size_t i = 0; i < size; i += 4096) {
        oldBytes[i] = '\n';
        newBytes[i] = '\r';
    }
    std::string file = Dir.File("Big.uc");
    auto saveInChild = [&](int Niceness = 0) {
        pid_t child = ::fork();
        if (child == 0) {
            if (Niceness && ::nice(Niceness) == -1)
                ::_exit(1);
            try {
                WriteFileAtomic(file, newBytes);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        return child;
    };
    auto setUp = [&] {
        WriteBytes(file, oldBytes);
        fs::remove(Dir.File("Link.uc"));
        fs::create_hard_link(file, Dir.File("Link.uc"));
        for (const TRecoveryCopy& c : ListRecoveryCopies())
            RemoveRecoveryCopy(c.CopyFile);
    };
    // How long a whole save takes here, so that the kills fall all over it.
    setUp();
    auto start = std::chrono::steady_clock::now();
    pid_t child = saveInChild();
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
    ASSERT_EQ(ReadBytes(file), newBytes);
    std::mt19937 random(12345);
    std::uniform_int_distribution<long> moment(0, whole * 5 / 4);
    int oldSeen = 0, newSeen = 0, mixedSeen = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        setUp();
        child = saveInChild();
        ::usleep(useconds_t(moment(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        std::string now = ReadBytes(file);
        std::vector<TRecoveryCopy> backups = Backups();
        if (now == oldBytes) {
            ++oldSeen;
        } else if (now == newBytes) {
            ++newSeen;
        } else {
            ++mixedSeen;
            ASSERT_EQ(backups.size(), 1u) << "a mixed file without the new text kept";
        }
        // Whatever backup is left holds the whole new text, for the file it names.
        for (const TRecoveryCopy& b : backups) {
            TRecoveryCopy whole;
            ASSERT_TRUE(ReadRecoveryCopy(b.CopyFile, whole));
            EXPECT_EQ(whole.Text, newBytes);
            EXPECT_EQ(whole.Path, file);
        }
    }
    // Killed as soon as the file starts to change: the mix itself, with the backup to mend it.
    // The child writes at the lowest priority and the rounds go on until a few kills fell
    // inside the overwrite, so a busy machine that lets it finish first only takes more rounds.
    int mixedKills = 0;
    for (int round = 0; round < 60 && mixedKills < 3; ++round) {
        SCOPED_TRACE(round);
        setUp();
        child = saveInChild(19);
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        char first = 'o';
        while (first == 'o' && ::waitpid(child, &status, WNOHANG) == 0)
            (void)::pread(fd, &first, 1, 1);
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ::close(fd);
        std::string now = ReadBytes(file);
        if (now == newBytes)
            continue;
        ++mixedSeen;
        ++mixedKills;
        std::vector<TRecoveryCopy> backups = Backups();
        ASSERT_EQ(backups.size(), 1u) << "a mixed file without the new text kept";
        TRecoveryCopy whole;
        ASSERT_TRUE(ReadRecoveryCopy(backups[0].CopyFile, whole));
        EXPECT_EQ(whole.Text, newBytes);
    }
    EXPECT_GT(mixedSeen, 0) << "no kill fell while the file was being written over";
    RecordProperty("old", oldSeen);
    RecordProperty("new", newSeen);
    RecordProperty("mixed", mixedSeen);
}

TEST_F(SaveSafetyTest, TemporaryFilesOfSavesWhoseProcessIsGoneAreRemoved) {
    std::string file = Dir.File("a.uc");
    WriteBytes(file, "old\r\n");
    int gone = GonePid();
    std::string stale = Dir.File(".a.uc." + std::to_string(gone) + "-1f2e.tmp");
    std::string running = Dir.File(".a.uc." + std::to_string(::getppid()) + "-1f2e.tmp");
    std::string notOurs = Dir.File(".a.uc.backup.tmp");
    std::string otherFile = Dir.File(".b.uc." + std::to_string(gone) + "-1f2e.tmp");
    for (const std::string& f : {stale, running, notOurs, otherFile})
        WriteBytes(f, std::string(1000, 'x'));
    WriteFileAtomic(file, "new\r\n");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running)) << "a save still under way";
    EXPECT_TRUE(fs::exists(notOurs));
    EXPECT_TRUE(fs::exists(otherFile));
    // A killed atomic save leaves one of its own, and the next save takes it away.
    std::string big(8 << 20, 'b');
    for (int attempt = 0; attempt < 50; ++attempt) {
        pid_t child = ::fork();
        if (child == 0) {
            WriteFileAtomic(file, big);
            ::_exit(0);
        }
        ::usleep(useconds_t(1000 + attempt * 200));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        bool left = false;
        for (const auto& e : fs::directory_iterator(Dir.Path()))
            left = left || (e.path().filename().string().starts_with(".a.uc.") &&
                            e.path().string() != running && e.path().string() != notOurs);
        if (left)
            break;
    }
    RemoveStaleSaveFiles(file);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir.Path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {fs::path(notOurs).filename().string(),
                                         fs::path(running).filename().string(),
                                         fs::path(otherFile).filename().string(), "a.uc"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST_F(SaveSafetyTest, ExtendedAttributesAndAclsStayAcrossASave) {
    std::string file = Dir.File("a.uc");
    WriteBytes(file, "old\r\n");
    if (!Shell("setfattr -n user.tarvo.origin -v 'from the mod kit' " + Quote(file)))
        GTEST_SKIP() << "no setfattr, or no user attributes here";
    bool acl = Shell("setfacl -m u:nobody:rw " + Quote(file));
    struct stat before;
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    WriteFileAtomic(file, "new\r\n");
    EXPECT_EQ(ReadBytes(file), "new\r\n");
    std::string value;
    ASSERT_TRUE(Shell("getfattr --only-values -n user.tarvo.origin " + Quote(file), &value));
    EXPECT_EQ(value, "from the mod kit");
    if (acl) {
        std::string entries;
        ASSERT_TRUE(Shell("getfacl -c " + Quote(file), &entries));
        EXPECT_NE(entries.find("user:nobody:rw-"), std::string::npos) << entries;
    }
    struct stat after;
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

// ---- the start after a save cut short ---------------------------------------------------

class InterruptedSaveStart : public THeadlessTest {
protected:
    void SetUp() override {
        THeadlessTest::SetUp();
        ::setenv("XDG_STATE_HOME", State.Path().c_str(), 1);
        File = Dir.File("Actor.uc");
    }
    void LeaveBackup(const std::string& Text) {
        TRecoveryCopy copy;
        copy.CopyFile = RecoveryFolder() + "/saving-left.copy";
        copy.Kind = rkSaving;
        copy.Path = File;
        copy.Time = 1700000000;
        copy.Owner = {GonePid(), 1};
        WriteRecoveryCopy(copy, Text);
    }
    void Start() {
        Application->Title = "Tarvo";
        std::string a0 = "tarvo", a1 = File;
        char* argv[] = {a0.data(), a1.data()};
        SetCommandLine(2, argv);
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
    }
    std::string Prompt() {
        time_t t = 1700000000;
        tm local{};
        localtime_r(&t, &local);
        char when[64];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
        return std::string("Tarvo was stopped while it saved Actor.uc at ") + when +
               ", and the file may hold only a part of the new text. Recover the whole text it "
               "was saving?";
    }
    TTempDir State;
    TTempDir Dir;
    std::string File;
    TfrmMain* Form = nullptr;
};

TEST_F(InterruptedSaveStart, AMixedFileIsSaidAndTheWholeNewTextOffered) {
    // The file grew to its new length first, so a mix ends in zero bytes.
    WriteBytes(File, std::string("new first half\r\nold second half\r\n\0", 34));
    LeaveBackup("new first half\r\nnew second half\r\n");
    Headless.ExpectMessageBox("The file \"" + File +
                                  "\" contains a zero byte. The text after the zero byte was not "
                                  "loaded, and saving will shorten the file.",
                              "Zero Byte", MB_OK | MB_ICONWARNING, IDOK);
    Headless.ExpectMessageBox(Prompt(), "Recovery", MB_YESNO | MB_ICONWARNING, IDYES);
    Start();
    EXPECT_EQ(Form->Editor->GetText(), "new first half\r\nnew second half\r\n");
    EXPECT_TRUE(Form->Editor->GetModified());
    Form->Recovery->WaitForWrite();
    // The whole text is the document's now: the save asks nothing of what the mix lost.
    Form->Save1->Click();
    EXPECT_EQ(ReadBytes(File), "new first half\r\nnew second half\r\n");
    EXPECT_TRUE(ListRecoveryCopies().empty());
}

TEST_F(InterruptedSaveStart, AUtf16BackupComesBackAsText) {
    WriteBytes(File, std::string("\xFF\xFEo\0l\0", 6));
    LeaveBackup(std::string("\xFF\xFEn\0e\0w\0\r\0\n\0", 12));
    Headless.ExpectMessageBox(Prompt(), "Recovery", MB_YESNO | MB_ICONWARNING, IDYES);
    Start();
    EXPECT_EQ(Form->Editor->GetText(), "new\r\n");
    EXPECT_EQ(Form->FileFormat(), ffUtf16LE);
}

TEST_F(InterruptedSaveStart, ASaveThatFinishedNeedsNothingAndNoMeansTheFileStays) {
    WriteBytes(File, "all new\r\n");
    LeaveBackup("all new\r\n");
    Start();
    EXPECT_TRUE(ListRecoveryCopies().empty()) << "the file holds it already";
    EXPECT_EQ(Form->Editor->GetText(), "all new\r\n");
    Application->Reset();
    WriteBytes(File, "old\r\n");
    LeaveBackup("new\r\n");
    Headless.ExpectMessageBox(Prompt(), "Recovery", MB_YESNO | MB_ICONWARNING, IDNO);
    Start();
    EXPECT_EQ(Form->Editor->GetText(), "old\r\n");
    EXPECT_TRUE(ListRecoveryCopies().empty());
}

} // namespace
