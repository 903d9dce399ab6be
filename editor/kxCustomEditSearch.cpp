// Search and replace: the engine's matches, line by line over a scope, each selected as it
// is met and replaced when asked. Lines still read from the loaded text are first scanned
// many at a time, so that only those that may hold a match are searched one by one.
// Replacing every match is one step of the history, and a line is built once for all its
// matches; the caret and the view stay until the end.
#include <algorithm>
#include <utility>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "editor/kxReplacedLines.h"
#include "platform/SysUtils.h"

// One run of SearchReplace: its scope, its flags as the answers to the prompt change them,
// and the matches met so far.
class TkxSearchRun {
public:
    TkxSearchRun(TkxCustomEdit& Edit, const std::string& SearchText, const std::string& ReplaceText,
                 TkxSearchFlags Flags)
        : FEdit(Edit), FFinder(*Edit.FFinder), FSearch(SearchText), FReplace(ReplaceText),
          FBy(WithCrLfBreaks(ReplaceText)), FFlags(Flags), FBackward(Flags.Contains(srfBackward)) {}

    int Run();

private:
    // How the scope's two points bound it: as a run of text, as a block of columns on each
    // of its lines, or as its whole lines.
    enum TScopeKind { skText, skColumns, skLines };

    void TakeScope();
    void SearchScope();
    // Whether lines of the loaded text may be picked out many at a time: a match then lies
    // within one line of that text, so a scan of many lines as one block finds a place in
    // every line that holds a match.
    bool CanPickLines() const;
    // The lines of the loaded text are scanned a run at a time for places that may hold a
    // match; only the lines with one are searched, by SearchLine with every rule. Changed
    // lines, and lines a replacement made, are searched one by one. Forward: the first line
    // of the scope from Y on that is to be searched.
    int NextLineToSearch(int Y);
    // Backward: the last line of the scope from Y back that is to be searched.
    int PrevLineToSearch(int Y);
    bool RunHolds(int Row) const { return Row >= FRun.First && Row < FRun.First + FRun.Count; }
    // Where line Row of the run starts in its text.
    size_t RunOffset(int Row) const;
    // The rows of the run that hold a place that may match, in ascending order.
    void CollectCandidateRows();
    // Where nearly every line holds a place that may match, looking for them first only
    // doubles the work: a place found on the very line the scan started on sends the next
    // lines straight to SearchLine, more of them each time it happens again in a row.
    void Picked(bool OnTheFirstLine);
    // Whether the next line to search is picked out of a run, or goes straight to SearchLine.
    bool PicksNextLine();
    // The run held no place from where the scan began: the next one may be longer.
    void RunSpent();
    // The text is about to change, or may have: the run no longer describes it.
    void DropRun();
    // The matches of line Y of the scope in the order of the search; false when the run
    // ends on one.
    bool SearchLine(int Y);
    // Column is where the match stood when its line was scanned.
    bool InScope(int Column, int Y) const;
    // The match at Column of line Row of the text is met: false when the run ends with it.
    // A replacement adds to Shift what it moved the line's later matches by.
    bool Visit(int Column, int Row, int& Shift);
    void SelectMatch(int Column, int Y);
    TkxReplaceAction Ask(int Column, int Y);
    void ReplaceFromNowOn();
    // Returns how far the line's later matches moved to the left. Shift: how far the
    // replacements before it on its line moved it.
    int Replace(int Column, int Row, int Shift);
    // Replacing every match without asking: all of line Y's matches at once.
    bool ReplaceLine(int Y);
    // Replacing every match: the match at Column of line Row (as the text is now), which
    // stood at Position of line Y before any replacement. Returns how far the line's later
    // matches moved to the left.
    int ReplaceOne(int Column, int Row, int Y, size_t Position);
    // Notes the spans replaced on line Y (as the text was) and the lines they brought; the
    // caret goes to End of Text, the line's new text put at Row.
    void NoteReplaced(int Y, std::vector<TReplacedSpan> Spans, int Added, const std::string& Text,
                      size_t End, int Row);
    // Every replacement made, recorded as one step; the caret after the last.
    void FinishReplacing();
    int LineLength(int Y) const { return int(FEdit.Lines()->LineView(Y - 1).size()); }
    int SearchLength() const { return int(FSearch.size()); }

