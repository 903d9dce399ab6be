// The editor's search and replace on the headless backend: the scopes and directions, the
// selection and caret a match leaves, the replace modes with the prompt's answers, the undo
// records of a replacement, the one paint lock of replacing everything.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "support/BarLines.h"

namespace {

// Formats a point column first, then line, both counted from 1, so the expected strings in the
// tables read "(column,line)".
std::string Str(TPoint P) {
    return "(" + std::to_string(P.X) + "," + std::to_string(P.Y) + ")";
}

// The prompt: answers in turn (none left: the action stays as it came), and the places asked.
struct TPrompt {
    std::vector<TkxReplaceAction> Answers;
    std::vector<std::string> Asked;
    // Index of the next unused answer. It belongs with Answers and Asked, so reusing a prompt
    // means resetting the whole struct, not just refilling Answers.
    size_t Next = 0;
    void Ask(TObject*, const std::string& Search, const std::string& Replace, int Line, int Column,
             TkxReplaceAction& Action) {
        Asked.push_back(Search + ">" + Replace + Str(Point(Column, Line)));
        // Once the answers run out, Action keeps the value it arrived with. The case "a handler
        // that says nothing cancels" depends on this: with no answers the run stops at the first
        // match, having replaced nothing.
        if (Next < Answers.size())
            Action = Answers[Next++];
    }
};

// Counts the notifications only and ignores which changes they name, so a test can tell one
// combined report from several separate ones.
struct TStatusCount {
    int Calls = 0;
    void OnStatus(TObject*, TkxStatusChanges) { ++Calls; }
};

// Gives each test an editor of its own. The table tests run all their cases on that one editor, so
// a case has to set again whatever it relies on: the text, the selection and its mode, and the
// prompt handler where one matters.
class SearchReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        // Roomy enough that the limit drops no steps in the tests that count or unwind history.
        // ReplaceAllIsOneStepOfTheHistory lowers it to 2 on purpose.
        Edit->SetMaxUndo(1000);
    }
    // Takes the texts in the bar notation, where "a|b" is two lines and LinesOf gives the same
    // form back. Several tests search right after this call without placing the caret, and their
    // expected counts need it to stand at the start of the new text.
    void Open(const std::string& Bars) { Edit->SetText(TextOf(Bars)); }
    // As the commands select: the mode, the caret at the active end, then the two ends.
    void Select(TPoint Anchor, TPoint Active, TSelectionMode Mode = smNormal) {
        // Anchor may lie after Active or to the right of it, as in the column block dragged from
        // (6,1) to (3,3). With both equal in normal mode the selection is empty and only the caret
        // matters.
        Edit->SetSelectionMode(Mode);
        Edit->SetCaretPoint(Active);
        Edit->SetSelectionStart(Anchor);
        Edit->SetSelectionEnd(Active);
    }
    void UsePrompt(TPrompt& Prompt) {
        // Binds to the address of the prompt, so the prompt must live as long as searches may ask
        // it. The handler stays on the editor until it is replaced or set to nullptr.
        Edit->OnReplaceText = TReplaceTextEvent::Bind<&TPrompt::Ask>(&Prompt);
    }
    // The selection and the caret: "(x,y)-(x,y) caret (x,y)"; the selection is "none" when
    // empty.
    std::string Where() const {
        std::string selection = Edit->HasSelection()
                                    ? Str(Edit->SelectionStart()) + "-" + Str(Edit->SelectionEnd())
                                    : "none";
        return selection + " caret " + Str(Edit->CaretPoint());
    }
    std::unique_ptr<TkxCustomEdit> Edit;
};

// The empty set is the default search: forward, from the caret, ignoring case and matching inside
// words.
const TkxSearchFlags Forward{};
const TkxSearchFlags Backward{srfBackward};

} // namespace

// ---- searching ------------------------------------------------------------------------------

