#include "platform/FileUtils.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/Recovery.h"
#include "platform/SysUtils.h"

namespace {

// As many links as the system itself follows before it calls the chain a loop.
constexpr int MaxLinks = 40;

std::string FileMessage(const char* What, const std::string& FileName, int Error) {
    return std::string(What) + " \"" + FileName + "\". " + std::strerror(Error);
}

[[noreturn]] void CreateFailed(const std::string& FileName, int Error) {
    throw EFCreateError(FileMessage("Cannot create file", FileName, Error));
}

[[noreturn]] void WriteFailed(const std::string& FileName, int Error) {
    throw EWriteError(FileMessage("Cannot write file", FileName, Error));
}

std::string DirectoryOf(const std::string& Path) {
    size_t slash = Path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : Path.substr(0, slash);
}

std::string NameOf(const std::string& Path) {
    size_t slash = Path.rfind('/');
    return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

// What the hidden temporary files of a save of Target start with. Only a part of a long
// name, so that the temporary one stays within the system's limit.
std::string TemporaryPrefix(const std::string& Target) {
    return "." + NameOf(Target).substr(0, 64) + ".";
}

// A name no other file in the folder has yet, different for every call: ".NAME.PID-X.tmp",
// so that a later save can tell whether the process that made it is gone.
std::string TemporaryName(const std::string& Target, unsigned Attempt) {
    static unsigned counter = 0;
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::string dir = DirectoryOf(Target);
    return (dir == "/" ? "" : dir) + "/" + TemporaryPrefix(Target) +
           Format("%d-%llx%x%x", int(::getpid()), (unsigned long long)ticks, ++counter, Attempt) +
           ".tmp";
}

// The process that made a temporary file named as TemporaryName names them, or 0 when the
// name is no such name.
int TemporaryOwner(const std::string& Name, const std::string& Prefix) {
    if (!Name.starts_with(Prefix) || !Name.ends_with(".tmp"))
        return 0;
    std::string rest = Name.substr(Prefix.size(), Name.size() - Prefix.size() - 4);
    size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash ||
        rest.find_first_not_of("0123456789abcdef", dash + 1) != std::string::npos)
        return 0;
    return std::atoi(rest.substr(0, dash).c_str());
}

bool ProcessGone(int Pid) {
    return Pid > 0 && ::kill(Pid, 0) != 0 && errno == ESRCH;
}

// The extended attributes of a file, ACLs among them (their names and values).
struct TAttribute {
    std::string Name;
    std::string Value;
};

// Reads them all; false when the list cannot be read (a file system without them has none).
bool ReadAttributes(const std::string& Path, std::vector<TAttribute>& Attributes) {
    ssize_t size = ::listxattr(Path.c_str(), nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP;
    std::string names(size_t(size), '\0');
    size = ::listxattr(Path.c_str(), names.data(), names.size());
    if (size < 0)
        return false;
    names.resize(size_t(size));
    for (size_t at = 0; at < names.size();) {
        std::string name = names.c_str() + at;
        at += name.size() + 1;
        ssize_t length = ::getxattr(Path.c_str(), name.c_str(), nullptr, 0);
        if (length < 0)
            return false;
        std::string value(size_t(length), '\0');
        length = ::getxattr(Path.c_str(), name.c_str(), value.data(), value.size());
        if (length < 0)
            return false;
        value.resize(size_t(length));
        Attributes.push_back({name, value});
    }
    return true;
}

void WriteAll(int Fd, std::string_view Bytes, const std::string& FileName) {
    const char* p = Bytes.data();
    size_t left = Bytes.size();
    while (left > 0) {
        ssize_t n = ::write(Fd, p, left < (1u << 30) ? left : (1u << 30));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            WriteFailed(FileName, errno);
        if (n == 0)
            WriteFailed(FileName, ENOSPC);
        p += n;
        left -= size_t(n);
    }
}

// A source's bytes on their way into a file, a megabyte per write; a piece as large as the
// buffer goes straight to the file.
class TFileSink final : public TByteSink {
public:
    static constexpr size_t BufferSize = size_t(1) << 20;

    TFileSink(int Fd, const std::string& FileName)
        : TFileSink(std::make_unique<char[]>(BufferSize), Fd, FileName) {}

    // Everything still buffered goes to the file; the count of bytes written.
    uint64_t Finish() {
        Flush();
        return FWritten;
    }

protected:
    void Overflow(std::string_view Bytes) override {
        Flush();
        if (Bytes.size() < Room()) {
            Put(Bytes);
            return;
        }
        WriteAll(FFd, Bytes, FFileName);
        FWritten += Bytes.size();
        StartWriteBack();
    }

private:
    TFileSink(std::unique_ptr<char[]> Buffer, int Fd, const std::string& FileName)
        : TByteSink(Buffer.get(), BufferSize), FBuffer(std::move(Buffer)), FFd(Fd),
          FFileName(FileName) {}
    void Flush() {
        std::string_view bytes = Buffered();
        WriteAll(FFd, bytes, FFileName);
        FWritten += bytes.size();
        Drain();
        StartWriteBack();
    }
    // The disk starts on what is written while the rest is made, so that the flush at the
    // end waits for little more than the last stretch. Only a hint: files that take none
    // (pipes) are written all the same.
    void StartWriteBack() {
        constexpr uint64_t Stretch = uint64_t(8) << 20;
        if (FWritten - FStarted < Stretch)
            return;
        (void)::sync_file_range(FFd, off64_t(FStarted), off64_t(FWritten - FStarted),
                                SYNC_FILE_RANGE_WRITE);
        FStarted = FWritten;
    }

    std::unique_ptr<char[]> FBuffer;
    int FFd;
    const std::string& FFileName;
    uint64_t FWritten = 0;
    uint64_t FStarted = 0;
};

// Writes the whole of Source into Fd; the count of bytes it gave.
uint64_t WriteSource(int Fd, const TByteSource& Source, const std::string& FileName) {
    TFileSink sink(Fd, FileName);
    Source.WriteTo(sink);
    return sink.Finish();
}

// Bytes held in one piece.
class TViewSource final : public TByteSource {
public:
    explicit TViewSource(std::string_view Bytes) : FBytes(Bytes) {}
    uint64_t Size() const override { return FBytes.size(); }
    void WriteTo(TByteSink& Sink) const override { Sink.Put(FBytes); }

private:
    std::string_view FBytes;
};

// A rename or removal is on the disk once its folder is.
void SyncFolderOf(const std::string& Path) {
    int dir = ::open(DirectoryOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    (void)::fsync(dir);
    ::close(dir);
}

// An open file, closed when it goes; Close reports what closing found.
class TFileHandle {
public:
    TFileHandle(const std::string& Path, int Flags, const std::string& FileName, mode_t Mode = 0) {
        do {
            FFd = ::open(Path.c_str(), Flags | O_CLOEXEC, Mode);
        } while (FFd < 0 && errno == EINTR);
        if (FFd < 0)
            CreateFailed(FileName, errno);
    }
    ~TFileHandle() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    int Fd() const { return FFd; }
    void Close(const std::string& FileName) {
        int fd = FFd;
        FFd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            WriteFailed(FileName, errno);
    }

private:
    int FFd = -1;
};

// Special files (devices, pipes) cannot be replaced; they are written where they are. A pipe
// nobody reads is refused rather than waited on for ever; once open, writes may wait.
void WriteSpecialFile(const std::string& Target, const TByteSource& Source,
                      const std::string& FileName) {
    TFileHandle file(Target, O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY, FileName);
    int flags = ::fcntl(file.Fd(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Fd(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        WriteFailed(FileName, errno);
    WriteSource(file.Fd(), Source, FileName);
    file.Close(FileName);
}

// Room for Length bytes, so that writing them cannot run out of space. A file system that
// cannot reserve space takes the write unprepared. On failure the old length comes back.
void ReserveLength(int Fd, off_t OldLength, off_t Length, const std::string& FileName) {
    if (Length <= OldLength)
        return;
    int result;
    do {
        result = ::fallocate(Fd, 0, 0, Length);
    } while (result != 0 && errno == EINTR);
    if (result == 0 || errno == EOPNOTSUPP || errno == ENOSYS)
        return;
    int error = errno;
    (void)::ftruncate(Fd, OldLength);
    WriteFailed(FileName, error);
}

// The file's bytes written over with the new ones: its new length is reserved first, then
// the bytes go, the file is cut to length and flushed.
void WriteOver(const std::string& Target, const struct stat& Old, const TByteSource& Source,
               const std::string& FileName) {
    TFileHandle file(Target, O_WRONLY, FileName);
    ReserveLength(file.Fd(), Old.st_size, off_t(Source.Size()), FileName);
    auto length = off_t(WriteSource(file.Fd(), Source, FileName));
    if (::ftruncate(file.Fd(), length) != 0)
        WriteFailed(FileName, errno);
    if (::fsync(file.Fd()) != 0)
        WriteFailed(FileName, errno);
    file.Close(FileName);
}

// The whole new file kept in the recovery folder while a save writes over the file, so that a
// save cut short leaves the new text whole for the next start. Removed once the file holds it.
class TSaveBackup {
public:
    TSaveBackup(const std::string& FileName, const TByteSource& Source) {
        TRecoveryCopy copy;
        copy.CopyFile = NewRecoveryFileName(rkSaving);
        copy.Kind = rkSaving;
        copy.Path = RecoveryPathOf(FileName);
        copy.Time = int64_t(std::time(nullptr));
        copy.Owner = CurrentOwner();
        std::string temporary = copy.CopyFile + ".tmp";
        {
            TFileHandle file(temporary, O_WRONLY | O_CREAT | O_TRUNC, temporary, 0600);
            try {
                WriteAll(file.Fd(), RecoveryCopyHeader(copy, Source.Size()), temporary);
                WriteSource(file.Fd(), Source, temporary);
                if (::fsync(file.Fd()) != 0)
                    WriteFailed(temporary, errno);
                file.Close(temporary);
            } catch (...) {
                ::unlink(temporary.c_str());
                throw;
            }
        }
        if (::rename(temporary.c_str(), copy.CopyFile.c_str()) != 0) {
            int error = errno;
            ::unlink(temporary.c_str());
            CreateFailed(copy.CopyFile, error);
        }
        FName = copy.CopyFile;
        SyncFolderOf(FName);
    }
    // The file holds the new text, flushed: the backup has done its work. A save that fails
    // before keeps it, since the file may hold a part.
    void Done() { ::unlink(FName.c_str()); }

private:
    std::string FName;
};

// A regular file written where it is: the same file, with its names, owner and group. The
// new bytes are kept whole beside the recovery copies first.
void WriteInPlace(const std::string& Target, const struct stat& Old, const TByteSource& Source,
                  const std::string& FileName) {
    TSaveBackup backup(FileName, Source);
    WriteOver(Target, Old, Source, FileName);
    backup.Done();
}

// A rename puts a new file in the old one's place: the folder must take new names, and the
// old file must have no other name that would keep the old text.
bool MayRename(const std::string& Target, const struct stat& Old) {
    if (Old.st_nlink > 1)
        return false;
    return ::faccessat(AT_FDCWD, DirectoryOf(Target).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The new file on its way to replacing the old one; removed unless Commit succeeds.
class TReplacement {
public:
    TReplacement(const std::string& Target, const struct stat* Old, const std::string& FileName)
        : FTarget(Target), FFileName(FileName) {
        // A new file gets the permissions the umask allows; a replacement starts private
        // and receives the old file's permissions below.
        mode_t mode = Old ? 0600 : 0666;
        for (unsigned attempt = 0; FFd < 0; ++attempt) {
            FName = TemporaryName(Target, attempt);
            FFd = ::open(FName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (FFd < 0 && errno != EEXIST && errno != EINTR)
                CreateFailed(FileName, errno);
            if (attempt > 100)
                CreateFailed(FileName, EEXIST);
        }
        if (Old)
            FKeepsOwner = KeepPermissions(*Old) && KeepAttributes(Target);
    }
    ~TReplacement() {
        if (FFd >= 0)
            ::close(FFd);
        if (!FCommitted)
            ::unlink(FName.c_str());
    }
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;

    // False when the new file could not take the old one's owner and group, or its extended
    // attributes and ACLs: putting it in the old one's place would give the file away, or
    // lose what it carried.
    bool KeepsOwner() const { return FKeepsOwner; }

    void Write(const TByteSource& Source) { WriteSource(FFd, Source, FFileName); }

    // Flushes the bytes to the disk and puts the new file in the old one's place.
    void Commit() {
        if (::fsync(FFd) != 0)
            WriteFailed(FFileName, errno);
        int fd = FFd;
        FFd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            WriteFailed(FFileName, errno);
        if (::rename(FName.c_str(), FTarget.c_str()) != 0)
            CreateFailed(FFileName, errno);
        FCommitted = true;
        SyncFolder();
    }

private:
    // The owner and group first (changing them may clear set-id bits), then the mode. A
    // mode the file system cannot keep (FAT) does not stop the save.
    bool KeepPermissions(const struct stat& Old) {
        struct stat now;
        bool kept = ::fstat(FFd, &now) == 0 && now.st_uid == Old.st_uid && now.st_gid == Old.st_gid;
        if (!kept)
            kept = ::fchown(FFd, Old.st_uid, Old.st_gid) == 0;
        (void)::fchmod(FFd, Old.st_mode & 07777);
        return kept;
    }
    // Every extended attribute of the old file, its ACLs included (after the mode, which
    // would change an ACL's mask).
    bool KeepAttributes(const std::string& Target) {
        std::vector<TAttribute> attributes;
        if (!ReadAttributes(Target, attributes))
            return false;
        for (const TAttribute& a : attributes)
            if (::fsetxattr(FFd, a.Name.c_str(), a.Value.data(), a.Value.size(), 0) != 0)
                return false;
        return true;
    }
    // The rename is on the disk once the folder is; the file is whole either way.
    void SyncFolder() { SyncFolderOf(FTarget); }

    std::string FTarget;
    std::string FFileName;
    std::string FName;
    int FFd = -1;
    bool FCommitted = false;
    bool FKeepsOwner = true;
};

// The error a write past the end of the file Fd gets, 0 for none. More than a block is
// written, so that the room left in the file's last block cannot take it; it goes again.
int ProbeGrowth(int Fd) {
    struct stat st;
    if (::fstat(Fd, &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return 0;
    const std::string probe(64 * 1024, '\0');
    int error = 0;
    // A write that fills the room left comes back short; the one after it says why.
    for (size_t done = 0; done < probe.size() && error == 0;) {
        ssize_t n =
            ::pwrite(Fd, probe.data() + done, probe.size() - done, st.st_size + off_t(done));
        if (n < 0 && errno != EINTR)
            error = errno;
        done += n > 0 ? size_t(n) : 0;
        if (n == 0)
            error = ENOSPC;
    }
    if (error == 0 && ::fsync(Fd) != 0)
        error = errno;
    (void)::ftruncate(Fd, st.st_size);
    return error;
}

} // namespace

std::string ResolveSymlinks(const std::string& FileName) {
    std::string path = FileName;
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string link(size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            throw EFOpenError(FileMessage("Cannot open file", FileName, errno));
        link.resize(size_t(n));
        path = (!link.empty() && link[0] == '/') ? link : DirectoryOf(path) + "/" + link;
    }
    throw EFOpenError(FileMessage("Cannot open file", FileName, ELOOP));
}

std::string WhyFileCannotGrow(const std::string& FileName) {
    int fd = ::open(FileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    int error = ProbeGrowth(fd);
    ::close(fd);
    return error ? std::strerror(error) : "";
}

bool NothingAt(const std::string& FileName) {
    struct stat st;
    return ::stat(FileName.c_str(), &st) != 0 && errno == ENOENT;
}

bool SameFile(const std::string& A, const std::string& B) {
    struct stat a, b;
    return ::stat(A.c_str(), &a) == 0 && ::stat(B.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

void RemoveStaleSaveFiles(const std::string& FileName) {
    std::string target;
    try {
        target = ResolveSymlinks(FileName);
    } catch (const std::exception&) {
        return;
    }
    std::string folder = DirectoryOf(target);
    std::string prefix = TemporaryPrefix(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir))
        if (ProcessGone(TemporaryOwner(entry->d_name, prefix)))
            stale.push_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : stale)
        ::unlinkat(AT_FDCWD, (folder + "/" + name).c_str(), 0);
}

void WriteFileAtomic(const std::string& FileName, const TByteSource& Source, bool ReplaceReadOnly) {
    // What a save of this file that was killed left behind goes first.
    RemoveStaleSaveFiles(FileName);
    // The file that is really replaced: the end of a chain of links.
    std::string target = ResolveSymlinks(FileName);
    // What stands there now.
    struct stat old;
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        CreateFailed(FileName, EISDIR);
    if (exists && !S_ISREG(old.st_mode)) {
        WriteSpecialFile(target, Source, FileName);
        return;
    }
    // The rename needs only the folder's rights; a file we may not write stays protected
    // unless the user said to replace it.
    if (exists && !ReplaceReadOnly && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        CreateFailed(FileName, errno);
    if (exists && !MayRename(target, old)) {
        WriteInPlace(target, old, Source, FileName);
        return;
    }
    // A new file beside it, written, flushed and renamed over it, unless it cannot be the
    // old file's owner's.
    {
        TReplacement replacement(target, exists ? &old : nullptr, FileName);
        if (replacement.KeepsOwner()) {
            replacement.Write(Source);
            replacement.Commit();
            return;
        }
    }
    WriteInPlace(target, old, Source, FileName);
}

void WriteFileAtomic(const std::string& FileName, std::string_view Bytes, bool ReplaceReadOnly) {
    WriteFileAtomic(FileName, TViewSource(Bytes), ReplaceReadOnly);
}

bool IsReadOnlyFile(const std::string& FileName) {
    std::string target = ResolveSymlinks(FileName);
    struct stat st;
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0;
}
