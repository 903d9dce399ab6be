/*
 * Stores recovery copies as single files, each a text header followed by the raw bytes of the
 * text. WriteRecoveryCopy builds the header with RecoveryCopyHeader, and ReadRecoveryCopy takes it
 * apart again with ParseHeader, so the two must agree on field names and order. Listing reads the
 * headers alone and drops what does not parse or has the wrong size. The owner stored in a copy, a
 * process number with its start time, lets OwnerRunning tell whether the writer is still alive.
 * File names come from NewRecoveryFileName, whose suffix is what the listing looks for.
 */
#include "platform/Recovery.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SysUtils.h"

namespace {

const char Magic[] = "Tarvo recovery copy 1\n";
// Indexed by TRecoveryKind, so the order must follow the enum. The names are stored in the copies,
// and ParseHeader turns a name's position back into the kind.
const char* const KindNames[] = {"unsaved", "saving"};
const char CopySuffix[] = ".copy";

std::string FileMessage(const char* What, const std::string& FileName, int Error) {
    return std::string(What) + " \"" + FileName + "\". " + std::strerror(Error);
}

// A private folder: made when missing, and kept private when it is there.
std::string MakeFolder(const std::string& Path) {
    if (::mkdir(Path.c_str(), 0700) != 0 && errno != EEXIST)
        throw EFCreateError(FileMessage("Cannot create folder", Path, errno));
    // EEXIST is also what mkdir reports for a plain file of that name, so the type is checked
    // here. A link to a folder passes, since stat follows it.
    struct stat st;
    if (::stat(Path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw EFCreateError(FileMessage("Cannot create folder", Path, ENOTDIR));
    return Path;
}

// The folders down to Path, each made as mkdir -p would; only the last is made private.
void MakeParents(const std::string& Path) {
    // The search starts at 1 to skip the root slash, and the last part has no slash after it, so
    // it is left to MakeFolder. "/home/u/tarvo" makes "/home" and "/home/u" here.
    for (size_t slash = Path.find('/', 1); slash != std::string::npos;
         slash = Path.find('/', slash + 1)) {
        std::string part = Path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            throw EFCreateError(FileMessage("Cannot create folder", part, errno));
    }
}

// Field 22 of /proc/PID/stat: when the process started, in ticks since the boot. The name
// field may hold spaces and parentheses, so the count starts after its last ')'.
uint64_t ProcessStart(int Pid) {
    std::ifstream in("/proc/" + std::to_string(Pid) + "/stat");
    std::string line;
    // 0 stands for an unknown start time; OwnerRunning relies on that.
    if (!std::getline(in, line))
        return 0;
    size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Skips the parenthesis and the space after it, so the first field read is number 3, which is
    // why the count begins there.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22)
            return std::strtoull(field.c_str(), nullptr, 10);
    return 0;
}

void WriteAll(int Fd, std::string_view Bytes, const std::string& Name) {
    // A single write may take only part of the bytes, so the rest is offered again until none is
    // left. A write that takes nothing is reported as a full disk, as repeating it could loop for
    // ever.
    while (!Bytes.empty()) {
        ssize_t n = ::write(Fd, Bytes.data(), Bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EWriteError(FileMessage("Cannot write file", Name, n < 0 ? errno : ENOSPC));
        Bytes.remove_prefix(size_t(n));
    }
}

} // namespace

std::string RecoveryCopyHeader(const TRecoveryCopy& Copy, uint64_t Length) {
    // The path goes in with its size in bytes ahead of it, because a file name may itself contain
    // line breaks: a slash, "a", a line break and "b" are stored under "path 4". Length counts the
    // text alone, and the empty line at the end marks where the text begins.
    return std::string(Magic) + "kind " + KindNames[Copy.Kind] + "\npath " +
           std::to_string(Copy.Path.size()) + "\n" + Copy.Path + "\ntime " +
           std::to_string(Copy.Time) + "\ncodepage " + std::to_string(Copy.CodePage) + "\nformat " +
           std::to_string(Copy.Format) + "\nowner " + std::to_string(Copy.Owner.Pid) + " " +
           std::to_string(Copy.Owner.Start) + "\nlength " + std::to_string(Length) + "\n\n";
}

namespace {

// Reads "NAME VALUE\n" at Pos; false when the bytes there are not that.
bool ReadField(std::string_view Bytes, size_t& Pos, const char* Name, std::string& Value) {
    std::string prefix = std::string(Name) + " ";
    if (Bytes.substr(Pos, prefix.size()) != prefix)
        return false;
    size_t end = Bytes.find('\n', Pos);
    if (end == std::string_view::npos)
        return false;
    Value = std::string(Bytes.substr(Pos + prefix.size(), end - Pos - prefix.size()));
    // Pos moves past the line only on success, so the fields must be read in the order they were
    // written.
    Pos = end + 1;
    return true;
}

bool ReadNumber(std::string_view Bytes, size_t& Pos, const char* Name, int64_t& Value) {
    std::string text;
    if (!ReadField(Bytes, Pos, Name, text) || text.empty())
        return false;
    char* end = nullptr;
    Value = std::strtoll(text.c_str(), &end, 10);
    // The number must fill the whole field: "12" is accepted and "12x" is not.
    return *end == '\0';
}

bool ParseHeader(std::string_view Bytes, TRecoveryCopy& Copy, size_t& BodyAt, size_t& Length) {
    // The array's size includes its terminating zero, which is not in the file.
    size_t pos = sizeof Magic - 1;
    if (Bytes.substr(0, pos) != Magic)
        return false;
    std::string kind, owner;
    int64_t pathLength = 0, codePage = 0, format = 0, length = 0;
    if (!ReadField(Bytes, pos, "kind", kind) || !ReadNumber(Bytes, pos, "path", pathLength))
        return false;
    // The size is checked first, so that the byte after the path can be looked at; it has to be
    // the line break the writer put there.
    if (pathLength < 0 || Bytes.size() < pos + size_t(pathLength) + 1 ||
        Bytes[pos + size_t(pathLength)] != '\n')
        return false;
    Copy.Path = std::string(Bytes.substr(pos, size_t(pathLength)));
    pos += size_t(pathLength) + 1;
    // Copy is filled in along the way and may be half set when a later field fails, so callers
    // should pass a scratch object.
    if (!ReadNumber(Bytes, pos, "time", Copy.Time) ||
        !ReadNumber(Bytes, pos, "codepage", codePage) ||
        !ReadNumber(Bytes, pos, "format", format) || !ReadField(Bytes, pos, "owner", owner) ||
        !ReadNumber(Bytes, pos, "length", length) || Bytes.substr(pos, 1) != "\n")
        return false;
    auto kindAt = std::find(std::begin(KindNames), std::end(KindNames), kind);
    if (kindAt == std::end(KindNames) || length < 0)
        return false;
    Copy.Kind = TRecoveryKind(kindAt - std::begin(KindNames));
    Copy.CodePage = int(codePage);
    Copy.Format = int(format);
    std::istringstream ownerFields(owner);
    if (!(ownerFields >> Copy.Owner.Pid >> Copy.Owner.Start))
        return false;
    BodyAt = pos + 1;
    Length = size_t(length);
    return true;
}

std::string ReadFileBytes(const std::string& Name, size_t Limit) {
    std::ifstream in(Name, std::ios::binary);
    std::string bytes;
    if (!in)
        return bytes;
    bytes.resize(Limit);
    in.read(bytes.data(), std::streamsize(Limit));
    // Cuts the buffer to what was really read, as the file may be shorter than Limit. A file that
    // cannot be opened gives an empty string, which then fails the header check.
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

} // namespace

std::string StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    // Only an absolute path counts, as the desktop's rules say.
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] == '/' ? home : "/tmp") + "/.local/state";
    }
    std::string folder = base + "/tarvo";
    MakeParents(folder);
    return MakeFolder(folder);
}

