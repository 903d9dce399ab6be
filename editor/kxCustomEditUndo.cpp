// The editor's side of the undo and redo history, and its replay.
//
// Undo takes the newest record off the undo list, reverses its change and records it on the
// redo list; Redo does the opposite. The text is given back through the same routines that
// changed it (the selection replacement, line breaks, column blocks), and then, where the
// record carries the exact lines (TLineImage), those lines are made exact: the editing rules
// trim blanks from line ends and pad lines with spaces in ways that positions and text alone
// cannot bring back.
#include <algorithm>

#include "editor/kxCustomEdit.h"
#include "editor/kxSupportProcs.h"
#include "platform/CodePage.h"
#include "platform/SysUtils.h"

namespace {

bool Before(TPoint A, TPoint B) {
    return A.Y < B.Y || (A.Y == B.Y && A.X < B.X);
}

const char* const LineBreak = "\r\n";

// The bytes kept on each side of a change inside a line.
constexpr size_t ImageMargin = 16;

TImageLine WholeLine(int Line, std::string_view S) {
    TImageLine result;
    result.Line = Line;
    result.Text.assign(S);
    return result;
}

// Line's text S as a window that keeps its first Lo bytes and the Middle bytes before its
// ending blanks; false when S is too short for them.
bool WindowOfLine(std::string_view S, int Line, size_t Lo, size_t Middle, TImageLine& Out) {
    size_t stable = S.size() - TrailingBlankCount(S);
    if (stable < Lo + Middle)
        return false;
    Out.Line = Line;
    Out.Windowed = true;
    Out.Lo = Lo;
    Out.MiddleLength = Middle;
    Out.Text.assign(S.substr(Lo, stable - Middle - Lo));
    Out.Blanks.assign(S.substr(stable));
    return true;
}

} // namespace

// One record on its way from one list to the other.
struct TkxCustomEdit::TReplayRecord {
    TUndoReason Reason = urNone;
    TPoint Start;
    TPoint End;
    TSelectionMode Mode = smNormal;
    std::string Text;
    bool HasText = false;
    // The lines as the replay must leave them.
    std::unique_ptr<TLineImage> Image;
    // The same lines as they are before the replay, for the record on the other list.
    std::unique_ptr<TLineImage> OtherSide;
    // What a Replace All changed.
    std::unique_ptr<TReplacedLines> Replacement;
    // A deletion of whole lines that ended the text left an empty last line in their place.
    bool HeldPlace = false;
    const char* TextOrNull() const { return HasText ? Text.c_str() : nullptr; }
};

bool TkxCustomEdit::CanUndo() const {
    return FUndoList->Count() > 0;
}

bool TkxCustomEdit::CanRedo() const {
    return FRedoList->Count() > 0;
}

// ---- the replay ---------------------------------------------------------------------------

void TkxCustomEdit::Undo() {
    if (CanUndo())
        ReplayNewest(FUndoList.get(), true);
}

void TkxCustomEdit::Redo() {
    if (CanRedo())
        ReplayNewest(FRedoList.get(), false);
}

void TkxCustomEdit::ReplayNewest(TUndoList* From, bool Undoing) {
    TSelectionMode remembered = FSelectionMode;
    TReplayRecord r;
    r.HeldPlace = From->Count() > 0 && From->Items(From->Count() - 1).HeldPlace;
    r.Reason =
        From->PopChange(r.Start, r.End, r.Mode, r.Text, &r.HasText, &r.Image, &r.Replacement);
    // The whole step under one paint lock, so that the window and the status follow once;
    // the record's mode too, which is the replay's own and never a selection to offer.
    LockPaint();
    SetSelectionMode(r.Mode);
    bool noSelection = LiftNoSelection();
    TryFinally(
        [&] {
            // Text made again on the empty last line that took the place of whole lines at
            // the end finds that line first, and the record on the other side counts it.
            bool madeAgain = r.Reason == urInsert || r.Reason == urPaste ||
                             r.Reason == urDragInsert || r.Reason == urLineBreak;
            if (!Undoing && madeAgain)
                HoldPlaceAfterLastLine(r.Start);
            r.OtherSide = ImageOfOtherSide(r.Image.get(), r.Mode);
            ReplayRecord(r, Undoing);
        },
        [&] {
            RestoreNoSelection(noSelection);
            SetSelectionMode(remembered);
            UnlockPaint();
        });
}

