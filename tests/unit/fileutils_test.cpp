// Saving a file: replaced in one step where it may be, written in place where a rename
// would change it; permissions, links, and failures that leave the old file. File names
// and the identity of files.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileUtils.h"
#include "platform/SysUtils.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

// The mask 07777 drops the file type bits from st_mode and keeps the permission, set-id and sticky
// bits, so a result can be compared directly with an octal mode such as 0640. stat follows links,
// so for a link this is the mode of its target.
mode_t ModeOf(const std::string& Path) {
    struct stat st;
    EXPECT_EQ(::stat(Path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// The names in a folder, so that a test sees a temporary file left behind.
std::vector<std::string> Names(const fs::path& Dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir))
        names.push_back(e.path().filename().string());
    // A directory iterator promises no order, so the names are sorted to make them comparable with
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// The word struct is needed in the return type because stat is also the name of a function. The
// result starts zeroed, so a failed stat is reported with the path and hands back zeros.
struct stat StatOf(const std::string& Path) {
    struct stat st {};
    EXPECT_EQ(::stat(Path.c_str(), &st), 0) << Path;
    return st;
}

} // namespace

TEST(WriteFileAtomic, ReplacesTheFileAndKeepsItsPermissions) {
    TTempDir dir;
    std::string path = dir.File("a.uc");
    // The old text is the longer one, so a save that wrote over it without cutting the file would
    // leave a visible tail.
    WriteBytes(path, "old text that is longer than the new one\r\n");
    // Under the common umask 022 a new file would get 0644, so finding 0640 afterwards shows that
    // the mode was carried over from the old file.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    WriteFileAtomic(path, "new\r\n");
    EXPECT_EQ(ReadBytes(path), "new\r\n");
    EXPECT_EQ(ModeOf(path), mode_t(0640));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.uc"}) << "no temporary file is left";
}

TEST(WriteFileAtomic, ANewFileGetsWhatTheUmaskAllows) {
    TTempDir dir;
    // A new file asks for 0666, and the umask takes away 0027, which leaves 0640. The umask
    // belongs to the whole process, so it is put back right after the save, before the checks and
    // the other tests.
    mode_t old = ::umask(027);
    WriteFileAtomic(dir.File("new.uc"), "");
    ::umask(old);
    EXPECT_EQ(ReadBytes(dir.File("new.uc")), "");
    EXPECT_EQ(ModeOf(dir.File("new.uc")), mode_t(0640));
}

TEST(WriteFileAtomic, ALinkStaysALinkAndItsTargetIsReplaced) {
    TTempDir dir;
    fs::create_directory(dir.Path() / "real");
    std::string target = dir.File("real/target.uc");
    WriteBytes(target, "old\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    // A relative link to a relative link: each is read from the folder it stands in.
    fs::create_symlink("real/target.uc", dir.Path() / "first.uc");
    fs::create_directory(dir.Path() / "links");
    fs::create_symlink("../first.uc", dir.Path() / "links" / "second.uc");
    std::string link = dir.File("links/second.uc");
    // Traced: links/second.uc holds ../first.uc, which gives links/../first.uc. That link holds
    // real/target.uc, read from links/.., which gives links/../real/target.uc. The ".." stays in
    // the result as it was written, so the expected string is not a shortened path.
    EXPECT_EQ(ResolveSymlinks(link), dir.File("links") + "/../real/target.uc");
    WriteFileAtomic(link, "new\r\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "first.uc"));
    EXPECT_EQ(ReadBytes(target), "new\r\n");
    EXPECT_EQ(ModeOf(target), mode_t(0604));
    EXPECT_EQ(Names(dir.Path() / "real"), std::vector<std::string>{"target.uc"});
}

TEST(WriteFileAtomic, ADanglingLinkGetsItsTargetMade) {
    TTempDir dir;
    // A symbolic link may be made before its target exists. The save has to create made.uc beside
    // the link and leave the link itself alone.
    fs::create_symlink("made.uc", dir.Path() / "link.uc");
    WriteFileAtomic(dir.File("link.uc"), "x\r\n");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.uc"));
    EXPECT_EQ(ReadBytes(dir.File("made.uc")), "x\r\n");
}

TEST(WriteFileAtomic, ALinkLoopIsAnError) {
    TTempDir dir;
    // Each link names the other, so following them never ends at a file. The error has to come
    // from resolving the name, before anything is written.
    fs::create_symlink("b", dir.Path() / "a");
    fs::create_symlink("a", dir.Path() / "b");
    EXPECT_THROW(ResolveSymlinks(dir.File("a")), EFOpenError);
    EXPECT_THROW(WriteFileAtomic(dir.File("a"), "x"), EFOpenError);
}

TEST(WriteFileAtomic, AFailedWriteLeavesTheOldFileByteForByte) {
    TTempDir dir;
    std::string path = dir.File("a.uc");
    const std::string old = "class A;\r\n\tvar int X;\r\n";
    WriteBytes(path, old);
    std::string big(64 * 1024, 'x');
    {
        // 64 KiB cannot fit under a limit of 4096 bytes, so the write fails part of the way. The
        // inner block ends the limit's life before the file is read back below.
        TFileSizeLimit limit(4096);
        try {
            WriteFileAtomic(path, big);
            ADD_FAILURE() << "the write went through";
        } catch (const EWriteError& e) {
            // The message has to name the file the user asked to save, which is why the exception
            // is caught here rather than only expected by type.
            EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
        }
    }
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.uc"});
}

TEST(WriteFileAtomic, AFolderOrAMissingFolderIsNoPlaceToSave) {
    TTempDir dir;
    fs::create_directory(dir.Path() / "folder.uc");
    // A file cannot be renamed over a folder, so the save must fail as a creation error and leave
    // the folder standing.
    EXPECT_THROW(WriteFileAtomic(dir.File("folder.uc"), "x"), EFCreateError);
    EXPECT_TRUE(fs::is_directory(dir.Path() / "folder.uc"));
    // A missing parent folder is not made on the way: the listing below still holds folder.uc
    // alone.
    EXPECT_THROW(WriteFileAtomic(dir.File("gone/a.uc"), "x"), EFCreateError);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"folder.uc"});
}

TEST(WriteFileAtomic, ANameAsLongAsTheSystemAllowsCanBeSaved) {
    TTempDir dir;
    // 252 letters and the three of ".uc" make 255 bytes, the usual limit for one name on Linux. A
    // temporary name built by adding to this one would be too long to create.
    std::string path = dir.File(std::string(252, 'n') + ".uc");
    WriteBytes(path, "old\r\n");
    WriteFileAtomic(path, "new\r\n");
    EXPECT_EQ(ReadBytes(path), "new\r\n");
    EXPECT_EQ(Names(dir.Path()).size(), 1u);
}

TEST(WriteFileAtomic, AFileWeMayNotWriteIsNotReplaced) {
    // The folder is open to all, so only the file's own protection can refuse the save.
    TTempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);
    std::string path = dir.File("a.uc");
    WriteBytes(path, "old\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    int code = RunUnprivileged([&] {
        try {
            WriteFileAtomic(path, "new\r\n");
            return 1;
        } catch (const EFCreateError& e) {
            return e.Message().find(path) != std::string::npos ? 0 : 2;
        }
    });
    // NoOrdinaryUser comes back in the same int as the lambda's own results, so it is sorted out
    // before the code is compared with 0.
    if (code == NoOrdinaryUser)
        GTEST_SKIP() << "no ordinary user to run as: the superuser may write any file";
    EXPECT_EQ(code, 0) << "1: replaced, 2: message without the name";
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.uc"});
}