TEST_F(SearchReplaceTest, ScopesAndDirectionsSelectTheMatchTheyFind) {
    const std::string text = "foo bar foo|x foo|foo";
    struct {
        const char* Name;
        TPoint Anchor, Active; // the selection, or the caret when they agree
        TSelectionMode Mode;
        TkxSearchFlags Flags;
        const char* Search;
        // A plain search stops at its first match, so this is 1 when something was found and 0
        // otherwise.
        int Result;
        // After a match the caret stands at its far end in the search direction: right of it going
        // forward, left of it going backward. A search that finds nothing leaves the selection and
        // caret as they were set.
        const char* Where;
    } cases[] = {
        // clang-format off
        {"forward from the caret", {1, 1}, {1, 1}, smNormal, Forward, "foo", 1,
         "(1,1)-(4,1) caret (4,1)"},
        {"forward from inside a match", {2, 1}, {2, 1}, smNormal, Forward, "foo", 1,
         "(9,1)-(12,1) caret (12,1)"},
        {"forward from the start of a match", {9, 1}, {9, 1}, smNormal, Forward, "foo", 1,
         "(9,1)-(12,1) caret (12,1)"},
        {"forward past the last match", {2, 3}, {2, 3}, smNormal, Forward, "foo", 0,
         "none caret (2,3)"},
        {"backward from a match's end", {12, 1}, {12, 1}, smNormal, Backward, "foo", 1,
         "(9,1)-(12,1) caret (9,1)"},
        {"backward, a match ending after the caret", {11, 1}, {11, 1}, smNormal, Backward,
         "foo", 1, "(1,1)-(4,1) caret (1,1)"},
        {"backward to an earlier line", {2, 2}, {2, 2}, smNormal, Backward, "foo", 1,
         "(9,1)-(12,1) caret (9,1)"},
        {"backward before the first match", {1, 1}, {1, 1}, smNormal, Backward, "foo", 0,
         "none caret (1,1)"},
        {"entire text forward ignores the caret", {4, 3}, {4, 3}, smNormal, {srfEntireText},
         "foo", 1, "(1,1)-(4,1) caret (4,1)"},
        {"entire text backward ends at the last line", {1, 1}, {1, 1}, smNormal,
         {srfEntireText, srfBackward}, "foo", 1, "(1,3)-(4,3) caret (1,3)"},
        {"selection only: a match cut by its start is out", {10, 1}, {3, 3}, smNormal,
         {srfSelectionOnly}, "foo", 1, "(3,2)-(6,2) caret (6,2)"},
        {"selection only: matches cut by its start and its end are out", {4, 2}, {3, 3},
         smNormal, {srfSelectionOnly}, "foo", 0, "(4,2)-(3,3) caret (3,3)"},
        {"selection only backward", {1, 1}, {5, 2}, smNormal, {srfSelectionOnly, srfBackward},
         "foo", 1, "(9,1)-(12,1) caret (9,1)"},
        {"selection only: nothing inside", {4, 1}, {8, 1}, smNormal, {srfSelectionOnly}, "foo",
         0, "(4,1)-(8,1) caret (8,1)"},
        {"selection only without a selection is from the caret", {5, 1}, {5, 1}, smNormal,
         {srfSelectionOnly}, "foo", 1, "(9,1)-(12,1) caret (12,1)"},
        {"column block, right to left", {6, 1}, {3, 3}, smColumn, {srfSelectionOnly}, "foo", 1,
         "(3,2)-(6,2) caret (6,2)"},
        {"column block too narrow for any", {2, 1}, {5, 3}, smColumn, {srfSelectionOnly}, "foo",
         0, "(2,1)-(5,3) caret (5,3)"},
        {"whole lines: every match on them", {9, 2}, {2, 3}, smLine, {srfSelectionOnly}, "foo",
         1, "(3,2)-(6,2) caret (6,2)"},
        {"match case finds nothing", {1, 1}, {1, 1}, smNormal, {srfMatchCase}, "FOO", 0,
         "none caret (1,1)"},
        {"case folded", {1, 1}, {1, 1}, smNormal, Forward, "FOO", 1, "(1,1)-(4,1) caret (4,1)"},
        {"whole word", {1, 1}, {1, 1}, smNormal, {srfWholeWord}, "fo", 0, "none caret (1,1)"},
        {"an empty search text", {2, 1}, {2, 1}, smNormal, Forward, "", 0, "none caret (2,1)"},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(text);
        Select(c.Anchor, c.Active, c.Mode);
        EXPECT_EQ(Edit->SearchReplace(c.Search, "", c.Flags), c.Result);
        EXPECT_EQ(Where(), c.Where);
        // Without a replace flag the empty replacement text must have no effect. If it were
        // applied, the match would disappear from the text.
        EXPECT_EQ(LinesOf(*Edit), text);
    }
}

// The first line of "xababx||xab" holds two adjoining matches and the second line is empty, so the
// walk shows that neither is skipped or found twice and that an empty line does not end the
// search.
TEST_F(SearchReplaceTest, RepeatedSearchesWalkTheMatchesAndStopAtTheLast) {
    struct {
        TkxSearchFlags Flags;
        TPoint Caret;
        std::vector<std::string> Walk;
    } cases[] = {
        {Forward, {1, 1}, {"(2,1)-(4,1)", "(4,1)-(6,1)", "(2,3)-(4,3)"}},
        {Backward, {4, 3}, {"(2,3)-(4,3)", "(4,1)-(6,1)", "(2,1)-(4,1)"}},
    };
    for (const auto& c : cases) {
        Open("xababx||xab");
        Edit->SetCaretPoint(c.Caret);
        std::vector<std::string> walk;
        // The loop moves on only because a match leaves the caret on its far side. Forward, the
        // match (2,1)-(4,1) leaves it at column 4, exactly where the next match starts.
        while (Edit->SearchReplace("AB", "", c.Flags) == 1)
            walk.push_back(Str(Edit->SelectionStart()) + "-" + Str(Edit->SelectionEnd()));
        EXPECT_EQ(walk, c.Walk);
        // Nothing further: the last match stays selected.
        EXPECT_EQ(Str(Edit->SelectionStart()) + "-" + Str(Edit->SelectionEnd()), c.Walk.back());
    }
}

TEST_F(SearchReplaceTest, AMatchInLineModeIsSelectedAsText) {
    Open("let a = b;|c");
    // In line mode a selection covers whole lines, so the search has to switch back to normal
    // mode. Otherwise the selected text would be the line instead of "a".
    Edit->SetSelectionMode(smLine);
    ASSERT_EQ(Edit->SearchReplace("a", "", Forward), 1);
    EXPECT_EQ(Edit->GetSelectionMode(), smNormal);
    EXPECT_EQ(Edit->GetSelText(), "a");
    // Replacing it replaces the word, not its line.
    Edit->SetCaretPoint(Point(1, 1));
    // The first search changed the mode to normal, so line mode is set again to put the
    // replacement through the same switch.
    Edit->SetSelectionMode(smLine);
    EXPECT_EQ(Edit->SearchReplace("b", "x", {srfReplace}), 1);
    EXPECT_EQ(LinesOf(*Edit), "let a = x;|c");
}