    TkxCustomEdit& FEdit;
    TkxEditSearch& FFinder;
    const std::string& FSearch;
    const std::string& FReplace;
    // The replacement with its line breaks as the lines are joined.
    const std::string FBy;
    TkxSearchFlags FFlags;
    const bool FBackward;
    TPoint FStart;
    TPoint FEnd;
    TScopeKind FKind = skText;
    bool FPaintLocked = false;
    int FCount = 0;
    // Searching forward, the lines that replacements brought: line Y of the scope, as it
    // was taken, is now line Y + FLinesAdded of the text.
    int FLinesAdded = 0;
    // What replacing every match changed so far, and the caret before it began.
    std::unique_ptr<TReplacedLines> FReplaced;
    TPoint FCaretBefore;
    TPoint FAnchorBefore;
    TPoint FActiveBefore;
    TPoint FCaretAfter;
    // The last replacements were made without selecting them: the caret goes after them at
    // the end.
    bool FCaretAtEnd = false;

    // A run starts small, so that a match near the caret is found at once, and grows while
    // runs hold nothing. Its bytes stay within what the engine takes as one text.
    static constexpr int FirstRunLines = 16;
    static constexpr int MostRunLines = 65536;
    static constexpr size_t MostRunBytes = size_t(1) << 30;
    bool FPickLines = false;
    // The run of loaded lines being scanned (rows of the text, 0-based).
    TStringList::TLoadedRun FRun;
    int FRunLines = FirstRunLines;
    static constexpr int FirstDirectLines = 8;
    static constexpr int MostDirectLines = 1024;
    // The lines still to go straight to SearchLine, and how many the next time.
    int FDirectLines = 0;
    int FNextDirectLines = FirstDirectLines;
    // Backward: the rows of FRun that hold a place that may match.
    std::vector<int> FCandidateRows;
};

int TkxCustomEdit::SearchReplace(const std::string& SearchText, const std::string& ReplaceText,
                                 TkxSearchFlags Flags) {
    if (SearchText.empty())
        return 0;
    if (!HasSelection())
        Flags.Exclude(srfSelectionOnly);
    return TkxSearchRun(*this, SearchText, ReplaceText, Flags).Run();
}

int TkxSearchRun::Run() {
    FCaretBefore = FEdit.CaretPoint();
    FAnchorBefore = FEdit.SelectionAnchor();
    FActiveBefore = FEdit.SelectionActive();
    TakeScope();
    FFinder.SetPattern(FSearch);
    FFinder.SetCaseSensitive(FFlags.Contains(srfMatchCase));
    FFinder.SetWholeWordsOnly(FFlags.Contains(srfWholeWord));
    FPickLines = CanPickLines();
    // Replacing everything repaints once, at the end.
    if (FFlags.Contains(srfReplaceAll)) {
        FEdit.LockPaint();
        FPaintLocked = true;
    }
    // What was replaced is one step of the history, also when an exception ends the run.
    TryFinally([&] { SearchScope(); },
               [&] {
                   TryFinally([&] { FinishReplacing(); },
                              [&] {
                                  if (FPaintLocked)
                                      FEdit.UnlockPaint();
                              });
               });
    return FCount;
}

void TkxSearchRun::TakeScope() {
    if (FFlags.Contains(srfSelectionOnly)) {
        FStart = FEdit.SelectionStart();
        FEnd = FEdit.SelectionEnd();
        switch (FEdit.GetSelectionMode()) {
        case smNormal:
            FKind = skText;
            break;
        case smColumn:
            FKind = skColumns;
            if (FStart.X > FEnd.X)
                std::swap(FStart.X, FEnd.X);
            break;
        case smLine:
            FKind = skLines;
            FStart.X = 1;
            FEnd.X = LineLength(FEnd.Y) + 1;
            break;
        }
        return;
    }
    const int last = FEdit.LineCount();
    FStart = Point(1, 1);
    FEnd = Point(LineLength(last) + 1, last);
    if (!FFlags.Contains(srfEntireText))
        (FBackward ? FEnd : FStart) = FEdit.CaretPoint();
}

void TkxSearchRun::SearchScope() {
    // The scope's lines all exist: its ends lie within the text, and a replacement takes no
    // line away (it may bring some: a match holds no line break, its replacement may).
    if (FBackward) {
        for (int y = PrevLineToSearch(FEnd.Y); y >= FStart.Y; y = PrevLineToSearch(y - 1))
            if (!SearchLine(y))
                return;
    } else {
        for (int y = NextLineToSearch(FStart.Y); y <= FEnd.Y; y = NextLineToSearch(y + 1))
            if (!SearchLine(y))
                return;
    }
}