TEST(WriteFileAtomic, AReadOnlyFileIsReplacedWhenTheUserSaidSo) {
    // The user's own file that nobody may write, in the user's folder: replaced by a new
    // file that is read-only again.
    TTempDir dir;
    // With 0755 other users may enter the folder, but only its owner may create or rename names in
    // it.
    fs::permissions(dir.Path(), fs::perms(0755));
    std::string path = dir.File("a.uc");
    WriteBytes(path, "old\r\n");
    // Files made by a test running as root belong to root, so folder and file are handed over to
    // make them the ordinary user's own. Without root they already belong to the user running the
    // test.
    if (RunningAsRoot()) {
        ASSERT_EQ(::chown(dir.Path().c_str(), OrdinaryUid(), OrdinaryGid()), 0);
        ASSERT_EQ(::chown(path.c_str(), OrdinaryUid(), OrdinaryGid()), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    int code = RunUnprivileged([&] {
        // The last argument carries the user's consent. The test before this one leaves it out for
        // a file of the same mode 0444 and is refused.
        WriteFileAtomic(path, "new\r\n", true);
        return 0;
    });
    if (code == NoOrdinaryUser)
        GTEST_SKIP() << "no ordinary user to run as";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(path), "new\r\n");
    EXPECT_EQ(ModeOf(path), 0444u);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.uc"});
}

namespace {

// Bytes handed out in pieces of the given sizes, each piece of its own letter.
class TPieces final : public TByteSource {
public:
    explicit TPieces(std::vector<size_t> Sizes) : FSizes(std::move(Sizes)) {}
    // The size has to equal the number of bytes WriteTo puts, since a writer may rely on it before
    // the first piece arrives.
    uint64_t Size() const override {
        uint64_t total = 0;
        for (size_t s : FSizes)
            total += s;
        return total;
    }
    // The letter comes from the piece's index, so a lost, doubled or swapped piece changes the
    // bytes. An empty piece still uses up its letter: sizes 0, 1, 5 give "b" and then "ccccc".
    // Each piece is a temporary string, so a sink may not keep a view of it after Put returns.
    void WriteTo(TByteSink& Sink) const override {
        for (size_t i = 0; i < FSizes.size(); ++i)
            Sink.Put(std::string(FSizes[i], char('a' + i % 26)));
    }
    // This builds the expected contents with the same letter rule as WriteTo, and the two must be
    // changed together.
    std::string Bytes() const {
        std::string all;
        for (size_t i = 0; i < FSizes.size(); ++i)
            all += std::string(FSizes[i], char('a' + i % 26));
        return all;
    }

private:
    std::vector<size_t> FSizes;
};

} // namespace

TEST(WriteFileAtomic, PiecesOfAnySizeArriveInOrder) {
    // Small pieces gather, a piece that overflows the buffer, one as large as it and one
    // larger go as they come; by a new file and in place (a file with a second name).
    const size_t mega = size_t(1) << 20;
    // The first pieces gather to 6 bytes, and mega - 3 more would make mega + 3, three too many
    // for one mebibyte. Empty pieces stand at the start and near the end. The total is 5 * mega +
    // 22 bytes.
    const TPieces pieces({0, 1, 5, mega - 3, 7, mega, 2, 3 * mega + 1, 0, 9});
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "by a new file");
        TTempDir dir;
        std::string path = dir.File("a.uc");
        // Six mebibytes of old text are more than the new total, so the save in place must also
        // shorten the file.
        WriteBytes(path, std::string(6 * mega, 'z'));
        if (inPlace)
            fs::create_hard_link(path, dir.Path() / "b.uc");
        // The inode tells the two ways apart: a file renamed over the old one exists beside it for
        // a while and so has another inode, while writing in place keeps it.
        ino_t before = StatOf(path).st_ino;
        WriteFileAtomic(path, pieces);
        EXPECT_EQ(ReadBytes(path), pieces.Bytes());
        EXPECT_EQ(StatOf(path).st_ino == before, inPlace);
    }
}

