// The selection: its two ends, its text in the three modes, and the one routine through
// which every change that replaces it passes.
#include <algorithm>
#include <climits>
#include <cstring>

#include "editor/kxCustomEdit.h"
#include "editor/kxSupportProcs.h"
#include "platform/CodePage.h"
#include "platform/SysUtils.h"

namespace {

const char* const LineBreak = "\r\n";

bool Before(TPoint A, TPoint B) {
    return A.Y < B.Y || (A.Y == B.Y && A.X < B.X);
}

// Whether the block between two ends in Mode covers any text.
bool IsBlock(TPoint Anchor, TPoint Active, TSelectionMode Mode) {
    if (Anchor.X != Active.X)
        return true;
    return Anchor.Y != Active.Y && Mode != smColumn;
}

// True when column Column of S is the second byte of a double-byte character.
bool OnTrailByte(std::string_view S, int Column) {
    return Column >= 1 && ByteType(S, size_t(Column)) == mbTrailByte;
}

// The bounds of a column block on one line: a bound on the second byte of a double-byte
// character moves right, so that the block never splits one.
void AdjustColumnBounds(std::string_view S, int& Left, int& Right) {
    if (OnTrailByte(S, Left))
        ++Left;
    if (OnTrailByte(S, Right))
        ++Right;
}

// The characters in columns From .. To - 1 of S, as far as S has them.
std::string_view ColumnsOf(std::string_view S, int From, int To) {
    size_t from = std::min(size_t(std::max(From, 1) - 1), S.size());
    size_t to = std::clamp(size_t(std::max(To, 1) - 1), from, S.size());
    return S.substr(from, to - from);
}

// Calls Segment(text, break follows) for each piece of Text between line breaks (CR LF, a
// lone CR or a lone LF); the text ends at its NUL. There is one segment more than breaks.
template <typename TSegment> void ForEachSegment(const char* Text, TSegment&& Segment) {
    const char* p = Text;
    while (true) {
        const char* end = FindLineEnd(p);
        bool breakFollows = *end != 0;
        Segment(std::string_view(p, size_t(end - p)), breakFollows);
        if (!breakFollows)
            return;
        p = end + (end[0] == '\r' && end[1] == '\n' ? 2 : 1);
    }
}

// Hands the selected text, S to E in Mode, to Sink piece by piece: Sink(text, spaces)
// stands for the text followed by that many spaces.
template <typename TSink>
void ForEachSelectedPiece(const TkxEditList& Lines, TSelectionMode Mode, TPoint S, TPoint E,
                          TSink&& Sink) {
    auto line = [&Lines](int Y) { return Lines.LineView(Y - 1); };
    switch (Mode) {
    case smNormal:
        if (S.Y == E.Y) {
            Sink(ColumnsOf(line(S.Y), S.X, E.X), 0);
            return;
        }
        Sink(ColumnsOf(line(S.Y), S.X, INT_MAX), 0);
        Sink(LineBreak, 0);
        for (int y = S.Y + 1; y < E.Y; ++y) {
            Sink(line(y), 0);
            Sink(LineBreak, 0);
        }
        Sink(ColumnsOf(line(E.Y), 1, E.X), 0);
        return;
    case smColumn:
        for (int y = S.Y; y <= E.Y; ++y) {
            std::string_view text = line(y);
            int left = std::min(S.X, E.X);
            int right = std::max(S.X, E.X);
            AdjustColumnBounds(text, left, right);
            std::string_view piece = ColumnsOf(text, left, right);
            // A line shorter than the block is padded to the block's width.
            Sink(piece, size_t(std::max(right - left, 0)) - piece.size());
            if (y != E.Y)
                Sink(LineBreak, 0);
        }
        return;
    case smLine:
        for (int y = S.Y; y <= E.Y; ++y) {
            Sink(line(y), 0);
            if (y != Lines.Count())
                Sink(LineBreak, 0);
        }
        return;
    }
}

} // namespace

// ---- the two ends ------------------------------------------------------------------------

bool TkxCustomEdit::HasSelection() const {
    return IsBlock(FSelAnchor, FSelActive, FSelectionMode);
}

TPoint TkxCustomEdit::SelectionStart() const {
    return Before(FSelActive, FSelAnchor) ? FSelActive : FSelAnchor;
}

