#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/StringList.h"
#include "support/SocketFile.h"
#include "support/TempDir.h"

namespace {

using TLines = std::vector<std::string>;

TLines LinesOf(const TStrings& List) {
    TLines lines;
    for (int i = 0; i < List.Count(); ++i)
        lines.push_back(List.Get(i));
    return lines;
}

// Adds line by line, so a change log attached beforehand would record a pair of events for each.
// Attach the log afterwards to start with an empty one.
void Fill(TStrings& List, const TLines& Lines) {
    for (const auto& s : Lines)
        List.Add(s);
}

// Records the list's changing/changed events as text.
struct TChangeLog {
    std::string Text;
    // The handlers hold a pointer to this log, so it must stay in place while the list can still
    // change.
    void Attach(TStringList& List) {
        List.OnChanging = TNotifyEvent::FromFunction([this](TObject*) { Text += "changing,"; });
        List.OnChange = TNotifyEvent::FromFunction([this](TObject*) { Text += "changed,"; });
    }
};

std::string ReadFile(const std::string& Name) {
    std::ifstream in(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& Name, const std::string& Bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file when the function returns.
    std::ofstream(Name, std::ios::binary) << Bytes;
}

} // namespace

TEST(StringListText, SplitsAtEveryBreakKindAndStopsAtByteZero) {
    using namespace std::string_literals;
    // CR LF is one break, but LF CR is two, with an empty line between them. A break ends a line
    // and does not start another: "a\r\n" is one line and "\r\n" is one empty line. The s suffix
    // keeps the bytes after a zero byte in the test text, so that the list is the one to stop
    // there.
    struct {
        std::string Text;
        TLines Lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n", {"a"}},
        {"", {}},
        {"a\rb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\r\r\nb\r\n\r\n", {"a", "", "b", ""}},
        {"ab\0cd\r\nef"s, {"ab"}},
        {"a\r\n\0b"s, {"a"}},
        {"\0abc"s, {}},
        {"\xe9t\xe9\t\x81\xff", {"\xe9t\xe9\t\x81\xff"}},
    };
    for (const auto& c : cases) {
        TStringList list;
        // A line from before shows that setting the text replaces the content, also when the new
        // text has no lines.
        list.Add("old");
        list.SetTextStr(c.Text);
        EXPECT_EQ(LinesOf(list), c.Lines) << testing::PrintToString(c.Text);
    }
}

TEST(StringListText, BreaksOfEveryKindAtEveryPlaceOfALongText) {
    // The breaks are looked for many bytes at a time: each kind, at each place around the
    // ends of those pieces, a CR LF also split between two of them.
    for (const char* brk : {"\r\n", "\n", "\r", "\n\r"}) {
        for (size_t at = 56; at < 136; ++at) {
            std::string text = std::string(at, 'a') + brk + std::string(70, 'b') + brk + "c";
            TLines expected = {std::string(at, 'a'), std::string(70, 'b'), "c"};
            if (std::string(brk) == "\n\r") // two breaks, an empty line between them
                expected = {std::string(at, 'a'), "", std::string(70, 'b'), "", "c"};
            TStringList list;
            list.SetTextBlock(TTextBlock(text));
            ASSERT_EQ(LinesOf(list), expected) << testing::PrintToString(brk) << " at " << at;
            EXPECT_EQ(list.MaxLineLength(), std::max<size_t>(at, 70));
        }
    }
}

TEST(StringListText, JoinsWithCrLfAfterEveryLine) {
    // An empty list and a list with one empty line must give different text, or the second would
    // be lost when saved and loaded again.
    struct {
        TLines Lines;
        std::string Text;
    } cases[] = {
        {{}, ""},
        {{""}, "\r\n"},
        {{"a", "b"}, "a\r\nb\r\n"},
        {{"", "x", ""}, "\r\nx\r\n\r\n"},
    };
    for (const auto& c : cases) {
        TStringList list;
        Fill(list, c.Lines);
        EXPECT_EQ(list.GetTextStr(), c.Text);
        TMemoryStream stream;
        list.SaveToStream(&stream);
        EXPECT_EQ(stream.Bytes(), c.Text);
    }
}

TEST(StringListUpdates, OnePairPerOutermostUpdateOrSingleChange) {
    TStringList list;
    TChangeLog log;
    log.Attach(list);

    list.Add("a");
    EXPECT_EQ(log.Text, "changing,changed,");

    log.Text.clear();
    list.BeginUpdate();
    // Nested on purpose: the first BeginUpdate reports the change to come, and only the EndUpdate
    // that matches it reports the end. The Delete after the inner EndUpdate is still inside the
    // outer update.
    list.BeginUpdate();
    list.Add("b");
    list.Insert(0, "c");
    list.EndUpdate();
    EXPECT_EQ(log.Text, "changing,");
    list.Delete(1);
    list.EndUpdate();
    EXPECT_EQ(log.Text, "changing,changed,");
    EXPECT_EQ(list.UpdateCount(), 0);

    log.Text.clear();
    // The old lines go and three new ones come in, still as one pair of events.
    list.SetTextStr("x\ny\nz");
    EXPECT_EQ(log.Text, "changing,changed,");

    log.Text.clear();
    list.Clear();
    list.Clear(); // nothing left to remove: no events
    EXPECT_EQ(log.Text, "changing,changed,");

    // A stray EndUpdate must not leave later changes silent.
    log.Text.clear();
    // The count is already zero and has to stay there; below zero, the next change would not be
    // seen as an outermost one.
    list.EndUpdate();
    list.Add("q");
    EXPECT_EQ(log.Text, "changing,changed,");
}

TEST(StringListIndexErrors, NameTheBadIndexAndChangeNothing) {
    TStringList list;
    Fill(list, {"a", "b"});
    TChangeLog log;
    log.Attach(list);
    // The list has two lines, so 2 is the first index past the end for these calls, except that
    // Insert accepts 2 and refuses 3.
    struct {
        const char* Name;
        std::function<void()> Call;
        const char* Message;
    } cases[] = {
        {"Get(-1)", [&] { list.Get(-1); }, "List index out of bounds (-1)"},
        {"Get(2)", [&] { list.Get(2); }, "List index out of bounds (2)"},
        {"Ref(2)", [&] { list.Ref(2); }, "List index out of bounds (2)"},
        {"Put(2)", [&] { list.Put(2, "x"); }, "List index out of bounds (2)"},
        {"GetObject(5)", [&] { list.GetObject(5); }, "List index out of bounds (5)"},
        {"PutObject(-3)", [&] { list.PutObject(-3, nullptr); }, "List index out of bounds (-3)"},
        {"Delete(2)", [&] { list.Delete(2); }, "List index out of bounds (2)"},
        {"Insert(3)", [&] { list.Insert(3, "x"); }, "List index out of bounds (3)"},
        {"Insert(-1)", [&] { list.Insert(-1, "x"); }, "List index out of bounds (-1)"},
    };
    for (const auto& c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << c.Name << " did not raise";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), c.Message) << c.Name;
        }
    }
    EXPECT_EQ(LinesOf(list), (TLines{"a", "b"}));
    // The index is checked before the change is announced, so a failed call does not leave a
    // "changing" without its "changed".
    EXPECT_EQ(log.Text, "");
    list.Insert(2, "end"); // Count itself is a valid insertion point
    EXPECT_EQ(list.Get(2), "end");
}