TEST(IsReadOnlyFile, WhatNobodyOrTheCallerMayNotWrite) {
    TTempDir dir;
    fs::permissions(dir.Path(), fs::perms(0755));
    // Mode 0464 lets only the group write. It is expected to count as writable even for an owner
    // whose own bits refuse it, because a write bit is set for somebody. A missing file is not
    // read-only either.
    const struct {
        const char* Name;
        int Mode; // -1 for no file
        bool ReadOnly;
    } cases[] = {
        {"rw.uc", 0644, false},    {"ro.uc", 0444, true},     {"none.uc", 0000, true},
        {"group.uc", 0464, false}, {"missing.uc", -1, false},
    };
    for (const auto& c : cases) {
        if (c.Mode < 0)
            continue;
        WriteBytes(dir.File(c.Name), "x");
        ASSERT_EQ(::chmod(dir.File(c.Name).c_str(), mode_t(c.Mode)), 0);
    }
    fs::create_symlink("ro.uc", dir.Path() / "link.uc");
    fs::create_directory(dir.Path() / "folder");
    // Counts the wrong answers, each comparison adding 0 or 1, so 0 means that all cases hold. The
    // link is judged by its target ro.uc, and a folder never counts as a read-only file.
    auto check = [&] {
        int wrong = 0;
        for (const auto& c : cases)
            wrong += IsReadOnlyFile(dir.File(c.Name)) != c.ReadOnly;
        wrong += !IsReadOnlyFile(dir.File("link.uc"));
        wrong += IsReadOnlyFile(dir.File("folder"));
        return wrong;
    };
    // The same for the file's owner, and for the superuser, who may write them all.
    EXPECT_EQ(check(), 0) << "as the test's user";
    // Files of the superuser's that only their owner may write are read-only to others.
    if (RunningAsRoot()) {
        // The file rw.uc has mode 0644 and belongs to root here, so the answer turns from false to
        // true with the user who asks.
        int code = RunUnprivileged([&] { return IsReadOnlyFile(dir.File("rw.uc")) ? 0 : 1; });
        EXPECT_EQ(code, 0) << "another's file is read-only to an ordinary user";
    }
}

