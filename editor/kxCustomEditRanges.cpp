// Keeping the highlighter range at the start of every line current.
//
// Line i's stored value is the range after tokenizing lines 0..i-1. A rescan stops at the
// first line whose stored value already equals the new one: from an equal start state every
// following line scans exactly as before.
#include <climits>

#include "editor/kxCustomEdit.h"
#include "editor/kxHighlighter.h"

namespace {

void* RangeValue(TkxCustomHighLighter* H) {
    return H->GetRange();
}

} // namespace

int TkxCustomEdit::RescanFrom(int Index) {
    // The last line has no follower whose start could change.
    int result = Index;
    int count = FLines->Count();
    if (Index >= count - 1)
        return result;
    // Tokenize the first line.
    FHighLighter->SetLineView(FLines->LineView(result), result);
    FHighLighter->SkipToLineEnd();
    ++result;
    // Go on while the stored starts disagree.
    while (true) {
        if (FLines->GetObject(result) == RangeValue(FHighLighter))
            break;
        FLines->PutObject(result, RangeValue(FHighLighter));
        FHighLighter->SetLineView(FLines->LineView(result), result);
        FHighLighter->SkipToLineEnd();
        ++result;
        if (result == count)
            break;
    }
    // The last line tokenized here.
    return result - 1;
}

void TkxCustomEdit::ScanAllRanges() {
    if (!FHighLighter || FLines->Count() == 0)
        return;
    FHighLighter->ResetRange();
    FLines->PutObject(0, RangeValue(FHighLighter));
    for (int i = 1; i < FLines->Count(); ++i) {
        FHighLighter->SetRange(FLines->GetObject(i - 1));
        FHighLighter->SetLineView(FLines->LineView(i - 1), i - 1);
        FHighLighter->SkipToLineEnd();
        FLines->PutObject(i, RangeValue(FHighLighter));
    }
}

bool TkxCustomEdit::CanScanRanges() const {
    return FHighLighter && FLines->Count() > 0;
}

void TkxCustomEdit::RescanRangesFrom(int Index) {
    FHighLighter->SetRange(FLines->GetObject(Index));
    RescanFrom(Index);
}

void TkxCustomEdit::RestartRanges() {
    FHighLighter->ResetRange();
    FLines->PutObject(0, RangeValue(FHighLighter));
    if (FLines->Count() >= 2)
        RescanFrom(0);
}

// ---- line-list notifications --------------------------------------------------------------

void TkxCustomEdit::HandleLineAdded(TObject*) {
    int count = FLines->Count();
    NoteLineLength(count - 1);
    if (CanScanRanges()) {
        if (count == 1) {
            FHighLighter->ResetRange();
            FLines->PutObject(0, RangeValue(FHighLighter));
        } else {
            FHighLighter->SetRange(FLines->GetObject(count - 2));
            FHighLighter->SetLineView(FLines->LineView(count - 2), count - 2);
            FHighLighter->SkipToLineEnd();
            FLines->PutObject(count - 1, RangeValue(FHighLighter));
        }
    }
    InvalidateLine(count);
}

void TkxCustomEdit::HandleListCleared(TObject*) {
    FInvalidRect = TRect{};
    FMaxColumns = DefaultMaxColumns;
    Invalidate();
    LockPaint();
    TryFinally(
        [&] {
            // The lines are still there, so the caret moves home by the writer's own rules
            // (and events); the system caret follows when the lock ends.
            SetCaretPoint(Point(1, 1));
            SetSelectionStart(Point(1, 1));
            SetTopLine(1);
            SetLeftColumn(1);
        },
        [&] { UnlockPaint(); });
    // Without a window the lock's end reports nothing.
    if (!FPendingChanges.Empty())
        StatusChanged({});
}

void TkxCustomEdit::HandleLineDeleted(int Index) {
    if (CanScanRanges()) {
        if (Index <= 0)
            RestartRanges();
        else
            RescanRangesFrom(Index - 1);
    }
    InvalidateLines(Index + 1, INT_MAX);
    InvalidateGutterLines(Index + 1, INT_MAX);
}

void TkxCustomEdit::HandleLineInserted(int Index) {
    NoteLineLength(Index);
    if (CanScanRanges()) {
        if (Index <= 0)
            RestartRanges();
        else
            RescanRangesFrom(Index - 1);
    }
    int lastVisible = TopLine() + FVisibleLineCount;
    InvalidateLines(Index + 1, lastVisible);
    InvalidateGutterLines(Index + 1, lastVisible);
}

void TkxCustomEdit::HandleLineChanged(int Index) {
    NoteLineLength(Index);
    if (!CanScanRanges()) {
        InvalidateLines(Index + 1, Index + 1);
        return;
    }
    FHighLighter->SetRange(FLines->GetObject(Index));
    int last = RescanFrom(Index) + 1;
    InvalidateLines(Index + 1, last);
}

void TkxCustomEdit::HandleTextReplaced(TObject*) {
    if (FLines->Count() == 0)
        FLines->Add("");
    ClearUndoHistory();
}

void TkxCustomEdit::HandleRescanAll(TObject*) {
    MeasureAllLines();
    ScanAllRanges();
}

// ---- attaching a highlighter ----------------------------------------------------------------

void TkxCustomEdit::DetachHighlighter() {
    if (!FHighLighter)
        return;
    FHighLighter->RemoveChangeHook(
        TNotifyEvent::Bind<&TkxCustomEdit::HandleHighlighterChange>(this));
    FHighLighter->RemoveFreeNotification(this);
    FHighLighter = nullptr;
}

void TkxCustomEdit::SetHighLighter(TkxCustomHighLighter* Value) {
    if (Value == FHighLighter)
        return;
    TNotifyEvent hook = TNotifyEvent::Bind<&TkxCustomEdit::HandleHighlighterChange>(this);
    DetachHighlighter();
    if (Value) {
        Value->AddChangeHook(hook);
        Value->FreeNotification(this);
    }
    FHighLighter = Value;
    UpdateFontMetrics();
    // Every line's range anew, in one update of the list.
    FLines->BeginUpdate();
    TryFinally([&] { ScanAllRanges(); }, [&] { FLines->EndUpdate(); });
    RecalcWindowMetrics(true);
}
