/*
 * Predicts where an editor's marks will stand after an edit and compares that with where they do
 * stand. ReplacementChanges turns a selection and a new text into line changes; TMarkModel::Edit
 * sends every entry's line through them with Move, runs the real edit and has Check compare the
 * result. The two bookmark key methods instead predict what a command does to the entries or the
 * caret. FEntries is the state they share and keeps the order of the editor's mark list.
 * Predictions must be made before the edit runs, because they depend on the old text, selection
 * and caret.
 */
#include "support/MarkModel.h"

#include <algorithm>

namespace {

// CR LF, a lone CR and a lone LF are one line break each; the text ends at its NUL.
int CountLineBreaks(const char* Text) {
    int breaks = 0;
    for (const char* p = Text; *p; ++p) {
        // Steps onto the LF of a pair so that the test below counts the pair once: "a\r\nb\rc"
        // gives 2. At the last character p[1] is the closing NUL.
        if (*p == '\r' && p[1] == '\n')
            ++p;
        if (*p == '\r' || *p == '\n')
            ++breaks;
    }
    return breaks;
}

// The lines joined by '|'.
std::string LinesText(const TkxCustomEdit& Edit) {
    std::string s;
    for (int i = 0; i < Edit.LineCount(); ++i)
        s += (i ? "|" : "") + Edit.Lines()->Get(i);
    return s;
}

std::string PointText(TPoint P) {
    return "(" + std::to_string(P.X) + "," + std::to_string(P.Y) + ")";
}

} // namespace

std::string ToString(const TLineChange& Change) {
    // Indexed by TKind, so the names must keep the order of the enumerators, and a new kind needs
    // its name here.
    static const char* const names[] = {"changed",       "inserted",     "normal block removed",
                                        "lines removed", "joined below", "line removed"};
    return std::string(names[Change.Kind]) + " " + std::to_string(Change.First) + " " +
           std::to_string(Change.Last);
}

std::vector<TLineChange> ReplacementChanges(const TkxCustomEdit& Edit, int ActiveLine,
                                            TSelectionMode Mode, const char* Text) {
    // Reads the selection and caret as they are now, so call it before the replacement runs.
    return ReplacementChanges(Edit.SelectionStart(), Edit.SelectionEnd(), Edit.GetSelectionMode(),
                              Edit.CaretY(), ActiveLine, Mode, Text);
}

std::vector<TLineChange> ReplacementChanges(TPoint From, TPoint To, TSelectionMode SelMode,
                                            int CaretLine, int ActiveLine, TSelectionMode Mode,
                                            const char* Text) {
    std::vector<TLineChange> changes;
    // The block goes first, leaving the caret where the text goes in.
    int at = CaretLine;
    // In column mode two points in the same column enclose nothing, however many lines lie between
    // them: (4,2) to (4,6) is a range in normal mode but none here.
    if (From.X != To.X || (From.Y != To.Y && SelMode != smColumn)) {
        // The points may come in either order, while a change needs First to be the upper line.
        int first = std::min(From.Y, To.Y);
        int last = std::max(From.Y, To.Y);
        switch (SelMode) {
        case smNormal:
            changes.push_back({TLineChange::lcNormalBlockRemoved, first, last});
            at = first;
            break;
        case smColumn:
            // Characters go but no line does, so the marks stay. The text then goes in at the
            // active end, which may be the lower line of the block.
            changes.push_back({TLineChange::lcChanged, first, last});
            at = ActiveLine;
            break;
        case smLine:
            changes.push_back({TLineChange::lcLinesRemoved, first, last});
            at = first;
            break;
        }
    }
    // A null or empty text only deletes, so the removal, if there was one, is the whole result.
    if (!Text || !*Text)
        return changes;
    int breaks = CountLineBreaks(Text);
    if (Mode == smColumn || breaks == 0)
        changes.push_back({TLineChange::lcChanged, at, at + breaks});
    else
        changes.push_back({TLineChange::lcInserted, at, breaks});
    return changes;
}

// The result is in the order of adding, so marks[i] stands on line i + 1.
std::vector<TMark*> MarkEveryLine(TkxCustomEdit& Edit, int Lines) {
    std::vector<TMark*> marks;
    for (int line = 1; line <= Lines; ++line) {
        auto* mark = new TMark(&Edit);
        mark->SetLine(line);
        Edit.Marks()->Add(mark);
        marks.push_back(mark);
    }
    return marks;
}

// ---- TMarkModel -------------------------------------------------------------------------------

TMarkModel::TMarkModel(TkxCustomEdit& Edit) : FEdit(Edit) {
    // The number is taken from the editor's bookmark slots by comparing pointers, not from the
    // mark itself; Check later tests that the two agree.
    for (int i = 0; i < Edit.Marks()->Count(); ++i) {
        TMark* mark = Edit.Marks()->Items(i);
        int bookmark = -1;
        for (int n = 0; n < 10; ++n)
            if (Edit.Bookmark(n) == mark)
                bookmark = n;
        FEntries.push_back({mark, bookmark, mark->Line(), mark->Column()});
    }
}

