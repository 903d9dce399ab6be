// A block of text bytes from the C heap. Unlike a std::string it can grow and shrink where it
// stands, so a large file is read, cut and converted in one block without a second copy.
#pragma once

#include <cstddef>
#include <string_view>

class TTextBlock {
public:
    TTextBlock() = default;
    explicit TTextBlock(std::string_view Bytes);
    TTextBlock(TTextBlock&& Other) noexcept;
    TTextBlock& operator=(TTextBlock&& Other) noexcept;
    TTextBlock(const TTextBlock&) = delete;
    TTextBlock& operator=(const TTextBlock&) = delete;
    ~TTextBlock();

    char* Data() { return FData; }
    const char* Data() const { return FData; }
    size_t Size() const { return FSize; }
    std::string_view View() const { return {FData, FSize}; }

    // Keeps the first bytes; bytes added at the end are not set. std::bad_alloc when the
    // memory is not there (the block is then unchanged).
    void Resize(size_t NewSize);
    // Gives the memory back; the block is empty.
    void Clear();

private:
    char* FData = nullptr;
    size_t FSize = 0;
};