TPoint TkxCustomEdit::SelectionEnd() const {
    return Before(FSelActive, FSelAnchor) ? FSelAnchor : FSelActive;
}

TPoint TkxCustomEdit::LimitSelectionPoint(TPoint P) const {
    int line = std::clamp(P.Y, 1, std::max(FLines->Count(), 1));
    int column = std::clamp(P.X, 1, FMaxColumns);
    if (FSelectionMode == smNormal) {
        if (line <= FLines->Count())
            column = std::min(column, int(FLines->LineView(line - 1).size()) + 1);
        else
            column = 1;
    }
    return Point(column, line);
}

void TkxCustomEdit::SetSelectionStart(TPoint Value) {
    TPoint p = LimitSelectionPoint(Value);
    if (HasSelection()) {
        int first = std::min({p.Y, FSelAnchor.Y, FSelActive.Y});
        int last = std::max({p.Y, FSelAnchor.Y, FSelActive.Y});
        FSelAnchor = p;
        FSelActive = p;
        InvalidateLines(first, last);
        StatusChanged({chgSelection});
        return;
    }
    bool changed = !(FSelAnchor == p && FSelActive == p);
    FSelAnchor = p;
    FSelActive = p;
    if (changed)
        StatusChanged({chgSelection});
}

void TkxCustomEdit::SetSelectionEnd(TPoint Value) {
    if (FOptions.Contains(kxeoNoSelection))
        return;
    TPoint p = LimitSelectionPoint(Value);
    if (p == FSelActive)
        return;
    // An end never lies inside a double-byte character.
    if (p.Y <= FLines->Count() && OnTrailByte(FLines->LineView(p.Y - 1), p.X)) {
        --p.X;
        if (p == FSelActive)
            return;
    }
    if (FSelectionMode != smColumn || p.X == FSelActive.X) {
        int oldLine = FSelActive.Y;
        FSelActive = p;
        // A column block whose columns agree shows nothing, wherever its lines go.
        if (!(FSelectionMode == smColumn && FSelAnchor.X == p.X))
            InvalidateLines(oldLine, p.Y);
    } else {
        InvalidateLines(std::min({FSelAnchor.Y, FSelActive.Y, p.Y}),
                        std::max({FSelAnchor.Y, FSelActive.Y, p.Y}));
        FSelActive = p;
    }
    StatusChanged({chgSelection});
}

void TkxCustomEdit::SelectAll() {
    SetSelectionStart(Point(1, 1));
    int count = FLines->Count();
    if (count > 0) {
        TPoint end = Point(int(FLines->LineView(count - 1).size()) + 1, count);
        SetSelectionEnd(end);
        SetCaretPoint(end);
    }
    StatusChanged({chgSelection});
}

// ---- the selected text ----------------------------------------------------------------------

std::string TkxCustomEdit::GetSelText() const {
    return BlockText(FSelAnchor, FSelActive, FSelectionMode);
}

std::string TkxCustomEdit::BlockText(TPoint Anchor, TPoint Active, TSelectionMode Mode) const {
    if (!IsBlock(Anchor, Active, Mode))
        return "";
    TPoint s = Before(Active, Anchor) ? Active : Anchor;
    TPoint e = Before(Active, Anchor) ? Anchor : Active;
    // Size the result first, then fill it without growing it again.
    size_t length = 0;
    ForEachSelectedPiece(*FLines, Mode, s, e, [&](std::string_view Text, size_t Spaces) {
        length += Text.size() + Spaces;
    });
    std::string result;
    result.reserve(length);
    ForEachSelectedPiece(*FLines, Mode, s, e, [&](std::string_view Text, size_t Spaces) {
        result.append(Text);
        result.append(Spaces, ' ');
    });
    return result;
}

void TkxCustomEdit::SetSelText(const std::string& Value) {
    ReplaceSelectionRecorded(Value, urSelDelete);
}

void TkxCustomEdit::ReplaceSelectionRecorded(const std::string& Text, TUndoReason DeletionReason) {
    KeepCaretOnText();
    if (HasSelection())
        DeleteSelectionRecorded(DeletionReason, !Text.empty());
    // The new text goes where the deletion left the caret: in a column block that is the
    // line of its active end. It is normal text whatever the block was, and so is its record.
    TPoint start = CaretPoint();
    std::unique_ptr<TLineImage> image = ImageOfLines(start.Y, start.Y, smNormal);
    if (!Text.empty())
        ReplaceSelection(smNormal, Text.c_str(), nullptr);
    FUndoList->PushChange(urInsert, start, CaretPoint(), "", smNormal, std::move(image));
}