void TkxCustomEdit::ReplayRecord(TReplayRecord& R, bool Undoing) {
    switch (R.Reason) {
    case urInsert:
    case urPaste:
    case urDragInsert:
        Undoing ? UndoInsertion(R) : RedoInsertion(R);
        break;
    case urDeleteForward:
    case urDelete:
    case urSelDelete:
    case urDragDelete:
        Undoing ? UndoDeletion(R) : RedoDeletion(R);
        break;
    case urLineBreak:
        Undoing ? UndoLineBreak(R) : RedoLineBreak(R);
        break;
    case urIndent:
        Undoing ? UndoIndent(R) : RedoIndent(R);
        break;
    case urUnindent:
        Undoing ? UndoUnindent(R) : RedoUnindent(R);
        break;
    case urReplaceAll:
        Undoing ? UndoReplaceAll(R) : RedoReplaceAll(R);
        break;
    default:
        break;
    }
}

void TkxCustomEdit::ReplaceRecordedRange(TReplayRecord& R, TUndoList* Target, bool HoldPlace) {
    // The new text goes in at the caret, which a deletion leaves at Start: so must it where
    // the range is gone (an overwritten blank past a line's end).
    SetCaretPoint(R.Start);
    SetSelectionStart(R.Start);
    SetSelectionEnd(R.End);
    Target->PushChange(R.Reason, R.Start, R.End, GetSelText().c_str(), R.Mode,
                       std::move(R.OtherSide));
    const char* text = R.TextOrNull();
    bool placeHeld = ReplaceSelectionWith(R.Mode, text, nullptr, HoldPlace || (text && *text));
    if (placeHeld && HoldPlace && !Target->Locked())
        Target->MarkNewestHeldPlace();
    // Taking a rectangle out (the undo of its insertion) takes the lines it brought too.
    if (R.Mode == smColumn && Target == FRedoList.get())
        DropLinesBroughtByBlock(R.Image.get());
    RestoreLineImage(R.Image.get());
    SetCaretPoint(R.Start);
}

void TkxCustomEdit::DropLinesBroughtByBlock(const TLineImage* Image) {
    // A rectangle pasted past the last line appended lines for its own, up to its last
    // line at most; a text with more lines than that is not the one the record was made on.
    if (!Image)
        return;
    int count = FLines->Count();
    if (count <= Image->TextLines || count > Image->First + Image->Count - 1)
        return;
    FLines->BeginUpdate();
    TryFinally(
        [&] {
            for (int y = count; y > Image->TextLines; --y)
                FLines->Delete(y - 1);
        },
        [&] { FLines->EndUpdate(); });
    KeepCaretOnText();
}

void TkxCustomEdit::UndoInsertion(TReplayRecord& R) {
    // The inserted text is replaced by what it overwrote.
    ReplaceRecordedRange(R, FRedoList.get());
    // A replaced selection comes back in the same step.
    TUndoReason next = FUndoList->PeekReason();
    if (next == urSelDelete || (next == urDragDelete && R.Reason == urDragInsert))
        Undo();
}