bool TkxSearchRun::CanPickLines() const {
    // Whatever folds to a line break would let a match reach across one.
    const uint8_t* fold = CaseFoldTable(FFlags.Contains(srfMatchCase));
    return std::none_of(FSearch.begin(), FSearch.end(), [&](char Ch) {
        const uint8_t folded = fold[uint8_t(Ch)];
        return folded == '\r' || folded == '\n' || Ch == '\r' || Ch == '\n';
    });
}

int TkxSearchRun::NextLineToSearch(int Y) {
    if (!PicksNextLine())
        return Y;
    const TkxEditList& lines = *FEdit.Lines();
    while (Y <= FEnd.Y) {
        const int row = Y + FLinesAdded - 1;
        if (!RunHolds(row)) {
            FRun = lines.LoadedRun(row, std::min(FRunLines, FEnd.Y - Y + 1), MostRunBytes);
            if (FRun.Count == 0)
                return Y;
        }
        const size_t from = RunOffset(row);
        const ptrdiff_t at = FFinder.FirstCandidate(FRun.Text.substr(from));
        if (at >= 0) {
            // A place never starts in a line break, so one before the row's end is on it.
            const bool here = size_t(at) < lines.LineView(row).size();
            Picked(here);
            return Y + (here ? 0 : lines.LoadedRunLine(FRun, from + size_t(at), row) - row);
        }
        // Nothing in the rest of the run: the search goes on after it.
        Y += FRun.First + FRun.Count - row;
        RunSpent();
    }
    return Y;
}

int TkxSearchRun::PrevLineToSearch(int Y) {
    if (!PicksNextLine())
        return Y;
    // Searching backward, a replacement changes nothing above the line it is on.
    const TkxEditList& lines = *FEdit.Lines();
    while (Y >= FStart.Y) {
        const int row = Y - 1;
        if (!RunHolds(row)) {
            FRun = lines.LoadedRunBefore(row, std::min(FRunLines, Y - FStart.Y + 1), MostRunBytes);
            if (FRun.Count == 0)
                return Y;
            CollectCandidateRows();
        }
        while (!FCandidateRows.empty() && FCandidateRows.back() > row)
            FCandidateRows.pop_back();
        if (!FCandidateRows.empty()) {
            Picked(FCandidateRows.back() == row);
            return Y - (row - FCandidateRows.back());
        }
        Y -= row - FRun.First + 1;
        RunSpent();
    }
    return Y;
}

size_t TkxSearchRun::RunOffset(int Row) const {
    return size_t(FEdit.Lines()->LineView(Row).data() - FRun.Text.data());
}

void TkxSearchRun::CollectCandidateRows() {
    // One place in a row is enough: the scan goes on at the next row.
    FCandidateRows.clear();
    const TkxEditList& lines = *FEdit.Lines();
    const int end = FRun.First + FRun.Count;
    for (int next = FRun.First; next < end;) {
        const size_t from = RunOffset(next);
        const ptrdiff_t at = FFinder.FirstCandidate(FRun.Text.substr(from));
        if (at < 0)
            return;
        const int row = lines.LoadedRunLine(FRun, from + size_t(at), next);
        FCandidateRows.push_back(row);
        next = row + 1;
    }
}

bool TkxSearchRun::PicksNextLine() {
    if (!FPickLines)
        return false;
    if (FDirectLines == 0)
        return true;
    --FDirectLines;
    return false;
}

void TkxSearchRun::RunSpent() {
    FRun = {};
    FRunLines = std::min(2 * FRunLines, MostRunLines);
    Picked(false);
}

void TkxSearchRun::Picked(bool OnTheFirstLine) {
    if (!OnTheFirstLine) {
        FNextDirectLines = FirstDirectLines;
        return;
    }
    FDirectLines = FNextDirectLines;
    FNextDirectLines = std::min(2 * FNextDirectLines, MostDirectLines);
}

void TkxSearchRun::DropRun() {
    FRun = {};
    FRunLines = FirstRunLines;
    FCandidateRows.clear();
}

