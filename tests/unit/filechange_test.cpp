// Another program changes the document's file: the main window on the headless backend,
// with the watch's events raised by the test and real files changed beneath it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/FileStamp.h"
#include "support/FileBytes.h"
#include "support/MainWindowTest.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const char* const Caption = "File Changed";
const uint32_t Ask = MB_YESNO | MB_ICONWARNING;

// What git does: the new file is written beside the old one and renamed over it.
void ReplaceByRename(const std::string& Path, const std::string& Bytes) {
    WriteBytes(Path + ".new", Bytes);
    fs::rename(Path + ".new", Path);
}

std::string ChangedPrompt(const std::string& Name) {
    return "The file " + Name +
           " has been changed by another program. Reload it and lose your changes?";
}

std::string SaveAnywayPrompt(const std::string& Name) {
    return "The file " + Name +
           " has been changed by another program since it was opened. Save anyway?";
}

class FileChangeTest : public THeadlessMainWindowTest {
protected:
    void SetUp() override {
        THeadlessMainWindowTest::SetUp();
        Path = Dir.File("Actor.uc");
        WriteBytes(Path, Original);
        Form->LoadDocument(Path);
    }
    void Type(const std::string& Text) { THeadlessBackend::WindowOf(Form->Editor)->TypeText(Text); }
    // The watch says the file changed; true when the document's file is watched at all.
    bool Raise(const std::string& Which = "") {
        return Headless.RaiseFileChange(Which.empty() ? Path : Which) > 0;
    }
    void Save() {
        try {
            Form->Save1->Click();
        } catch (...) {
            HandleEntryPointException();
        }
    }

    TTempDir Dir;
    std::string Path;
    const std::string Original = "class Actor;\r\nvar int A;\r\nvar int B;\r\nvar int C;\r\n";
};

TEST_F(FileChangeTest, AnUnmodifiedDocumentIsReadAgainKeepingItsPlace) {
    Form->Editor->SetCaretPoint(Point(5, 3));
    // Each way another program can put new bytes under the name.
    struct TCase {
        const char* What;
        void (*Change)(const std::string& Path, const std::string& Bytes);
    } cases[] = {
        {"written over", &WriteBytes},
        {"renamed over", &ReplaceByRename},
    };
    int round = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::string text = "class Actor;\r\n// round " + std::to_string(++round) +
                           "\r\nvar int B;\r\nvar int C;\r\nvar int D;\r\n";
        c.Change(Path, text);
        ASSERT_TRUE(Raise());
        EXPECT_EQ(Form->Editor->GetText(), text);
        EXPECT_FALSE(Form->Editor->GetModified());
        EXPECT_FALSE(Form->Editor->CanUndo());
        EXPECT_EQ(Form->Editor->CaretPoint(), Point(5, 3));
        EXPECT_TRUE(Headless.MessageBoxes.empty());
    }
}

TEST_F(FileChangeTest, AShorterFileKeepsThePlaceOnlyWhereItStillExists) {
    Form->Editor->SetCaretPoint(Point(2, 4));
    WriteBytes(Path, "one\r\n");
    ASSERT_TRUE(Raise());
    EXPECT_EQ(Form->Editor->GetText(), "one\r\n");
    EXPECT_LE(Form->Editor->CaretY(), 2);
}

TEST_F(FileChangeTest, AModifiedDocumentIsReadAgainOnlyWhenTheUserSaysSo) {
    Type("x");
    WriteBytes(Path, "first change\r\n");
    Headless.ExpectMessageBox(ChangedPrompt("Actor.uc"), Caption, Ask, IDNO);
    ASSERT_TRUE(Raise());
    EXPECT_EQ(Form->Editor->GetText(), "x" + Original);
    EXPECT_TRUE(Form->Editor->GetModified());
    // Heard of once: the same change asks no more.
    ASSERT_TRUE(Raise());
    Application->PerformActivate();
    EXPECT_EQ(Headless.MessageBoxes.size(), 1u);

    WriteBytes(Path, "second change, longer\r\n");
    Headless.ExpectMessageBox(ChangedPrompt("Actor.uc"), Caption, Ask, IDYES);
    ASSERT_TRUE(Raise());
    EXPECT_EQ(Form->Editor->GetText(), "second change, longer\r\n");
    EXPECT_FALSE(Form->Editor->GetModified());
    EXPECT_FALSE(Form->Editor->CanUndo());
}

TEST_F(FileChangeTest, ActivatingTheWindowFindsAChangeTheWatchMissed) {
    WriteBytes(Path, "changed while away\r\n");
    Application->PerformActivate();
    EXPECT_EQ(Form->Editor->GetText(), "changed while away\r\n");
}

