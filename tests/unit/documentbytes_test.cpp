// A document's bytes written straight from its line list, against the whole text joined the
// plain way; and the longest line of a text about to be opened.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/DocumentBytes.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"

namespace {

// Collects what a source gives through a buffer of a few bytes, so that pieces larger than
// it, pieces that just fit and pieces that overflow it all occur.
class TStringSink final : public TByteSink {
public:
    explicit TStringSink(size_t Size) : TByteSink(FBuffer, Size) {}
    std::string Finish() {
        Bytes += Buffered();
        Drain();
        return Bytes;
    }

protected:
    void Overflow(std::string_view Piece) override {
        Bytes += Buffered();
        Drain();
        if (Piece.size() < Room())
            Put(Piece);
        else
            Bytes += Piece;
    }

private:
    char FBuffer[16];
    std::string Bytes;
};

std::string Written(const TByteSource& Source, size_t Buffer) {
    TStringSink sink(Buffer);
    Source.WriteTo(sink);
    return sink.Finish();
}

// What a save wrote before it was written from the lines: the joined text, encoded whole.
std::string Joined(const TStringList& Lines, TFileFormat Format, const std::string& Trailer) {
    std::string text = Lines.GetTextStr();
    if (Format != ffCodePage)
        text = Utf16FromCodePage(text, Format == ffUtf16BE, true);
    return text + Trailer;
}

void ExpectSameBytes(const TStringList& Lines, const std::string& What) {
    for (TFileFormat format : {ffCodePage, ffUtf16LE, ffUtf16BE})
        for (std::string trailer : {"", "\x7F"}) {
            SCOPED_TRACE(What + " format " + std::to_string(format) + " trailer " +
                         std::to_string(trailer.size()));
            TDocumentBytes bytes(Lines, format, trailer);
            std::string expected = Joined(Lines, format, trailer);
            for (size_t buffer : {1u, 5u, 16u})
                EXPECT_EQ(Written(bytes, buffer), expected) << "buffer " << buffer;
            EXPECT_EQ(bytes.Size(), expected.size());
        }
}

} // namespace

TEST(DocumentBytes, LoadedTextOfEveryBreakAsTheJoinedText) {
    // Runs of loaded lines are written from the loaded text only where its breaks are what a
    // save writes; deleted lines between loaded ones leave their breaks behind.
    const struct {
        const char* Text;
        std::vector<int> Deleted; // line numbers from 0, deleted last first
    } cases[] = {
        {"a\r\nbc\r\n\r\nd", {}},
        {"a\r\nbc\r\n\r\nd\r\n", {2}},
        {"a\nbc\n\nd\n", {}},
        {"a\nbc\n\nd\n", {2}},
        {"a\rbc\r\rd", {2}},
        {"a\n\rb\r\n", {1}},
        {"a\r\r\nb", {1}},
        {"a\r\n\nb\r\nc", {}},
        {"\r\n\r\n", {}},
        {"x", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        TStringList lines;
        lines.SetTextStr(c.Text);
        for (int d : c.Deleted)
            lines.Delete(d);
        ExpectSameBytes(lines, testing::PrintToString(std::string(c.Text)));
    }
}

TEST(DocumentBytes, EditedLoadedTextAsTheJoinedText) {
    // Random edits of loaded texts: lines changed, inserted and deleted among loaded runs.
    std::mt19937 random(22);
    const char* const breaks[] = {"\r\n", "\n", "\r"};
    const char* const words[] = {"", "a", "class", "\xE4\x80", "var int X;"};
    for (int round = 0; round < 60; ++round) {
        std::string text;
        int count = 1 + int(random() % 40);
        for (int i = 0; i < count; ++i)
            text += std::string(words[random() % 5]) + breaks[random() % (round % 2 ? 3 : 1)];
        TStringList lines;
        lines.SetTextStr(text);
        for (int edit = int(random() % 6); edit > 0 && lines.Count() > 1; --edit) {
            int at = int(random() % unsigned(lines.Count()));
            switch (random() % 3) {
            case 0:
                lines.Put(at, words[random() % 5]);
                break;
            case 1:
                lines.Insert(at, words[random() % 5]);
                break;
            default:
                lines.Delete(at);
            }
        }
        ExpectSameBytes(lines, "round " + std::to_string(round));
    }
}

TEST(DocumentBytes, RunsLongerThanAWriteStayWhole) {
    // More than a megabyte of loaded CR LF lines, so that one run ends and the next begins.
    std::string text;
    for (int i = 0; text.size() < (3u << 20); ++i)
        text += "line " + std::to_string(i) + "\r\n";
    TStringList lines;
    lines.SetTextStr(text);
    lines.Put(5000, "changed");
    TDocumentBytes bytes(lines, ffCodePage, "");
    EXPECT_EQ(Written(bytes, 16), lines.GetTextStr());
}

TEST(LongestLine, NumberAndLengthOfTheLongestLine) {
    const struct {
        std::string Text;
        int64_t Number;
        size_t Length;
    } cases[] = {
        {"", 1, 0},
        {"abc", 1, 3},
        {"ab\r\nabcd\r\nabc", 2, 4},
        {"ab\nabcd\nabcde\n", 3, 5},
        {"ab\rabcd\rabc\r", 2, 4},
        {"a\n\rabc", 3, 3},    // LF CR is two breaks
        {"a\r\nabc", 2, 3},    // CR LF is one
        {"abc\r\n\r\n", 1, 3}, // a break at the end adds no line
        {"\n\n\nabcd", 4, 4},
        {"abcd\nabcd", 1, 4}, // the first of equal ones
        {std::string("ab\0cdef", 7), 1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Text));
        TLongestLine longest = LongestLine(c.Text);
        EXPECT_EQ(longest.Number, c.Number);
        EXPECT_EQ(longest.Length, c.Length);
    }
}
