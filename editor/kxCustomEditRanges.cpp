// Keeping the highlighter range at the start of every line current.
//
// Line i's stored value is the range after tokenizing lines 0..i-1. A rescan stops at the
// first line whose stored value was right and already equals the new one: from an equal
// start state every following line scans exactly as before.
//
// A change whose reach runs far past the window (a comment opened at the top of a large
// file) is rescanned in the keystroke only through the window and some lines beyond; the
// lines after that are known to be stale (FRangesKnown counts the right ones from the top)
// and are rescanned a slice at a time from a timer, between the user's input. Whoever reads
// a stored range reads it through LineRange, which rescans up to the line first, so no
// reader ever gets a stale one.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "editor/kxHighlighter.h"
#include "platform/ExtCtrls.h"

namespace {

// Lines a change rescans past its own line in the keystroke, at least (beyond the window).
constexpr int RescanLinesInKey = 20000;
// Lines of one slice of the deferred rescan.
constexpr int RescanLinesPerSlice = 100000;
// Lines a rescan tokenizes one at a time before it goes over many at once: most changes
// reach no further than the next line.
constexpr int RescanLinesOneByOne = 16;
// The most lines passed over in one piece.
constexpr int RescanBatchLines = 65536;

void* RangeValue(TkxCustomHighLighter* H) {
    return H->GetRange();
}

} // namespace

// ---- scanning -------------------------------------------------------------------------------

void TkxCustomEdit::ScanLinesAhead(int From, int Count, TkxRange* Ends) {
    for (int done = 0; done < Count;) {
        const int line = From + done;
        // Lines still read from the loaded text go over in one piece where they stand.
        TStringList::TLoadedRun run = FLines->LoadedRun(line, Count - done, SIZE_MAX);
        if (run.Count > 0) {
            FHighLighter->SkipLines(run.Text, line, run.Count, Ends + done);
            done += run.Count;
            continue;
        }
        FHighLighter->SetLineView(FLines->LineView(line), line);
        FHighLighter->SkipToLineEnd();
        Ends[done++] = RangeValue(FHighLighter);
    }
}

void TkxCustomEdit::StoreRange(int Index, TkxRange Value) {
    FLines->PutObjects(Index, &Value, 1);
    if (Index == FRangesKnown)
        ++FRangesKnown;
}

int TkxCustomEdit::RescanFrom(int Index, int Last, int FirstStop) {
    const int count = FLines->Count();
    if (Index >= count - 1)
        return Index;
    // One line at a time needs no buffer: a typed character allocates nothing here.
    TkxRange one = nullptr;
    std::vector<TkxRange> many;
    int line = Index; // the next line to tokenize; the highlighter holds its start
    while (line < count - 1) {
        const int scanned = line - Index;
        const int batch = scanned < RescanLinesOneByOne ? 1 : std::min(scanned, RescanBatchLines);
        const int n = std::min({batch, count - 1 - line, std::max(Last - line, 1)});
        if (n > 1)
            many.resize(size_t(n));
        TkxRange* ends = n > 1 ? many.data() : &one;
        ScanLinesAhead(line, n, ends);
        for (int k = 0; k < n; ++k) {
            const int next = line + k + 1;
            // A stored value past the right ones may be stale; stopping on it leaves those
            // lines to the deferred rescan, which trusts none of them.
            if (next >= FirstStop && FLines->GetObject(next) == ends[k])
                return next - 1;
            StoreRange(next, ends[k]);
        }
        line += n;
        FHighLighter->SetRange(ends[n - 1]);
        if (line >= Last && line < count - 1) {
            // The rest later: the lines after this one may be stale now.
            FRangesKnown = line + 1;
            ScheduleRangeRescan();
            return line;
        }
    }
    // The last line too, so that the highlighter ends where a scan of every line ends.
    TkxRange end;
    ScanLinesAhead(line, 1, &end);
    return line;
}

void TkxCustomEdit::ScanAllRanges() {
    if (!FHighLighter || FLines->Count() == 0)
        return;
    // Every stored value is stale; the last line, which no line follows, is not tokenized.
    FRangesKnown = 0;
    EnsureRangesThrough(FLines->Count() - 1);
}

bool TkxCustomEdit::CanScanRanges() const {
    return FHighLighter && FLines->Count() > 0;
}

void TkxCustomEdit::RescanRangesFrom(int Index, int FirstStop) {
    // A line whose own start is stale is rescanned when the deferred rescan gets there.
    if (Index >= FRangesKnown)
        return;
    FHighLighter->SetRange(FLines->GetObject(Index));
    RescanFrom(Index, RescanLimit(Index), FirstStop);
}

void TkxCustomEdit::RestartRanges() {
    // Line 0 always starts in the start state.
    FHighLighter->ResetRange();
    StoreRange(0, RangeValue(FHighLighter));
    if (FLines->Count() >= 2)
        RescanFrom(0, RescanLimit(0));
}

int TkxCustomEdit::RescanLimit(int Index) const {
    // Through the last line the window shows, and a good way past the change.
    const int64_t windowEnd = int64_t(FTopLine) + FVisibleLineCount + 1;
    return int(std::min<int64_t>(std::max(windowEnd, int64_t(Index) + RescanLinesInKey), INT_MAX));
}

// ---- the deferred rescan ----------------------------------------------------------------------

