#include "platform/FileStamp.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int64_t NsPerSecond = 1'000'000'000;

int64_t ModifiedNs(const struct stat& St) {
    return int64_t(St.st_mtim.tv_sec) * NsPerSecond + St.st_mtim.tv_nsec;
}

int64_t NowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * NsPerSecond + now.tv_nsec;
}

// How long a write may keep the modification time it finds: a few of the kernel's ticks
// where times carry fractions of a second, two seconds where they are whole seconds (FAT
// keeps even ones).
int64_t TickOf(int64_t Modified) {
    return Modified % NsPerSecond != 0 ? 50'000'000 : 2 * NsPerSecond;
}

bool StillInTick(int64_t Modified, int64_t When) {
    return When - Modified < TickOf(Modified);
}

TFileStamp StatStamp(const std::string& FileName) {
    TFileStamp stamp;
    struct stat st;
    if (::stat(FileName.c_str(), &st) != 0)
        return stamp;
    stamp.Exists = true;
    stamp.Device = st.st_dev;
    stamp.Inode = st.st_ino;
    stamp.Size = uint64_t(st.st_size);
    stamp.ModifiedNs = ModifiedNs(st);
    return stamp;
}

bool SameStat(const TFileStamp& A, const TFileStamp& B) {
    if (A.Exists != B.Exists)
        return false;
    return !A.Exists || (A.Device == B.Device && A.Inode == B.Inode && A.Size == B.Size &&
                         A.ModifiedNs == B.ModifiedNs);
}

uint64_t Mix(uint64_t A, uint64_t B) {
    __uint128_t product = __uint128_t(A ^ 0xa0761d6478bd642fULL) * (B ^ 0xe7037ed1a0b428dbULL);
    return uint64_t(product) ^ uint64_t(product >> 64);
}

uint64_t Load64(const char* P) {
    uint64_t v;
    std::memcpy(&v, P, 8);
    return v;
}

} // namespace

void TByteHash::Add(std::string_view Bytes) {
    // An empty view may have no buffer at all, which the copies below must not be given.
    if (Bytes.empty())
        return;
    FSize += Bytes.size();
    // A block begun by the bytes before is filled first.
    if (FCarried > 0) {
        size_t take = std::min(Bytes.size(), sizeof FCarry - FCarried);
        std::memcpy(FCarry + FCarried, Bytes.data(), take);
        FCarried += take;
        Bytes.remove_prefix(take);
        if (FCarried < sizeof FCarry)
            return;
        Block(FCarry);
        FCarried = 0;
    }
    for (; Bytes.size() >= sizeof FCarry; Bytes.remove_prefix(sizeof FCarry))
        Block(Bytes.data());
    std::memcpy(FCarry, Bytes.data(), Bytes.size());
    FCarried = Bytes.size();
}

// Four lanes, so that the multiplications of one block do not wait on each other.
void TByteHash::Block(const char* P) {
    for (int i = 0; i < 4; ++i)
        FLane[i] = Mix(FLane[i] ^ Load64(P + 8 * i), FLane[i] + 0x9e3779b97f4a7c15ULL);
}

uint64_t TByteHash::Finish() const {
    uint64_t tail[4] = {};
    std::memcpy(tail, FCarry, FCarried);
    uint64_t h = FSize;
    for (int i = 0; i < 4; ++i)
        h = Mix(h ^ FLane[i], tail[i] + uint64_t(i + 1));
    return h;
}

uint64_t HashBytes(std::string_view Bytes) {
    TByteHash hash;
    hash.Add(Bytes);
    return hash.Finish();
}

namespace {

// The hash of the file's bytes, or nothing when it cannot be read whole; read a piece at a
// time, so that no copy of a large file is made.
bool HashFile(const std::string& FileName, uint64_t Size, uint64_t& Hash) {
    int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    static constexpr size_t Piece = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[Piece]);
    TByteHash hash;
    uint64_t got = 0;
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.get(), Piece)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            hash.Add(std::string_view(buffer.get(), size_t(n)));
            got += uint64_t(n);
        }
    }
    ::close(fd);
    if (n < 0 || got != Size)
        return false;
    Hash = hash.Finish();
    return true;
}

} // namespace

TFileStamp StampFile(const std::string& FileName, std::string_view Bytes) {
    TFileStamp stamp = StatStamp(FileName);
    if (stamp.Exists && StillInTick(stamp.ModifiedNs, NowNs())) {
        stamp.Ambiguous = true;
        stamp.Hash = HashBytes(Bytes);
    }
    return stamp;
}

TFileStamp StampFile(const std::string& FileName) {
    TFileStamp stamp = StatStamp(FileName);
    if (stamp.Exists && StillInTick(stamp.ModifiedNs, NowNs()))
        stamp.Ambiguous = HashFile(FileName, stamp.Size, stamp.Hash);
    return stamp;
}

bool FileUnchanged(const std::string& FileName, TFileStamp& Stamp) {
    TFileStamp now = StatStamp(FileName);
    if (!SameStat(now, Stamp))
        return false;
    if (!Stamp.Ambiguous)
        return true;
    // The time is taken before the bytes: a write after it shows in the next check's time.
    int64_t checked = NowNs();
    uint64_t hash = 0;
    if (!HashFile(FileName, now.Size, hash) || hash != Stamp.Hash)
        return false;
    if (!StillInTick(Stamp.ModifiedNs, checked))
        Stamp.Ambiguous = false;
    return true;
}