bool TkxCustomEdit::DeleteSelectionRecorded(TUndoReason Reason, bool TextFollows) {
    // The deleted text is only built when it is to be recorded.
    bool recorded = !FUndoList->Locked();
    if (recorded)
        FUndoList->PushChange(Reason, FSelAnchor, FSelActive, GetSelText().c_str(), FSelectionMode,
                              SelectionImage());
    bool placeHeld = ReplaceSelectionWith(smNormal, nullptr, nullptr, TextFollows);
    // A deletion undone apart from the text that follows it leaves the held line, and so
    // must its redo (a replaced selection comes back with its text in one step).
    if (placeHeld && recorded && Reason != urSelDelete)
        FUndoList->MarkNewestHeldPlace();
    return placeHeld;
}

// ---- block replacement ------------------------------------------------------------------------

void TkxCustomEdit::ReplaceSelectionText(const std::string& Text) {
    ReplaceSelection(smNormal, Text.c_str(), nullptr);
}

void TkxCustomEdit::ReplaceSelection(TSelectionMode Mode, const char* Text,
                                     int* LastSegmentLength) {
    ReplaceSelectionWith(Mode, Text, LastSegmentLength, Text && *Text);
}

bool TkxCustomEdit::ReplaceSelectionWith(TSelectionMode Mode, const char* Text,
                                         int* LastSegmentLength, bool TextFollows) {
    // One paint lock and one line-list update for the whole replacement, both ended also
    // when an exception passes. Ending the update collapses the selection at the caret.
    bool placeHeld = false;
    LockPaint();
    TryFinally(
        [&] {
            FLines->BeginUpdate();
            TryFinally(
                [&] {
                    placeHeld =
                        ReplaceSelectionInUpdate(Mode, Text, LastSegmentLength, TextFollows);
                },
                [&] { FLines->EndUpdate(); });
        },
        [&] { UnlockPaint(); });
    return placeHeld;
}

bool TkxCustomEdit::ReplaceSelectionInUpdate(TSelectionMode Mode, const char* Text,
                                             int* LastSegmentLength, bool TextFollows) {
    // Delete the block in the mode it was selected in.
    TPoint start = SelectionStart();
    TPoint end = SelectionEnd();
    bool placeHeld = false;
    if (HasSelection()) {
        switch (FSelectionMode) {
        case smNormal:
            DeleteNormalBlock(start, end);
            break;
        case smColumn:
            DeleteColumnBlock(start, end);
            break;
        case smLine:
            placeHeld = DeleteLineBlock(start.Y, end.Y, TextFollows);
            break;
        }
    }
    // Insert the new text at the caret in the mode it comes in; the marks below it make
    // room for the lines it brings.
    if (Text && *Text) {
        // Lines may have gone from under the caret; a column block brings its own.
        if (Mode != smColumn)
            KeepCaretOnText();
        int startLine = CaretY();
        int inserted = 0;
        switch (Mode) {
        case smNormal:
            inserted = InsertNormalText(Text);
            break;
        case smColumn:
            inserted = InsertColumnText(Text, LastSegmentLength);
            break;
        case smLine:
            inserted = InsertLineText(Text);
            break;
        }
        if (inserted > 0)
            MoveMarksDown(startLine, inserted);
        // Whole lines put in place of the lines that ended the text end it themselves.
        if (placeHeld && Mode == smLine)
            DropHeldPlace();
        placeHeld = false;
        // Writing the caret's own value limits it to the text.
        SetCaretPoint(CaretPoint());
    }
    // The text never ends up without a line.
    if (FLines->Count() == 0)
        FLines->Add("");
    return placeHeld;
}

void TkxCustomEdit::DropHeldPlace() {
    int count = FLines->Count();
    if (count > 1 && FCaretY == count - 1 && FLines->Ref(FCaretY).empty()) {
        FLines->Delete(FCaretY);
        SetCaretPoint(Point(1, count - 1));
    }
}

