// A large file is read, cut at its zero byte, its tabs turned and split into lines in parts
// side by side; each pass must give exactly what the same pass from start to end gives,
// whatever stands at the bounds of the parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/TextPasses.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

// Large enough for four parts of every pass.
constexpr size_t Size = (16 << 20) + 7;

// Every place a part may begin at in Bytes bytes: the bounds of two, three and four parts.
std::vector<size_t> PartBounds(size_t Bytes) {
    std::vector<size_t> bounds;
    for (size_t parts = 2; parts <= 4; ++parts)
        for (size_t k = 1; k < parts; ++k)
            bounds.push_back(Bytes * k / parts);
    return bounds;
}

// Size bytes of letters and spaces, the same for a seed.
std::string Filler(unsigned Seed) {
    std::mt19937 random(Seed);
    std::string text(Size, ' ');
    for (char& c : text)
        c = random() % 5 ? char('a' + random() % 26) : ' ';
    return text;
}

std::string ExpandedOneByOne(const std::string& Text) {
    std::string out;
    for (char c : Text)
        out += c == '\t' ? std::string(4, ' ') : std::string(1, c);
    return out;
}

// Text with Pattern written at Offset from every part bound (clipped to the text).
std::string WithAtBounds(std::string Text, const std::string& Pattern, long Offset) {
    for (size_t bound : PartBounds(Text.size())) {
        const long at = long(bound) + Offset;
        for (size_t i = 0; i < Pattern.size(); ++i)
            if (at + long(i) >= 0 && size_t(at) + i < Text.size())
                Text[size_t(at) + i] = Pattern[i];
    }
    return Text;
}

} // namespace

TEST(TextPasses, TheFirstZeroByteWhereverItStands) {
    const std::string filler = Filler(1);
    std::vector<std::vector<size_t>> cases = {{}, {0}, {1}, {Size - 1}};
    for (size_t bound : PartBounds(Size))
        for (size_t at : {bound - 1, bound, bound + 1})
            cases.push_back({at});
    // Zeros in several parts: the first one counts.
    const std::vector<size_t> bounds = PartBounds(Size);
    cases.push_back({bounds.back() + 1, bounds.front() - 1});
    cases.push_back({Size - 1, bounds[1], 5});
    for (const std::vector<size_t>& zeros : cases) {
        std::string text = filler;
        for (size_t at : zeros)
            text[at] = '\0';
        const size_t expected =
            zeros.empty() ? Size : *std::min_element(zeros.begin(), zeros.end());
        EXPECT_EQ(FirstZeroByte(text), expected) << testing::PrintToString(zeros);
    }
}

TEST(TextPasses, TabsTurnAsOneByOneWhereverTheyStand) {
    const std::string filler = Filler(2);
    std::mt19937 random(3);
    std::string spread = filler;
    for (int i = 0; i < 200000; ++i)
        spread[random() % Size] = '\t';
    // The first part all tabs: the parts after it would move further than they are long, and
    // so much would be put aside that the text moves as one part.
    std::string leading = filler;
    std::fill(leading.begin(), leading.begin() + long(Size / 4), '\t');
    std::string ends = filler;
    ends.front() = ends.back() = '\t';
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"spread over the text", spread},
        {"right before each bound", WithAtBounds(filler, "\t", -1)},
        {"on each bound", WithAtBounds(filler, "\t", 0)},
        {"in runs across each bound", WithAtBounds(filler, "\t\t\t\t\t", -2)},
        {"a first part of tabs", leading},
        {"the first and the last byte", ends},
        {"none", filler},
    };
    for (const auto& c : cases) {
        TTextBlock block(c.Text);
        ExpandTabs(block);
        EXPECT_TRUE(block.View() == ExpandedOneByOne(c.Text)) << c.Name;
    }
}

// The open's pass: tabs after the zero byte are cut off with it and move nothing.
TEST(TextPasses, TheCutAtTheZeroByteComesBeforeTheTabs) {
    std::string tabs = Filler(8);
    std::mt19937 random(9);
    for (int i = 0; i < 100000; ++i)
        tabs[random() % Size] = '\t';
    const std::vector<size_t> bounds = PartBounds(Size);
    std::vector<size_t> zeros = {0, 1, Size / 3, Size - 1, Size};
    for (size_t bound : bounds)
        zeros.insert(zeros.end(), {bound - 1, bound, bound + 1});
    for (size_t zero : zeros) {
        std::string text = tabs;
        if (zero < Size)
            text[zero] = '\0';
        // A tab right before the zero, and one after it in the part that follows.
        if (zero > 0)
            text[zero - 1] = '\t';
        if (zero + 1 < Size)
            text[zero + 1] = '\t';
        TTextBlock block(text);
        EXPECT_EQ(CutAtZeroAndExpandTabs(block), zero < Size) << zero;
        EXPECT_TRUE(block.View() == ExpandedOneByOne(text.substr(0, zero))) << zero;
    }
}

