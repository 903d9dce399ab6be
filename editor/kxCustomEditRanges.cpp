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
#include "platform/ParallelParts.h"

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

// Lines a part of a scan on several threads holds at least.
constexpr size_t ScanLinesPerPart = 65536;
// The ends a part collects before it stores them: few, so that the parts together hold less
// than one batch of a scan in order does.
constexpr int PartPieceLines = 512;

// The most bytes the scan takes in one run of the loaded text: a line longer than this goes
// alone, so that its places are found on the way.
constexpr size_t LoadedRunBytes = size_t(1) << 20;

void* RangeValue(TkxCustomHighLighter* H) {
    return H->GetRange();
}

// The bytes of lines First .. First + Count - 1 of the loaded text: from the first one's start
// to the last one's end.
std::string_view PieceText(TStringList& Lines, int First, int Count) {
    const char* from = Lines.LineView(First).data();
    const std::string_view last = Lines.LineView(First + Count - 1);
    return std::string_view(from, size_t(last.data() + last.size() - from));
}

// SkipLinesFrom over lines First .. First + Count - 1, which are one run of the loaded text,
// from Start, the ends stored a piece at a time; a line longer than LoadedRunBytes goes
// alone to LongLine(Index, View, Start), which returns its end. Returns the end of the last
// line. Safe beside other calls on other lines.
template <class TLongLine>
TkxRange SkipLinesInPieces(const TkxCustomHighLighter& H, TStringList& Lines, int First, int Count,
                           TkxRange Start, TLongLine&& LongLine) {
    TkxRange ends[PartPieceLines];
    TkxRange range = Start;
    for (int done = 0; done < Count;) {
        int n = std::min(Count - done, PartPieceLines);
        std::string_view text = PieceText(Lines, First + done, n);
        // Only a piece that long may hold a long line.
        if (text.size() > LoadedRunBytes) {
            const int limit = n;
            n = 0;
            while (n < limit && Lines.LineView(First + done + n).size() <= LoadedRunBytes)
                ++n;
            if (n == 0) {
                const int line = First + done;
                range = LongLine(line, Lines.LineView(line), range);
                Lines.PutObjects(line + 1, &range, 1);
                ++done;
                continue;
            }
            text = PieceText(Lines, First + done, n);
        }
        range = H.SkipLinesFrom(text, n, range, ends);
        Lines.PutObjects(First + done + 1, ends, n);
        done += n;
    }
    return range;
}

} // namespace

// ---- scanning -------------------------------------------------------------------------------