// Random edits against a plain vector: the gap must never lose, duplicate or reorder lines.
TEST(StringListStorage, RandomEditsMatchAPlainVector) {
    std::mt19937 rng(12345);
    TStringList list;
    std::vector<std::pair<std::string, void*>> model;
    for (int step = 0; step < 20000; ++step) {
        int n = int(model.size());
        // Gives a number from 0 to Bound - 1. Bound must not be 0, which is why an empty list goes
        // to the insert case below.
        auto pick = [&](int Bound) { return int(rng() % unsigned(Bound)); };
        std::string text = "line " + std::to_string(step) + std::string(size_t(pick(40)), 'x');
        // The step number serves as a recognisable pointer value; it is only compared and never
        // followed.
        void* object = reinterpret_cast<void*>(intptr_t(step));
        switch (n == 0 ? 0 : pick(6)) {
        case 0: {
            int at = pick(n + 1);
            list.Insert(at, text);
            model.insert(model.begin() + at, {text, nullptr});
            break;
        }
        case 1:
            list.Add(text);
            model.push_back({text, nullptr});
            break;
        case 2: {
            int at = pick(n);
            list.Delete(at);
            model.erase(model.begin() + at);
            break;
        }
        case 3: {
            int at = pick(n);
            // Put replaces the text and keeps the line's object, so only the first half of the
            // model's pair changes.
            list.Put(at, text);
            model[size_t(at)].first = text;
            break;
        }
        case 4: {
            int at = pick(n);
            list.PutObject(at, object);
            model[size_t(at)].second = object;
            break;
        }
        case 5: { // insert a copy of one of its own lines
            int from = pick(n), at = pick(n + 1);
            // The argument refers to a string inside the list, which Insert may move while making
            // room; the inserted line must still be a full copy. The object is not copied with it.
            list.Insert(at, list.Ref(from));
            model.insert(model.begin() + at, {model[size_t(from)].first, nullptr});
            break;
        }
        }
        // Comparing all lines is slow, so it is done at every 97th step and at the last one.
        if (step % 97 == 0 || step == 19999) {
            ASSERT_EQ(list.Count(), int(model.size())) << "step " << step;
            for (int i = 0; i < list.Count(); ++i) {
                ASSERT_EQ(list.Ref(i), model[size_t(i)].first) << "step " << step << " line " << i;
                ASSERT_EQ(list.GetObject(i), model[size_t(i)].second);
            }
        }
    }
}

