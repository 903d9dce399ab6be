// Byte streams: an abstract stream, files and memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/TextBlock.h"

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
public:
    std::string ClassName() const override { return "TStream"; }
    // Reads up to Count bytes; returns how many were read.
    virtual int64_t Read(void* Buffer, int64_t Count) = 0;
    // Read for a large count, with the same result; a file reads its parts side by side.
    virtual int64_t ReadLarge(void* Buffer, int64_t Count) { return Read(Buffer, Count); }
    // Writes up to Count bytes; returns how many were written.
    virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t Value) { Seek(Value, soBeginning); }
    virtual int64_t Size();

    // Whole reads and writes: EReadError / EWriteError when fewer bytes move.
    void ReadBuffer(void* Buffer, int64_t Count);
    void WriteBuffer(const void* Buffer, int64_t Count);
    // All bytes from the current position to the end.
    std::string ReadAll();
    TTextBlock ReadBlock();
};

enum TFileMode {
    fmOpenRead,      // read a regular file, others may not write
    fmCreate,        // create or truncate, write
    fmOpenReadWrite, // read and write an existing file
};

class TFileStream : public TStream {
public:
    // EFOpenError / EFCreateError naming the file and the system's reason. For reading, a
    // file that is not a regular one (a device, a named pipe, a socket) is refused as well.
    TFileStream(const std::string& FileName, TFileMode Mode);
    ~TFileStream() override;
    std::string ClassName() const override { return "TFileStream"; }
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t ReadLarge(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    const std::string& FileName() const { return FFileName; }
    int Handle() const { return FHandle; }

private:
    std::string FFileName;
    int FHandle = -1;
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string Bytes) : FData(std::move(Bytes)) {}
    std::string ClassName() const override { return "TMemoryStream"; }
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return int64_t(FData.size()); }
    const std::string& Bytes() const { return FData; }
    void Clear();

private:
    std::string FData;
    int64_t FPosition = 0;
};