// ---- replacing --------------------------------------------------------------------------------

TEST_F(SearchReplaceTest, ReplaceModesAndThePromptsAnswers) {
    // Matches do not overlap: "aaaa aa" with "aa" replaced by "b" has matches at columns 1, 3 and
    // 6 and becomes "bb b". A replacement is not searched again, so replacing "a" by "aa" in "aaa"
    // ends after three.
    struct {
        const char* Name;
        const char* Text;
        // The end of the scope has to move with the replacements. In "aa aa aa" with columns 1 to
        // 7 selected, two replacements give "b b aa", where the last "aa" ends at column 7. A
        // limit left at 7 would wrongly take it in.
        TPoint Anchor, Active;
        TSelectionMode Mode;
        TkxSearchFlags Flags;
        const char* Search;
        const char* Replace;
        std::vector<TkxReplaceAction> Answers;
        bool WithPrompt;
        // Counts the matches dealt with, including those skipped or cancelled. With the answers
        // replace, then cancel, the result is 2 although one match was replaced.
        int Result;
        const char* Want;
        // Counts the matches really replaced. The checks on the undo history follow from this
        // number, not from Result.
        int Replacements;
        size_t Asked;
    } cases[] = {
        // clang-format off
        {"replace the first from the caret", "a a a", {2, 1}, {2, 1}, smNormal, {srfReplace},
         "a", "bb", {}, false, 1, "a bb a", 1, 0},
        {"replace all", "a a a", {1, 1}, {1, 1}, smNormal, {srfReplaceAll}, "a", "bb", {},
         false, 3, "bb bb bb", 3, 0},
        {"replace all from the caret", "a a|a a", {2, 1}, {2, 1}, smNormal, {srfReplaceAll},
         "A", "b", {}, false, 3, "a b|b b", 3, 0},
        {"replace all of the entire text backward", "ab ab|ab", {3, 1}, {3, 1}, smNormal,
         {srfReplaceAll, srfEntireText, srfBackward}, "ab", "x", {}, false, 3, "x x|x", 3, 0},
        {"shorter replacements", "aaaa aa", {1, 1}, {1, 1}, smNormal, {srfReplaceAll}, "aa",
         "b", {}, false, 3, "bb b", 3, 0},
        {"longer replacements are not searched again", "aaa", {1, 1}, {1, 1}, smNormal,
         {srfReplaceAll}, "a", "aa", {}, false, 3, "aaaaaa", 3, 0},
        {"an empty replacement", "a-b-c", {1, 1}, {1, 1}, smNormal, {srfReplaceAll}, "-", "",
         {}, false, 2, "abc", 2, 0},
        {"skip then replace", "a a", {1, 1}, {1, 1}, smNormal, {srfReplaceAll, srfPrompt}, "a",
         "b", {rpaSkip, rpaReplace}, true, 2, "a b", 1, 2},
        {"replace alone returns after the first answer", "a a", {1, 1}, {1, 1}, smNormal,
         {srfReplace, srfPrompt}, "a", "b", {rpaSkip, rpaReplace}, true, 1, "a a", 0, 1},
        {"cancel keeps what was replaced", "a a a", {1, 1}, {1, 1}, smNormal,
         {srfReplaceAll, srfPrompt}, "a", "b", {rpaReplace, rpaCancel}, true, 2, "b a a", 1, 2},
        {"a handler that says nothing cancels", "a a", {1, 1}, {1, 1}, smNormal,
         {srfReplaceAll, srfPrompt}, "a", "b", {}, true, 1, "a a", 0, 1},
        {"replace all answered once", "a a|a", {1, 1}, {1, 1}, smNormal,
         {srfReplaceAll, srfPrompt}, "a", "b", {rpaReplaceAll}, true, 3, "b b|b", 3, 1},
        {"replace alone answered replace all", "a a|a", {1, 1}, {1, 1}, smNormal,
         {srfReplace, srfPrompt}, "a", "b", {rpaReplaceAll}, true, 3, "b b|b", 3, 1},
        {"a prompt without a handler replaces", "a a", {1, 1}, {1, 1}, smNormal,
         {srfReplaceAll, srfPrompt}, "a", "b", {}, false, 2, "b b", 2, 0},
        {"within the selection, not beyond it", "aa aa aa", {1, 1}, {7, 1}, smNormal,
         {srfReplaceAll, srfSelectionOnly}, "aa", "b", {}, false, 2, "b b aa", 2, 0},
        {"within a column block", "xaax|aaxx|xxaa", {2, 1}, {4, 3}, smColumn,
         {srfReplaceAll, srfSelectionOnly}, "aa", "b", {}, false, 1, "xbx|aaxx|xxaa", 1, 0},
        {"within whole lines", "aa|aa aa|aa|aa", {2, 2}, {1, 3}, smLine,
         {srfReplaceAll, srfSelectionOnly}, "aa", "b", {}, false, 3, "aa|b b|b|aa", 3, 0},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(c.Text);
        // Empties the history after the text is set, so that the count below holds nothing but the
        // records of the replacement.
        Edit->UndoList()->Clear();
        Select(c.Anchor, c.Active, c.Mode);
        TPrompt prompt;
        prompt.Answers = c.Answers;
        if (c.WithPrompt)
            UsePrompt(prompt);
        else
            Edit->OnReplaceText = nullptr;
        EXPECT_EQ(Edit->SearchReplace(c.Search, c.Replace, c.Flags), c.Result);
        EXPECT_EQ(LinesOf(*Edit), c.Want);
        // Replacing every match is one step, however many it replaced; a single replacement
        // records the deleted match and the inserted text.
        const bool all = c.Flags.Contains(srfReplaceAll) ||
                         std::count(c.Answers.begin(), c.Answers.end(), rpaReplaceAll) > 0;
        // The mode decides the count, not the number of replacements. "skip then replace" replaces
        // one match under srfReplaceAll and leaves one record. A single replacement that was
        // answered rpaReplaceAll counts as replacing all, hence the look at the answers.
        EXPECT_EQ(Edit->UndoList()->Count(), c.Replacements == 0 ? 0 : all ? 1 : 2);
        EXPECT_EQ(prompt.Asked.size(), c.Asked) << "no question after replace all";
        if (c.Replacements == 0)
            continue;
        // A single replacement has two records, yet one Undo has to take back both: the text is
        // restored and nothing is left to undo. Redo is held to the same rule.
        Edit->Undo();
        EXPECT_EQ(LinesOf(*Edit), c.Text) << "one undo";
        EXPECT_FALSE(Edit->CanUndo());
        Edit->Redo();
        EXPECT_EQ(LinesOf(*Edit), c.Want) << "one redo";
        EXPECT_FALSE(Edit->CanRedo());
    }
}