// Text with lines of every length, split by every kind of break; its lines in Lines.
std::string RandomText(std::mt19937& Rng, TLines& Lines) {
    static const char* const breaks[] = {"\r\n", "\n", "\r"};
    std::string text;
    Lines.clear();
    // Gives 0 to 59 lines of 0 to 49 characters, so texts without lines and empty lines both
    // occur.
    for (int n = int(Rng() % 60); n > 0; --n) {
        Lines.push_back(std::string(Rng() % 50, char('a' + Rng() % 26)));
        // For example, "a\r" followed by an empty line ended by "\n" would read as "a" and one CR
        // LF, and the empty line would be missing from the text but present in Lines. With "\r\n"
        // the text is "a\r\r\n", which splits into "a" and an empty line.
        std::string_view lineBreak = breaks[Rng() % 3];
        // A CR, an empty line and an LF would be one break.
        if (Lines.back().empty() && text.ends_with('\r') && lineBreak == "\n")
            lineBreak = "\r\n";
        text += Lines.back();
        text += lineBreak;
    }
    return text;
}

// A run of loaded lines is its lines in order with nothing but line breaks between them:
// each line's view lies in the run's text where the bytes before it leave off.
void ExpectRunHoldsItsLines(const TStringList& List, const TStringList::TLoadedRun& Run) {
    if (Run.Count == 0)
        return;
    // This pointer walks through the run: over the break bytes before a line, then over the line
    // itself. It must reach the end exactly, so a run carries no break after its last line.
    const char* at = Run.Text.data();
    const char* end = at + Run.Text.size();
    for (int i = Run.First; i < Run.First + Run.Count; ++i) {
        std::string_view line = List.LineView(i);
        if (i > Run.First) {
            // At least one byte has to lie between two lines, or they would read as one.
            ASSERT_LT(at, line.data()) << "line " << i << " has no break before it";
            for (; at < line.data(); ++at)
                ASSERT_TRUE(at < end && (*at == '\r' || *at == '\n')) << "before line " << i;
        }
        ASSERT_EQ(at, line.data()) << "line " << i;
        at += line.size();
        ASSERT_LE(at, end) << "line " << i;
        // The offset where a line starts must lead back to that line. For an empty line it is the
        // offset of its own break, or the end of the run.
        ASSERT_EQ(List.LoadedRunLine(Run, size_t(line.data() - Run.Text.data())), i);
    }
    ASSERT_EQ(at, end);
}

