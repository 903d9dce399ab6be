// The places of long lines: where the highlighter's range scan found the scanner, every so
// many bytes, so that painting far right and the rescan of a changed line start near what
// they need instead of at the line's start.
//
// A change of a line keeps its places before the changed bytes (a few bytes of look ahead
// apart). Its rescan starts at the last of them, and when it finds the scanner, past the
// changed bytes, at an old place shifted by the change's length and in the state that place
// had, the rest of the line scans as it did: the old places from there on hold, shifted, and
// the line ends in the range it ended in.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "editor/kxCustomEdit.h"
#include "editor/kxHighlighter.h"
#include "editor/kxSupportProcs.h"

namespace {

constexpr size_t PlaceLines = TkxCustomEdit::KeptPlaceLines;
// A paint looks for a place of its own when the nearest kept one is more columns than this
// before its first visible column, and looks for it this many bytes before that column.
constexpr int NearColumns = 1024;
constexpr size_t NearSlack = 256;

// The column after the bytes From .. To of Line, the first of them in column Column.
int ColumnAfter(std::string_view Line, size_t From, size_t To, int Column, int TabWidth) {
    while (From < To) {
        const void* tab = std::memchr(Line.data() + From, '\t', To - From);
        size_t stop = tab ? size_t(static_cast<const char*>(tab) - Line.data()) : To;
        Column += int(stop - From);
        if (stop == To)
            break;
        Column = (Column / TabWidth + 1) * TabWidth;
        From = stop + 1;
    }
    return Column;
}

// Places every PlaceStep bytes from the last one of Points, up to byte Through.
class TGridSink : public TkxPlaceSink {
public:
    TGridSink(std::vector<TkxPlaceMark>& Points, size_t From, size_t Through)
        : FPoints(Points), FNext(From + kxPlaceStep), FThrough(Through) {}
    size_t Wanted() const override { return FNext; }
    bool Found(const TkxLinePlace& Place) override {
        FPoints.push_back({Place.Raw, -1, Place.State});
        FNext = Place.Raw + kxPlaceStep;
        return Place.Raw < FThrough;
    }

private:
    std::vector<TkxPlaceMark>& FPoints;
    size_t FNext;
    size_t FThrough;
};

// The first place at or after byte Wanted, alone.
class TOneSink : public TkxPlaceSink {
public:
    explicit TOneSink(size_t Wanted) : FWanted(Wanted) {}
    size_t Wanted() const override { return FWanted; }
    bool Found(const TkxLinePlace& Place) override {
        Place_ = Place;
        Met = true;
        return false;
    }
    TkxLinePlace Place_;
    bool Met = false;

private:
    size_t FWanted;
};

// The rescan of a changed line: places near the old ones past the change (Old .. OldEnd, of
// the old line), shifted by Delta, or every kxPlaceStep bytes where none is near, into
// Fresh, until one is found as it was.
class TChangeSink : public TkxPlaceSink {
public:
    TChangeSink(std::vector<TkxPlaceMark>& Fresh, const TkxPlaceMark* Old,
                const TkxPlaceMark* OldEnd, size_t From, ptrdiff_t Delta)
        : FFresh(Fresh), FOld(Old), FNextOld(Old), FOldEnd(OldEnd), FLast(From), FDelta(Delta) {}
    size_t Wanted() const override {
        if (FNextOld < FOldEnd && Shifted(*FNextOld) <= FLast + 2 * kxPlaceStep)
            return Shifted(*FNextOld);
        return FLast + kxPlaceStep;
    }
    bool Found(const TkxLinePlace& Place) override {
        if (FNextOld < FOldEnd && Place.Raw == Shifted(*FNextOld) && Place.State == FNextOld->State)
            return false;
        FFresh.push_back({Place.Raw, -1, Place.State});
        FLast = Place.Raw;
        while (FNextOld < FOldEnd && Shifted(*FNextOld) <= FLast)
            ++FNextOld;
        return true;
    }
    // The old place the scan ended at, counted from Old.
    size_t Met() const { return size_t(FNextOld - FOld); }

private:
    size_t Shifted(const TkxPlaceMark& P) const { return size_t(ptrdiff_t(P.Raw) + FDelta); }

    std::vector<TkxPlaceMark>& FFresh;
    const TkxPlaceMark* FOld;
    const TkxPlaceMark* FNextOld;
    const TkxPlaceMark* FOldEnd;
    size_t FLast;
    ptrdiff_t FDelta;
};

} // namespace

