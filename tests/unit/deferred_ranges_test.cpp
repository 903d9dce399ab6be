// A change whose reach runs far past the window rescans the lines beyond it later, a slice
// at a time from a timer; meanwhile every reader gets each line's right range, and edits
// anywhere keep the end result equal to a full scan.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/HeadlessTest.h"

namespace {

void* Range(TUnrealScript2Range R) {
    return reinterpret_cast<void*>(uintptr_t(R));
}

// More lines than a keystroke rescans past its line.
constexpr int Lines = 60000;

class DeferredRangesTest : public THeadlessTest {
protected:
    void SetUp() override {
        THeadlessTest::SetUp();
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->SetHighLighter(&Parser);
        Edit->SetText(Text());
        Edit->SetBounds(0, 0, 400, 20 * Edit->LineHeight());
        Edit->HandleNeeded();
        ASSERT_TRUE(Edit->RangesComplete());
    }
    void TearDown() override {
        Edit.reset();
        THeadlessTest::TearDown();
    }
    static std::string Text() {
        std::string text;
        for (int i = 1; i <= Lines; ++i)
            text += "var int X" + std::to_string(i) + ";\r\n";
        return text;
    }
    // What a full scan from the top gives for every line's start.
    std::vector<void*> FullScan() {
        TUnrealScriptParser2 fresh(nullptr);
        std::vector<void*> r;
        fresh.ResetRange();
        for (int i = 0; i < Edit->LineCount(); ++i) {
            r.push_back(fresh.GetRange());
            fresh.SetLine(Edit->Lines()->Get(i), i);
            fresh.SkipToLineEnd();
        }
        return r;
    }
    std::vector<void*> Stored() const {
        std::vector<void*> r;
        for (int i = 0; i < Edit->LineCount(); ++i)
            r.push_back(Edit->Lines()->GetObject(i));
        return r;
    }
    // Lets the timer run until the ranges are complete; the number of slices it took.
    int RunSlices(int Most) {
        int slices = 0;
        while (!Edit->RangesComplete() && slices < Most) {
            Headless.FireTimers();
            ++slices;
        }
        return slices;
    }
    TUnrealScriptParser2 Parser{nullptr};
    std::unique_ptr<TkxCustomEdit> Edit;
};

} // namespace

TEST_F(DeferredRangesTest, TheLinesFarPastAChangeWaitButEveryReaderGetsTheirRightRange) {
    Edit->Lines()->Put(0, "/* opened at the top");
    EXPECT_FALSE(Edit->RangesComplete());
    // The window and a good way past the change are done in the keystroke.
    for (int i : {1, 20, 19999})
        EXPECT_EQ(Edit->Lines()->GetObject(i), Range(rsComment)) << "line " << i + 1;
    EXPECT_EQ(Edit->Lines()->GetObject(Lines - 1), Range(rsNormal)) << "not yet rescanned";
    // A reader far below gets the right range all the same, and the lines up to it with it.
    EXPECT_EQ(Edit->LineRange(45000), Range(rsComment));
    EXPECT_EQ(Edit->Lines()->GetObject(44999), Range(rsComment));
    EXPECT_FALSE(Edit->RangesComplete());
    Edit->CompleteRanges();
    EXPECT_TRUE(Edit->RangesComplete());
    EXPECT_EQ(Stored(), FullScan());

    // Closed again: the same in the other direction.
    Edit->Lines()->Put(0, "/* opened and closed */");
    EXPECT_FALSE(Edit->RangesComplete());
    EXPECT_EQ(Edit->LineRange(Lines - 1), Range(rsNormal));
    EXPECT_TRUE(Edit->RangesComplete());
    EXPECT_EQ(Stored(), FullScan());
}

TEST_F(DeferredRangesTest, TheTimerEndsTheRescanInSlicesAndStops) {
    Edit->Lines()->Put(0, "/**");
    ASSERT_FALSE(Edit->RangesComplete());
    int slices = RunSlices(100);
    EXPECT_TRUE(Edit->RangesComplete());
    EXPECT_GE(slices, 1);
    EXPECT_LE(slices, 3) << "a slice rescans many lines";
    EXPECT_EQ(Stored(), FullScan());
    // Nothing is left for the timer to do.
    int timers = Headless.TimerCount();
    Headless.FireTimers();
    EXPECT_EQ(Headless.TimerCount(), timers);
    EXPECT_EQ(Stored(), FullScan());
}