TEST(StringListStorage, LoadedLinesMatchAPlainVectorThroughEdits) {
    // Loaded lines are read from the text they came in until they change; every way in and
    // every edit must keep them what they are.
    std::mt19937 rng(4242);
    auto pick = [&](int Bound) { return int(rng() % unsigned(Bound)); };
    TStringList list;
    TLines model;
    for (int round = 0; round < 300; ++round) {
        std::string text = RandomText(rng, model);
        switch (pick(4)) {
        case 0:
            list.SetTextStr(text);
            break;
        case 1: {
            TMemoryStream stream(text);
            list.LoadFromStream(&stream);
            break;
        }
        case 2:
            list.SetTextBlock(TTextBlock(text));
            break;
        case 3: // the new text is one of the list's own lines
            if (list.Count() > 0) {
                int from = pick(list.Count());
                model = {list.Get(from)};
                if (model[0].empty())
                    model.clear();
                list.SetTextStr(list.Ref(from));
            } else {
                list.SetTextStr(text);
            }
            break;
        }
        for (int step = 0; step < 40; ++step) {
            int n = int(model.size());
            std::string line = "edit " + std::to_string(step);
            switch (n == 0 ? 0 : pick(5)) {
            case 0: {
                int at = pick(n + 1);
                list.Insert(at, line);
                model.insert(model.begin() + at, line);
                break;
            }
            case 1: {
                int at = pick(n);
                list.Delete(at);
                model.erase(model.begin() + at);
                break;
            }
            case 2: {
                int at = pick(n);
                list.Put(at, line);
                model[size_t(at)] = line;
                break;
            }
            case 3: { // a loaded line taken by reference, then put back grown
                int at = pick(n);
                const std::string& ref = list.Ref(at);
                ASSERT_EQ(ref, model[size_t(at)]);
                list.Put(at, ref + "+");
                model[size_t(at)] += "+";
                break;
            }
            case 4: {
                int at = pick(n);
                list.PutObject(at, &model);
                ASSERT_EQ(list.LineView(at), model[size_t(at)]);
                break;
            }
            }
        }
        ASSERT_EQ(LinesOf(list), model) << "round " << round;
        size_t longest = 0;
        for (const std::string& line : model)
            longest = std::max(longest, line.size());
        ASSERT_EQ(list.MaxLineLength(), longest) << "round " << round;
        for (int probe = 0; probe < 4 && list.Count() > 0; ++probe) {
            const int at = pick(list.Count());
            SCOPED_TRACE("round " + std::to_string(round) + ", line " + std::to_string(at));
            ExpectRunHoldsItsLines(list, list.LoadedRun(at, list.Count(), SIZE_MAX));
            ExpectRunHoldsItsLines(list, list.LoadedRunBefore(at, list.Count(), SIZE_MAX));
        }
        std::string joined;
        for (const std::string& line : model)
            joined += line + "\r\n";
        ASSERT_EQ(list.GetTextStr(), joined) << "round " << round;
    }
}