TEST_F(SearchReplaceTest, ThePromptIsAskedInTheOrderOfTheSearch) {
    TPrompt prompt;
    prompt.Answers = {rpaSkip, rpaReplace, rpaSkip, rpaReplace};
    UsePrompt(prompt);
    Open("ab ab|ab ab");
    EXPECT_EQ(Edit->SearchReplace("ab", "xyz", {srfReplaceAll, srfPrompt, srfEntireText}), 4);
    EXPECT_EQ(prompt.Asked, (std::vector<std::string>{"ab>xyz(1,1)", "ab>xyz(4,1)", "ab>xyz(1,2)",
                                                      "ab>xyz(4,2)"}));
    EXPECT_EQ(LinesOf(*Edit), "ab xyz|ab xyz");
    // Assigning in place clears the log and the answer index while keeping the address that the
    // editor's handler is bound to.
    prompt = {};
    prompt.Answers = {rpaReplace, rpaSkip, rpaReplace, rpaSkip};
    EXPECT_EQ(
        Edit->SearchReplace("xyz", "ab", {srfReplaceAll, srfPrompt, srfEntireText, srfBackward}),
        2);
    EXPECT_EQ(prompt.Asked, (std::vector<std::string>{"xyz>ab(4,2)", "xyz>ab(4,1)"}));
    EXPECT_EQ(LinesOf(*Edit), "ab xyz|ab ab");
}

TEST_F(SearchReplaceTest, AReplacementRecordsItsUndoAndLeavesTheCaretAfterIt) {
    Open("say foo now|foo");
    EXPECT_EQ(Edit->SearchReplace("foo", "barbaz", {srfReplace}), 1);
    EXPECT_EQ(LinesOf(*Edit), "say barbaz now|foo");
    // "foo" started at column 5 and "barbaz" has six characters, so the caret stands at 5 + 6 =
    // 11. Nothing stays selected after a replacement, unlike after a search.
    EXPECT_EQ(Where(), "none caret (11,1)");
    EXPECT_TRUE(Edit->GetModified());
    TUndoList* undo = Edit->UndoList();
    ASSERT_EQ(undo->Count(), 2);
    // The older record comes first: the deletion of the match, then the insertion of its
    // replacement.
    const TUndoItem& deleted = undo->Items(0);
    EXPECT_EQ(deleted.Reason, urSelDelete);
    EXPECT_EQ(Str(deleted.StartPos) + Str(deleted.EndPos), "(5,1)(8,1)");
    EXPECT_EQ(deleted.SavedText, "foo");
    EXPECT_EQ(deleted.SelMode, smNormal);
    const TUndoItem& inserted = undo->Items(1);
    EXPECT_EQ(inserted.Reason, urInsert);
    // Both records start at (5,1) but end differently: the deletion spans the three characters of
    // "foo", the insertion the six of "barbaz". The deletion carries the old text, while the
    // insertion saves none.
    EXPECT_EQ(Str(inserted.StartPos) + Str(inserted.EndPos), "(5,1)(11,1)");
    EXPECT_EQ(inserted.SavedText, "");

    // Backward, the caret stays where the inserted text ends too; the next search goes on
    // before the replacement.
    Edit->SetCaretPoint(Point(4, 2));
    EXPECT_EQ(Edit->SearchReplace("foo", "x", {srfReplace, srfBackward}), 1);
    EXPECT_EQ(Where(), "none caret (2,2)");
    EXPECT_EQ(Edit->SearchReplace("o", "0", {srfReplace, srfBackward}), 1);
    EXPECT_EQ(LinesOf(*Edit), "say barbaz n0w|x");
}

