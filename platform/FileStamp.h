// What a file on disk was when a document read or wrote it, to tell later whether another
// program has changed, replaced or removed it since.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TFileStamp {
    bool Exists = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint64_t Size = 0;
    int64_t ModifiedNs = 0;
    // A write right after the stamp was taken could keep the modification time (it moves
    // in ticks) and the size: until the tick is surely over, the bytes' hash tells instead.
    bool Ambiguous = false;
    uint64_t Hash = 0;
};

// The file FileName (through its links) as it stands now, holding Bytes: the bytes just
// read from it or written to it. They are hashed only when the stamp is ambiguous.
TFileStamp StampFile(const std::string& FileName, std::string_view Bytes);
// The same for a file just written: its bytes are read back when they must be hashed.
TFileStamp StampFile(const std::string& FileName);
// Whether the file is still what Stamp recorded (a missing file is unchanged when it was
// missing then too). Costs one stat, unless the stamp is ambiguous: then the file is read
// and hashed, and once its tick is over the stamp stops being ambiguous.
bool FileUnchanged(const std::string& FileName, TFileStamp& Stamp);
// A fast hash of bytes, for telling two versions of a file apart.
uint64_t HashBytes(std::string_view Bytes);

// The same hash of bytes that come in pieces: the pieces' split does not change it.
class TByteHash {
public:
    void Add(std::string_view Bytes);
    uint64_t Finish() const;

private:
    void Block(const char* P);

    uint64_t FLane[4] = {0x243f6a8885a308d3ULL, 0x13198a2e03707344ULL, 0xa4093822299f31d0ULL,
                         0x082efa98ec4e6c89ULL};
    char FCarry[32] = {};
    size_t FCarried = 0;
    uint64_t FSize = 0;
};
