// Where an editor's marks must stand after a sequence of edits: a model that moves them by
// what each edit does to the lines, worked out from the edit and the text before it, never
// from the editor's own bookkeeping of marks.
//
//   TMarkModel model(*Edit);   // takes the marks and the lines as they are now
//   EXPECT_TRUE(model.Edit("paste",
//                          ReplacementChanges(*Edit, ActiveLine, smNormal, "a\r\nb"),
//                          [&] { Edit->ReplaceSelection(smNormal, "a\r\nb", nullptr); }));
//
// After each step every mark must stand on its model line with its column unchanged, the
// bookmark array and the mark list must agree and hold the marks the model knows, and a mark
// on a line the edit did not touch must still stand on that line's text. A sequence of edits
// (random ones among them) is run by MarksFollowEdits, each edit saying what it will do to
// the lines just before it runs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"

// What an edit does to the lines, as the marks see it. Lines are 1-based and counted as
// they were before the change; the changes of one edit apply one after the other.
struct TLineChange {
    enum TKind : uint8_t {
        // Lines First..Last change their text in place: no mark moves.
        lcChanged,
        // Last lines come in at line First, which is split: the marks at or below First
        // move down by Last.
        lcInserted,
        // A normal block from line First to line Last goes, the rest of Last joining First:
        // the marks of lines First + 1..Last go to First, those below move up by Last - First.
        lcNormalBlockRemoved,
        // Whole lines First..Last go, the last ones of the text too: their marks go to First,
        // those below move up by Last - First + 1.
        lcLinesRemoved,
        // Line First + 1 joins line First: the marks below First move up one line.
        lcJoinedBelow,
        // Line First goes, or joins the line above: the marks at or below it move up one
        // line (a mark on line 1 thereby gets line 0).
        lcLineRemoved,
    };
    TKind Kind = lcChanged;
    int First = 0;
    int Last = 0;
};

std::string ToString(const TLineChange& Change);

// The changes of ReplaceSelection(Mode, Text) (or of a SelText write when Mode is smNormal)
// on the editor's present selection. ActiveLine is the line of the selection's active end,
// where a column block's deletion leaves the caret.
std::vector<TLineChange> ReplacementChanges(const TkxCustomEdit& Edit, int ActiveLine,
                                            TSelectionMode Mode, const char* Text);
// The same for the range From..To read in SelMode, as the undo and redo replay selects the
// range of a record (no range where the two points make no selection); the text goes in on
// CaretLine when there is no range, and on ActiveLine after a column block.
std::vector<TLineChange> ReplacementChanges(TPoint From, TPoint To, TSelectionMode SelMode,
                                            int CaretLine, int ActiveLine, TSelectionMode Mode,
                                            const char* Text);

// A plain mark on each of lines 1 .. Lines of Edit, added to its list in line order.
std::vector<TMark*> MarkEveryLine(TkxCustomEdit& Edit, int Lines);

class TMarkModel {
public:
    explicit TMarkModel(TkxCustomEdit& Edit);

    // Runs Apply, which changes the lines as Changes say, and checks the marks.
    ::testing::AssertionResult Edit(const std::string& Name,
                                    const std::vector<TLineChange>& Changes,
                                    const std::function<void()>& Apply);
    // The bookmark keys, run as commands: setting, moving or taking off bookmark N at the
    // caret, and jumping to it (the caret's line is checked too).
    ::testing::AssertionResult SetBookmarkKey(int N);
    ::testing::AssertionResult GotoBookmarkKey(int N);
    // The editor's marks against the model, as they are now.
    ::testing::AssertionResult Check(const std::string& After) const;

private:
    struct TEntry {
        TMark* Mark;
        int Bookmark; // its number, or -1 for a mark that is no bookmark
        int Line;
        int Column;
    };
    // Moves Line as Change says; true when Change touches the text of the line it was on.
    static bool Move(int& Line, const TLineChange& Change);
    ::testing::AssertionResult Failure(const std::string& Step, const std::string& What) const;
    void Forget(int Bookmark);

    TkxCustomEdit& FEdit;
    std::vector<TEntry> FEntries;
    // Steps so far, and the text before the last one, for the messages.
    int FSteps = 0;
    std::string FTextBefore;
};

// One edit of a sequence. Prepare sets it up (the selection, the caret) and says what it
// will do to the lines; Apply makes it.
struct TMarkedEdit {
    std::string Name;
    std::function<std::vector<TLineChange>(TkxCustomEdit&)> Prepare;
    std::function<void(TkxCustomEdit&)> Apply;
};

::testing::AssertionResult MarksFollowEdits(TkxCustomEdit& Edit,
                                            const std::vector<TMarkedEdit>& Edits);