TkxCustomEdit::TLinePlaces& TkxCustomEdit::PlacesOf(int Index, void* Start, uint64_t Version) {
    auto it = std::find_if(FLinePlaces.begin(), FLinePlaces.end(),
                           [&](const TLinePlaces& C) { return C.Index == Index; });
    if (it == FLinePlaces.end()) {
        // Never moved once made, so that a line's places stay where their reader holds them.
        FLinePlaces.reserve(PlaceLines);
        if (FLinePlaces.size() < PlaceLines)
            it = FLinePlaces.emplace(FLinePlaces.end());
        else
            it = std::min_element(
                FLinePlaces.begin(), FLinePlaces.end(),
                [](const TLinePlaces& A, const TLinePlaces& B) { return A.Used < B.Used; });
        it->Index = -1;
    }
    TLinePlaces& c = *it;
    if (c.Index != Index || c.Version != Version || c.Start != Start ||
        c.Highlighter != FHighLighter) {
        c.Index = Index;
        c.Version = Version;
        c.Start = Start;
        c.Highlighter = FHighLighter;
        c.Points.clear();
        c.Complete = false;
        c.End = nullptr;
        c.Near = TPlace{};
    }
    // The columns follow the tab width; the places do not.
    if (c.TabWidth != FTabWidth) {
        c.TabWidth = FTabWidth;
        c.Near = TPlace{};
        for (TPlace& p : c.Points)
            p.Column = -1;
    }
    c.Used = ++FPlaceUses;
    return c;
}

void TkxCustomEdit::KeepPlaces(uint64_t Before, int Except) {
    for (TLinePlaces& c : FLinePlaces)
        if (c.Index != Except && c.Version == Before)
            c.Version = FLineEdits;
}

TkxRange TkxCustomEdit::ScanLongLine(int Index, std::string_view View) {
    TkxRange start = FHighLighter->GetRange();
    const TLineChangeNote* change =
        FLineChange && FLineChange->Index == Index ? FLineChange : nullptr;
    // While a line changes, every line's places are still those of the edits before.
    TLinePlaces& c = PlacesOf(Index, start, FLineChange ? FLineChange->Edits : FLineEdits);
    auto& points = c.Points;
    if (!change && c.Complete) {
        FHighLighter->SetRange(c.End);
        return c.End;
    }
    // The places kept as they are: before the changed bytes, their state not read from them.
    auto raw = [&](size_t K) { return points[K].Raw; };
    size_t keep = points.size();
    if (change)
        while (keep > 0 && raw(keep - 1) + kxPlaceLookAhead > change->From)
            --keep;
    // The places past the changed bytes, up to the blanks that end the line, where the scan
    // may find that the rest goes as before.
    size_t oldBegin = keep, oldEnd = keep;
    ptrdiff_t delta = 0;
    if (change && c.Complete) {
        oldBegin =
            size_t(std::lower_bound(points.begin() + ptrdiff_t(keep), points.end(), change->To,
                                    [](const TPlace& P, size_t To) { return P.Raw < To; }) -
                   points.begin());
        oldEnd = oldBegin;
        while (oldEnd < points.size() && raw(oldEnd) + kxPlaceLookAhead <= change->OldCore)
            ++oldEnd;
        delta = ptrdiff_t(View.size() - TrailingBlankCount(View)) - ptrdiff_t(change->OldCore);
    }
    void* end = c.End;
    c.Complete = false;
    c.Near = TPlace{};
    c.Version = FLineEdits;
    TPlace from = keep == 0 ? TPlace{0, 0, start} : points[keep - 1];
    std::vector<TPlace>& fresh = FFreshPlaces;
    fresh.clear();
    TChangeSink sink(fresh, points.data() + oldBegin, points.data() + oldEnd, from.Raw, delta);
    // The sink ends the scan only where it met an old place.
    bool reached = FHighLighter->ScanPlaces(View, {from.Raw, from.State}, sink);
    size_t met = reached ? oldEnd : oldBegin + sink.Met();
    for (size_t k = met; k < oldEnd; ++k)
        points[k] = TPlace{size_t(ptrdiff_t(raw(k)) + delta), -1, points[k].State};
    points.resize(oldEnd);
    points.erase(points.begin() + ptrdiff_t(keep), points.begin() + ptrdiff_t(met));
    points.insert(points.begin() + ptrdiff_t(keep), fresh.begin(), fresh.end());
    c.Complete = true;
    c.End = reached ? FHighLighter->GetRange() : end;
    // A line scanned whole (as on loading) gets the columns of its places on the way, so
    // that the first view far right finds them.
    if (from.Raw == 0 && reached && FTabWidth >= 1)
        LastPlaceUpTo(c, View, INT_MAX);
    FHighLighter->SetRange(c.End);
    return c.End;
}

