// Whole-file services: the end of a chain of symbolic links, the identity of files, and a
// save that replaces a file in one step where it may.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The path a chain of symbolic links ends at; FileName itself when it is no link. The end
// need not exist (a dangling link gives the path it points to). EFOpenError for a loop.
std::string ResolveSymlinks(const std::string& FileName);

// True when nothing stands at FileName nor at the end of its links. A name that cannot be
// looked up for another reason (a folder in it cannot be searched, it is too long, its links
// loop) is not missing.
bool NothingAt(const std::string& FileName);

// Why the file FileName cannot take more bytes: the system's reason for refusing a write at
// its end (a full disk, a file size limit), "" when it takes them. What the probe writes is
// cut off again.
std::string WhyFileCannotGrow(const std::string& FileName);

// True when both names lead to the same existing file (through links, or as hard links).
bool SameFile(const std::string& A, const std::string& B);

// Where the bytes of a save go, piece by piece: they gather in a buffer that goes to the
// file whenever it is full, so that small pieces cost a copy each and no call.
class TByteSink {
public:
    void Put(std::string_view Bytes) {
        if (Bytes.size() <= size_t(FEnd - FPut)) {
            std::memcpy(FPut, Bytes.data(), Bytes.size());
            FPut += Bytes.size();
        } else {
            Overflow(Bytes);
        }
    }

protected:
    TByteSink(char* Buffer, size_t Size) : FBegin(Buffer), FPut(Buffer), FEnd(Buffer + Size) {}
    ~TByteSink() = default;
    TByteSink(const TByteSink&) = delete;
    TByteSink& operator=(const TByteSink&) = delete;
    // Takes Bytes, which do not fit in what is left of the buffer.
    virtual void Overflow(std::string_view Bytes) = 0;
    // What the buffer holds; it is empty again after Drain.
    std::string_view Buffered() const { return {FBegin, size_t(FPut - FBegin)}; }
    void Drain() { FPut = FBegin; }
    size_t Room() const { return size_t(FEnd - FPut); }

private:
    char* FBegin;
    char* FPut;
    char* FEnd;
};

// The bytes of a save, handed out in pieces, so that a large document needs no string of
// its own on its way to the disk.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    // How many bytes WriteTo gives, known before it runs.
    virtual uint64_t Size() const = 0;
    // Gives every byte to Sink, in order.
    virtual void WriteTo(TByteSink& Sink) const = 0;
};

// Replaces the file FileName with the bytes of Source so that readers see either the old file or
// the new one, never a part: the bytes go to a new file in the same folder, are flushed to the
// disk, get the old file's owner, group and permissions, and the new file is renamed over the old
// one. A symbolic link is followed: its target is replaced, the link stays.
// The new file also takes the old one's extended attributes and ACLs. Where no rename can do
// that without changing the file (the folder cannot be written, the file has other hard
// links, or its owner, group or attributes cannot be kept) the file is written in place:
// the whole new file goes first to a backup in the recovery folder (flushed, removed once
// the save is done, offered by the next start when it is not), then the file's new length
// is reserved, so that a full disk fails before anything is lost, then it is written over,
// cut to length and flushed. Temporary files that saves of processes now gone left beside
// the file are removed first. Special files (devices, pipes) are written where they are.
// A file the caller may not write is refused unless ReplaceReadOnly is set. Every failure raises
// EFCreateError or EWriteError naming FileName and the system's reason; where the old file was not
// yet touched it is left as it was, and no new file stays behind.
void WriteFileAtomic(const std::string& FileName, const TByteSource& Source,
                     bool ReplaceReadOnly = false);
// The same with the bytes in one piece.
void WriteFileAtomic(const std::string& FileName, std::string_view Bytes,
                     bool ReplaceReadOnly = false);

// Removes the hidden temporary files (".NAME.PID-X.tmp" beside the file at the end of
// FileName's links) that saves of processes now gone left behind. Saves call it themselves.
void RemoveStaleSaveFiles(const std::string& FileName);

// True when FileName (at the end of its links) is a file nobody may write by its
// permissions, or one the caller may not write: the superuser is asked about it too.
bool IsReadOnlyFile(const std::string& FileName);