void TkxCustomEdit::UndoDeletion(TReplayRecord& R) {
    TPoint at = Before(R.End, R.Start) ? R.End : R.Start;
    if (R.Mode == smColumn)
        at = Point(std::min(R.Start.X, R.End.X), std::min(R.Start.Y, R.End.Y));
    // A deleted last line, or whole lines that ended the text, come back as new last lines,
    // without a line break after the last.
    std::string text = R.Text;
    bool lastLine =
        (R.Reason == urDeleteForward || R.Mode == smLine) && at.Y == FLines->Count() + 1;
    if (lastLine) {
        // Whole lines go in before the new empty last line and their last one into it (a
        // last line that was empty leaves it so); a deleted line's break is the text's end.
        FLines->Add("");
        if (R.Mode != smLine && text.size() >= 2 &&
            text.compare(text.size() - 2, 2, LineBreak) == 0)
            text.resize(text.size() - 2);
    }
    SetCaretPoint(at);
    SetSelectionStart(at);
    TPoint restoredStart = CaretPoint();
    ReplaceSelection(R.Mode, text.c_str(), nullptr);
    TPoint restoredEnd = CaretPoint();
    if (lastLine)
        restoredStart = Point(int(FLines->Ref(at.Y - 2).size()) + 1, at.Y - 1);
    RestoreLineImage(R.Image.get());
    // The text given back is selected as it was before the deletion.
    SetCaretPoint(R.End);
    SetSelectionStart(R.Start);
    SetSelectionEnd(R.End);
    // Redoing deletes the text given back: a record that names only the caret (a deleted
    // character, a line break, a line) gets the range of that text.
    TPoint redoStart = R.Start;
    TPoint redoEnd = R.End;
    if (R.Mode == smNormal) {
        TPoint first = Before(R.End, R.Start) ? R.End : R.Start;
        TPoint last = Before(R.End, R.Start) ? R.Start : R.End;
        if (first != restoredStart || last != restoredEnd) {
            redoStart = restoredStart;
            redoEnd = restoredEnd;
        }
    }
    FRedoList->PushChange(R.Reason, redoStart, redoEnd, nullptr, R.Mode, std::move(R.OtherSide));
    if (R.HeldPlace && !FRedoList->Locked())
        FRedoList->MarkNewestHeldPlace();
    EnsureCaretVisible();
}

void TkxCustomEdit::UndoLineBreak(TReplayRecord& R) {
    SetCaretPoint(R.Start);
    FRedoList->PushChange(R.Reason, R.Start, R.End, nullptr, R.Mode, std::move(R.OtherSide));
    // A record whose following line is gone leaves the lines alone.
    if (R.End.Y < 1 || R.End.Y >= FLines->Count())
        return;
    // The blanks before the caret come back when the first part had lost them to the trim.
    std::string line = GetCaretLineText();
    if (line.size() < size_t(FCaretX) && CountLeadingBlanks(R.Text) == 0)
        line.resize(size_t(FCaretX), ' ');
    FLines->Delete(R.End.Y);
    SetCaretPoint(R.Start);
    SetCaretLineText(WithoutTrailingBlanks(line + R.Text));
    RestoreLineImage(R.Image.get());
    SetCaretPoint(CaretPoint());
    MoveMarksUp(CaretY() + 1);
}

void TkxCustomEdit::UndoIndent(TReplayRecord& R) {
    int lastLine = std::min(R.End.X == 1 ? R.End.Y - 1 : R.End.Y, FLines->Count());
    SetSelectionStart(Point(1, R.Start.Y));
    SetSelectionEnd(Point(FTabWidth + 1, lastLine));
    FRedoList->PushChange(R.Reason, R.Start, R.End, GetSelText().c_str(), R.Mode);
    // The first TabWidth columns go, and nothing else: a column deletion would trim the
    // lines' ends as well.
    FLines->BeginUpdate();
    TryFinally(
        [&] {
            for (int y = std::max(R.Start.Y, 1); y <= lastLine; ++y) {
                const std::string& line = FLines->Ref(y - 1);
                int n = std::min(FTabWidth, int(line.size()));
                if (n < int(line.size()) && ByteType(line, size_t(n + 1)) == mbTrailByte)
                    ++n;
                if (n > 0)
                    FLines->Put(y - 1, line.substr(size_t(n)));
            }
        },
        [&] { FLines->EndUpdate(); });
    SetSelectionStart(R.Start);
    SetCaretPoint(R.End);
    SetSelectionEnd(CaretPoint());
}

void TkxCustomEdit::UndoUnindent(TReplayRecord& R) {
    FRedoList->PushChange(R.Reason, R.Start, R.End, R.TextOrNull(), R.Mode);
    // The spaces taken go back in front of each line.
    InsertColumnBlock(Point(1, R.Start.Y), Point(1, R.End.Y), R.Text.c_str());
    SetCaretPoint(R.Start);
    SetSelectionStart(R.Start);
    SetSelectionEnd(R.End);
}

void TkxCustomEdit::HoldPlaceAfterLastLine(TPoint At) {
    if (At.Y == FLines->Count() + 1)
        FLines->Add("");
}

void TkxCustomEdit::RedoInsertion(TReplayRecord& R) {
    SetCaretPoint(R.Start);
    SetSelectionStart(R.Start);
    ReplaceSelection(R.Mode, R.TextOrNull(), nullptr);
    RestoreLineImage(R.Image.get());
    SetCaretPoint(CaretPoint());
    FUndoList->PushChange(R.Reason, R.Start, R.End, GetSelText().c_str(), R.Mode,
                          std::move(R.OtherSide));
}

