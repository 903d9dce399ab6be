// Replacing a file in one step: permissions, links, and failures that leave the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/FileUtils.h"
#include "platform/SysUtils.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& Path, const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary) << Bytes;
}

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
    std::sort(names.begin(), names.end());
    return names;
}

// Runs Body in a child process without the rights of the superuser (who may write any
// file), and returns its exit code.
int RunUnprivileged(const std::function<int()>& Body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(Body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

} // namespace

TEST(WriteFileAtomic, ReplacesTheFileAndKeepsItsPermissions) {
    TTempDir dir;
    std::string path = dir.File("a.uc");
    WriteBytes(path, "old text that is longer than the new one\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    WriteFileAtomic(path, "new\r\n");
    EXPECT_EQ(ReadBytes(path), "new\r\n");
    EXPECT_EQ(ModeOf(path), mode_t(0640));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.uc"}) << "no temporary file is left";
}

TEST(WriteFileAtomic, ANewFileGetsWhatTheUmaskAllows) {
    TTempDir dir;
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
    fs::create_symlink("made.uc", dir.Path() / "link.uc");
    WriteFileAtomic(dir.File("link.uc"), "x\r\n");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.uc"));
    EXPECT_EQ(ReadBytes(dir.File("made.uc")), "x\r\n");
}

TEST(WriteFileAtomic, ALinkLoopIsAnError) {
    TTempDir dir;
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
        TFileSizeLimit limit(4096);
        try {
            WriteFileAtomic(path, big);
            ADD_FAILURE() << "the write went through";
        } catch (const EWriteError& e) {
            EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
        }
    }
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.uc"});
}

TEST(WriteFileAtomic, AFolderOrAMissingFolderIsNoPlaceToSave) {
    TTempDir dir;
    fs::create_directory(dir.Path() / "folder.uc");
    EXPECT_THROW(WriteFileAtomic(dir.File("folder.uc"), "x"), EFCreateError);
    EXPECT_TRUE(fs::is_directory(dir.Path() / "folder.uc"));
    EXPECT_THROW(WriteFileAtomic(dir.File("gone/a.uc"), "x"), EFCreateError);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"folder.uc"});
}

TEST(WriteFileAtomic, ANameAsLongAsTheSystemAllowsCanBeSaved) {
    TTempDir dir;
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
    EXPECT_EQ(code, 0) << "1: replaced, 2: message without the name";
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.uc"});
}

TEST(WriteFileAtomic, ASpecialFileIsWrittenInPlace) {
    // A device cannot be replaced by a rename; its own write error comes through.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no full device";
    EXPECT_THROW(WriteFileAtomic("/dev/full", "x"), EWriteError);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}