// Runs of loaded lines after one edit of the text below: lines aa bb cc dd "" ee "" ff, the
// first empty line ended by LF, the second by CR LF.
TEST(StringListStorage, LoadedRunsEndWhereTheLoadedTextIsBroken) {
    // Offsets used below: aa starts at 0, bb at 4, cc at 7, dd at 10, the first empty line at 13,
    // ee at 14, the second empty line at 18 and ff at 20.
    const std::string text = "aa\r\nbb\ncc\rdd\n\nee\r\n\r\nff";
    using TRun = TStringList::TLoadedRun;
    auto describe = [](const TRun& Run) {
        std::string s = std::to_string(Run.First) + "+" + std::to_string(Run.Count) + ":";
        for (char ch : Run.Text)
            s += ch == '\r'   ? std::string("\\r")
                 : ch == '\n' ? std::string("\\n")
                              : std::string(1, ch);
        return Run.Count ? s : std::string("none");
    };
    // Index is the first line of a forward run and the last line of a backward one. The byte limit
    // counts the breaks between lines but not the one after the last: "aa\r\nbb\ncc" is exactly 9
    // bytes. Backwards from dd with 6 bytes, "cc\rdd" takes 5, and adding bb would need 8. Put(2,
    // "cc") writes the same characters and still ends the run, because the line no longer lies in
    // the loaded text.
    struct {
        const char* Name;
        std::function<void(TStringList&)> Edit;
        bool Backward;
        int Index, MaxLines;
        size_t MaxBytes;
        std::string Want;
    } cases[] = {
        {"whole text", nullptr, false, 0, 99, SIZE_MAX,
         "0+8:aa\\r\\nbb\\ncc\\rdd\\n\\nee\\r\\n\\r\\nff"},
        {"to its end", nullptr, false, 5, 99, SIZE_MAX, "5+3:ee\\r\\n\\r\\nff"},
        {"back to its start", nullptr, true, 3, 99, SIZE_MAX, "0+4:aa\\r\\nbb\\ncc\\rdd"},
        {"line limit", nullptr, false, 0, 2, SIZE_MAX, "0+2:aa\\r\\nbb"},
        {"line limit back", nullptr, true, 7, 3, SIZE_MAX, "5+3:ee\\r\\n\\r\\nff"},
        {"byte limit", nullptr, false, 0, 99, 9, "0+3:aa\\r\\nbb\\ncc"},
        {"byte limit back", nullptr, true, 3, 99, 6, "2+2:cc\\rdd"},
        {"first line over the limit", nullptr, false, 0, 99, 1, "none"},
        {"no lines", nullptr, false, 0, 0, SIZE_MAX, "none"},
        {"a changed line ends it", [](TStringList& L) { L.Put(2, "cc"); }, false, 0, 99, SIZE_MAX,
         "0+2:aa\\r\\nbb"},
        {"a changed line is none", [](TStringList& L) { L.Put(2, "cc"); }, false, 2, 99, SIZE_MAX,
         "none"},
        {"and starts none back", [](TStringList& L) { L.Put(2, "cc"); }, true, 4, 99, SIZE_MAX,
         "3+2:dd\\n"},
        {"an inserted line ends it", [](TStringList& L) { L.Insert(1, "xx"); }, false, 0, 99,
         SIZE_MAX, "0+1:aa"},
        {"a deleted line ends it", [](TStringList& L) { L.Delete(1); }, false, 0, 99, SIZE_MAX,
         "0+1:aa"},
        {"and back", [](TStringList& L) { L.Delete(1); }, true, 2, 99, SIZE_MAX, "1+2:cc\\rdd"},
        // Only line breaks are left between dd and ee.
        {"a deleted empty line between LFs", [](TStringList& L) { L.Delete(4); }, false, 3, 99,
         SIZE_MAX, "3+4:dd\\n\\nee\\r\\n\\r\\nff"},
        {"a deleted empty line between CR LFs", [](TStringList& L) { L.Delete(6); }, false, 3, 99,
         SIZE_MAX, "3+3:dd\\n\\nee"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TStringList list;
        list.SetTextStr(text);
        if (c.Edit)
            c.Edit(list);
        TRun run = c.Backward ? list.LoadedRunBefore(c.Index, c.MaxLines, c.MaxBytes)
                              : list.LoadedRun(c.Index, c.MaxLines, c.MaxBytes);
        EXPECT_EQ(describe(run), c.Want);
        ExpectRunHoldsItsLines(list, run);
    }
    // A byte of a run belongs to the line it is in, a line break to the line it ends.
    TStringList list;
    list.SetTextStr(text);
    const TRun run = list.LoadedRun(0, 99, SIZE_MAX);
    std::vector<int> lines;
    for (size_t offset : {0, 3, 4, 12, 13, 14, 19, 21})
        lines.push_back(list.LoadedRunLine(run, offset));
    EXPECT_EQ(lines, (std::vector<int>{0, 0, 1, 3, 4, 5, 6, 7}));
    // Looked for from any line, before the one that holds the byte or after it.
    for (int from = 0; from < 8; ++from) {
        // The third argument only says where to begin looking; it must not change the answer.
        std::vector<int> near;
        for (size_t offset : {0, 3, 4, 12, 13, 14, 19, 21})
            near.push_back(list.LoadedRunLine(run, offset, from));
        EXPECT_EQ(near, lines) << "from line " << from;
    }
    // The text has eight lines, so 8 is past the last one. A run, unlike Insert, cannot start
    // there.
    EXPECT_THROW(list.LoadedRun(8, 1, SIZE_MAX), EStringListError);
}

TEST(StringListStorage, ATextBlockIsCutAtItsZeroByte) {
    TStringList list;
    // The length is given so that the view reaches past the zero byte; a view made from the
    // literal alone would already end there.
    list.SetTextBlock(TTextBlock(std::string_view("ab\r\ncd\0ef\r\ngh", 14)));
    EXPECT_EQ(LinesOf(list), (TLines{"ab", "cd"}));
    list.SetTextBlock(TTextBlock(std::string_view("\0x", 2)));
    EXPECT_EQ(list.Count(), 0);
}

TEST(TextBlock, GrowsAndShrinksKeepingItsBytes) {
    TTextBlock block(std::string_view("abc"));
    block.Resize(1000000);
    EXPECT_EQ(block.View().substr(0, 3), "abc");
    // Writes the last byte of the grown block, so the memory has to be there in full and not just
    // be reported as its size.
    block.Data()[999999] = 'z';
    block.Resize(2);
    EXPECT_EQ(block.View(), "ab");
    TTextBlock moved(std::move(block));
    EXPECT_EQ(moved.View(), "ab");
    // Moving hands over the bytes and leaves the source empty, with size 0.
    EXPECT_EQ(block.Size(), 0u);
    moved.Resize(0);
    EXPECT_EQ(moved.Data(), nullptr);
}

namespace {

// A stream that holds more than its size says, as a file that grows while it is read.
class TUnderstatedStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    // For the 200000 bytes used below it reports 66666, so a reader that trusts the size would
    // stop after a third.
    int64_t Size() override { return TMemoryStream::Size() / 3; }
};

} // namespace