TEST_F(SearchReplaceTest, ReplacingEverythingHoldsOnePaintLock) {
    // Changes are reported once the editor has its window.
    Edit->SetBounds(0, 0, 400, 200);
    // Without the window the counts below would have nothing to measure, so this has to come
    // before the counting starts.
    Edit->HandleNeeded();
    TStatusCount status;
    Edit->OnStatusChange = TStatusChangeEvent::Bind<&TStatusCount::OnStatus>(&status);
    Open("a a|a a|a");
    // Setting the text may report changes itself, so the counter is cleared after Open and not
    // before.
    status.Calls = 0;
    EXPECT_EQ(Edit->SearchReplace("a", "b", {srfReplaceAll}), 5);
    EXPECT_EQ(LinesOf(*Edit), "b b|b b|b");
    EXPECT_EQ(status.Calls, 1) << "the changes are reported once, at the end";

    // Answered to a prompt, replace all holds the lock from the answer on.
    Open("a a|a a|a");
    Edit->OnReplaceText = TReplaceTextEvent::FromFunction(
        [&](TObject*, const std::string&, const std::string&, int, int, TkxReplaceAction& Action) {
            // Clearing the counter inside the handler leaves out whatever was reported up to the
            // question. What remains is the work done after the answer, which must come as one
            // report.
            status.Calls = 0;
            Action = rpaReplaceAll;
        });
    EXPECT_EQ(Edit->SearchReplace("a", "b", {srfReplace, srfPrompt}), 5);
    EXPECT_EQ(LinesOf(*Edit), "b b|b b|b");
    EXPECT_EQ(status.Calls, 1);
    // The depth must be back at zero, or the lock taken on the prompt's answer would outlast the
    // call.
    EXPECT_EQ(Edit->PaintLockDepth(), 0);

    // One by one, each replacement is reported on its own.
    Open("a a|a a|a");
    status.Calls = 0;
    // The handler above is still bound, but without srfPrompt it is not asked. If it were, the
    // first call would replace all five matches, return 5 and end the loop. The loop ends by
    // itself because "b" brings no new "a".
    while (Edit->SearchReplace("a", "b", {srfReplace}) == 1) {
    }
    // A lower bound, because one replacement may report more than once. What matters is that the
    // five are not merged into one report.
    EXPECT_GE(status.Calls, 5);
}

TEST_F(SearchReplaceTest, AFailingPromptEndsTheRunAndItsLock) {
    // Builds a handler that answers the match in column 1 with First and throws for a match
    // further right. In "a a a" the matches stand at columns 1, 3 and 5, so the column tells the
    // first question from later ones.
    auto failAfterTheFirst = [](TkxReplaceAction First) {
        // First is captured by value because the handler is called after this lambda has returned.
        return TReplaceTextEvent::FromFunction([First](TObject*, const std::string&,
                                                       const std::string&, int, int Column,
                                                       TkxReplaceAction& Action) {
            if (Column > 1)
                throw std::runtime_error("prompt failed");
            Action = First;
        });
    };
    // After replace all the prompt is not asked again.
    Open("a a a");
    Edit->OnReplaceText = failAfterTheFirst(rpaReplaceAll);
    EXPECT_NO_THROW(Edit->SearchReplace("a", "b", {srfReplace, srfPrompt}));
    EXPECT_EQ(LinesOf(*Edit), "b b b");
    Open("a a a");
    Edit->OnReplaceText = failAfterTheFirst(rpaReplace);
    // The prompt accepts column 1 and throws at column 3. The exception has to reach the caller,
    // with the first replacement kept and the paint lock released on the way out.
    EXPECT_THROW(Edit->SearchReplace("a", "b", {srfReplaceAll, srfPrompt}), std::runtime_error);
    EXPECT_EQ(LinesOf(*Edit), "b a a") << "the replacement made stays";
    EXPECT_EQ(Edit->PaintLockDepth(), 0);
}

// A replacement that brings line breaks moves the rest of its line, and every later line of
// the scope, down: the run goes on with them where they are now.
TEST_F(SearchReplaceTest, ReplacementsWithLineBreaksGoOnWhereTheTextMoved) {
    struct {
        const char* Name;
        const char* Text;
        TPoint Anchor, Active;
        TSelectionMode Mode;
        TkxSearchFlags Flags;
        const char* Replace;
        int Result;
        const char* Want;
        const char* Where;
    } cases[] = {
        // clang-format off
        {"two on a line", "aXbXc", {1, 1}, {1, 1}, smNormal, {srfReplaceAll}, "1\r\n2", 2,
         "a1|2b1|2c", "none caret (2,3)"},
        {"the lines below", "X X|X|tail", {1, 1}, {1, 1}, smNormal,
         {srfReplaceAll, srfEntireText}, "<\n>", 3, "<|> <|>|<|>|tail", "none caret (2,5)"},
        {"a lone CR", "XX", {1, 1}, {1, 1}, smNormal, {srfReplaceAll}, "\r", 2, "||",
         "none caret (1,3)"},
        {"within a selection", "aXb|cXd|eXf", {1, 1}, {3, 2}, smNormal,
         {srfReplaceAll, srfSelectionOnly}, "1\r\n2", 2, "a1|2b|c1|2d|eXf",
         "none caret (2,4)"},
        {"within whole lines", "XaX|X|X", {2, 1}, {1, 2}, smLine,
         {srfReplaceAll, srfSelectionOnly}, "\n", 3, "|a||||X", "none caret (1,5)"},
        {"backward", "aXbXc|X", {1, 1}, {1, 1}, smNormal,
         {srfReplaceAll, srfEntireText, srfBackward}, "1\r\n2", 3, "a1|2b1|2c|1|2",
         "none caret (2,2)"},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(c.Text);
        Select(c.Anchor, c.Active, c.Mode);
        Edit->OnReplaceText = nullptr;
        EXPECT_EQ(Edit->SearchReplace("X", c.Replace, c.Flags), c.Result);
        EXPECT_EQ(LinesOf(*Edit), c.Want);
        EXPECT_EQ(Where(), c.Where);
    }
}

