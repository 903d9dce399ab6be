/*
 * Drives a line list through its edits and loads and compares the exact order of events with an
 * expected string, then the lines left. A recorder sits on the list's handlers and appends each
 * event to one log; taking the log empties it, so setup steps take it and drop the result before
 * the change under test. Two rules run through the cases: outside an open load the list keeps at
 * least one line, and load depth and update count return to zero even when a call throws.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "editor/kxEditList.h"
#include "support/TempDir.h"

namespace {

using TLines = std::vector<std::string>;

// Copies the lines in index order, so a whole list compares with a braced list in one check.
TLines LinesOf(const TStrings& List) {
    TLines lines;
    for (int i = 0; i < List.Count(); ++i)
        lines.push_back(List.Get(i));
    return lines;
}

// Attaches to all nine events of a line list and records them as "changing,cleared,...".
struct TRecorder {
    std::string Log;
    std::function<void(const std::string&)> Hook; // may throw to simulate a failing handler

    void Note(const std::string& What) {
        // Logged before the hook runs, so an event whose handler throws still shows in the log.
        Log += Log.empty() ? What : "," + What;
        if (Hook)
            Hook(What);
    }
    TNotifyEvent Notify(const char* What) {
        // The handler keeps this and the bare pointer: the recorder must stay in place while the
        // list can fire, and What must outlive it, as a literal does.
        return TNotifyEvent::FromFunction([this, What](TObject*) { Note(What); });
    }
    TIndexEvent Indexed(const char* What) {
        return TIndexEvent::FromFunction(
            [this, What](int Index) { Note(std::string(What) + " " + std::to_string(Index)); });
    }
    void Attach(TkxEditList& List) {
        List.OnChanging = Notify("changing");
        List.OnChange = Notify("changed");
        List.OnLineAdded = Notify("added");
        List.OnListCleared = Notify("cleared");
        List.OnLineDeleted = Indexed("deleted");
        List.OnLineInserted = Indexed("inserted");
        List.OnTextReplaced = Notify("replaced");
        List.OnLineChanged = Indexed("changed-line");
        List.OnRescanAll = Notify("rescan");
    }
    // Leaves the log empty, so each call returns just the events since the previous one.
    std::string Take() { return std::exchange(Log, std::string()); }
};

// A list as the editor holds it: one empty line, every handler attached.
class EditListTest : public testing::Test {
protected:
    EditListTest() {
        Rec.Attach(List);
        List.Add("");
        Rec.Take();
    }
    void Load(const TLines& Lines) {
        // An open load keeps Clear from adding its empty line, which would otherwise stay in
        // front: {"a", "b"} would load as {"", "a", "b"}. With no Lines, EndLoad adds the one
        // empty line.
        List.BeginLoad();
        List.Clear();
        for (const auto& s : Lines)
            List.Add(s);
        List.EndLoad();
        Rec.Take();
    }
    // The state owed after every finished call, failed or not: no load or update left open, and at
    // least one line.
    void ExpectUnwound() {
        EXPECT_EQ(List.LoadDepth(), 0);
        EXPECT_EQ(List.UpdateCount(), 0);
        EXPECT_GE(List.Count(), 1);
    }

    TkxEditList List;
    TRecorder Rec;
};

// Reads Good bytes and then fails, as a file can midway.
class TFailingStream : public TMemoryStream {
public:
    TFailingStream(std::string Bytes, int64_t Good)
        : TMemoryStream(std::move(Bytes)), FGood(Good) {}
    int64_t Read(void* Buffer, int64_t Count) override {
        // Tests the bytes asked for, and a request that crosses the limit delivers none: with Good
        // 1, asking for 3 at position 0 throws at once.
        if (Position() + Count > FGood)
            throw EReadError("Stream read error");
        return TMemoryStream::Read(Buffer, Count);
    }

private:
    int64_t FGood;
};

} // namespace

TEST_F(EditListTest, EachSingleChangeIsOneBracketAroundItsNotification) {
    Load({"a", "b"});
    struct {
        const char* Name;
        std::function<void()> Change;
        const char* Events;
        TLines After;
    } cases[] = {
        {"Add", [&] { EXPECT_EQ(List.Add("c"), 2); }, "changing,added,changed", {"a", "b", "c"}},
        {"Insert", [&] { List.Insert(1, "i"); }, "changing,inserted 1,changed", {"a", "i", "b"}},
        {"Put", [&] { List.Put(1, "p"); }, "changing,changed-line 1,changed", {"a", "p"}},
        {"Delete", [&] { List.Delete(0); }, "changing,deleted 0,changed", {"b"}},
        // Clear is not bracketed: the removal and the new empty line are two changes.
        {"Clear", [&] { List.Clear(); }, "cleared,changing,changed,changing,added,changed", {""}},
        {"SetTextStr inside an update",
         [&] {
             // The outer update merges the inner changes into one changing/changed pair; the load
             // inside it keeps the empty line out.
             List.BeginUpdate();
             List.BeginLoad();
             List.SetTextStr("x\r\ny");
             List.EndLoad();
             List.EndUpdate();
         },
         "changing,cleared,added,added,replaced,changed",
         {"x", "y"}},
    };
    for (const auto& c : cases) {
        // Reloaded for each case, since the expected indexes and lines all start from {"a", "b"}.
        Load({"a", "b"});
        c.Change();
        EXPECT_EQ(Rec.Take(), c.Events) << c.Name;
        EXPECT_EQ(LinesOf(List), c.After) << c.Name;
        ExpectUnwound();
    }
}

TEST_F(EditListTest, ClearOfANewListLeavesOneEmptyLine) {
    // Not the fixture's list, which already holds a line. With nothing to remove, the first
    // changing/changed pair of the "Clear" case above is absent.
    TkxEditList fresh;
    TRecorder rec;
    rec.Attach(fresh);
    fresh.Clear();
    EXPECT_EQ(rec.Take(), "cleared,changing,added,changed");
    EXPECT_EQ(LinesOf(fresh), (TLines{""}));
}

TEST_F(EditListTest, DeletingTheOnlyLineEmptiesItAndKeepsItsObject) {
    int range = 7;
    List.Put(0, "text");
    List.PutObject(0, &range);
    Rec.Take();
    // Reported as a deletion although the count stays 1: the text goes, the object pointer stays.
    List.Delete(0);
    EXPECT_EQ(Rec.Take(), "changing,deleted 0,changed");
    EXPECT_EQ(LinesOf(List), (TLines{""}));
    EXPECT_EQ(List.GetObject(0), &range);
}

TEST_F(EditListTest, IndexErrorsNameTheIndexAndUnwindTheUpdate) {
    struct {
        std::function<void()> Call;
        const char* Message;
    } cases[] = {
        {[&] { List.Delete(5); }, "List index out of bounds (5)"},
        {[&] { List.Insert(3, "x"); }, "List index out of bounds (3)"},
        {[&] { List.Put(-1, "x"); }, "List index out of bounds (-1)"},
    };
    for (const auto& c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << c.Message << " not raised";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // Among the recorded names just "changed-line" contains "-line", so a bare
        // changing/changed pair from the unwound update passes.
        EXPECT_EQ(Rec.Take().find("-line"), std::string::npos) << "no line was changed";
        ExpectUnwound();
    }
    EXPECT_EQ(LinesOf(List), (TLines{""}));
}

TEST_F(EditListTest, TextReplacedInsideABulkLoad) {
    using namespace std::string_literals;
    // "\r\n" is one break but "\n\r" is two, hence the empty line in the middle. A break at the
    // end adds no line, and a NUL ends the text; the s suffix keeps the bytes after it in the
    // string.
    struct {
        std::string Text;
        TLines Lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}}, {"a\n\rb", {"a", "", "b"}},
        {"a\r\n", {"a"}},       {"", {""}}, // the one line comes from EndLoad
        {"a\0b\r\nc"s, {"a"}},
    };
    for (const auto& c : cases) {
        List.BeginLoad();
        List.SetTextStr(c.Text);
        if (c.Text.empty()) {
            EXPECT_EQ(List.Count(), 0) << "empty while the load is open";
        }
        List.EndLoad();
        EXPECT_EQ(LinesOf(List), c.Lines) << testing::PrintToString(c.Text);
    }
    // Outside a bulk load the cleared list keeps its empty line in front of the new ones.
    List.SetTextStr("a\r\nb");
    EXPECT_EQ(LinesOf(List), (TLines{"", "a", "b"}));
}

TEST_F(EditListTest, BulkLoadsNestAndAddTheEmptyLineOnceAtTheEnd) {
    List.BeginLoad();
    List.BeginLoad();
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
    // Closes the inner load only; depth is still 1, so the list may stay empty.
    List.EndLoad();
    EXPECT_EQ(List.Count(), 0);
    Rec.Take();
    List.EndLoad();
    EXPECT_EQ(Rec.Take(), "changing,added,changed");
    EXPECT_EQ(LinesOf(List), (TLines{""}));
    List.EndLoad(); // unmatched: nothing
    EXPECT_EQ(List.LoadDepth(), 0);
    EXPECT_EQ(Rec.Take(), "");
}

TEST_F(EditListTest, LoadWithRescanFiresOneRescanAndNoLineAdded) {
    TMemoryStream stream("a\r\nb\r\nc");
    List.LoadFromStream(&stream);
    EXPECT_EQ(Rec.Take(), "changing,cleared,replaced,rescan,changed");
    EXPECT_EQ(LinesOf(List), (TLines{"a", "b", "c"}));
    ExpectUnwound();
    List.Add("d"); // the handler is back
    EXPECT_EQ(Rec.Take(), "changing,added,changed");
}

TEST_F(EditListTest, LoadWithoutRescanReportsEveryLine) {
    // With no rescan handler to cover the load, the list reports each line through the line-added
    // handler instead.
    List.OnRescanAll = nullptr;
    TMemoryStream stream("a\nb");
    List.LoadFromStream(&stream);
    EXPECT_EQ(Rec.Take(), "changing,cleared,added,added,replaced,changed");
    EXPECT_EQ(LinesOf(List), (TLines{"a", "b"}));
}

TEST_F(EditListTest, FailedReadUnwindsAndKeepsTheText) {
    Load({"keep", "me"});
    TFailingStream stream(std::string(100000, 'x'), 50);
    EXPECT_THROW(List.LoadFromStream(&stream), EReadError);
    // No "cleared" here: the stream is read before the old lines are dropped, which is why they
    // survive.
    EXPECT_EQ(Rec.Take(), "changing,changed");
    EXPECT_EQ(LinesOf(List), (TLines{"keep", "me"}));
    ExpectUnwound();
    List.Add("x");
    EXPECT_EQ(Rec.Take(), "changing,added,changed") << "line-added handler restored";
}

TEST_F(EditListTest, FailureAfterClearingLeavesOneEmptyLine) {
    // A handler failing while the list is empty inside the load.
    Rec.Hook = [](const std::string& What) {
        if (What == "replaced")
            throw EInvalidOperation("handler failed");
    };
    TMemoryStream stream("");
    // The empty stream leaves no lines when "replaced" throws. Unwinding adds the empty line
    // before the update closes, so "added" comes ahead of the single "changed".
    EXPECT_THROW(List.LoadFromStream(&stream), EInvalidOperation);
    EXPECT_EQ(Rec.Take(), "changing,cleared,replaced,added,changed");
    EXPECT_EQ(LinesOf(List), (TLines{""}));
    ExpectUnwound();

    // The same through an outer load the editor keeps open.
    Rec.Hook = nullptr;
    List.BeginLoad();
    List.Clear();
    TFailingStream failing("abc", 1);
    EXPECT_THROW(List.LoadFromStream(&failing), EReadError);
    // The failed load closes its own level only, so the empty line waits for the outer EndLoad.
    EXPECT_EQ(List.Count(), 0);
    List.EndLoad();
    EXPECT_EQ(LinesOf(List), (TLines{""}));
}

TEST_F(EditListTest, LoadFromFileErrors) {
    TTempDir dir;
    Load({"kept"});
    std::string missing = dir.File("nothing.uc");
    try {
        List.LoadFromFile(missing);
        ADD_FAILURE() << "loaded a missing file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". No such file or directory");
    }
    EXPECT_THROW(List.LoadFromFile(dir.Path().string()), EFOpenError);
    // The file is opened before the update begins, so a failed open fires nothing.
    EXPECT_EQ(Rec.Take(), "");
    EXPECT_EQ(LinesOf(List), (TLines{"kept"}));
    ExpectUnwound();

    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir.File("a.uc"), std::ios::binary) << "x\r\n\r\ny";
    List.LoadFromFile(dir.File("a.uc"));
    EXPECT_EQ(LinesOf(List), (TLines{"x", "", "y"}));
}

TEST_F(EditListTest, AddStringsStoresNilObjectsAndRescansOnce) {
    TStringList source;
    int range = 1;
    source.AddObject("a", &range);
    source.AddObject("b", &range);
    // Appends after the existing empty line, with a single rescan in place of an "added" per line.
    List.AddStrings(&source);
    EXPECT_EQ(Rec.Take(), "changing,rescan,changed");
    EXPECT_EQ(LinesOf(List), (TLines{"", "a", "b"}));
    EXPECT_EQ(List.GetObject(1), nullptr);
    EXPECT_EQ(List.GetObject(2), nullptr);
}

TEST_F(EditListTest, AssignReplacesTheText) {
    TStringList source;
    source.Add("a");
    source.Add("b");
    List.Assign(&source);
    EXPECT_EQ(Rec.Take(), "changing,cleared,rescan,changed");
    EXPECT_EQ(LinesOf(List), (TLines{"a", "b"}));

    TStringList empty;
    // The update closes on an empty list here, so the empty line follows as a change of its own
    // with a second changing/changed pair.
    List.Assign(&empty);
    EXPECT_EQ(Rec.Take(), "changing,cleared,rescan,changed,changing,added,changed");
    EXPECT_EQ(LinesOf(List), (TLines{""}));
    ExpectUnwound();
}