TEST(StreamReads, ReadOnPastAnUnderstatedSize) {
    std::string bytes(200000, 'x');
    // Changes every seventh byte, so that a chunk read twice, left out or put in the wrong place
    // makes the result differ.
    for (size_t i = 0; i < bytes.size(); i += 7)
        bytes[i] = char(i % 251);
    // Each read consumes its stream, so the two ways of reading get one each.
    TUnderstatedStream forString(bytes), forBlock(bytes);
    EXPECT_EQ(forString.ReadAll(), bytes);
    EXPECT_EQ(forBlock.ReadBlock().View(), bytes);
}

TEST(StringListAssign, CopiesLinesAndObjects) {
    TStringList source;
    int marker = 0;
    source.AddObject("a", &marker);
    source.Add("b");
    TStringList list;
    list.Add("old");
    TChangeLog log;
    log.Attach(list);
    list.Assign(&source);
    EXPECT_EQ(LinesOf(list), (TLines{"a", "b"}));
    EXPECT_EQ(list.GetObject(0), &marker);
    // Dropping the old line and copying two new ones counts as a single change.
    EXPECT_EQ(log.Text, "changing,changed,");

    // The source and the target are the same list, so clearing the target first would leave
    // nothing to copy.
    list.Assign(&list); // must not wipe itself
    EXPECT_EQ(LinesOf(list), (TLines{"a", "b"}));

    list.AddStrings(&list); // takes the count once
    EXPECT_EQ(LinesOf(list), (TLines{"a", "b", "a", "b"}));
    EXPECT_EQ(list.IndexOf("b"), 1);
    EXPECT_EQ(list.IndexOf("zz"), -1);
}