TEST_F(DeferredRangesTest, EditsBeforeAmongAndAfterTheWaitingLinesEndAsAFullScan) {
    struct TStep {
        const char* Name;
        std::function<void(TkxCustomEdit&)> Edit;
    };
    const TStep steps[] = {
        {"a line changed past the rescanned ones",
         [](TkxCustomEdit& E) { E.Lines()->Put(50000, "*/ closed far below"); }},
        {"a line inserted past them", [](TkxCustomEdit& E) { E.Lines()->Insert(40000, "/*"); }},
        {"a line deleted past them", [](TkxCustomEdit& E) { E.Lines()->Delete(30000); }},
        {"a line inserted at the top", [](TkxCustomEdit& E) { E.Lines()->Insert(0, "// x"); }},
        {"a line deleted at the top", [](TkxCustomEdit& E) { E.Lines()->Delete(0); }},
        {"the opener closed again", [](TkxCustomEdit& E) { E.Lines()->Put(0, "/* */"); }},
        {"a line appended", [](TkxCustomEdit& E) { E.Lines()->Add("/* last"); }},
    };
    for (const TStep& step : steps) {
        Edit->SetText(Text());
        Edit->Lines()->Put(0, "/* opened at the top");
        ASSERT_FALSE(Edit->RangesComplete()) << step.Name;
        step.Edit(*Edit);
        Edit->CompleteRanges();
        EXPECT_EQ(Stored(), FullScan()) << step.Name;
        // And the same with part of the rescan done by the timer before the edit.
        Edit->SetText(Text());
        Edit->Lines()->Put(0, "/** again");
        Headless.FireTimers();
        step.Edit(*Edit);
        RunSlices(100);
        EXPECT_TRUE(Edit->RangesComplete()) << step.Name;
        EXPECT_EQ(Stored(), FullScan()) << step.Name;
    }
}

// Random edits, slices of the timer and reads in between: every read is right, and so is
// every stored range once the rescan has ended.
TEST_F(DeferredRangesTest, RandomEditsSlicesAndReads) {
    std::mt19937 random(7);
    const char* texts[] = {"/*", "*/", "x /* y */ z", "/** doc", "s = \"/*\";", "// /*", ""};
    auto pick = [&](int N) { return int(random() % unsigned(N)); };
    for (int round = 0; round < 60; ++round) {
        const int count = Edit->LineCount();
        const std::string text = texts[pick(7)];
        switch (pick(4)) {
        case 0:
        case 1:
            Edit->Lines()->Put(pick(count), text);
            break;
        case 2:
            Edit->Lines()->Insert(pick(count + 1), text);
            break;
        default:
            Edit->Lines()->Delete(pick(count));
            break;
        }
        if (pick(2))
            Headless.FireTimers();
        if (round % 6 == 0) {
            const std::vector<void*> full = FullScan();
            for (int k = 0; k < 3; ++k) {
                int line = pick(Edit->LineCount());
                ASSERT_EQ(Edit->LineRange(line), full[size_t(line)])
                    << "round " << round << ", line " << line + 1;
            }
        }
    }
    Edit->CompleteRanges();
    EXPECT_EQ(Stored(), FullScan());
}

// What the window shows of lines the rescan has not reached: drawn in their right colours.
TEST_F(DeferredRangesTest, ThePaintOfWaitingLinesShowsTheirRightColours) {
    Parser.CommentAttri->SetForeground(clRed);
    Parser.IdentifierAttri->SetForeground(clBlack);
    Parser.KeyAttri->SetForeground(clBlack);
    Edit->Lines()->Put(0, "/* opened at the top");
    ASSERT_FALSE(Edit->RangesComplete());
    Edit->SetTopLine(50000);
    ASSERT_EQ(Edit->TopLine(), 50000);
    THeadlessWindow* window = THeadlessBackend::WindowOf(Edit.get());
    ASSERT_NE(window, nullptr);
    std::istringstream record(
        window->Paint(Rect(Edit->GutterWidth(), 0, Edit->ClientWidth(), Edit->ClientHeight())));
    // Each piece of text with the colour last set before it.
    std::string line, colour, texts;
    int pieces = 0;
    while (std::getline(record, line)) {
        if (line.rfind("SetTextColor ", 0) == 0)
            colour = line.substr(13);
        else if (line.rfind("ExtTextOut ", 0) == 0 && line.find("\"var") != std::string::npos) {
            ++pieces;
            EXPECT_EQ(colour, "0x0000FF") << line;
        }
    }
    EXPECT_GE(pieces, 10) << "the window's lines were painted";
}