namespace {

// A list that hears each line as it is split, and so splits from start to end.
class TInOrderList : public TStringList {
protected:
    bool HearsTextLineAdded() const override { return true; }
};

std::vector<std::string_view> LinesOf(const TStringList& List) {
    std::vector<std::string_view> lines;
    for (int i = 0; i < List.Count(); ++i)
        lines.push_back(List.LineView(i));
    return lines;
}

// Lines of letters between breaks of every kind, empty lines among them.
std::string MixedBreaks(unsigned Seed) {
    const char* const breaks[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n", "\n\n"};
    std::mt19937 random(Seed);
    std::string text;
    while (text.size() < Size)
        text += std::string(random() % 90, char('a' + random() % 26)) + breaks[random() % 6];
    return text;
}

} // namespace

TEST(TextPasses, ALargeTextSplitsInPartsAsFromStartToEnd) {
    const std::string filler = Filler(4);
    const std::string mixed = MixedBreaks(5);
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"breaks of every kind", mixed},
        {"CR LF across each bound", WithAtBounds(filler, "\r\n", -1)},
        {"CR LF right at each bound", WithAtBounds(filler, "\r\n", 0)},
        {"CR before each bound", WithAtBounds(filler, "\r", -1)},
        {"LF at each bound", WithAtBounds(filler, "\n", 0)},
        {"LF CR across each bound", WithAtBounds(filler, "\n\r", -1)},
        {"empty lines across each bound", WithAtBounds(filler, "\r\n\r\n\n\r", -3)},
        {"one line without a break", filler},
        {"a line over several parts", filler.substr(0, Size / 8) + "\n" + filler.substr(Size / 8)},
        {"a line over several parts, CR breaks alone",
         filler.substr(0, Size / 8) + "\r" + filler.substr(Size / 8, Size / 3) + "\r" +
             filler.substr(Size / 8 + Size / 3)},
        {"ending in CR", mixed + "x\r"},
        {"ending in CR LF", mixed + "x\r\n"},
        {"ending in LF", mixed + "x\n"},
        {"ending in a break after a break", mixed + "\n\n"},
    };
    for (const auto& c : cases) {
        TStringList parts;
        TInOrderList inOrder;
        parts.SetTextBlock(TTextBlock(c.Text));
        inOrder.SetTextBlock(TTextBlock(c.Text));
        ASSERT_GT(inOrder.Count(), 0) << c.Name;
        EXPECT_EQ(parts.Count(), inOrder.Count()) << c.Name;
        EXPECT_TRUE(LinesOf(parts) == LinesOf(inOrder)) << c.Name;
        // Still read from the loaded text, one run of it.
        EXPECT_EQ(parts.LoadedRun(0, INT_MAX, SIZE_MAX).Count, parts.Count()) << c.Name;
    }
}

TEST(TextPasses, ALargeFileReadsInPartsAsFromStartToEnd) {
    TTempDir dir;
    const std::string path = dir.File("Large.uc");
    const std::string bytes = MixedBreaks(6) + Filler(7);
    WriteBytes(path, bytes);
    for (size_t from : {size_t(0), size_t(12345), bytes.size() - (8 << 20)}) {
        TFileStream stream(path, fmOpenRead);
        stream.SetPosition(int64_t(from));
        TTextBlock block = stream.ReadBlock();
        EXPECT_TRUE(block.View() == std::string_view(bytes).substr(from)) << from;
        EXPECT_EQ(stream.Position(), int64_t(bytes.size())) << from;
    }
}

// The longest line, measured in parts on both sides of the gap that edits leave, of lines
// read from the loaded text and of lines with strings of their own.
TEST(TextPasses, TheLongestLineOfALargeListAfterEdits) {
    TStringList list;
    list.SetTextBlock(TTextBlock(MixedBreaks(10)));
    auto longestOneByOne = [&] {
        size_t longest = 0;
        for (int i = 0; i < list.Count(); ++i)
            longest = std::max(longest, list.LineView(i).size());
        return longest;
    };
    EXPECT_EQ(list.MaxLineLength(), longestOneByOne());
    const int count = list.Count();
    const struct {
        int Line;
        size_t Length;
    } edits[] = {{count / 2, 500}, {count / 4 + 1, 700}, {count - 1, 900}, {0, 1100}};
    for (const auto& edit : edits) {
        list.Insert(edit.Line, std::string(edit.Length, 'n'));
        EXPECT_EQ(list.MaxLineLength(), edit.Length) << edit.Line;
        list.Put(edit.Line + 1, std::string(edit.Length + 50, 'p'));
        EXPECT_EQ(list.MaxLineLength(), longestOneByOne()) << edit.Line;
    }
}