void TkxCustomEdit::DeleteNormalBlock(TPoint Start, TPoint End) {
    // Within one line the bytes go where the line is held, so that a long line costs what
    // they do.
    if (Start.Y == End.Y && End.X >= Start.X) {
        size_t first = size_t(std::max(Start.X, 1) - 1);
        size_t last = std::max(first, size_t(std::max(End.X, 1) - 1));
        ChangeLineFrom(Start.Y - 1, first, last, [&](std::string& S) {
            size_t from = std::min(first, S.size());
            size_t to = std::min(size_t(std::max(End.X, 1) - 1), S.size());
            S.erase(from, to - from);
            if (FOptions.Contains(kxeoScrollPastEol))
                TrimTrailingBlanks(S);
        });
        SetCaretPoint(Start);
        MoveMarksAfterDeletion(Start.Y, End.Y);
        return;
    }
    // The head of the first line joins the tail of the last.
    std::string joined(ColumnsOf(FLines->Ref(Start.Y - 1), 1, Start.X));
    joined.append(ColumnsOf(FLines->Ref(End.Y - 1), End.X, INT_MAX));
    if (FOptions.Contains(kxeoScrollPastEol))
        TrimTrailingBlanks(joined);
    FLines->Put(Start.Y - 1, joined);
    for (int y = End.Y; y > Start.Y; --y)
        FLines->Delete(y - 1);
    SetCaretPoint(Start);
    MoveMarksAfterDeletion(Start.Y, End.Y);
}

void TkxCustomEdit::DeleteColumnBlock(TPoint Start, TPoint End) {
    int left = std::min(Start.X, End.X);
    int right = std::max(Start.X, End.X);
    for (int y = Start.Y; y <= End.Y; ++y) {
        const std::string& old = FLines->Ref(y - 1);
        int from = left;
        int to = right;
        AdjustColumnBounds(old, from, to);
        std::string text = old;
        std::string_view cut = ColumnsOf(old, from, to);
        if (!cut.empty())
            text.erase(size_t(from - 1), cut.size());
        TrimTrailingBlanks(text);
        if (text != old)
            FLines->Put(y - 1, text);
    }
    SetCaretPoint(Point(left, FSelActive.Y));
}

int TkxCustomEdit::ColumnBytesCutBefore(TPoint Start, TPoint End, TPoint At) const {
    if (At.Y < 1 || At.Y > FLines->Count())
        return 0;
    std::string_view text = FLines->LineView(At.Y - 1);
    int from = std::min(Start.X, End.X);
    int to = std::max(Start.X, End.X);
    AdjustColumnBounds(text, from, to);
    return int(ColumnsOf(text, from, std::min(to, At.X)).size());
}

bool TkxCustomEdit::DeleteLineBlock(int FirstLine, int LastLine, bool TextFollows) {
    // Whole lines go whole, the last ones of the text too: no empty line stays behind. Text
    // that takes the place of lines that ended the text gets an empty last line of its
    // own, rather than going into the line before them; a text of no line keeps one.
    bool toEnd = LastLine >= FLines->Count();
    bool every = FirstLine <= 1 && toEnd;
    for (int y = LastLine; y >= FirstLine; --y)
        FLines->Delete(y - 1);
    // The line list keeps the last line of all, emptied: that one holds the place then.
    bool holdPlace = toEnd && TextFollows;
    if (holdPlace && !every)
        FLines->Add("");
    SetCaretPoint(Point(1, std::min(FirstLine, FLines->Count())));
    // The marks of the whole lines gone go to the line that takes their place.
    MoveMarksAfterDeletion(FirstLine, LastLine + 1);
    return holdPlace;
}

int TkxCustomEdit::InsertNormalText(const char* Text) {
    // The caret line is cut at the caret (padded with blanks up to it); the text goes
    // between the two parts, its line breaks making new lines.
    int y = FCaretY;
    size_t caret = size_t(FCaretX);
    // Text without a line break goes in where the line is held.
    if (Text && y < FLines->Count() && !std::strpbrk(Text, "\r\n")) {
        size_t length = std::strlen(Text);
        size_t at = std::min(caret, FLines->LineView(y).size());
        ChangeLineFrom(y, at, at, [&](std::string& S) {
            if (S.size() < caret)
                S.resize(caret, ' ');
            S.insert(caret, Text, length);
        });
        SetCaretInBlock(int(caret + length), y);
        return 0;
    }
    std::string current = y < FLines->Count() ? FLines->Ref(y) : std::string();
    std::string right = current.size() > caret ? current.substr(caret) : std::string();
    current.resize(caret, ' ');
    int breaks = 0;
    ForEachSegment(Text, [&](std::string_view S, bool BreakFollows) {
        current.append(S);
        if (!BreakFollows)
            current += right;
        if (breaks == 0)
            PutLine(y, current);
        else
            FLines->Insert(y, current);
        if (BreakFollows) {
            ++y;
            ++breaks;
            current.clear();
        }
    });
    // Just after the inserted text.
    SetCaretInBlock(int(current.size() - right.size()), y);
    return breaks;
}