void TkxCustomEdit::RedoDeletion(TReplayRecord& R) {
    // The range given back is deleted again (the record has no text), and so are the same
    // lines made: whole lines that ended the text left an empty last line in their place
    // when text went in there at once, and what comes after counts that line, even once
    // that text alone is undone.
    ReplaceRecordedRange(R, FUndoList.get(), R.HeldPlace);
    // The insertion that replaced the selection follows in the same step.
    if (R.Reason == urSelDelete ||
        (R.Reason == urDragDelete && FRedoList->PeekReason() == urDragInsert))
        Redo();
}

void TkxCustomEdit::RedoLineBreak(TReplayRecord& R) {
    // The line break is made again where it was made, by the command itself, which records
    // it anew; a selection made since would be deleted with it.
    SetCaretPoint(R.Start);
    SetSelectionStart(CaretPoint());
    ProcessCommand(ecLineBreak, '\r', nullptr);
    if (FMoveTarget == FUndoList.get()) {
        // Refused (read-only, or a command handler): the record is gone, the text unchanged.
        HistoryMoveAbandoned();
        return;
    }
    // The text as the first time, also where that was ecInsertLine or other options.
    RestoreLineImage(R.Image.get());
    SetCaretPoint(CaretPoint());
}

void TkxCustomEdit::RedoIndent(TReplayRecord& R) {
    bool toLineStart = R.End.X == 1;
    int lastLine = toLineStart ? R.End.Y - 1 : R.End.Y;
    int endColumn = toLineStart ? 1 : R.End.X + FTabWidth;
    InsertColumnBlock(Point(1, R.Start.Y), Point(1, lastLine), R.Text.c_str());
    FUndoList->PushChange(R.Reason, R.Start, R.End, R.TextOrNull(), R.Mode);
    SetSelectionStart(R.Start);
    SetCaretPoint(Point(1, R.End.Y + 1));
    SetSelectionStart(Point(R.Start.X + FTabWidth, R.Start.Y));
    SetSelectionEnd(Point(endColumn, R.End.Y));
}

void TkxCustomEdit::RedoUnindent(TReplayRecord& R) {
    FUndoList->PushChange(R.Reason, R.Start, R.End, R.TextOrNull(), smColumn);
    // Each line of the record's column text says how many characters its line gives up.
    std::vector<int> taken;
    FLines->BeginUpdate();
    TryFinally(
        [&] {
            int y = R.Start.Y;
            size_t p = 0;
            while (true) {
                size_t end = R.Text.find(LineBreak, p);
                size_t length = (end == std::string::npos ? R.Text.size() : end) - p;
                taken.push_back(int(length));
                if (length > 0 && y >= 1 && y <= FLines->Count()) {
                    const std::string& line = FLines->Ref(y - 1);
                    FLines->Put(y - 1, line.substr(std::min(length, line.size())));
                }
                if (end == std::string::npos)
                    break;
                p = end + 2;
                ++y;
            }
        },
        [&] { FLines->EndUpdate(); });
    // The selection the command left; the record's end in column 1 lies after the lines.
    TPoint first = Before(R.End, R.Start) ? R.End : R.Start;
    TPoint last = Before(R.End, R.Start) ? R.Start : R.End;
    SetCaretPoint(Point(std::max(first.X - (taken.empty() ? 0 : taken[0]), 1), first.Y));
    SelectUnindented(first, last, taken);
}

void TkxCustomEdit::UndoReplaceAll(TReplayRecord& R) {
    if (!R.Replacement)
        return;
    const TReplacedLines& lines = *R.Replacement;
    PutReplacedLines(lines, false);
    // The caret and the selection as they were before the replacement.
    SetCaretPoint(lines.CaretBefore);
    SetSelectionStart(lines.AnchorBefore);
    SetSelectionEnd(lines.ActiveBefore);
    FRedoList->PushReplaceAll(R.Start, R.End, std::move(R.Replacement));
}

