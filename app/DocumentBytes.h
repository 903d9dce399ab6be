// A document's bytes as its file holds them, written straight from the line list, and the
// longest line of a text about to become a document.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/FileUtils.h"

class TStringList;

// The forms a document file comes in: bytes in the code page, or UTF-16 (either byte order)
// starting with its byte-order mark. A document is saved in the form it was read in.
enum TFileFormat : uint8_t { ffCodePage, ffUtf16LE, ffUtf16BE };

// Every line followed by CR LF, in Format, then Trailer (bytes the file ended in that are no
// part of the text). The lines must not change while the bytes are written.
class TDocumentBytes final : public TByteSource {
public:
    TDocumentBytes(const TStringList& Lines, TFileFormat Format, std::string_view Trailer);
    // Counted on first use: a save that replaces the file by a new one never asks.
    uint64_t Size() const override;
    void WriteTo(TByteSink& Sink) const override;

private:
    void WriteCodePage(TByteSink& Sink) const;
    void WriteUtf16(TByteSink& Sink) const;

    const TStringList& FLines;
    TFileFormat FFormat;
    std::string_view FTrailer;
    mutable uint64_t FSize = 0;
    mutable bool FSized = false;
};

// The longest line a document may hold: the editor counts columns in an int, and a column
// one past the end must still be one.
constexpr size_t DocumentLineLimit = size_t(INT_MAX) - 1;

// The longest line of Text, split as the line list splits it (at CR, LF or CR LF): its
// 1-based number and its length in bytes. The first of equally long lines.
struct TLongestLine {
    int64_t Number = 1;
    size_t Length = 0;
};
TLongestLine LongestLine(std::string_view Text);
