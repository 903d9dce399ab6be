// The editor keeps every line's starting highlighter range current after each change,
// scanning only as far as a change can reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

// Counts the lines it is asked to tokenize.
class TCountingParser : public TUnrealScriptParser2 {
public:
    using TUnrealScriptParser2::TUnrealScriptParser2;
    // Records the line number before the real parser takes the text, so a test can compare exactly
    // which lines were tokenized and in what order.
    void SetLine(const std::string& NewValue, int LineNumber) override {
        Scanned.push_back(LineNumber);
        TUnrealScriptParser2::SetLine(NewValue, LineNumber);
    }
    // A batch of lines is recorded one number per line, so FirstLine 4 with Count 3 adds 4, 5 and
    // 6, and a batch counts the same as single SetLine calls.
    void SkipLines(std::string_view Text, int FirstLine, int Count, TkxRange* Ends) override {
        for (int k = 0; k < Count; ++k)
            Scanned.push_back(FirstLine + k);
        TUnrealScriptParser2::SkipLines(Text, FirstLine, Count, Ends);
    }
    std::vector<int> Scanned;
};

// Start ranges sit in the object slot of each line as pointer-sized integers. The cast gives an
// enum value the same form, so it compares directly with GetObject; the result is never
// dereferenced.
void* Range(TUnrealScript2Range R) {
    return reinterpret_cast<void*>(uintptr_t(R));
}

// Tests change lines through Edit, then compare the incrementally kept ranges (Stored) with ranges
// computed afresh (FullScan), while Parser.Scanned shows how much work the change cost.
class RangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Edit.SetHighLighter(&Parser);
        std::string text;
        // Index i holds X(i+1), so index 4 is "var int X5;" and the last of the 100 lines is index
        // 99.
        for (int i = 1; i <= 100; ++i)
            text += "var int X" + std::to_string(i) + ";\r\n";
        Edit.SetText(text);
        // The scans caused by the setup are dropped, so each test starts counting from its own
        // change.
        Parser.Scanned.clear();
    }
    // The stored start range of every line.
    std::vector<void*> Stored() const {
        std::vector<void*> r;
        for (int i = 0; i < Edit.LineCount(); ++i)
            r.push_back(Edit.Lines()->GetObject(i));
        return r;
    }
    // What a full scan from the top gives.
    std::vector<void*> FullScan() {
        // A separate plain parser keeps this reference scan out of Parser.Scanned.
        TUnrealScriptParser2 fresh(nullptr);
        std::vector<void*> r;
        fresh.ResetRange();
        for (int i = 0; i < Edit.LineCount(); ++i) {
            // The range is read before the line is set, because a line's stored value is the state
            // left by the lines above it, not its own end state.
            r.push_back(fresh.GetRange());
            fresh.SetLine(Edit.Lines()->Get(i), i);
            fresh.SkipToLineEnd();
        }
        return r;
    }
    // Declared before Edit, so it is destroyed after it and the editor never outlives its
    // highlighter here.
    TCountingParser Parser{nullptr};
    TkxCustomEdit Edit{nullptr};
};

} // namespace

TEST_F(RangesTest, AttachingScansEveryLineOnceAndTheResultMatchesAFullScan) {
    EXPECT_EQ(Stored(), FullScan());
    TCountingParser other(nullptr);
    Edit.SetHighLighter(&other);
    EXPECT_EQ(other.Scanned.size(), 99u) << "the last line has no follower to scan for";
    Edit.SetHighLighter(&other);
    EXPECT_EQ(other.Scanned.size(), 99u) << "attaching the same highlighter does nothing";
    // The local parser ends before the fixture's Edit does, so it is detached first.
    Edit.SetHighLighter(nullptr);
}

TEST_F(RangesTest, OpeningAndClosingACommentRescansExactlyTheLinesItReaches) {
    std::vector<void*> before = Stored();
    Edit.Lines()->Put(4, Edit.Lines()->Get(4) + "/*");
    // Index 4 itself keeps its range: the comment opens inside it, and only the lines after it
    // start in a comment.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Stored()[size_t(i)], before[size_t(i)]) << "line " << i + 1 << " untouched";
    for (int i = 5; i < 100; ++i)
        EXPECT_EQ(Stored()[size_t(i)], Range(rsComment)) << "line " << i + 1;
    // Lines 5 to 100 (0-based 4 to 99) are tokenized, each once.
    EXPECT_EQ(Parser.Scanned.front(), 4);
    EXPECT_EQ(Parser.Scanned.back(), 99);
    EXPECT_EQ(Parser.Scanned.size(), 96u);

    // (Right after the opener "*/" would make "/**/", which opens a documentation comment.)
    Parser.Scanned.clear();
    Edit.Lines()->Put(4, Edit.Lines()->Get(4) + " */");
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Stored(), FullScan());

    Edit.Lines()->Put(4, "var int X5;/**/");
    EXPECT_EQ(Edit.Lines()->GetObject(5), Range(rsDocument));
}