int TkxCustomEdit::InsertColumnText(const char* Text, int* LastSegmentLength) {
    int column = CaretX();
    int y = FCaretY;
    int lastWidth = 0;
    ForEachSegment(Text, [&](std::string_view S, bool BreakFollows) {
        if (!S.empty()) {
            InsertIntoColumn(y, column, S);
            lastWidth = int(S.size());
        }
        if (LastSegmentLength)
            *LastSegmentLength = int(S.size());
        if (BreakFollows)
            ++y;
    });
    SetCaretInBlock(FCaretX + lastWidth, y);
    return 0;
}

void TkxCustomEdit::InsertIntoColumn(int Index, int Column, std::string_view S) {
    // Beyond the last line the block brings its own lines.
    if (Index >= FLines->Count()) {
        while (FLines->Count() < Index)
            FLines->Add("");
        std::string line(size_t(Column - 1), ' ');
        line.append(S);
        FLines->Add(line);
        return;
    }
    std::string line = FLines->Ref(Index);
    if (line.size() < size_t(Column)) {
        line.append(size_t(Column) - line.size() - 1, ' ');
        line.append(S);
    } else {
        // Never between the two bytes of a double-byte character.
        size_t at = size_t(Column - 1);
        if (OnTrailByte(line, Column))
            ++at;
        line.insert(at, S);
    }
    FLines->Put(Index, line);
}

int TkxCustomEdit::InsertLineText(const char* Text) {
    // Every segment ended by a line break becomes a line before the caret line; the rest
    // goes in front of the caret line.
    int y = FCaretY;
    int inserted = 0;
    size_t finalLength = 0;
    ForEachSegment(Text, [&](std::string_view S, bool BreakFollows) {
        if (BreakFollows) {
            FLines->Insert(y, std::string(S));
            ++y;
            ++inserted;
            return;
        }
        finalLength = S.size();
        if (y >= FLines->Count())
            FLines->Add(std::string(S));
        else if (!S.empty())
            FLines->Put(y, std::string(S) + FLines->Ref(y));
    });
    SetCaretInBlock(int(finalLength), y);
    return inserted;
}

void TkxCustomEdit::PutLine(int Index, const std::string& S) {
    if (Index < FLines->Count())
        FLines->Put(Index, S);
    else
        FLines->Add(S);
}

void TkxCustomEdit::SetCaretInBlock(int X, int Y) {
    FPendingChanges.Include(chgCaretColumn);
    if (Y != FCaretY)
        FPendingChanges.Include(chgCaretLine);
    FCaretX = X;
    FCaretY = Y;
    FEditState.Include(esCaretPending);
}

// ---- marks ------------------------------------------------------------------------------------

void TkxCustomEdit::MoveMarksAfterDeletion(int FirstLine, int LastLine) {
    FJumps.LinesDeleted(FirstLine, LastLine);
    for (int i = 0; i < FMarkList->Count(); ++i) {
        TMark* mark = FMarkList->Items(i);
        int line = mark->Line();
        int moved = line;
        if (line >= LastLine)
            moved = line - (LastLine - FirstLine);
        else if (line > FirstLine)
            moved = FirstLine;
        if (moved != line)
            mark->SetLine(moved);
    }
}

void TkxCustomEdit::MoveMarksDown(int FromLine, int Count) {
    FJumps.LinesMoved(FromLine, Count);
    for (int i = 0; i < FMarkList->Count(); ++i) {
        TMark* mark = FMarkList->Items(i);
        if (mark->Line() >= FromLine)
            mark->SetLine(mark->Line() + Count);
    }
}