// Replacing everything gives what replacing each match from the left of every line gives,
// in either direction, on random texts; the replacements may hold line breaks.
TEST_F(SearchReplaceTest, ReplacingAllAgreesWithAPlainReplacement) {
    // The fixed seed makes the rounds repeatable, so a failing one can be run again.
    std::mt19937 random(20240611);
    // Builds a word of Min to Max characters, both included. Letters must hold at least three
    // characters, because the index runs from 0 to 2. Such a small alphabet makes matches, also
    // overlapping ones, frequent.
    auto word = [&](size_t Min, size_t Max, const char* Letters) {
        std::string s(std::uniform_int_distribution<size_t>(Min, Max)(random), ' ');
        for (char& ch : s)
            ch = Letters[std::uniform_int_distribution<size_t>(0, 2)(random)];
        return s;
    };
    // The reference result for one line: it copies the text between matches and resumes behind
    // each match in the old line, so inserted text is not searched. "aaa" with "aa" replaced by
    // "b" gives "ba". Search must not be empty, or the position would not advance; the words drawn
    // for it have at least one letter.
    auto plain = [](const std::string& Line, const std::string& Search, const std::string& By) {
        std::string out;
        size_t at = 0;
        for (size_t hit; (hit = Line.find(Search, at)) != std::string::npos;
             at = hit + Search.size())
            out += Line.substr(at, hit - at) + By;
        return out + Line.substr(at);
    };
    for (int round = 0; round < 300; ++round) {
        std::string bars, want;
        std::string search = word(1, 3, "ab.");
        // Odd rounds replace within the line, even rounds may bring line breaks. The replacement
        // can be empty in both.
        std::string by = word(0, 3, round % 2 ? "ab." : "a.\n");
        int lines = std::uniform_int_distribution<int>(1, 4)(random);
        for (int i = 0; i < lines; ++i) {
            std::string line = word(0, 12, "ab.");
            bars += (i ? "|" : "") + line;
            want += (i ? "|" : "") + plain(line, search, by);
        }
        // A line break from a replacement becomes a bar, so that the expected text has the same
        // notation as LinesOf.
        for (char& ch : want)
            if (ch == '\n')
                ch = '|';
        // Both directions must pair the letters alike. For "aa" in "aaa" a backward run that took
        // the last two letters would leave "ab" instead of "ba".
        for (TkxSearchFlags direction : {Forward, Backward}) {
            SCOPED_TRACE("\"" + bars + "\": " + search + " by " + by);
            // Without asking, and asked for every match: a line built once for all its
            // matches, or once for each.
            for (bool asked : {false, true}) {
                Open(bars);
                Edit->OnReplaceText =
                    asked ? TReplaceTextEvent::FromFunction(
                                [](TObject*, const std::string&, const std::string&, int, int,
                                   TkxReplaceAction& Action) { Action = rpaReplace; })
                          : nullptr;
                // Matching case mirrors the exact comparison of find in the reference, and the
                // entire text makes the result independent of the caret.
                TkxSearchFlags flags{srfReplaceAll, srfEntireText, srfMatchCase};
                if (asked)
                    flags.Include(srfPrompt);
                Edit->SearchReplace(search, by, direction + flags);
                EXPECT_EQ(LinesOf(*Edit), want) << (asked ? "asked" : "not asked");
                // A round whose pattern does not occur replaces nothing, so it has no step to undo
                // or redo.
                if (!Edit->CanUndo())
                    continue;
                Edit->Undo();
                EXPECT_EQ(LinesOf(*Edit), bars) << "one undo";
                Edit->Redo();
                EXPECT_EQ(LinesOf(*Edit), want) << "one redo";
            }
        }
    }
}

TEST_F(SearchReplaceTest, ReplacingAllThenUndoingRestoresTheBytes) {
    const std::string text = "class Pawn extends Actor;\r\n"
                             "var Pawn Enemy; // the Pawn we chase\r\n"
                             "function Pawn Find(Pawn P) { return P; }\r\n";
    Edit->SetText(text);
    // The lower-case pattern meets five capitalised matches: one on the first line, two on the
    // second, one of them in the comment, and two on the third.
    ASSERT_EQ(Edit->SearchReplace("pawn", "Controller", {srfReplaceAll, srfEntireText}), 5);
    const std::string replaced = Edit->GetText();
    // Without this check the undo comparison below would also pass if nothing had been replaced.
    ASSERT_NE(replaced, text);
    Edit->Undo();
    EXPECT_EQ(Edit->GetText(), text);
    EXPECT_FALSE(Edit->CanUndo());
    Edit->Redo();
    EXPECT_EQ(Edit->GetText(), replaced);
}