void TkxCustomEdit::ScanLinesAhead(int From, int Count, TkxRange* Ends) {
    for (int done = 0; done < Count;) {
        const int line = From + done;
        // Lines still read from the loaded text go over in one piece where they stand.
        TStringList::TLoadedRun run = FLines->LoadedRun(line, Count - done, LoadedRunBytes);
        if (run.Count > 0) {
            FHighLighter->SkipLines(run.Text, line, run.Count, Ends + done);
            done += run.Count;
            continue;
        }
        std::string_view view = FLines->LineView(line);
        if (view.size() > LongLineBytes) {
            Ends[done++] = ScanLongLine(line, view);
            continue;
        }
        FHighLighter->SetLineView(view, line);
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
    if (Index >= count - 1) {
        // No line starts after the last one, but a long one keeps its places for painting.
        TkxRange end;
        if (Index == count - 1 && FLines->LineView(Index).size() > LongLineBytes)
            ScanLinesAhead(Index, 1, &end);
        return Index;
    }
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

int TkxCustomEdit::RescanRangesFrom(int Index, int FirstStop) {
    // A line whose own start is stale is rescanned when the deferred rescan gets there.
    if (Index >= FRangesKnown)
        return -1;
    FHighLighter->SetRange(FLines->GetObject(Index));
    return RescanFrom(Index, RescanLimit(Index), FirstStop);
}

int TkxCustomEdit::RestartRanges() {
    // Line 0 always starts in the start state.
    FHighLighter->ResetRange();
    StoreRange(0, RangeValue(FHighLighter));
    return FLines->Count() >= 2 ? RescanFrom(0, RescanLimit(0)) : 0;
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
    if (!ScanRangesInParts(from, Index))
        ScanRangesInOrder(from, Index);
    if (RangesComplete() && FRangeTimer)
        FRangeTimer->SetEnabled(false);
}

void TkxCustomEdit::ScanRangesInOrder(int From, int To) {
    std::vector<TkxRange> ends;
    for (int line = From; line < To;) {
        const int n = std::min(To - line, RescanBatchLines);
        ends.resize(size_t(n));
        ScanLinesAhead(line, n, ends.data());
        FLines->PutObjects(line + 1, ends.data(), n);
        line += n;
        FRangesKnown = line + 1;
        FHighLighter->SetRange(ends[size_t(n - 1)]);
    }
}

// Each part but the first is scanned from the first one's start, as if no comment were open
// where it begins; the parts are then taken in order, and a part whose real start differs
// is rescanned from it until its lines end as the guess did. From an equal end every later
// line scans as it was, so every stored range is the one a scan in order stores.
bool TkxCustomEdit::ScanRangesInParts(int From, int To) {
    const int lines = To - From;
    const int parts = lines > 0 ? ParallelPartsFor(size_t(lines), ScanLinesPerPart) : 1;
    if (parts < 2 || !FHighLighter->CanSkipLinesFrom())
        return false;
    const TkxRange start = FLines->GetObject(From);
    std::vector<int> firsts(size_t(parts) + 1);
    for (int k = 0; k <= parts; ++k)
        firsts[size_t(k)] = From + int(int64_t(lines) * k / parts);
    std::vector<TkxRange> guessedEnds(size_t(parts), start);
    // A part not held by the loaded text in one run is left to the fix-up.
    std::vector<char> scanned(size_t(parts), 0);
    // The places of each part's last long lines (no more are kept), from its guessed start.
    std::vector<std::vector<TFoundPlaces>> found(static_cast<size_t>(parts));
    RunParallelParts(parts, [&](int Part) {
        const int first = firsts[size_t(Part)], count = firsts[size_t(Part) + 1] - first;
        const TStringList::TLoadedRun run = FLines->LoadedRun(first, count, SIZE_MAX);
        if (run.Count != count)
            return;
        std::vector<TFoundPlaces>& mine = found[size_t(Part)];
        auto longLine = [&](int Index, std::string_view View, TkxRange From) {
            if (mine.size() == KeptPlaceLines)
                mine.erase(mine.begin());
            mine.push_back(FindPlacesApart(Index, View, From));
            return TkxRange(mine.back().End);
        };
        guessedEnds[size_t(Part)] =
            SkipLinesInPieces(*FHighLighter, *FLines, first, count, start, longLine);
        scanned[size_t(Part)] = 1;
    });
    TkxRange end = start;
    for (int k = 0; k < parts; ++k) {
        const bool right = scanned[size_t(k)] && (k == 0 || end == start);
        end = right ? guessedEnds[size_t(k)]
                    : RescanPart(firsts[size_t(k)], firsts[size_t(k) + 1], end, scanned[size_t(k)]);
        // The rescan found the places of the lines it went over; those of the lines after it
        // were found from their right start, the others are dropped.
        for (TFoundPlaces& places : found[size_t(k)])
            KeepFoundPlaces(places);
    }
    FRangesKnown = To + 1;
    FHighLighter->SetRange(end);
    return true;
}

TkxRange TkxCustomEdit::RescanPart(int First, int Last, TkxRange Start, bool Stored) {
    FHighLighter->SetRange(Start);
    std::vector<TkxRange> ends;
    TkxRange end = Start;
    for (int line = First; line < Last;) {
        const int n = std::min(Last - line, RescanBatchLines);
        ends.resize(size_t(n));
        ScanLinesAhead(line, n, ends.data());
        for (int k = 0; k < n; ++k) {
            const int next = line + k + 1;
            if (Stored && FLines->GetObject(next) == ends[size_t(k)])
                // The rest of the part ends as it was scanned.
                return FLines->GetObject(Last);
            FLines->PutObjects(next, &ends[size_t(k)], 1);
        }
        line += n;
        end = ends[size_t(n - 1)];
        FHighLighter->SetRange(end);
    }
    return end;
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
    // A line after the others leaves their places where they were.
    KeepPlaces(FLineEdits++, -1);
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
            TkxRange end;
            ScanLinesAhead(count - 2, 1, &end);
            StoreRange(count - 1, end);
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
    // The lines whose starts the rescan stored show new colours; without a highlighter
    // the lines below only move.
    int lastChanged = Index;
    if (CanScanRanges()) {
        int rescanned = Index <= 0 ? RestartRanges() : RescanRangesFrom(Index - 1);
        lastChanged = rescanned < 0 ? -1 : rescanned + 1;
    }
    ShowLinesMoved(Index + 1, -1, lastChanged);
}

void TkxCustomEdit::HandleLineInserted(int Index) {
    ++FLineEdits;
    FLineChanges.Add(Index + 1, Index + 1, 1);
    NoteLineLength(Index);
    // The lines below moved down by one; the new line is scanned right below.
    if (Index < FRangesKnown)
        ++FRangesKnown;
    // The new line, and the lines whose starts the rescan stored.
    int lastChanged = Index + 1;
    if (CanScanRanges()) {
        // Whatever the new line holds, the line after it gets its end state.
        int rescanned = Index <= 0 ? RestartRanges() : RescanRangesFrom(Index - 1, Index + 1);
        lastChanged = rescanned < 0 ? -1 : std::max(rescanned + 1, Index + 1);
    }
    ShowLinesMoved(Index + 1, 1, lastChanged);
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
    // The list was cleared before the new lines came, and the places found since are theirs.
    KeepPlaces(FLineEdits++, -1);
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