TEST_F(FileChangeTest, SaveOverAChangedFileAsksFirst) {
    Type("mine ");
    WriteBytes(Path, "theirs\r\n");
    // The user kept the text; the save must not quietly write over the other program's.
    Headless.ExpectMessageBox(ChangedPrompt("Actor.uc"), Caption, Ask, IDNO);
    ASSERT_TRUE(Raise());
    Headless.ExpectMessageBox(SaveAnywayPrompt("Actor.uc"), Caption, Ask, IDNO);
    Save();
    EXPECT_EQ(ReadBytes(Path), "theirs\r\n");
    EXPECT_TRUE(Form->Editor->GetModified());
    Headless.ExpectMessageBox(SaveAnywayPrompt("Actor.uc"), Caption, Ask, IDYES);
    Save();
    EXPECT_EQ(ReadBytes(Path), "mine " + Original);
    EXPECT_FALSE(Form->Editor->GetModified());
    // Once saved, the file is the document's again.
    Type("more ");
    Save();
    EXPECT_EQ(ReadBytes(Path), "mine more " + Original);
}

TEST_F(FileChangeTest, SaveAsks_EvenWhenNoWatchOrActivationSawTheChange) {
    Type("mine ");
    ReplaceByRename(Path, "theirs\r\n");
    Headless.ExpectMessageBox(SaveAnywayPrompt("Actor.uc"), Caption, Ask, IDNO);
    Save();
    EXPECT_EQ(ReadBytes(Path), "theirs\r\n");
}

TEST_F(FileChangeTest, OwnSavesAreNoChange) {
    for (int i = 0; i < 3; ++i) {
        Type("y");
        Save();
        ASSERT_TRUE(Raise());
        Application->PerformActivate();
    }
    EXPECT_TRUE(Headless.MessageBoxes.empty());
    EXPECT_EQ(Form->Editor->GetText(), "yyy" + Original);
    EXPECT_TRUE(Form->Editor->CanUndo());
}

TEST_F(FileChangeTest, AFileDeletedIsSaidOnceAndLeavesTheDocumentModified) {
    fs::remove(Path);
    Headless.ExpectMessageBox("The file Actor.uc no longer exists.", Caption,
                              MB_OK | MB_ICONWARNING, IDOK);
    ASSERT_TRUE(Raise());
    EXPECT_EQ(Form->Editor->GetText(), Original);
    EXPECT_TRUE(Form->Editor->GetModified());
    ASSERT_TRUE(Raise());
    Application->PerformActivate();
    EXPECT_EQ(Headless.MessageBoxes.size(), 1u);
    // Created again under the name: the document, modified since, asks.
    WriteBytes(Path, "back again\r\n");
    Headless.ExpectMessageBox(ChangedPrompt("Actor.uc"), Caption, Ask, IDYES);
    ASSERT_TRUE(Raise());
    EXPECT_EQ(Form->Editor->GetText(), "back again\r\n");
    EXPECT_FALSE(Form->Editor->GetModified());
}

TEST_F(FileChangeTest, AFileMovedAwayIsAFileGone) {
    fs::rename(Path, Dir.File("Moved.uc"));
    Headless.ExpectMessageBox("The file Actor.uc no longer exists.", Caption,
                              MB_OK | MB_ICONWARNING, IDOK);
    Application->PerformActivate();
    EXPECT_TRUE(Form->Editor->GetModified());
    // A save puts the file back, after asking, since it is not the one that was read.
    Headless.ExpectMessageBox(SaveAnywayPrompt("Actor.uc"), Caption, Ask, IDYES);
    Save();
    EXPECT_EQ(ReadBytes(Path), Original);
}

TEST_F(FileChangeTest, ALinkedFileIsWatchedAtItsTarget) {
    std::string link = Dir.File("Link.uc");
    fs::create_symlink(Path, link);
    Form->LoadDocument(link);
    EXPECT_EQ(Headless.WatchedPaths(), (std::vector<std::string>{link, Path}));
    WriteBytes(Path, "through the link\r\n");
    ASSERT_TRUE(Raise(Path));
    EXPECT_EQ(Form->Editor->GetText(), "through the link\r\n");
    // The link's own save stays no change.
    Type("z");
    Save();
    ASSERT_TRUE(Raise(Path));
    EXPECT_TRUE(Headless.MessageBoxes.empty());
}

