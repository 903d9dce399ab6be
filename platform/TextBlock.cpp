/*
 * Keeps one block of the C heap and its size in step. Sizes change through Resize or Clear, a move
 * leaves its source empty, and the destructor frees whatever the block still holds.
 */
#include "platform/TextBlock.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

TTextBlock::TTextBlock(std::string_view Bytes) {
    Resize(Bytes.size());
    if (!Bytes.empty())
        std::memcpy(FData, Bytes.data(), Bytes.size());
}

TTextBlock::TTextBlock(TTextBlock&& Other) noexcept
    : FData(std::exchange(Other.FData, nullptr)), FSize(std::exchange(Other.FSize, 0)) {}

TTextBlock& TTextBlock::operator=(TTextBlock&& Other) noexcept {
    if (this != &Other) {
        Clear();
        FData = std::exchange(Other.FData, nullptr);
        FSize = std::exchange(Other.FSize, 0);
    }
    return *this;
}

TTextBlock::~TTextBlock() {
    std::free(FData);
}

void TTextBlock::Resize(size_t NewSize) {
    if (NewSize == 0) {
        Clear();
        return;
    }
    // A large block is mapped memory, which realloc moves by remapping, not by copying.
    void* data = std::realloc(FData, NewSize);
    if (!data)
        throw std::bad_alloc();
    // Stored only after the check, so that a failed realloc leaves the old bytes and size in
    // place.
    FData = static_cast<char*>(data);
    FSize = NewSize;
}

void TTextBlock::Clear() {
    std::free(FData);
    FData = nullptr;
    FSize = 0;
}