void TkxCustomEdit::RedoReplaceAll(TReplayRecord& R) {
    if (!R.Replacement)
        return;
    const TReplacedLines& lines = *R.Replacement;
    PutReplacedLines(lines, true);
    SetCaretPoint(lines.CaretAfter);
    SetSelectionStart(lines.CaretAfter);
    FUndoList->PushReplaceAll(R.Start, R.End, std::move(R.Replacement));
}

// ---- exact lines -----------------------------------------------------------------------------

std::unique_ptr<TLineImage> TkxCustomEdit::ImageOfLines(int First, int Last,
                                                        TSelectionMode Mode) const {
    // A replay in line mode gives back whole lines as they were; a suspended history records
    // nothing.
    if (Mode == smLine || FUndoList->Locked())
        return nullptr;
    auto image = std::make_unique<TLineImage>();
    image->TextLines = FLines->Count();
    image->First = First;
    image->Count = std::max(Last - First + 1, 0);
    auto keep = [&](int Line) {
        if (Line >= 1 && Line <= FLines->Count())
            image->Lines.push_back(WholeLine(Line, FLines->LineView(Line - 1)));
    };
    // Normal text brings back the lines between the first and the last exactly.
    if (Mode == smColumn || image->Count <= 2) {
        for (int y = First; y <= Last; ++y)
            keep(y);
    } else {
        keep(First);
        keep(Last);
    }
    return image;
}

std::unique_ptr<TLineImage> TkxCustomEdit::ImageOfLineChange(int Line, size_t From,
                                                             size_t To) const {
    if (Line < 1 || Line > FLines->Count())
        return ImageOfLines(Line, Line, smNormal);
    if (FUndoList->Locked())
        return nullptr;
    std::string_view text = FLines->LineView(Line - 1);
    // The change's bytes with a margin (double-byte characters, a neighbour the replay may
    // take along), never into the blanks that end the line: those are kept whole.
    size_t stable = text.size() - TrailingBlankCount(text);
    size_t lo = std::min(From > ImageMargin ? From - ImageMargin : 0, stable);
    size_t hi = std::max(lo, std::min(To + ImageMargin, stable));
    auto image = std::make_unique<TLineImage>();
    image->TextLines = FLines->Count();
    image->First = Line;
    image->Count = 1;
    image->Lines.emplace_back();
    WindowOfLine(text, Line, lo, stable - hi, image->Lines.back());
    return image;
}

std::unique_ptr<TLineImage> TkxCustomEdit::SelectionImage() const {
    return ImageOfLines(SelectionStart().Y, SelectionEnd().Y, FSelectionMode);
}

std::unique_ptr<TLineImage> TkxCustomEdit::ImageOfOtherSide(const TLineImage* Image,
                                                            TSelectionMode Mode) const {
    if (!Image)
        return nullptr;
    // The range holds as many more lines here as the whole text does.
    int count = Image->Count + (FLines->Count() - Image->TextLines);
    if (count < 0)
        return nullptr;
    bool windowed = std::any_of(Image->Lines.begin(), Image->Lines.end(),
                                [](const TImageLine& L) { return L.Windowed; });
    if (!windowed || count != Image->Count || Mode == smLine || FUndoList->Locked())
        return ImageOfLines(Image->First, Image->First + count - 1, Mode);
    // The same window on this side of the change: the middle stands here too.
    auto image = std::make_unique<TLineImage>();
    image->TextLines = FLines->Count();
    image->First = Image->First;
    image->Count = count;
    for (const TImageLine& line : Image->Lines) {
        if (line.Line < 1 || line.Line > FLines->Count())
            continue;
        std::string_view text = FLines->LineView(line.Line - 1);
        image->Lines.emplace_back();
        if (!line.Windowed ||
            !WindowOfLine(text, line.Line, line.Lo, line.MiddleLength, image->Lines.back()))
            image->Lines.back() = WholeLine(line.Line, text);
    }
    return image;
}

