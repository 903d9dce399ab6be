#include "app/DocumentBytes.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/StringList.h"

namespace {

const std::string_view LineBreak = "\r\n";

// UTF-16 units gather here before they go to the sink, a few thousand at a time.
class TUtf16Encoder {
public:
    TUtf16Encoder(TByteSink& Sink, bool BigEndian) : FSink(Sink), FBigEndian(BigEndian) {
        for (int b = 0; b < 256; ++b)
            FUnits[b] = char16_t(UnicodeFromCodePage(static_cast<unsigned char>(b)));
    }
    ~TUtf16Encoder() = default;
    TUtf16Encoder(const TUtf16Encoder&) = delete;
    TUtf16Encoder& operator=(const TUtf16Encoder&) = delete;

    void PutUnit(char16_t U) {
        if (FPut == sizeof FBuffer)
            Flush();
        FBuffer[FPut + (FBigEndian ? 0 : 1)] = char(U >> 8);
        FBuffer[FPut + (FBigEndian ? 1 : 0)] = char(U & 0xFF);
        FPut += 2;
    }
    void Put(std::string_view Text) {
        for (char c : Text)
            PutUnit(FUnits[static_cast<unsigned char>(c)]);
    }
    void Flush() {
        FSink.Put(std::string_view(FBuffer, FPut));
        FPut = 0;
    }

private:
    TByteSink& FSink;
    bool FBigEndian;
    char16_t FUnits[256];
    char FBuffer[64 * 1024];
    size_t FPut = 0;
};

// True when each break between the lines of Run is CR LF, as a save writes it.
bool BreaksAreCrLf(const TStringList::TLoadedRun& Run) {
    std::string_view text = Run.Text;
    int breaks = 0;
    for (size_t at = text.find('\n'); at != text.npos; at = text.find('\n', at + 1)) {
        if (at == 0 || text[at - 1] != '\r')
            return false;
        ++breaks;
    }
    // Every LF has its CR, so a CR alone would be a break more.
    return breaks == Run.Count - 1;
}

} // namespace

TDocumentBytes::TDocumentBytes(const TStringList& Lines, TFileFormat Format,
                               std::string_view Trailer)
    : FLines(Lines), FFormat(Format), FTrailer(Trailer) {}

uint64_t TDocumentBytes::Size() const {
    if (FSized)
        return FSize;
    uint64_t text = 0;
    for (int i = 0, n = FLines.Count(); i < n; ++i)
        text += FLines.LineView(i).size() + LineBreak.size();
    // A UTF-16 file starts with its mark, and each byte of the text is one unit.
    FSize = (FFormat == ffCodePage ? text : 2 + 2 * text) + FTrailer.size();
    FSized = true;
    return FSize;
}

void TDocumentBytes::WriteTo(TByteSink& Sink) const {
    if (FFormat == ffCodePage)
        WriteCodePage(Sink);
    else
        WriteUtf16(Sink);
    Sink.Put(FTrailer);
}

void TDocumentBytes::WriteCodePage(TByteSink& Sink) const {
    // Lines still read from a loaded text with CR LF breaks are written a run at a time,
    // straight from that text; any other line alone.
    constexpr size_t RunBytes = size_t(1) << 20;
    for (int i = 0, n = FLines.Count(); i < n;) {
        TStringList::TLoadedRun run = FLines.LoadedRun(i, n - i, RunBytes);
        if (run.Count > 1 && BreaksAreCrLf(run)) {
            Sink.Put(run.Text);
            Sink.Put(LineBreak);
            i += run.Count;
            continue;
        }
        for (int end = i + std::max(run.Count, 1); i < end; ++i) {
            Sink.Put(FLines.LineView(i));
            Sink.Put(LineBreak);
        }
    }
}

void TDocumentBytes::WriteUtf16(TByteSink& Sink) const {
    TUtf16Encoder encoder(Sink, FFormat == ffUtf16BE);
    encoder.PutUnit(0xFEFF);
    for (int i = 0, n = FLines.Count(); i < n; ++i) {
        encoder.Put(FLines.LineView(i));
        encoder.Put(LineBreak);
    }
    encoder.Flush();
}

namespace {

// The next C at or after P, or End; found again only once P has passed the last one found.
class TNextByte {
public:
    TNextByte(char C, const char* End) : FC(C), FEnd(End) {}
    const char* From(const char* P) {
        if (!FAt || FAt < P) {
            FAt = static_cast<const char*>(std::memchr(P, FC, size_t(FEnd - P)));
            if (!FAt)
                FAt = FEnd;
        }
        return FAt;
    }

private:
    char FC;
    const char* FEnd;
    const char* FAt = nullptr;
};

} // namespace

TLongestLine LongestLine(std::string_view Text) {
    TLongestLine longest;
    if (Text.empty())
        return longest;
    const char* p = Text.data();
    const char* end = p + Text.size();
    TNextByte cr('\r', end), lf('\n', end);
    for (int64_t number = 1;; ++number) {
        const char* stop = std::min(cr.From(p), lf.From(p));
        size_t length = size_t(stop - p);
        if (length > longest.Length)
            longest = {number, length};
        if (stop == end)
            return longest;
        // A break at the very end adds no empty line.
        p = stop + 1;
        if (*stop == '\r' && p < end && *p == '\n')
            ++p;
        if (p == end)
            return longest;
    }
}