bool TkxSearchRun::SearchLine(int Y) {
    if (FFlags.Contains(srfReplaceAll) && !FFlags.Contains(srfPrompt))
        return ReplaceLine(Y);
    // All the line's matches are found before any is replaced; a replacement moves the
    // columns kept for the later ones instead of scanning the line again.
    // Through the view, so that a search through a loaded text gives none of its lines a
    // string of its own.
    const int count = FFinder.CollectMatches(FEdit.Lines()->LineView(Y + FLinesAdded - 1));
    int shift = 0;
    for (int i = 0; i < count; ++i) {
        const int column = FFinder.Match(FBackward ? count - 1 - i : i);
        // The scope is the text as it was, so a replacement that shortens the line does not
        // pull text from beyond the scope's end into it.
        if (InScope(column + shift, Y) && !Visit(column, Y + FLinesAdded, shift))
            return false;
        // An answer may have been to replace every match from now on.
    }
    return true;
}

bool TkxSearchRun::InScope(int Column, int Y) const {
    const int end = Column + SearchLength();
    switch (FKind) {
    case skColumns:
        return Column >= FStart.X && end <= FEnd.X;
    case skLines:
        return true;
    case skText:
        break;
    }
    return (Y != FStart.Y || Column >= FStart.X) && (Y != FEnd.Y || end <= FEnd.X);
}

bool TkxSearchRun::Visit(int Column, int Row, int& Shift) {
    // A replacement, or the prompt's handler, may change the text.
    DropRun();
    ++FCount;
    SelectMatch(Column, Row);
    if (!FFlags.Contains(srfReplace) && !FFlags.Contains(srfReplaceAll))
        return false;
    switch (Ask(Column, Row)) {
    case rpaCancel:
        return false;
    case rpaSkip:
        break;
    case rpaReplaceAll:
        ReplaceFromNowOn();
        Shift += Replace(Column, Row, Shift);
        break;
    case rpaReplace:
        Shift += Replace(Column, Row, Shift);
        break;
    }
    return FFlags.Contains(srfReplaceAll);
}

void TkxSearchRun::SelectMatch(int Column, int Y) {
    FCaretAtEnd = false;
    // A match is a run of text; selected in line mode it would stand for its whole line,
    // and replacing it would replace the line.
    if (FEdit.GetSelectionMode() == smLine)
        FEdit.SetSelectionMode(smNormal);
    const TPoint start = Point(Column, Y);
    const TPoint end = Point(Column + SearchLength(), Y);
    FEdit.SetSelectionStart(start);
    if (FBackward)
        FEdit.SetCaretPoint(start);
    FEdit.SetSelectionEnd(end);
    if (!FBackward)
        FEdit.SetCaretPoint(end);
}

TkxReplaceAction TkxSearchRun::Ask(int Column, int Y) {
    if (!FFlags.Contains(srfPrompt) || !FEdit.OnReplaceText)
        return rpaReplace;
    // A handler that says nothing cancels.
    TkxReplaceAction action = rpaCancel;
    FEdit.OnReplaceText(&FEdit, FSearch, FReplace, Y, Column, action);
    return action;
}

void TkxSearchRun::ReplaceFromNowOn() {
    FFlags.Include(srfReplaceAll);
    FFlags.Exclude(srfPrompt);
    if (!FPaintLocked) {
        FEdit.LockPaint();
        FPaintLocked = true;
    }
}

int TkxSearchRun::Replace(int Column, int Row, int Shift) {
    // Every match replaced is one step: the line is changed in place and the change noted.
    if (FFlags.Contains(srfReplaceAll))
        return ReplaceOne(Column, Row, Row - FLinesAdded, size_t(Column - 1 + Shift));
    FEdit.SetSelText(FReplace);
    if (FBackward)
        return 0;
    // The caret stands just after the new text, where the rest of the line begins now: on
    // a later line when the replacement holds line breaks.
    const TPoint rest = FEdit.CaretPoint();
    FLinesAdded += rest.Y - Row;
    const int delta = Column + SearchLength() - rest.X;
    FFinder.ShiftMatches(Column, delta);
    return delta;
}