TEST(MemoryStream, ReadsWritesAndSeeks) {
    TMemoryStream stream;
    stream.WriteBuffer("hello", 5);
    EXPECT_EQ(stream.Position(), 5);
    stream.SetPosition(1);
    // Writing in the middle overwrites two bytes and inserts none, so the size stays 5.
    stream.WriteBuffer("EL", 2);
    EXPECT_EQ(stream.Bytes(), "hELlo");
    stream.SetPosition(3);
    EXPECT_EQ(stream.ReadAll(), "lo");
    char buffer[8];
    // At the end Read reports 0 bytes and raises nothing. ReadBuffer needs the full amount: from
    // position 4 one byte is left, so asking for two raises.
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    stream.SetPosition(4);
    EXPECT_THROW(stream.ReadBuffer(buffer, 2), EReadError);
    EXPECT_THROW(stream.Seek(-1, soBeginning), EStreamError);
    EXPECT_EQ(stream.Size(), 5);
}

TEST(StringListFiles, LoadFromTheCurrentPositionToTheEnd) {
    TMemoryStream stream("skip|a\rb\n");
    // Skips the five bytes of "skip|", which must not turn up in the first line.
    stream.SetPosition(5);
    TStringList list;
    list.LoadFromStream(&stream);
    EXPECT_EQ(LinesOf(list), (TLines{"a", "b"}));
}

class FileStreamTest : public testing::Test {
protected:
    TTempDir Dir;
};

TEST_F(FileStreamTest, SaveAndLoadKeepTheBytes) {
    std::string name = Dir.File("round.uc");
    TStringList list;
    // An empty line, bytes above 127 and a trailing blank are what a conversion or a trim on the
    // way out would spoil.
    Fill(list, {"class A extends B;", "", "\xe9\xff tail "});
    list.SaveToFile(name);
    EXPECT_EQ(ReadFile(name), "class A extends B;\r\n\r\n\xe9\xff tail \r\n");

    WriteFile(name, "x\ny\rz");
    list.SaveToFile(Dir.File("other")); // creating another file leaves this one alone
    TStringList loaded;
    loaded.LoadFromFile(name);
    EXPECT_EQ(LinesOf(loaded), (TLines{"x", "y", "z"}));

    // fmCreate truncates.
    TStringList one;
    one.Add("q");
    one.SaveToFile(name);
    // The new content has 3 bytes and the old had 5, so without truncation two old bytes would
    // follow.
    EXPECT_EQ(ReadFile(name), "q\r\n");
}