TkxCustomEdit::TFoundPlaces TkxCustomEdit::FindPlacesApart(int Index, std::string_view View,
                                                           TkxRange Start) const {
    TFoundPlaces found;
    found.Start = Start;
    TGridSink sink(found.Points, 0, SIZE_MAX);
    if (!FHighLighter->ScanPlacesFrom(View, {0, Start}, sink, found.End)) {
        // Not a whole line's places: none are kept, but its end is still right.
        found.Points.clear();
        TkxRange end = nullptr;
        found.End = FHighLighter->SkipLinesFrom(View, 1, Start, &end);
        return found;
    }
    found.Index = Index;
    // The columns on the way, as a scan of the line in the editor counts them.
    if (FTabWidth >= 1) {
        size_t raw = 0;
        int column = 0;
        for (TPlace& p : found.Points) {
            column = ColumnAfter(View, raw, p.Raw, column, FTabWidth);
            raw = p.Raw;
            p.Column = column;
        }
    }
    return found;
}

void TkxCustomEdit::KeepFoundPlaces(TFoundPlaces& P) {
    if (P.Index < 0 || FLines->GetObject(P.Index) != P.Start)
        return;
    TLinePlaces& c = PlacesOf(P.Index, P.Start, FLineChange ? FLineChange->Edits : FLineEdits);
    c.Points = std::move(P.Points);
    c.Complete = true;
    c.End = P.End;
    c.Near = TPlace{};
}

const std::vector<TkxPlaceMark>* TkxCustomEdit::KeptPlaces(int Index, void** Start,
                                                           void** End) const {
    for (const TLinePlaces& c : FLinePlaces)
        if (c.Index == Index && c.Version == FLineEdits && c.Highlighter == FHighLighter) {
            if (Start)
                *Start = c.Start;
            if (End)
                *End = c.Complete ? c.End : nullptr;
            return &c.Points;
        }
    return nullptr;
}

void TkxCustomEdit::ExtendPlaces(TLinePlaces& C, std::string_view View, size_t Through) {
    if (C.Complete || (!C.Points.empty() && C.Points.back().Raw >= Through))
        return;
    TPlace from = C.Points.empty() ? TPlace{0, 0, C.Start} : C.Points.back();
    TGridSink sink(C.Points, from.Raw, Through);
    if (FHighLighter->ScanPlaces(View, {from.Raw, from.State}, sink)) {
        C.Complete = true;
        C.End = FHighLighter->GetRange();
    }
}

int TkxCustomEdit::LastPlaceUpTo(TLinePlaces& C, std::string_view View, int Column) {
    auto& points = C.Points;
    // A byte's column is its offset at least, so no place past the byte Column is before it.
    int last = int(std::upper_bound(points.begin(), points.end(), size_t(std::max(Column, 0)),
                                    [](size_t Raw, const TPlace& P) { return Raw < P.Raw; }) -
                   points.begin()) -
               1;
    if (last < 0)
        return -1;
    // The columns up to there, from the last one known.
    int known = last;
    while (known >= 0 && points[size_t(known)].Column < 0)
        --known;
    size_t raw = known >= 0 ? points[size_t(known)].Raw : 0;
    int column = known >= 0 ? points[size_t(known)].Column : 0;
    for (int k = known + 1; k <= last; ++k) {
        column = ColumnAfter(View, raw, points[size_t(k)].Raw, column, std::max(C.TabWidth, 1));
        raw = points[size_t(k)].Raw;
        points[size_t(k)].Column = column;
    }
    while (last >= 0 && points[size_t(last)].Column > Column)
        --last;
    return last;
}

TkxPlaceMark TkxCustomEdit::NearPlace(TLinePlaces& C, std::string_view View, const TPlace& From,
                                      int Column) {
    const TPlace& near = C.Near;
    if (near.Column >= 0 && near.Raw >= From.Raw && near.Column <= Column &&
        Column - near.Column < NearColumns)
        return near;
    if (Column - From.Column < NearColumns)
        return From;
    // The byte of the column, were there no tab on the way; a tab only moves it left.
    size_t wanted = From.Raw + size_t(Column - From.Column) - NearSlack;
    TOneSink sink(wanted);
    if (FHighLighter->ScanPlaces(View, {From.Raw, From.State}, sink) || !sink.Met)
        return From;
    int column = ColumnAfter(View, From.Raw, sink.Place_.Raw, From.Column, std::max(C.TabWidth, 1));
    if (column > Column)
        return From;
    C.Near = TPlace{sink.Place_.Raw, column, sink.Place_.State};
    return C.Near;
}