TEST(WhyFileCannotGrow, TheSystemsReasonAndTheFileAsItWas) {
    TTempDir dir;
    std::string path = dir.File("job.pdf");
    // The 1000 bytes lie well below the limit of 4096 set later, so the file as it stands is
    // allowed and only the attempt to grow it can fail.
    WriteBytes(path, std::string(1000, 'p'));
    EXPECT_EQ(WhyFileCannotGrow(path), "");
    {
        TFileSizeLimit limit(4096);
        // EFBIG is the system's error for a write past the file size limit, and the function hands
        // back its text unchanged. An empty result means the file can grow.
        EXPECT_EQ(WhyFileCannotGrow(path), std::strerror(EFBIG));
    }
    EXPECT_EQ(WhyFileCannotGrow(dir.File("missing.pdf")), std::strerror(ENOENT));
    EXPECT_EQ(ReadBytes(path), std::string(1000, 'p')) << "the probe is cut off again";
}

TEST(NothingAt, OnlyANameThatLeadsNowhere) {
    TTempDir dir;
    WriteBytes(dir.File("a.uc"), "x");
    fs::create_symlink("gone.uc", dir.Path() / "dangling.uc");
    fs::create_symlink("loop2", dir.Path() / "loop1");
    fs::create_symlink("loop1", dir.Path() / "loop2");
    // Only names that lead to nothing count: a missing file, a link to one, a missing folder. A
    // link loop, a name of 300 bytes or a path through a plain file also fails to open, but for
    // another reason, so the answer there is false.
    const struct {
        std::string Name;
        bool Nothing;
    } cases[] = {
        {dir.File("missing.uc"), true},
        {dir.File("dangling.uc"), true},
        {dir.File("gone/a.uc"), true},
        {dir.File("a.uc"), false},
        {dir.Path().string(), false},
        {dir.File("loop1"), false},
        {dir.File(std::string(300, 'n')), false},
        {dir.File("a.uc/b.uc"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NothingAt(c.Name), c.Nothing) << c.Name;
}

TEST(WriteFileAtomic, ASpecialFileIsWrittenInPlace) {
    // A device cannot be replaced by a rename; its own write error comes through.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no full device";
    // The device /dev/full can be opened but refuses each write as if the disk were full, so the
    // error expected is one of writing, not of creating.
    EXPECT_THROW(WriteFileAtomic("/dev/full", "x"), EWriteError);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(WriteFileAtomic, ANamedPipeTakesTheBytesOfAReaderAndRefusesWithoutOne) {
    TTempDir dir;
    std::string pipe = dir.File("pipe.uc");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Nobody reads: the save fails at once instead of waiting for a reader for ever (the
    // alarm ends the test program should it wait all the same).
    ::alarm(60);
    // Opening a pipe for writing without waiting fails when no reader has it open, and this comes
    // through as a creation error.
    EXPECT_THROW(WriteFileAtomic(pipe, "x"), EFCreateError);
    // A reader takes what is written.
    int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    // With O_NONBLOCK the reading end opens at once although no writer exists yet. It must stay
    // open during the save, or the pipe would again have no reader.
    ASSERT_GE(reader, 0);
    EXPECT_NO_THROW(WriteFileAtomic(pipe, "class A;"));
    ::alarm(0);
    // The pipe buffers the 8 bytes of "class A;" after the writer has closed it, so one thread can
    // write first and read later. The zeroed array ends the string after them.
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 8);
    EXPECT_EQ(std::string(got), "class A;");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe));
}

// ---- where a rename would change the file, it is written in place ------------------------

namespace {

// The first case is the plain one that a rename may serve. Each of the others adds a circumstance
// in which a rename would fail or would change more than the text.
enum TSaveCase { scOwnFolder, scReadOnlyFolder, scHardLink, scOtherOwner, scOtherGroup };

struct TInPlaceCase {
    TSaveCase Case;
    const char* What;
    bool InPlace; // the same file written over, rather than a new one renamed over it
};

// A folder of the ordinary user's with a.uc in it, as the case needs them, so that the
// ordinary user may write the file.
void SetUpSave(const TTempDir& Dir, TSaveCase Case) {
    fs::permissions(Dir.Path(), fs::perms(0755));
    fs::path folder = Dir.Path() / "f";
    fs::create_directory(folder);
    std::string file = (folder / "a.uc").string();
    WriteBytes(file, "the old text, longer than the new\r\n");
    // Id 0 is the superuser. scOtherOwner takes both owner and group from it, while scOtherGroup
    // leaves the user as owner and changes the group alone.
    uid_t fileOwner = Case == scOtherOwner ? 0 : OrdinaryUid();
    gid_t fileGroup = Case == scOtherOwner || Case == scOtherGroup ? 0 : OrdinaryGid();
    if (RunningAsRoot()) {
        ASSERT_EQ(::chown(folder.c_str(), OrdinaryUid(), OrdinaryGid()), 0);
        ASSERT_EQ(::chown(file.c_str(), fileOwner, fileGroup), 0);
    }
    // The superuser's file needs 0666 so that the ordinary user may write it at all. In the other
    // cases the user is the owner, and 0664 is enough.
    ASSERT_EQ(::chmod(file.c_str(), Case == scOtherOwner ? 0666 : 0664), 0);
    if (Case == scHardLink)
        fs::create_hard_link(file, folder / "b.uc");
    // The folder is closed last, because with mode 0555 its owner could no longer create the files
    // in it.
    if (Case == scReadOnlyFolder)
        fs::permissions(folder, fs::perms(0555));
}

// Saves a.uc as the ordinary user and checks what became of it.
void CheckSave(const TInPlaceCase& C) {
    SCOPED_TRACE(C.What);
    TTempDir dir;
    SetUpSave(dir, C.Case);
    std::string file = dir.File("f/a.uc");
    // State and names are taken before the save, as the checks below compare the file with itself
    // rather than with fixed values.
    struct stat before = StatOf(file);
    std::vector<std::string> names = Names(dir.Path() / "f");
    int code = RunUnprivileged([&] {
        WriteFileAtomic(file, "new\r\n");
        return 0;
    });
    // The gtest macros for skipping and asserting return from this function only, so it must
    // return void, and the caller's loop goes on with the next case.
    if (code == NoOrdinaryUser)
        GTEST_SKIP() << "no ordinary user to run as: the superuser may write any folder";
    ASSERT_EQ(code, 0) << "the save failed";
    EXPECT_EQ(ReadBytes(file), "new\r\n");
    struct stat after = StatOf(file);
    EXPECT_EQ(after.st_ino == before.st_ino, C.InPlace) << "written in place";
    EXPECT_EQ(after.st_uid, before.st_uid) << "the owner stays";
    EXPECT_EQ(after.st_gid, before.st_gid) << "the group stays";
    EXPECT_EQ(after.st_mode, before.st_mode);
    // For the hard link case the count is 2. A rename would leave a.uc as a new file with a count
    // of 1 and b.uc with the old text.
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    EXPECT_EQ(Names(dir.Path() / "f"), names) << "no temporary file is left";
    if (C.Case == scHardLink) {
        EXPECT_EQ(ReadBytes(dir.File("f/b.uc")), "new\r\n") << "every name sees the new text";
    }
    // Entries of a folder with mode 0555 cannot be removed by an ordinary user, so the right to
    // write is given back before the temporary folder goes away.
    fs::permissions(dir.Path() / "f", fs::perms(0755));
}

} // namespace

TEST(WriteFileAtomic, ARenameReplacesTheFileOnlyWhereItChangesNothingElse) {
    const TInPlaceCase cases[] = {
        {scOwnFolder, "the user's file in the user's folder is replaced", false},
        {scReadOnlyFolder, "a folder the user may not write", true},
        {scHardLink, "a file with another name", true},
    };
    for (const TInPlaceCase& c : cases)
        CheckSave(c);
}

TEST(WriteFileAtomic, AFileOfAnotherOwnerOrGroupKeepsThem) {
    if (!RunningAsRoot())
        GTEST_SKIP() << "making a file of another owner needs the superuser";
    // An ordinary user cannot give a new file to another owner, or to a group they are not in, so
    // a replacement would lose what these cases check.
    const TInPlaceCase cases[] = {
        {scOtherOwner, "a file of the superuser's that all may write", true},
        {scOtherGroup, "a file in a group the user is not in", true},
    };
    for (const TInPlaceCase& c : cases)
        CheckSave(c);
}

TEST(WriteFileAtomic, InPlaceASaveTooBigForTheDiskLeavesTheOldFile) {
    // The new length is reserved before a byte is written over.
    TTempDir dir;
    std::string path = dir.File("a.uc");
    const std::string old = "class A;\r\n\tvar int X;\r\n";
    WriteBytes(path, old);
    // The second name forces the save in place, where no separate new file shields the old bytes
    // from a write that fails halfway.
    fs::create_hard_link(path, dir.Path() / "b.uc");
    {
        TFileSizeLimit limit(4096);
        EXPECT_THROW(WriteFileAtomic(path, std::string(64 * 1024, 'x')), EWriteError);
    }
    EXPECT_EQ(ReadBytes(path), old);
    // A count of 2 shows that a.uc and b.uc still name one file, so the failed save did not fall
    // back to replacing it.
    EXPECT_EQ(fs::hard_link_count(path), 2u);
}

TEST(SameFile, NamesOfOneFile) {
    TTempDir dir;
    WriteBytes(dir.File("a.uc"), "a");
    // The file other.uc holds the same byte as a.uc, so an answer based on contents would be wrong
    // here.
    WriteBytes(dir.File("other.uc"), "a");
    fs::create_symlink("a.uc", dir.Path() / "link.uc");
    fs::create_hard_link(dir.Path() / "a.uc", dir.Path() / "hard.uc");
    // The folder has to exist, because the system walks through it to resolve sub/../a.uc.
    fs::create_directory(dir.Path() / "sub");
    const struct {
        std::string B;
        bool Same;
    } cases[] = {
        {dir.File("a.uc"), true},      {dir.File("sub/../a.uc"), true},
        {dir.File("link.uc"), true},   {dir.File("hard.uc"), true},
        {dir.File("other.uc"), false}, {dir.File("missing.uc"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameFile(dir.File("a.uc"), c.B), c.Same) << c.B;
    // Equal names are not enough: where no file exists there is nothing to be the same, even for
    // one name given twice.
    EXPECT_FALSE(SameFile(dir.File("missing.uc"), dir.File("missing.uc")));
}

TEST(FileNames, OnlyTheSlashSeparatesFolders) {
    // The folder keeps its closing slash, so folder and name joined give the path back: "/src/"
    // and "Actor.uc". A backslash, written doubled in the source, is an ordinary character of a
    // name, and bytes above 127 pass through unchanged.
    const struct {
        const char* Path;
        const char* Name;
        const char* Folder;
    } cases[] = {
        {"/src/Actor.uc", "Actor.uc", "/src/"},
        {"/src/a\\b.uc", "a\\b.uc", "/src/"},
        {"a\\b.uc", "a\\b.uc", ""},
        {"/src/W\xC3\xA4rme.uc", "W\xC3\xA4rme.uc", "/src/"},
        {"/x\\y/z", "z", "/x\\y/"},
        {"/", "", "/"},
        {"plain", "plain", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFileName(c.Path), c.Name) << c.Path;
        EXPECT_EQ(ExtractFilePath(c.Path), c.Folder) << c.Path;
    }
}