// However many matches it replaces, Replace All takes one place in the history, and pushes
// the oldest step out as any step does; the case of each match comes back as it was.
TEST_F(SearchReplaceTest, ReplaceAllIsOneStepOfTheHistory) {
    // The 150 odd lines hold two matches each and the 150 even lines one, which makes 300 + 150 =
    // 450. Three spellings occur, so undo must bring back each match's own letters.
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += i % 2 ? "None x = NONE;\r\n" : "y = none\r\n";
    Edit->SetText(text);
    // Marks the opened text as the unmodified state, which the modified check at the end refers
    // to.
    Edit->SetModified(false);
    // The two typed characters fill this history. Replace All then pushes out the "a", leaving the
    // "b" and the replacement.
    Edit->SetMaxUndo(2);
    Edit->SetCaretPoint(Point(1, 1));
    Edit->ProcessCommand(ecChar, 'a', nullptr);
    Edit->ProcessCommand(ecChar, 'b', nullptr);
    const std::string typed = Edit->GetText();
    ASSERT_EQ(Edit->SearchReplace("none", "Nothing", {srfReplaceAll, srfEntireText}), 450);
    const std::string replaced = Edit->GetText();
    EXPECT_EQ(Edit->UndoList()->Count(), 2) << "the first character went";
    EXPECT_EQ(Edit->UndoList()->PeekReason(), urReplaceAll);
    Edit->Undo();
    EXPECT_EQ(Edit->GetText(), typed);
    EXPECT_EQ(Edit->CaretPoint(), Point(3, 1)) << "where it stood before";
    // Takes back the "b". The "a" stays in the text because its record is gone, so the opened text
    // cannot be reached again.
    Edit->Undo();
    EXPECT_EQ(Edit->GetText(), "a" + text);
    EXPECT_FALSE(Edit->CanUndo());
    EXPECT_TRUE(Edit->GetModified()) << "the way back to the opened text is gone";
    Edit->Redo();
    Edit->Redo();
    EXPECT_EQ(Edit->GetText(), replaced);
    EXPECT_FALSE(Edit->CanRedo());
}

// Line breaks that a replacement brings move the marks below, and its undo moves them back.
TEST_F(SearchReplaceTest, MarksFollowTheLinesReplacementsBring) {
    Open("aXbXc|d|eX|f");
    // The last argument is the line, as the check after undo reads 1, 2 and 4. The first mark sits
    // on the line that is itself split.
    Edit->PlaceBookmark(1, 1, 1);
    Edit->PlaceBookmark(2, 1, 2);
    Edit->PlaceBookmark(3, 1, 4);
    auto lines = [&] {
        std::string s;
        for (int n = 1; n <= 3; ++n)
            s += std::to_string(Edit->Bookmark(n)->Line()) + " ";
        return s;
    };
    ASSERT_EQ(Edit->SearchReplace("X", "\r\n", {srfReplaceAll, srfEntireText}), 3);
    EXPECT_EQ(LinesOf(*Edit), "a|b|c|d|e||f");
    // The first line becomes three, and its mark goes with the end of the line to 3. The mark on
    // "d" moves from 2 to 4. The one on "f" moves from 4 to 7, by the two breaks of the first line
    // and the one of "eX".
    EXPECT_EQ(lines(), "3 4 7 ");
    Edit->Undo();
    EXPECT_EQ(LinesOf(*Edit), "aXbXc|d|eX|f");
    EXPECT_EQ(lines(), "1 2 4 ");
    Edit->Redo();
    EXPECT_EQ(lines(), "3 4 7 ");
}