bool TkxCustomEdit::RangesComplete() const {
    return !FHighLighter || FRangesKnown >= FLines->Count();
}

void TkxCustomEdit::CompleteRanges() {
    if (!RangesComplete())
        EnsureRangesThrough(FLines->Count() - 1);
}

TkxRange TkxCustomEdit::LineRange(int Index) {
    if (FHighLighter && Index >= FRangesKnown)
        EnsureRangesThrough(Index);
    return FLines->GetObject(Index);
}

void TkxCustomEdit::EnsureRangesThrough(int Index) {
    if (!CanScanRanges() || Index < FRangesKnown)
        return;
    const int count = FLines->Count();
    Index = std::min(Index, count - 1);
    // Nothing stored from here on is trusted, so nothing ends the scan early.
    const int from = std::max(FRangesKnown - 1, 0);
    if (FRangesKnown == 0) {
        FHighLighter->ResetRange();
        StoreRange(0, RangeValue(FHighLighter));
    }
    FHighLighter->SetRange(FLines->GetObject(from));
    std::vector<TkxRange> ends;
    for (int line = from; line < Index;) {
        const int n = std::min(Index - line, RescanBatchLines);
        ends.resize(size_t(n));
        ScanLinesAhead(line, n, ends.data());
        FLines->PutObjects(line + 1, ends.data(), n);
        line += n;
        FRangesKnown = line + 1;
        FHighLighter->SetRange(ends[size_t(n - 1)]);
    }
    if (RangesComplete() && FRangeTimer)
        FRangeTimer->SetEnabled(false);
}

void TkxCustomEdit::ScheduleRangeRescan() {
    if (!FRangeTimer) {
        FRangeTimer = new TTimer(this);
        FRangeTimer->SetEnabled(false);
        FRangeTimer->SetInterval(1);
        FRangeTimer->OnTimer = TNotifyEvent::Bind<&TkxCustomEdit::HandleRangeTimer>(this);
    }
    FRangeTimer->SetEnabled(true);
}

void TkxCustomEdit::HandleRangeTimer(TObject*) {
    if (RangesComplete()) {
        FRangeTimer->SetEnabled(false);
        return;
    }
    const int from = FRangesKnown;
    EnsureRangesThrough(std::min(FLines->Count() - 1, from + RescanLinesPerSlice - 1));
    // The window shows lines scanned only from the stored ranges it read while painting;
    // any it shows from here on that this slice set are painted anew.
    const int top = TopLine();
    const int bottom = top + FVisibleLineCount;
    const int first = std::max(from + 1, top), last = std::min(FRangesKnown, bottom);
    if (first <= last)
        InvalidateLines(first, last);
}

// ---- line-list notifications --------------------------------------------------------------

void TkxCustomEdit::HandleLineAdded(TObject*) {
    ++FLineEdits;
    int count = FLines->Count();
    FLineChanges.Add(count, count, 1);
    NoteLineLength(count - 1);
    if (CanScanRanges()) {
        if (count == 1) {
            FHighLighter->ResetRange();
            FRangesKnown = 0;
            StoreRange(0, RangeValue(FHighLighter));
        } else if (FRangesKnown == count - 1) {
            FHighLighter->SetRange(FLines->GetObject(count - 2));
            FHighLighter->SetLineView(FLines->LineView(count - 2), count - 2);
            FHighLighter->SkipToLineEnd();
            StoreRange(count - 1, RangeValue(FHighLighter));
        }
    }
    InvalidateLine(count);
}

void TkxCustomEdit::HandleListCleared(TObject*) {
    ++FLineEdits;
    FLineChanges.AddAll();
    FRangesKnown = 0;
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
    ++FLineEdits;
    FLineChanges.Add(Index + 1, Index, -1);
    // The lines below moved up by one.
    if (Index < FRangesKnown)
        FRangesKnown = std::max(FRangesKnown - 1, 0);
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
    ++FLineEdits;
    FLineChanges.Add(Index + 1, Index + 1, 1);
    NoteLineLength(Index);
    // The lines below moved down by one; the new line is scanned right below.
    if (Index < FRangesKnown)
        ++FRangesKnown;
    if (CanScanRanges()) {
        if (Index <= 0)
            RestartRanges();
        else
            // Whatever the new line holds, the line after it gets its end state.
            RescanRangesFrom(Index - 1, Index + 1);
    }
    int lastVisible = TopLine() + FVisibleLineCount;
    InvalidateLines(Index + 1, lastVisible);
    InvalidateGutterLines(Index + 1, lastVisible);
}

void TkxCustomEdit::HandleLineChanged(int Index) {
    ++FLineEdits;
    FLineChanges.Add(Index + 1, Index + 1, 0);
    NoteLineLength(Index);
    if (!CanScanRanges() || Index >= FRangesKnown) {
        InvalidateLines(Index + 1, Index + 1);
        return;
    }
    FHighLighter->SetRange(FLines->GetObject(Index));
    int last = RescanFrom(Index, RescanLimit(Index)) + 1;
    InvalidateLines(Index + 1, last);
}

void TkxCustomEdit::HandleTextReplaced(TObject*) {
    ++FLineEdits;
    FLineChanges.AddAll();
    if (FLines->Count() == 0)
        FLines->Add("");
    ClearUndoHistory();
}

void TkxCustomEdit::HandleRescanAll(TObject*) {
    ++FLineEdits;
    FLineChanges.AddAll();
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