// Line is updated in place so that the changes of one edit can be chained. The result only decides
// whether Edit may still expect the old text under the mark.
bool TMarkModel::Move(int& Line, const TLineChange& Change) {
    int first = Change.First;
    int last = Change.Last;
    switch (Change.Kind) {
    case TLineChange::lcChanged:
        return Line >= first && Line <= last;
    case TLineChange::lcInserted: {
        if (Line < first)
            return false;
        bool split = Line == first;
        Line += last;
        return split;
    }
    case TLineChange::lcNormalBlockRemoved:
    case TLineChange::lcLinesRemoved:
        if (Line < first)
            return false;
        if (Line <= last) {
            Line = first;
            return true;
        }
        Line -= last - first + (Change.Kind == TLineChange::lcLinesRemoved ? 1 : 0);
        return false;
    case TLineChange::lcJoinedBelow:
        if (Line < first)
            return false;
        // Both joined lines end up as First with a new text, so marks on either count as touched.
        if (Line <= first + 1) {
            Line = first;
            return true;
        }
        --Line;
        return false;
    case TLineChange::lcLineRemoved:
        if (Line < first - 1)
            return false;
        // The line above may have received the text of line First, so its mark stays but its text
        // is not compared.
        if (Line == first - 1)
            return true;
        // Must be read before Line changes. With First 4, a mark on 4 goes to 3 as touched, one on
        // 5 goes to 4 untouched.
        bool removed = Line == first;
        --Line;
        return removed;
    }
    return true;
}

::testing::AssertionResult TMarkModel::Failure(const std::string& Step,
                                               const std::string& What) const {
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    result << "step " << FSteps << ", " << Step << ": " << What
           << "\n  text before: " << FTextBefore << "\n  text after:  " << LinesText(FEdit)
           << "\n  marks (model/editor):";
    for (size_t i = 0; i < FEntries.size(); ++i) {
        const TEntry& e = FEntries[i];
        result << "\n    " << (e.Bookmark >= 0 ? "bookmark " + std::to_string(e.Bookmark) : "mark")
               << " at " << PointText(Point(e.Column, e.Line));
        // The editor may hold fewer marks than the model, which is one of the failures reported
        // here.
        if (i < size_t(FEdit.Marks()->Count())) {
            const TMark* m = FEdit.Marks()->Items(int(i));
            result << " / " << PointText(Point(m->Column(), m->Line()));
        }
    }
    return result;
}