TEST_F(FileStreamTest, OpenErrorsNameTheFileAndTheReason) {
    std::string missing = Dir.File("missing.uc");
    // The message joins the operation, the file name and the system's reason. A failed fmCreate
    // raises EFCreateError and the other modes raise EFOpenError, which the handlers below check
    // against the mode.
    struct {
        std::string Name;
        TFileMode Mode;
        std::string Message;
    } cases[] = {
        {missing, fmOpenRead, "Cannot open file \"" + missing + "\". No such file or directory"},
        {missing, fmOpenReadWrite,
         "Cannot open file \"" + missing + "\". No such file or directory"},
        {Dir.Path().string(), fmOpenRead,
         "Cannot open file \"" + Dir.Path().string() + "\". Is a directory"},
        {Dir.Path().string(), fmCreate,
         "Cannot create file \"" + Dir.Path().string() + "\". Is a directory"},
        {Dir.File("no/such/folder.uc"), fmCreate,
         "Cannot create file \"" + Dir.File("no/such/folder.uc") + "\". No such file or directory"},
    };
    for (const auto& c : cases) {
        try {
            TFileStream stream(c.Name, c.Mode);
            ADD_FAILURE() << c.Name << " opened";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(c.Mode, fmCreate);
            EXPECT_EQ(e.Message(), c.Message);
        } catch (const EFOpenError& e) {
            EXPECT_NE(c.Mode, fmCreate);
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    TStringList list;
    list.Add("kept");
    // The file is opened before the list is touched, so a failed load keeps the old lines.
    EXPECT_THROW(list.LoadFromFile(Dir.Path().string()), EFOpenError);
    EXPECT_EQ(LinesOf(list), (TLines{"kept"}));
}

TEST_F(FileStreamTest, OnlyRegularFilesAreRead) {
    // A device gives bytes without end; a pipe nobody writes to would wait for ever; a
    // socket cannot be read at all.
    std::string pipe = Dir.File("pipe.uc"), socket = Dir.File("socket.uc");
    // Nothing opens the other end of this pipe, so an open that waited for a writer would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    TSocketFile bound(socket);
    ASSERT_TRUE(bound.Bound());
    const struct {
        std::string Name;
        const char* Kind;
    } cases[] = {{"/dev/zero", "a device"}, {pipe, "a named pipe"}, {socket, "a socket"}};
    for (const auto& c : cases) {
        // Skips a file the system does not provide, such as a missing /dev/zero.
        if (!std::filesystem::exists(c.Name))
            continue;
        try {
            TFileStream stream(c.Name, fmOpenRead);
            ADD_FAILURE() << c.Name << " opened";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file \"" + c.Name + "\". It is " + c.Kind +
                                       ", not a regular file.");
        }
        TStringList list;
        list.Add("kept");
        EXPECT_THROW(list.LoadFromFile(c.Name), EFOpenError);
        EXPECT_EQ(LinesOf(list), (TLines{"kept"}));
    }
    // Writing is another matter: a device takes what it is given.
    TFileStream null("/dev/null", fmCreate);
    // fmCreate skips the regular-file rule, so writing to a device goes through and reports the
    // one byte written.
    EXPECT_EQ(null.Write("x", 1), 1);
}

TEST_F(FileStreamTest, ReadAndWriteErrorsRaise) {
    std::string name = Dir.File("w.uc");
    {
        // fmCreate opens the file for writing only, so the read fails with the system's "Bad file
        // descriptor". The block closes the stream before the next part.
        TFileStream writer(name, fmCreate);
        char c;
        try {
            writer.Read(&c, 1);
            ADD_FAILURE() << "read from a write-only stream";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Cannot read file \"" + name + "\". Bad file descriptor");
        }
    }
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no full device to write to";
    TStringList list;
    list.Add("x");
    try {
        // This device opens like any other and refuses the data, so the error comes from the write
        // and not from the open.
        list.SaveToFile("/dev/full");
        ADD_FAILURE() << "a full device took the text";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Cannot write file \"/dev/full\". No space left on device");
    }
}

TEST_F(FileStreamTest, ReadingHoldsASharedLock) {
    std::string name = Dir.File("locked.uc");
    WriteFile(name, "a\r\n");
    // A flock lock belongs to the opened file, not to the process, so this second descriptor
    // competes with the reader's as another program's would.
    int other = ::open(name.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    {
        TFileStream reader(name, fmOpenRead);
        // LOCK_NB makes the refusal come back at once; without it the call would wait for a lock
        // that this same thread holds.
        EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), -1);
        EXPECT_EQ(errno, EWOULDBLOCK);
        EXPECT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0); // other readers are welcome
        ::flock(other, LOCK_UN);
    }
    // This exclusive lock is kept from here on, so the reader opened below meets a writer's lock
    // and must still get the text.
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0); // released with the stream
    // A writer's lock does not keep a reader out: the lock is advisory.
    TFileStream reader(name, fmOpenRead);
    EXPECT_EQ(reader.ReadAll(), "a\r\n");
    ::close(other);
}