TEST_F(RangesTest, AnOrdinaryChangeScansOneLineAndRepaintsIt) {
    Edit.SetBounds(0, 0, 400, 40 * Edit.LineHeight());
    Edit.HandleNeeded();
    THeadlessWindow* window = THeadlessBackend::WindowOf(&Edit);
    ASSERT_NE(window, nullptr);
    window->ClearRecord();
    Edit.Lines()->Put(10, "var float Changed;");
    EXPECT_EQ(Parser.Scanned, (std::vector<int>{10}));
    ASSERT_EQ(window->Invalidations.size(), 1u);
    int h = Edit.LineHeight();
    EXPECT_EQ(window->Invalidations[0].R, Rect(Edit.GutterWidth(), 10 * h, 400, 11 * h));
    Parser.Scanned.clear();
    Edit.Lines()->Put(99, "changed last line /*");
    EXPECT_TRUE(Parser.Scanned.empty()) << "the last line has no follower";
    EXPECT_EQ(Stored(), FullScan());
}

TEST_F(RangesTest, DeletingAndInsertingKeepTheRangesRight) {
    Edit.Lines()->Put(20, "/* open");
    Edit.Lines()->Put(30, "close */");
    ASSERT_EQ(Stored(), FullScan());

    Parser.Scanned.clear();
    Edit.Lines()->Delete(0);
    EXPECT_EQ(Parser.Scanned.front(), 0) << "deleting the first line restarts";
    EXPECT_EQ(Stored(), FullScan());

    // A line inserted inside the comment takes the comment range; the scan stops right
    // after it, where the stored value already matches.
    Parser.Scanned.clear();
    Edit.Lines()->Insert(25, "inside");
    EXPECT_EQ(Edit.Lines()->GetObject(25), Range(rsComment));
    EXPECT_EQ(Parser.Scanned, (std::vector<int>{24, 25}));
    EXPECT_EQ(Stored(), FullScan());

    Parser.Scanned.clear();
    Edit.Lines()->Delete(Edit.LineCount() - 1);
    EXPECT_TRUE(Parser.Scanned.empty()) << "deleting the last line tokenizes nothing";
    EXPECT_EQ(Stored(), FullScan());
}

TEST_F(RangesTest, DeletingTheOnlyLineLeavesTheStartState) {
    Edit.SetText("/* only");
    Edit.Lines()->Delete(0);
    ASSERT_EQ(Edit.LineCount(), 1);
    // The earlier scan moved the parser, so it is reset to yield the start state to compare with.
    Parser.ResetRange();
    EXPECT_EQ(Edit.Lines()->GetObject(0), Parser.GetRange());
}

TEST_F(RangesTest, AppendingLinesOneByOneKeepsEachRangeRight) {
    Edit.ClearAll();
    const char* lines[] = {"class A;", "/* doc", "still", "*/ var int B;", "/** x", "y */"};
    for (const char* line : lines) {
        Edit.Lines()->Add(line);
        EXPECT_EQ(Stored(), FullScan()) << line;
    }
}

TEST_F(RangesTest, LoadingAFileScansOnceAfterTheLoad) {
    std::string text = "/* a\r\nb */\r\nclass C;\r\n";
    TMemoryStream stream(text);
    Edit.Lines()->LoadFromStream(&stream);
    // Three lines need two scans, since the last line has no follower.
    EXPECT_EQ(Parser.Scanned, (std::vector<int>{0, 1}));
    EXPECT_EQ(Stored(), FullScan());
}

TEST_F(RangesTest, ADestroyedHighlighterIsForgotten) {
    auto* parser = new TUnrealScriptParser2(nullptr);
    Edit.SetHighLighter(parser);
    delete parser;
    EXPECT_EQ(Edit.GetHighLighter(), nullptr);
    // Changing a line would normally tokenize it, so this would reach the deleted parser if the
    // editor still held its pointer.
    Edit.Lines()->Put(3, "/* no scanning now");
    EXPECT_EQ(Edit.GetHighLighter(), nullptr);
}