::testing::AssertionResult TMarkModel::Check(const std::string& After) const {
    const TMarkList& list = *FEdit.Marks();
    // Comparing the counts first keeps Items(i) below within the list.
    if (list.Count() != int(FEntries.size()))
        return Failure(After, std::to_string(list.Count()) + " marks in the list, " +
                                  std::to_string(FEntries.size()) + " expected");
    for (size_t i = 0; i < FEntries.size(); ++i) {
        const TEntry& e = FEntries[i];
        std::string which = "mark " + std::to_string(i);
        // Compares pointers, so marks that changed places in the list fail even if their positions
        // match.
        if (list.Items(int(i)) != e.Mark)
            return Failure(After, which + " is not the one expected there in the list");
        if (e.Mark->Line() != e.Line || e.Mark->Column() != e.Column)
            return Failure(After, which + " stands at " +
                                      PointText(Point(e.Mark->Column(), e.Mark->Line())) +
                                      ", expected " + PointText(Point(e.Column, e.Line)));
    }
    // Slots without an entry are checked too, so a bookmark left behind in the editor is found.
    for (int n = 0; n < 10; ++n) {
        auto entry = std::find_if(FEntries.begin(), FEntries.end(),
                                  [n](const TEntry& E) { return E.Bookmark == n; });
        TMark* expected = entry == FEntries.end() ? nullptr : entry->Mark;
        if (FEdit.Bookmark(n) != expected)
            return Failure(After, "bookmark " + std::to_string(n) +
                                      (expected ? " is not its mark" : " should not be set"));
        if (expected && expected->BookmarkNumber() != n)
            return Failure(After, "bookmark " + std::to_string(n) + " carries number " +
                                      std::to_string(expected->BookmarkNumber()));
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TMarkModel::Edit(const std::string& Name,
                                            const std::vector<TLineChange>& Changes,
                                            const std::function<void()>& Apply) {
    ++FSteps;
    FTextBefore = LinesText(FEdit);
    std::string step = Name;
    for (const TLineChange& c : Changes)
        step += "; " + ToString(c);
    // Where each mark goes, and the text it must still stand on when its line is untouched.
    std::vector<std::string> texts(FEntries.size());
    std::vector<bool> untouched(FEntries.size());
    for (size_t i = 0; i < FEntries.size(); ++i) {
        TEntry& e = FEntries[i];
        bool inText = e.Line >= 1 && e.Line <= FEdit.LineCount();
        if (inText)
            texts[i] = FEdit.Lines()->Get(e.Line - 1);
        bool touched = false;
        // Move stands left of the || so that it runs for every change. The other way round, the
        // first touching change would keep the later ones from moving the line.
        for (const TLineChange& c : Changes)
            touched = Move(e.Line, c) || touched;
        untouched[i] = inText && !touched;
    }
    Apply();
    ::testing::AssertionResult result = Check(step);
    if (!result)
        return result;
    for (size_t i = 0; i < FEntries.size(); ++i) {
        int line = FEntries[i].Line;
        if (untouched[i] && (line > FEdit.LineCount() || FEdit.Lines()->Get(line - 1) != texts[i]))
            return Failure(step, "mark " + std::to_string(i) + " should still stand on \"" +
                                     texts[i] + "\"");
    }
    return result;
}

// Keeps the order of the remaining entries, which Check relies on. Passing -1 would drop all plain
// marks.
void TMarkModel::Forget(int Bookmark) {
    FEntries.erase(std::remove_if(FEntries.begin(), FEntries.end(),
                                  [Bookmark](const TEntry& E) { return E.Bookmark == Bookmark; }),
                   FEntries.end());
}

::testing::AssertionResult TMarkModel::SetBookmarkKey(int N) {
    ++FSteps;
    FTextBefore = LinesText(FEdit);
    TPoint caret = FEdit.CaretPoint();
    std::string step = "set bookmark " + std::to_string(N) + " at " + PointText(caret);
    bool placed = false;
    // With the keys disabled the entries stay as they are, so Check then expects the command to
    // leave the marks alone.
    if (FEdit.BookMarkOptions()->EnableKeys()) {
        auto own = std::find_if(FEntries.begin(), FEntries.end(),
                                [N](const TEntry& E) { return E.Bookmark == N; });
        // On the caret line the key takes it off; elsewhere placing it takes every bookmark
        // off the caret line, and this one off its line.
        placed = own == FEntries.end() || own->Line != caret.Y;
        // The erase invalidates own, which is why placed is worked out before it.
        Forget(N);
        if (placed)
            for (int n = 0; n < 10; ++n)
                if (std::any_of(FEntries.begin(), FEntries.end(), [&](const TEntry& E) {
                        return E.Bookmark == n && E.Line == caret.Y;
                    }))
                    Forget(n);
    }
    // N must be 0 to 9, as the command code is found by adding it to that of marker 0.
    FEdit.ProcessCommand(TkxEditorCommand(ecSetMarker0 + N), '\0', nullptr);
    if (placed) {
        TMark* mark = FEdit.Bookmark(N);
        if (!mark)
            return Failure(step, "the bookmark was not placed");
        // The new entry goes to the end because the mark is expected last in the editor's list.
        // Its position is the caret from before the command.
        FEntries.push_back({mark, N, caret.Y, caret.X});
    }
    return Check(step);
}

::testing::AssertionResult TMarkModel::GotoBookmarkKey(int N) {
    ++FSteps;
    FTextBefore = LinesText(FEdit);
    TPoint start = FEdit.SelectionStart();
    TPoint end = FEdit.SelectionEnd();
    std::string step =
        "go to bookmark " + std::to_string(N) + " from " + PointText(FEdit.CaretPoint());
    int line = FEdit.CaretY();
    auto own = std::find_if(FEntries.begin(), FEntries.end(),
                            [N](const TEntry& E) { return E.Bookmark == N; });
    if (FEdit.BookMarkOptions()->EnableKeys() && own != FEntries.end() &&
        own->Line <= FEdit.LineCount())
        line = std::max(own->Line, 1);
    FEdit.ProcessCommand(TkxEditorCommand(ecGotoMarker0 + N), '\0', nullptr);
    if (FEdit.CaretY() != line)
        return Failure(step, "the caret went to line " + std::to_string(FEdit.CaretY()) +
                                 ", expected " + std::to_string(line));
    if (FEdit.SelectionStart() != start || FEdit.SelectionEnd() != end)
        return Failure(step, "the selection changed");
    return Check(step);
}

::testing::AssertionResult MarksFollowEdits(TkxCustomEdit& Edit,
                                            const std::vector<TMarkedEdit>& Edits) {
    // Built once for the whole sequence, so errors that add up over several edits show as well.
    TMarkModel model(Edit);
    for (const TMarkedEdit& edit : Edits) {
        // Prepare must see the text that the earlier edits left, so it runs here and not for all
        // edits in advance.
        std::vector<TLineChange> changes = edit.Prepare(Edit);
        ::testing::AssertionResult result =
            model.Edit(edit.Name, changes, [&] { edit.Apply(Edit); });
        if (!result)
            return result;
    }
    return ::testing::AssertionSuccess();
}