int TkxSearchRun::ReplaceOne(int Column, int Row, int Y, size_t Position) {
    const std::string_view line = FEdit.Lines()->LineView(Row - 1);
    const std::vector<TReplacedSpan> here{
        {size_t(Column - 1), std::string(line.substr(size_t(Column - 1), FSearch.size()))}};
    const std::string text = Replaced(line, here, FBy);
    const int added = FEdit.PutReplacedText(Row - 1, text);
    NoteReplaced(Y, {{Position, here.front().Old}}, added, text, EndOfReplacement(here, 0, FBy),
                 Row);
    // The replacement stands where the prompt's next match is looked for.
    FEdit.SetCaretPoint(FCaretAfter);
    FEdit.SetSelectionStart(FCaretAfter);
    if (FBackward)
        return 0;
    FLinesAdded += added;
    const int delta = Column + SearchLength() - FCaretAfter.X;
    FFinder.ShiftMatches(Column, delta);
    return delta;
}

bool TkxSearchRun::ReplaceLine(int Y) {
    // Every match of the line is known before the line is built once.
    const int row = Y + FLinesAdded;
    const std::string_view line = FEdit.Lines()->LineView(row - 1);
    const int count = FFinder.CollectMatches(line);
    std::vector<TReplacedSpan> spans;
    for (int i = 0; i < count; ++i) {
        const int column = FFinder.Match(i);
        if (InScope(column, Y))
            spans.push_back(
                {size_t(column - 1), std::string(line.substr(size_t(column - 1), FSearch.size()))});
    }
    if (spans.empty())
        return true;
    DropRun();
    FCount += int(spans.size());
    const std::string text = Replaced(line, spans, FBy);
    const int added = FEdit.PutReplacedText(row - 1, text);
    // Backward, the last replacement made is the line's first.
    const size_t end = EndOfReplacement(spans, FBackward ? 0 : spans.size() - 1, FBy);
    NoteReplaced(Y, std::move(spans), added, text, end, row);
    FCaretAtEnd = true;
    if (!FBackward)
        FLinesAdded += added;
    return true;
}

void TkxSearchRun::NoteReplaced(int Y, std::vector<TReplacedSpan> Spans, int Added,
                                const std::string& Text, size_t End, int Row) {
    if (!FReplaced) {
        FReplaced = std::make_unique<TReplacedLines>();
        FReplaced->By = FBy;
        FReplaced->CaretBefore = FCaretBefore;
        FReplaced->AnchorBefore = FAnchorBefore;
        FReplaced->ActiveBefore = FActiveBefore;
    }
    std::vector<TReplacedLine>& lines = FReplaced->Lines;
    if (lines.empty() || lines.back().Line != Y)
        lines.push_back({Y, 0, {}});
    TReplacedLine& line = lines.back();
    line.Breaks += Added;
    line.Spans.insert(line.Spans.end(), std::make_move_iterator(Spans.begin()),
                      std::make_move_iterator(Spans.end()));
    // Just after the replacement: on the last of the lines it made, past its last break.
    const std::string_view before = std::string_view(Text).substr(0, End);
    const size_t lineStart = before.rfind("\r\n");
    const size_t column = lineStart == std::string_view::npos ? End : End - lineStart - 2;
    FCaretAfter = Point(int(column) + 1, Row + CrLfCount(before));
}

void TkxSearchRun::FinishReplacing() {
    if (!FReplaced)
        return;
    std::unique_ptr<TReplacedLines> replaced = std::move(FReplaced);
    // Backward, and asked one by one, lines and spans come in the order they were met.
    std::vector<TReplacedLine>& lines = replaced->Lines;
    auto byLine = [](const TReplacedLine& A, const TReplacedLine& B) { return A.Line < B.Line; };
    auto byPosition = [](const TReplacedSpan& A, const TReplacedSpan& B) {
        return A.Position < B.Position;
    };
    std::sort(lines.begin(), lines.end(), byLine);
    for (TReplacedLine& line : lines)
        std::sort(line.Spans.begin(), line.Spans.end(), byPosition);
    replaced->CaretAfter = FCaretAfter;
    if (FCaretAtEnd) {
        // A match is a run of text: the selection is no block of lines any more.
        if (FEdit.GetSelectionMode() == smLine)
            FEdit.SetSelectionMode(smNormal);
        FEdit.SetCaretPoint(FCaretAfter);
        FEdit.SetSelectionStart(FCaretAfter);
    }
    const auto range = TkxCustomEdit::ReplacedRange(*replaced);
    FEdit.FUndoList->PushReplaceAll(range.first, range.second, std::move(replaced));
}