// Lines still read from the loaded text are scanned many at a time; that must find just what
// searching every line by itself finds. Two editors hold the same lines: one as loaded, with
// some lines changed, inserted and deleted so that the runs of loaded lines break, the other
// with every line a string of its own. Walks through the matches both ways, searches and
// replacements in a selection of each mode, and replacing everything must select, leave the
// caret, count and replace alike, and undo alike.
TEST_F(SearchReplaceTest, LoadedLinesAreSearchedAsEveryLineByItself) {
    std::mt19937 random(20240702);
    // Draws from 0 to Bound - 1, so Bound must be at least 1.
    auto pick = [&](int Bound) { return std::uniform_int_distribution<int>(0, Bound - 1)(random); };
    auto word = [&](int Min, int Max) {
        static const char letters[] = "aAb_ .";
        std::string s(size_t(Min + pick(Max - Min + 1)), ' ');
        for (char& ch : s)
            ch = letters[pick(6)];
        return s;
    };
    // A rare name, so that long stretches of lines hold nothing.
    const std::string rare = "Zq.z";
    // Short texts get a piece of the rare name, one to four characters of it, in each line built
    // here. Long texts get it in about one line of forty.
    auto line = [&](bool Long) {
        std::string s = word(0, 14);
        if (!Long || pick(40) == 0)
            s.insert(size_t(pick(int(s.size()) + 1)), rare.substr(0, size_t(1 + pick(4))));
        return s;
    };
    auto state = [](const TkxCustomEdit& E) {
        return Str(E.SelectionStart()) + "-" + Str(E.SelectionEnd()) + " caret " +
               Str(E.CaretPoint());
    };
    const char* breaks[] = {"\r\n", "\n", "\r"};
    for (int round = 0; round < 150; ++round) {
        // Every eighth round has 600 to 1799 lines, the others 1 to 30. The long ones give the
        // scan of many lines real stretches to run over.
        const bool longText = round % 8 == 0;
        const int count = longText ? 600 + pick(1200) : 1 + pick(30);
        std::string text;
        for (int i = 0; i < count; ++i)
            text += line(longText) + breaks[pick(3)];
        TkxCustomEdit& loaded = *Edit;
        loaded.SetText(text);
        TkxEditList& lines = *loaded.Lines();
        for (int edits = pick(count / 8 + 2); edits > 0; --edits) {
            const int at = pick(lines.Count());
            switch (pick(3)) {
            case 0:
                lines.Put(at, line(longText));
                break;
            case 1:
                lines.Insert(at, line(longText));
                break;
            case 2:
                // Keeps at least one line, since the next pick over the line count needs a bound
                // above zero.
                if (lines.Count() > 1)
                    lines.Delete(at);
                break;
            }
        }
        TkxCustomEdit alone(nullptr);
        alone.SetMaxUndo(1000);
        alone.SetText(loaded.GetText());
        // Asking for the reference is what gives the line a string of its own, so the result can
        // be dropped. Without this loop both editors would search loaded text and the comparison
        // would prove little.
        for (int i = 0; i < alone.LineCount(); ++i)
            alone.Lines()->Ref(i);
        ASSERT_EQ(LinesOf(alone), LinesOf(loaded));

        // Patterns at line starts and ends, inside lines, and the rare name.
        std::string pattern;
        // This gives one more line of the loaded editor its own string. The reference is used only
        // to cut the pattern, before any search or replacement changes the lines.
        const std::string& from = lines.Ref(pick(lines.Count()));
        switch (pick(4)) {
        case 0:
            pattern = from.substr(0, size_t(1 + pick(4)));
            break;
        case 1:
            // The minimum keeps the unsigned subtraction from wrapping: for a line of two
            // characters and a draw of four it takes both characters from position 0.
            pattern = from.substr(from.size() - std::min(from.size(), size_t(1 + pick(4))));
            break;
        case 2:
            pattern = word(1, 3);
            break;
        case 3:
            pattern = rare.substr(0, size_t(2 + pick(3)));
            break;
        }
        // An empty line yields an empty pattern, which finds nothing and would waste the round.
        if (pattern.empty())
            pattern = "a";
        TkxSearchFlags flags;
        if (pick(2))
            flags.Include(srfMatchCase);
        if (pick(2))
            flags.Include(srfWholeWord);
        SCOPED_TRACE("round " + std::to_string(round) + ": \"" + pattern + "\"" +
                     (flags.Contains(srfMatchCase) ? " case" : "") +
                     (flags.Contains(srfWholeWord) ? " words" : ""));

        // Every editor gets the same calls; their results, selections and carets go into a
        // log each.
        auto both = [&](auto&& Step) {
            std::string logs[2];
            TkxCustomEdit* editors[] = {&loaded, &alone};
            for (int e = 0; e < 2; ++e)
                Step(*editors[e], logs[e]);
            EXPECT_EQ(logs[0], logs[1]);
        };
        auto walk = [&](TPoint Caret, TkxSearchFlags Flags) {
            both([&](TkxCustomEdit& E, std::string& Log) {
                E.SetCaretPoint(Caret);
                E.SetSelectionStart(Caret);
                E.SetSelectionEnd(Caret);
                // The limit ends the walk even if a search keeps returning 1 without moving on.
                for (int n = 0; n < 10000 && E.SearchReplace(pattern, "", Flags) == 1; ++n)
                    Log += state(E) + ";";
                Log += "end " + state(E);
            });
        };
        const int last = loaded.LineCount();
        walk(Point(1, 1), flags);
        // The backward walk starts behind the last character of the last line, so a match at the
        // very end is within reach.
        walk(Point(int(lines.LineView(last - 1).size()) + 1, last),
             flags + TkxSearchFlags{srfBackward});
        walk(Point(1 + pick(6), 1 + pick(last)),
             flags + TkxSearchFlags{pick(2) ? srfBackward : srfMatchCase});

        // Picks the mode by number and so counts on the modes having the values 0 to 2.
        const TSelectionMode mode = TSelectionMode(pick(3));
        const TPoint anchor = Point(1 + pick(8), 1 + pick(last)),
                     active = Point(1 + pick(8), 1 + pick(last));
        const std::string by = pick(3) ? word(0, 3) : "x\ny";
        // Replacing comes last, so the two plain searches run on unchanged text. A search can move
        // the selection, which is why the step below sets it anew for each scope.
        for (TkxSearchFlags scoped :
             {TkxSearchFlags{srfSelectionOnly}, TkxSearchFlags{srfSelectionOnly, srfBackward},
              TkxSearchFlags{srfSelectionOnly, srfReplaceAll}}) {
            both([&](TkxCustomEdit& E, std::string& Log) {
                E.SetSelectionMode(mode);
                E.SetCaretPoint(active);
                E.SetSelectionStart(anchor);
                E.SetSelectionEnd(active);
                Log += std::to_string(E.SearchReplace(pattern, by, flags + scoped)) + " " +
                       state(E) + " " + LinesOf(E);
            });
        }
        both([&](TkxCustomEdit& E, std::string& Log) {
            E.SetSelectionMode(smNormal);
            E.SetCaretPoint(Point(1, 1));
            const TkxSearchFlags all = flags + TkxSearchFlags{srfReplaceAll, srfEntireText};
            Log += std::to_string(E.SearchReplace(pattern, by, all + TkxSearchFlags{srfBackward})) +
                   " " + state(E) + " " + LinesOf(E) + "\n";
            // Searches for what the previous call inserted and puts the pattern in its place. An
            // empty replacement cannot be searched for, so a dot is used then.
            Log += std::to_string(E.SearchReplace(by.empty() ? "." : by, pattern, all)) + " " +
                   state(E) + " " + LinesOf(E);
            // Unwinds the whole history, including the replacement within the selection made
            // earlier in the round, so the logs also compare how both editors undo.
            while (E.CanUndo())
                E.Undo();
            Log += "\n" + LinesOf(E);
        });
        // Stops at the first failing round, so that its pattern and logs are not buried under
        // those of later rounds.
        if (HasFailure())
            return;
    }
}
