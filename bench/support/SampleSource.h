// A generated UnrealScript-like source of 50 MB and a million-plus lines, the same on every
// run, written once per benchmark program into a fresh temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

constexpr int64_t kTargetBytes = 50 * 1000 * 1000;
constexpr int kMinLines = 1000000;

class TSampleFile {
public:
    TSampleFile();
    ~TSampleFile();
    TSampleFile(const TSampleFile&) = delete;
    TSampleFile& operator=(const TSampleFile&) = delete;
    const std::string& Name() const { return FName; }
    int64_t Bytes() const { return FBytes; }
    int Lines() const { return FLines; }

private:
    void Write();

    std::filesystem::path FDir;
    std::string FName;
    int64_t FBytes = 0;
    int FLines = 0;
};

// The program's one sample file, made on first use.
const TSampleFile& Sample();

// The corpus's 8-bit sources (those without a zero byte) one after another, repeated until
// the file holds at least TargetBytes, each source ending in a line break; written into a
// fresh temporary folder. Empty (no file) when the corpus is missing.
class TCorpusSampleFile {
public:
    explicit TCorpusSampleFile(int64_t TargetBytes);
    ~TCorpusSampleFile();
    TCorpusSampleFile(const TCorpusSampleFile&) = delete;
    TCorpusSampleFile& operator=(const TCorpusSampleFile&) = delete;
    const std::string& Name() const { return FName; }
    int64_t Bytes() const { return FBytes; }

private:
    std::filesystem::path FDir;
    std::string FName;
    int64_t FBytes = 0;
};
