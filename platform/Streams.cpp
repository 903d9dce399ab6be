#include "platform/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/ParallelParts.h"

// ---- TStream ----

int64_t TStream::Size() {
    int64_t position = Seek(0, soCurrent);
    int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
    if (Count > 0 && Read(Buffer, Count) != Count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
    if (Count > 0 && Write(Buffer, Count) != Count)
        throw EWriteError("Stream write error");
}

namespace {

// Reads from the stream's position to its end into a buffer that Resize(n) sizes and Data()
// gives: straight in at the expected size, then on in chunks in case the stream holds more
// than it claimed (a file growing under us), the buffer growing by half when it is full.
// The buffer ends at the bytes read.
template <typename TResize, typename TData>
void ReadRest(TStream& Stream, TResize&& Resize, TData&& Data) {
    int64_t expected = std::max<int64_t>(0, Stream.Size() - Stream.Position());
    Resize(size_t(expected));
    int64_t size = expected > 0 ? std::max<int64_t>(0, Stream.ReadLarge(Data(), expected)) : 0;
    int64_t capacity = expected;
    if (size == expected) {
        char chunk[65536];
        for (int64_t n; (n = Stream.Read(chunk, sizeof chunk)) > 0; size += n) {
            if (size + n > capacity) {
                capacity = std::max(size + n, capacity + capacity / 2);
                Resize(size_t(capacity));
            }
            std::memcpy(Data() + size, chunk, size_t(n));
        }
    }
    if (size != capacity)
        Resize(size_t(size));
}

} // namespace

std::string TStream::ReadAll() {
    std::string result;
    ReadRest(
        *this, [&](size_t N) { result.resize(N); }, [&] { return result.data(); });
    return result;
}

TTextBlock TStream::ReadBlock() {
    TTextBlock result;
    ReadRest(
        *this, [&](size_t N) { result.Resize(N); }, [&] { return result.Data(); });
    return result;
}

// ---- TFileStream ----

namespace {

std::string SystemReason(int Error) {
    return std::strerror(Error);
}

std::string FileMessage(const char* What, const std::string& FileName, int Error) {
    return std::string(What) + " \"" + FileName + "\". " + SystemReason(Error);
}

int OpenFlags(TFileMode Mode) {
    switch (Mode) {
    case fmOpenRead:
        // Without waiting, should a pipe take the place of the file after it was looked at.
        return O_RDONLY | O_NONBLOCK | O_NOCTTY;
    case fmCreate:
        return O_WRONLY | O_CREAT | O_TRUNC;
    case fmOpenReadWrite:
        return O_RDWR;
    }
    return O_RDONLY;
}

// What a file that is not a regular one is, for the message that refuses it.
const char* KindOf(mode_t Mode) {
    if (S_ISCHR(Mode) || S_ISBLK(Mode))
        return "a device";
    if (S_ISFIFO(Mode))
        return "a named pipe";
    if (S_ISSOCK(Mode))
        return "a socket";
    return "something else";
}

std::string NotRegularMessage(const std::string& FileName, mode_t Mode) {
    return "Cannot open file \"" + FileName + "\". It is " + KindOf(Mode) + ", not a regular file.";
}

} // namespace

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode) : FFileName(FileName) {
    const char* what = Mode == fmCreate ? "Cannot create file" : "Cannot open file";
    auto fail = [&](int Error) -> void {
        if (Mode == fmCreate)
            throw EFCreateError(FileMessage(what, FileName, Error));
        throw EFOpenError(FileMessage(what, FileName, Error));
    };
    // Only regular files are read: a device can give bytes without end, or act on being
    // opened; a pipe can make the reader wait for ever. They are refused before any open.
    struct stat st;
    if (Mode == fmOpenRead && ::stat(FileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISDIR(st.st_mode))
        throw EFOpenError(NotRegularMessage(FileName, st.st_mode));
    do {
        FHandle = ::open(FileName.c_str(), OpenFlags(Mode) | O_CLOEXEC, 0666);
    } while (FHandle < 0 && errno == EINTR);
    if (FHandle < 0)
        fail(errno);
    bool known = ::fstat(FHandle, &st) == 0;
    // A folder opens read-only without complaint; refuse it here with the reason read()
    // would give later.
    if (known && S_ISDIR(st.st_mode)) {
        ::close(FHandle);
        FHandle = -1;
        fail(EISDIR);
    }
    // The name may have changed hands since it was looked at.
    if (Mode == fmOpenRead && known && !S_ISREG(st.st_mode)) {
        ::close(FHandle);
        FHandle = -1;
        throw EFOpenError(NotRegularMessage(FileName, st.st_mode));
    }
    // Readers keep cooperating writers out with an advisory shared lock. Linux cannot deny
    // writes to programs that do not lock, so a lock that cannot be had is not an error.
    if (Mode == fmOpenRead)
        (void)::flock(FHandle, LOCK_SH | LOCK_NB);
}

TFileStream::~TFileStream() {
    if (FHandle >= 0)
        ::close(FHandle);
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
    char* p = static_cast<char*>(Buffer);
    int64_t done = 0;
    while (done < Count) {
        ssize_t n = ::read(FHandle, p + done, size_t(std::min<int64_t>(Count - done, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EReadError(FileMessage("Cannot read file", FFileName, errno));
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

namespace {

// A file smaller than this is read in one piece.
constexpr int64_t LargeReadMin = 8 << 20;
// The bytes each part of a large read holds at least.
constexpr size_t LargeReadPerPart = 4 << 20;

// One part of a large read: Count bytes from Offset on, up to the end of the file.
struct TReadPart {
    int64_t Offset = 0;
    int64_t Count = 0;
    int64_t Done = 0;
    int Error = 0;
};

void ReadPart(int Handle, char* Buffer, TReadPart& Part) {
    while (Part.Done < Part.Count) {
        ssize_t n = ::pread(Handle, Buffer + Part.Done,
                            size_t(std::min<int64_t>(Part.Count - Part.Done, 1 << 30)),
                            off_t(Part.Offset + Part.Done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Part.Error = errno;
        if (n <= 0)
            return;
        Part.Done += n;
    }
}

} // namespace

// The parts are read side by side, so that the copies and the page faults of a large file
// share a few cores. What counts is what a read from start to end would have got: the parts
// up to the first that ended early (the end of the file), or the error met before that.
int64_t TFileStream::ReadLarge(void* Buffer, int64_t Count) {
    const int parts = Count >= LargeReadMin ? ParallelPartsFor(size_t(Count), LargeReadPerPart) : 1;
    if (parts < 2)
        return Read(Buffer, Count);
    const int64_t position = Seek(0, soCurrent);
    std::vector<TReadPart> read(static_cast<size_t>(parts));
    for (int k = 0; k < parts; ++k) {
        const int64_t from = Count * k / parts, to = Count * (k + 1) / parts;
        read[size_t(k)] = TReadPart{position + from, to - from};
    }
    char* bytes = static_cast<char*>(Buffer);
    RunParallelParts(parts, [&](int Part) {
        TReadPart& part = read[size_t(Part)];
        ReadPart(FHandle, bytes + (part.Offset - position), part);
    });
    int64_t done = 0;
    for (const TReadPart& part : read) {
        if (part.Error != 0)
            throw EReadError(FileMessage("Cannot read file", FFileName, part.Error));
        done += part.Done;
        if (part.Done < part.Count)
            break;
    }
    Seek(position + done, soBeginning);
    return done;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
    const char* p = static_cast<const char*>(Buffer);
    int64_t done = 0;
    while (done < Count) {
        ssize_t n = ::write(FHandle, p + done, size_t(std::min<int64_t>(Count - done, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EWriteError(FileMessage("Cannot write file", FFileName, errno));
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    off_t result = ::lseek(FHandle, off_t(Offset), whence);
    if (result < 0)
        throw EStreamError(FileMessage("Cannot seek in file", FFileName, errno));
    return int64_t(result);
}

// ---- TMemoryStream ----

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
    int64_t available = int64_t(FData.size()) - FPosition;
    int64_t n = std::clamp<int64_t>(Count, 0, std::max<int64_t>(available, 0));
    if (n > 0)
        std::memcpy(Buffer, FData.data() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
    if (Count <= 0)
        return 0;
    if (FPosition + Count > int64_t(FData.size()))
        FData.resize(size_t(FPosition + Count));
    std::memcpy(FData.data() + FPosition, Buffer, size_t(Count));
    FPosition += Count;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : Size();
    if (base + Offset < 0)
        throw EStreamError("Invalid stream position");
    FPosition = base + Offset;
    return FPosition;
}

void TMemoryStream::Clear() {
    FData.clear();
    FPosition = 0;
}