std::string RecoveryFolder() {
    return MakeFolder(StateFolder() + "/recovery");
}

TRecoveryOwner CurrentOwner() {
    // Looked up once, as neither number changes while the process runs.
    static const TRecoveryOwner owner{int(::getpid()), ProcessStart(int(::getpid()))};
    return owner;
}

bool OwnerRunning(const TRecoveryOwner& Owner) {
    if (Owner.Pid <= 0)
        return false;
    // Signal 0 sends nothing and only tests for the process. Any error but ESRCH, such as a lack
    // of permission, still means that it exists.
    if (::kill(Owner.Pid, 0) != 0 && errno == ESRCH)
        return false;
    // Another process under the same number started at another time.
    uint64_t start = ProcessStart(Owner.Pid);
    // When either start time is unknown, the process number alone decides and the owner counts as
    // running. With both known, a copy from process 500 started at 9000 is not owned by a process
    // 500 started at 12000.
    return start == 0 || Owner.Start == 0 || start == Owner.Start;
}

std::string NewRecoveryFileName(TRecoveryKind Kind) {
    static std::mt19937_64 random(
        std::random_device{}() ^
        uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return RecoveryFolder() + "/" + KindNames[Kind] + "-" + std::to_string(::getpid()) + "-" +
           Format("%016llx", (unsigned long long)random()) + CopySuffix;
}

void WriteRecoveryCopy(const TRecoveryCopy& Copy, std::string_view Text) {
    WriteRecoveryCopy(Copy, std::vector<std::string_view>{Text});
}

void WriteRecoveryCopy(const TRecoveryCopy& Copy, const std::vector<std::string_view>& Text) {
    size_t length = 0;
    for (std::string_view part : Text)
        length += part.size();
    // Lies in the same folder, so the rename stays within one file system. A leftover ends in
    // ".copy.tmp", which ListRecoveryCopies passes over.
    std::string temporary = Copy.CopyFile + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EFCreateError(FileMessage("Cannot create file", temporary, errno));
    try {
        WriteAll(fd, RecoveryCopyHeader(Copy, length), temporary);
        for (std::string_view part : Text)
            WriteAll(fd, part, temporary);
        // Flushed before the rename, or a crash could leave the final name on a file whose bytes
        // never reached the disk.
        if (::fsync(fd) != 0)
            throw EWriteError(FileMessage("Cannot write file", temporary, errno));
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(temporary.c_str(), Copy.CopyFile.c_str()) != 0) {
        // Kept aside because unlink may overwrite errno.
        int error = errno;
        ::unlink(temporary.c_str());
        throw EFCreateError(FileMessage("Cannot create file", Copy.CopyFile, error));
    }
}

bool ReadRecoveryCopy(const std::string& CopyFile, TRecoveryCopy& Copy, bool WithText) {
    // The header is small; the path in it may be long.
    std::string head = ReadFileBytes(CopyFile, 64 * 1024);
    TRecoveryCopy copy;
    size_t bodyAt = 0, length = 0;
    if (!ParseHeader(head, copy, bodyAt, length))
        return false;
    struct stat st;
    // The size must match exactly, so a file cut short or grown is refused: a 150-byte header
    // announcing 1000 bytes needs a file of 1150.
    if (::stat(CopyFile.c_str(), &st) != 0 || uint64_t(st.st_size) != bodyAt + length)
        return false;
    copy.CopyFile = CopyFile;
    if (WithText) {
        std::string all = ReadFileBytes(CopyFile, bodyAt + length);
        // The file may have changed since its size was taken.
        if (all.size() != bodyAt + length)
            return false;
        copy.Text = all.substr(bodyAt);
    }
    // The caller's object is assigned only here, so it stays as it was whenever false is returned.
    Copy = std::move(copy);
    return true;
}

std::vector<TRecoveryCopy> ListRecoveryCopies() {
    std::vector<TRecoveryCopy> copies;
    std::string folder;
    try {
        folder = RecoveryFolder();
    } catch (const std::exception&) {
        // No folder means no copies to offer, so the caller gets an empty list instead of the
        // exception.
        return copies;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return copies;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() <= sizeof CopySuffix - 1 || !name.ends_with(CopySuffix))
            continue;
        TRecoveryCopy copy;
        if (ReadRecoveryCopy(folder + "/" + name, copy, false))
            copies.push_back(std::move(copy));
    }
    ::closedir(dir);
    std::sort(copies.begin(), copies.end(),
              [](const TRecoveryCopy& A, const TRecoveryCopy& B) { return A.Time > B.Time; });
    return copies;
}

void RemoveRecoveryCopy(const std::string& CopyFile) {
    if (!CopyFile.empty())
        ::unlink(CopyFile.c_str());
}

std::string RecoveryPathOf(const std::string& FileName) {
    // An empty name stays empty, since that is how a copy marks an untitled document.
    if (FileName.empty() || FileName[0] == '/')
        return FileName;
    std::string dir = GetCurrentDir();
    // In "/w" the name "a.txt" becomes "/w/a.txt"; in "/" no second slash is added.
    return (dir.ends_with('/') ? dir : dir + "/") + FileName;
}