void TkxCustomEdit::RestoreLineImage(const TLineImage* Image) {
    // A record that no longer fits the text is left as the replay made it.
    if (!Image || FLines->Count() != Image->TextLines)
        return;
    auto differs = [&](const TImageLine& L) {
        std::string_view text = FLines->LineView(L.Line - 1);
        if (!L.Windowed)
            return text != L.Text;
        size_t stable = text.size() - TrailingBlankCount(text);
        if (stable < L.Lo + L.MiddleLength)
            return false;
        size_t middle = stable - L.MiddleLength;
        return text.substr(L.Lo, middle - L.Lo) != L.Text || text.substr(stable) != L.Blanks;
    };
    if (std::none_of(Image->Lines.begin(), Image->Lines.end(), differs))
        return;
    FLines->BeginUpdate();
    TryFinally(
        [&] {
            for (const auto& line : Image->Lines) {
                if (!differs(line))
                    continue;
                if (!line.Windowed) {
                    FLines->Put(line.Line - 1, line.Text);
                    continue;
                }
                // The end first, so that the window's place stays where it was found.
                std::string_view old = FLines->LineView(line.Line - 1);
                size_t to = old.size() - TrailingBlankCount(old) - line.MiddleLength;
                ChangeLineFrom(line.Line - 1, line.Lo, to, [&](std::string& S) {
                    size_t stable = S.size() - TrailingBlankCount(S);
                    size_t middle = stable - line.MiddleLength;
                    S.replace(stable, std::string::npos, line.Blanks);
                    S.replace(line.Lo, middle - line.Lo, line.Text);
                });
            }
        },
        [&] { FLines->EndUpdate(); });
}

bool TkxCustomEdit::LiftNoSelection() {
    bool on = FOptions.Contains(kxeoNoSelection);
    FOptions.Exclude(kxeoNoSelection);
    return on;
}

void TkxCustomEdit::RestoreNoSelection(bool WasOn) {
    if (WasOn)
        FOptions.Include(kxeoNoSelection);
}

// ---- the undo limit and the lists
// ----------------------------------------------------------------

int TkxCustomEdit::GetMaxUndo() const {
    return FUndoList->GetMaxCount();
}

void TkxCustomEdit::SetMaxUndo(int Value) {
    if (Value < 0)
        return;
    FUndoList->SetMaxCount(Value);
    FRedoList->SetMaxCount(Value);
}

void TkxCustomEdit::ClearUndoHistory() {
    FUndoList->Clear();
    FRedoList->Clear();
    FUndoList->SetComplete(true);
    FMoveTarget = nullptr;
}

void TkxCustomEdit::SuspendUndo() {
    FUndoList->Lock();
    FRedoList->Lock();
}

void TkxCustomEdit::ResumeUndo() {
    FUndoList->Unlock();
    FRedoList->Unlock();
}

// ---- the saved text's place in the history ----------------------------------------------

int TkxCustomEdit::SaveDistanceOn(const TUndoList* List) const {
    int distance = List == FUndoList.get() ? FSaveDistance : -FSaveDistance;
    return distance > 0 ? distance : 0;
}

void TkxCustomEdit::HistoryPopped(TUndoList* List) {
    FMoveTarget = List == FUndoList.get() ? FRedoList.get() : FUndoList.get();
}

void TkxCustomEdit::HistoryPushed(TUndoList* List) {
    bool moved = FMoveTarget == List;
    FMoveTarget = nullptr;
    if (List == FRedoList.get()) {
        // Only an undo records here: one record further from where the text came from.
        --FSaveDistance;
    } else if (moved) {
        ++FSaveDistance;
    } else {
        // A new change. What waits on the redo list was made for a text that is gone: its
        // positions would now land elsewhere, so it goes, the saved text with it if it lay
        // there.
        if (FSaveDistance < 0)
            FSaveLost = true;
        ++FSaveDistance;
        FRedoList->Clear();
    }
    ShowModified(FSaveLost || FSaveDistance != 0);
}

void TkxCustomEdit::HistoryDropped(TUndoList* List, int Index) {
    // A record on the way to the saved text is gone, and with it the way.
    int distance = SaveDistanceOn(List);
    if (distance > 0 && Index >= List->Count() - distance)
        FSaveLost = true;
}

void TkxCustomEdit::HistoryMoveAbandoned() {
    FMoveTarget = nullptr;
    // The saved text, if it lay ahead on the redo list, can no longer be reached.
    if (FSaveDistance < 0)
        FSaveLost = true;
    ShowModified(FSaveLost || FSaveDistance != 0);
}

void TkxCustomEdit::ShowModified(bool Value) {
    if (FModified == Value)
        return;
    FModified = Value;
    StatusChanged({chgModified});
}