TEST_F(FileChangeTest, NewAndOpenStopWatchingTheOldFile) {
    Form->NewDocument();
    std::string empty = Form->Editor->GetText();
    EXPECT_TRUE(Headless.WatchedPaths().empty());
    WriteBytes(Path, "unseen\r\n");
    EXPECT_FALSE(Raise());
    Application->PerformActivate();
    EXPECT_TRUE(Headless.MessageBoxes.empty());
    EXPECT_EQ(Form->Editor->GetText(), empty);
}

TEST_F(FileChangeTest, AChangeThatKeepsSizeAndTimeIsToldByTheBytes) {
    // A time the stamp cannot yet call over (a write within the same tick keeps it).
    timespec future[2] = {{time(nullptr) + 5, 0}, {time(nullptr) + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), future, 0), 0);
    Form->LoadDocument(Path);
    std::string same = Original;
    same[6] = 'B';
    WriteBytes(Path, same);
    ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), future, 0), 0);
    ASSERT_TRUE(Raise());
    EXPECT_EQ(Form->Editor->GetText(), same);
}

// ---- the stamp alone -------------------------------------------------------------------

TEST(FileStamp, OnceItsTickIsOverACheckIsAStatAlone) {
    TTempDir dir;
    std::string path = dir.File("a.uc");
    WriteBytes(path, "abc");
    timespec past[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
    TFileStamp stamp = StampFile(path, "abc");
    EXPECT_FALSE(stamp.Ambiguous);
    // The bytes are not read: new ones of the same size under the old time pass.
    WriteBytes(path, "abd");
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
    EXPECT_TRUE(FileUnchanged(path, stamp));
    // Each field the stat gives tells a change.
    WriteBytes(path, "abcd");
    EXPECT_FALSE(FileUnchanged(path, stamp));
    stamp = StampFile(path);
    fs::remove(path);
    EXPECT_FALSE(FileUnchanged(path, stamp));
    TFileStamp none = StampFile(path);
    EXPECT_FALSE(none.Exists);
    EXPECT_TRUE(FileUnchanged(path, none));
}

TEST(FileStamp, AFreshStampHashesAndStopsOnceTheTickIsOver) {
    TTempDir dir;
    std::string path = dir.File("a.uc");
    WriteBytes(path, "abc");
    // A time with a fraction of a second, a little ahead: its tick is surely not over yet.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    timespec soon = now;
    soon.tv_nsec += 200'000'000;
    if (soon.tv_nsec >= 1'000'000'000) {
        soon.tv_nsec -= 1'000'000'000;
        ++soon.tv_sec;
    }
    soon.tv_nsec |= 1;
    timespec times[2] = {{0, UTIME_OMIT}, soon};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    TFileStamp stamp = StampFile(path);
    ASSERT_TRUE(stamp.Ambiguous);
    EXPECT_EQ(stamp.Hash, HashBytes("abc"));
    EXPECT_TRUE(FileUnchanged(path, stamp));
    EXPECT_TRUE(stamp.Ambiguous) << "still within the tick";
    // Once the tick is over, one more check that finds the same bytes ends the hashing.
    ::usleep(400'000);
    EXPECT_TRUE(FileUnchanged(path, stamp));
    EXPECT_FALSE(stamp.Ambiguous);
}

TEST(FileStamp, HashesTellBytesApart) {
    std::string block(100, 'a');
    std::vector<std::string> texts = {"", "a", "b", "ab", "ba", block, block + "a"};
    for (size_t at : {0u, 31u, 32u, 63u, 99u}) {
        std::string changed = block;
        changed[at] = 'b';
        texts.push_back(changed);
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_NE(HashBytes(texts[i]), HashBytes(texts[j])) << i << " " << j;
    EXPECT_EQ(HashBytes(block), HashBytes(std::string(100, 'a')));
    // Pieces of any split hash as the whole.
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += char('a' + i % 26);
    for (size_t piece : {1u, 7u, 31u, 32u, 33u, 100u}) {
        TByteHash hash;
        for (size_t at = 0; at < text.size(); at += piece)
            hash.Add(std::string_view(text).substr(at, piece));
        EXPECT_EQ(hash.Finish(), HashBytes(text)) << piece;
    }
    // An empty view (a file read to nothing has no buffer) adds nothing, before a block is
    // begun and inside one.
    TByteHash pieces;
    pieces.Add(std::string_view());
    pieces.Add("abc");
    pieces.Add(std::string_view());
    EXPECT_EQ(pieces.Finish(), HashBytes("abc"));
    EXPECT_EQ(HashBytes(std::string_view()), HashBytes(""));
}

} // namespace
