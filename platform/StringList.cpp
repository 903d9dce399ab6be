#include "platform/StringList.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/ParallelParts.h"
#include "platform/SysUtils.h"
#include "platform/TextPasses.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Where the text ends: at its first byte 0, or at its end.
const char* TextEnd(std::string_view Value) {
    return Value.data() + FirstZeroByte(Value);
}

// A close estimate of the line count, so that splitting reserves once.
int EstimateLines(const char* Begin, const char* End) {
    auto breaks = std::count(Begin, End, '\n');
    if (breaks == 0)
        breaks = std::count(Begin, End, '\r');
    return int(breaks + 1);
}

// Where a line ends: at CR or LF. After it come one CR, if there is one, then one LF, if
// there is one; returns where the next line starts.
const char* SkipBreak(const char* Break, const char* End) {
    const char* next = Break + 1;
    if (*Break == '\r' && next < End && *next == '\n')
        ++next;
    return next;
}

// Calls Line(text) for each line of [Begin, End) that starts before StartsBefore, Begin
// being a line's start: lines end at CR, LF or CR LF, and a break at the very end adds no
// empty line. The breaks are found sixty-four bytes at a time where the processor has the
// instructions for it.
template <typename TLine>
void ForEachLine(const char* Begin, const char* StartsBefore, const char* End, TLine&& Line) {
    const char* start = Begin;
    const char* p = Begin;
    if (start >= StartsBefore)
        return;
#if defined(__SSE2__)
    // Sixty-four bytes a step: a piece of source text nearly always holds a break, so the
    // step's loop over them is what the processor learns to predict.
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    auto breaksIn16 = [&](const char* Q) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Q));
        return uint64_t(unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
    };
    for (; End - p >= 64; p += 64) {
        uint64_t breaks = breaksIn16(p) | breaksIn16(p + 16) << 16 | breaksIn16(p + 32) << 32 |
                          breaksIn16(p + 48) << 48;
        for (; breaks != 0; breaks &= breaks - 1) {
            const char* at = p + __builtin_ctzll(breaks);
            if (at < start) // the LF of a CR LF
                continue;
            Line(std::string_view(start, size_t(at - start)));
            start = SkipBreak(at, End);
            if (start >= StartsBefore)
                return;
        }
    }
#endif
    for (p = std::max(p, start); p < End; ++p)
        if (*p == '\r' || *p == '\n') {
            Line(std::string_view(start, size_t(p - start)));
            start = SkipBreak(p, End);
            if (start >= StartsBefore)
                return;
            p = start - 1;
        }
    if (start < End)
        Line(std::string_view(start, size_t(End - start)));
}

// How many line breaks end in [From, To): an LF, or a CR that no LF follows (To[0] is read
// for a CR right before To). Sixty-four bytes a step where the processor has the
// instructions for it.
size_t CountBreakEnds(const char* From, const char* To) {
    size_t count = 0;
    const char* p = From;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    auto maskIn16 = [](const char* Q, __m128i C) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Q));
        return uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, C))));
    };
    auto maskIn64 = [&](const char* Q, __m128i C) {
        return maskIn16(Q, C) | maskIn16(Q + 16, C) << 16 | maskIn16(Q + 32, C) << 32 |
               maskIn16(Q + 48, C) << 48;
    };
    for (; To - p >= 64; p += 64) {
        const uint64_t lfs = maskIn64(p, lf), crs = maskIn64(p, cr);
        const uint64_t lfAfter = lfs >> 1 | uint64_t(p[64] == '\n') << 63;
        count += size_t(__builtin_popcountll(lfs | (crs & ~lfAfter)));
    }
#endif
    for (; p < To; ++p)
        count += *p == '\n' || (*p == '\r' && p[1] != '\n');
    return count;
}

// The first line start at or after At in [Begin, End) (End when no line starts there).
const char* LineStartFrom(const char* Begin, const char* At, const char* End) {
    if (At == Begin || At >= End)
        return At;
    if (At[-1] == '\n' || (At[-1] == '\r' && *At != '\n'))
        return At;
    if (At[-1] == '\r') // the LF of a CR LF
        return At + 1;
    // memchr over blocks: fast on a text that is one long line, and a text of CR breaks
    // alone is not searched to its end for an LF.
    constexpr size_t Block = 65536;
    for (const char *p = At, *next; p < End; p = next) {
        const size_t n = std::min(Block, size_t(End - p));
        next = p + n;
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', n));
        const char* cr =
            static_cast<const char*>(std::memchr(p, '\r', size_t((lf ? lf : next) - p)));
        if (const char* brk = cr ? cr : lf)
            return SkipBreak(brk, End);
    }
    return End;
}

} // namespace

// ---- TStrings ----

void TStrings::Put(int Index, const std::string& S) {
    BeginUpdate();
    TryFinally(
        [&] {
            void* object = GetObject(Index);
            Delete(Index);
            Insert(Index, S);
            PutObject(Index, object);
        },
        [&] { EndUpdate(); });
}

void* TStrings::GetObject(int) const {
    return nullptr;
}

void TStrings::PutObject(int, void*) {}

int TStrings::Add(const std::string& S) {
    int result = Count();
    Insert(result, S);
    return result;
}

int TStrings::AddObject(const std::string& S, void* AObject) {
    int result = Add(S);
    PutObject(result, AObject);
    return result;
}

void TStrings::AddStrings(TStrings* Strings) {
    BeginUpdate();
    TryFinally(
        [&] {
            // The count is taken once, so adding a list to itself doubles it and stops.
            int n = Strings->Count();
            SetCapacity(Count() + n);
            for (int i = 0; i < n; ++i)
                AddObject(Strings->Get(i), Strings->GetObject(i));
        },
        [&] { EndUpdate(); });
}

int TStrings::IndexOf(const std::string& S) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (Get(i) == S)
            return i;
    return -1;
}

void TStrings::SetCapacity(int) {}

void TStrings::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TStrings*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Clearing first would empty the source too.
    if (source == this)
        return;
    BeginUpdate();
    TryFinally(
        [&] {
            Clear();
            AddStrings(source);
        },
        [&] { EndUpdate(); });
}

std::string TStrings::GetTextStr() const {
    int n = Count();
    size_t total = 0;
    for (int i = 0; i < n; ++i)
        total += Get(i).size() + 2;
    std::string result;
    result.reserve(total);
    for (int i = 0; i < n; ++i) {
        result += Get(i);
        result += "\r\n";
    }
    return result;
}

void TStrings::SetTextStr(const std::string& Value) {
    BeginUpdate();
    TryFinally(
        [&] {
            Clear();
            const char* p = Value.data();
            const char* end = TextEnd(Value);
            if (p == end)
                return;
            SetCapacity(Count() + EstimateLines(p, end));
            std::string line; // one buffer reused for every line
            ForEachLine(p, end, end, [&](std::string_view Text) { Add(line.assign(Text)); });
        },
        [&] { EndUpdate(); });
}

void TStrings::LoadFromFile(const std::string& FileName) {
    TFileStream stream(FileName, fmOpenRead);
    LoadFromStream(&stream);
}

void TStrings::LoadFromStream(TStream* Stream) {
    BeginUpdate();
    TryFinally([&] { SetTextStr(Stream->ReadAll()); }, [&] { EndUpdate(); });
}

void TStrings::SaveToFile(const std::string& FileName) {
    TFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

void TStrings::SaveToStream(TStream* Stream) {
    std::string text = GetTextStr();
    Stream->WriteBuffer(text.data(), int64_t(text.size()));
}

void TStrings::BeginUpdate() {
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    // An unmatched call must not drive the count below zero and silence later changes.
    if (FUpdateCount == 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

// ---- TStringList storage ----

namespace {

// The bytes each part of a split of a large text holds at least.
constexpr size_t SplitBytesPerPart = 4 << 20;
// The lines each part of a measure of all lines holds at least.
constexpr size_t MeasureLinesPerPart = 256 << 10;

} // namespace

// A gap buffer of entries: edits near the caret move only the entries between the gap and
// the edit. The lines of a loaded text are read from the one block that holds the text
// (line breaks and all), so loading costs an entry of 16 bytes a line and no block of its
// own; any other line owns a string, which never moves once made. The block goes when its
// last line has changed or gone.
struct TStringList::TStorage {
    // A line of the loaded text: where its bytes start there, and how many they are. A line
    // with a string of its own: the string's index in Owned, and OwnedLength.
    struct TEntry {
        uint32_t Start;
        uint32_t Length;
        void* Object;
    };
    static_assert(std::is_trivially_copyable_v<TEntry>, "entries move as bytes");
    static constexpr uint32_t OwnedLength = UINT32_MAX;

    // Slots come from the C heap so that growth can remap them instead of copying.
    TEntry* Slots = nullptr;
    size_t Capacity = 0;
    size_t GapStart = 0;
    size_t GapEnd = 0;
    TTextBlock Loaded;
    size_t LoadedLines = 0;
    // The lines' own strings; the indices of those freed are used again. FreeOwned never
    // needs to grow when a string goes: it has room for every index there is.
    std::vector<std::unique_ptr<std::string>> Owned;
    std::vector<uint32_t> FreeOwned;

    TStorage() = default;
    TStorage(const TStorage&) = delete;
    TStorage& operator=(const TStorage&) = delete;
    ~TStorage() { Clear(); }

    size_t GapSize() const { return GapEnd - GapStart; }
    size_t Count() const { return Capacity - GapSize(); }
    bool Has(int Index) const { return Index >= 0 && size_t(Index) < Count(); }
    size_t Physical(size_t Index) const { return Index < GapStart ? Index : Index + GapSize(); }
    TEntry& At(size_t Index) { return Slots[Physical(Index)]; }
    const TEntry& At(size_t Index) const { return Slots[Physical(Index)]; }

    static bool IsOwned(const TEntry& E) { return E.Length == OwnedLength; }
    std::string_view Line(size_t Index) const {
        const TEntry& e = At(Index);
        if (IsOwned(e))
            return *Owned[e.Start];
        return std::string_view(Loaded.Data() + e.Start, e.Length);
    }

    void MoveGap(size_t Index) {
        if (Index < GapStart) // entries before the gap go behind it
            std::memmove(Slots + Index + GapSize(), Slots + Index,
                         (GapStart - Index) * sizeof(TEntry));
        else if (Index > GapStart) // entries after the gap come before it
            std::memmove(Slots + GapStart, Slots + GapEnd, (Index - GapStart) * sizeof(TEntry));
        GapEnd = Index + GapSize();
        GapStart = Index;
    }

    // Sets the slots to Wanted (at least the count), keeping the gap where it is.
    void Reserve(size_t Wanted) {
        size_t tail = Capacity - GapEnd;
        if (Wanted < Capacity) // the tail moves down before the slots shrink
            std::memmove(Slots + Wanted - tail, Slots + GapEnd, tail * sizeof(TEntry));
        void* slots = std::realloc(Slots, std::max<size_t>(Wanted, 1) * sizeof(TEntry));
        if (!slots) {
            if (Wanted < Capacity) // the shrink failed: put the tail back
                std::memmove(Slots + GapEnd, Slots + Wanted - tail, tail * sizeof(TEntry));
            throw std::bad_alloc();
        }
        Slots = static_cast<TEntry*>(slots);
        if (Wanted > Capacity)
            std::memmove(Slots + Wanted - tail, Slots + GapEnd, tail * sizeof(TEntry));
        GapEnd = Wanted - tail;
        Capacity = Wanted;
    }

    // Room for one more entry. Inserts grow the slots by an eighth: still amortised
    // constant, and the first line typed into a freshly loaded million-line file does not
    // double the list's memory. A load grows them by half and trims them at its end.
    void Reserve1(bool Loading) {
        if (GapSize() > 0)
            return;
        size_t step = Loading ? Capacity / 2 : Capacity / 8;
        Reserve(Capacity + std::max<size_t>(64, step));
    }

    void Place(size_t Index, const TEntry& Entry) {
        MoveGap(Index);
        Slots[GapStart++] = Entry;
    }

    // An entry for a new string of the line's own; nothing changes when it fails.
    TEntry MakeOwned(std::string_view Text) {
        auto text = std::make_unique<std::string>(Text);
        uint32_t index;
        if (!FreeOwned.empty()) {
            index = FreeOwned.back();
            FreeOwned.pop_back();
            Owned[index] = std::move(text);
        } else {
            if (Owned.size() >= OwnedLength)
                throw std::bad_alloc();
            if (FreeOwned.capacity() <= Owned.size())
                FreeOwned.reserve(std::max<size_t>(64, 2 * Owned.size()));
            index = uint32_t(Owned.size());
            Owned.push_back(std::move(text));
        }
        return TEntry{index, OwnedLength, nullptr};
    }

    // What an entry leaves behind when it goes or gets a string of its own.
    void Release(const TEntry& E) {
        if (IsOwned(E)) {
            Owned[E.Start].reset();
            FreeOwned.push_back(E.Start);
        } else if (--LoadedLines == 0) {
            Loaded.Clear();
        }
    }

    // The line's text becomes a string of its own (the object stays).
    void GiveOwn(TEntry& E, std::string_view Text) {
        TEntry own = MakeOwned(Text);
        Release(E);
        E.Start = own.Start;
        E.Length = own.Length;
    }

    void Insert(size_t Index, const std::string& S) {
        Reserve1(false);
        Place(Index, MakeOwned(S));
    }

    // Appends a line of the loaded text; one that an entry cannot reach gets a string.
    void AppendLoaded(std::string_view Line) {
        Reserve1(true);
        size_t start = size_t(Line.data() - Loaded.Data());
        if (start > UINT32_MAX || Line.size() >= OwnedLength) {
            Place(Count(), MakeOwned(Line));
            return;
        }
        Place(Count(), TEntry{uint32_t(start), uint32_t(Line.size()), nullptr});
        ++LoadedLines;
    }

    // Appends every line of the loaded text to an empty list, the parts of a large text side
    // by side: each part counts the lines that start in it, then writes their entries where
    // the counts of the parts before put them. False, with nothing done, for a small text or
    // one too large for entries to reach.
    bool AppendLoadedInParts() {
        const size_t size = Loaded.Size();
        const int parts = ParallelPartsFor(size, SplitBytesPerPart);
        if (parts < 2 || size >= UINT32_MAX || Count() != 0)
            return false;
        const char* begin = Loaded.Data();
        const char* end = begin + size;
        std::vector<const char*> starts(size_t(parts) + 1, end);
        for (int k = 0; k < parts; ++k)
            starts[size_t(k)] = LineStartFrom(begin, begin + size * size_t(k) / size_t(parts), end);
        // A part's lines: its first, and one more for each break that ends in it before the
        // one that ends its last line.
        std::vector<size_t> counts(size_t(parts), 0);
        RunParallelParts(parts, [&](int Part) {
            const char* first = starts[size_t(Part)];
            const char* next = starts[size_t(Part) + 1];
            counts[size_t(Part)] = first < next ? 1 + CountBreakEnds(first, next - 1) : 0;
        });
        std::vector<size_t> firsts(size_t(parts) + 1, 0);
        for (int k = 0; k < parts; ++k)
            firsts[size_t(k) + 1] = firsts[size_t(k)] + counts[size_t(k)];
        const size_t lines = firsts.back();
        Reserve(lines);
        RunParallelParts(parts, [&](int Part) {
            TEntry* entry = Slots + firsts[size_t(Part)];
            TEntry* const last = Slots + firsts[size_t(Part) + 1];
            ForEachLine(
                starts[size_t(Part)], starts[size_t(Part) + 1], end, [&](std::string_view Line) {
                    TARVO_ASSERT(entry < last);
                    *entry++ =
                        TEntry{uint32_t(Line.data() - begin), uint32_t(Line.size()), nullptr};
                });
            TARVO_ASSERT(entry == last);
        });
        GapStart = GapEnd = Capacity;
        LoadedLines = lines;
        return true;
    }

    void Put(size_t Index, const std::string& S) {
        TEntry& e = At(Index);
        if (IsOwned(e))
            *Owned[e.Start] = S;
        else
            GiveOwn(e, S);
    }

    std::string& Own(size_t Index) {
        TEntry& e = At(Index);
        if (!IsOwned(e))
            GiveOwn(e, Line(Index)); // copied before the block may go
        return *Owned[e.Start];
    }

    void Delete(size_t Index) {
        MoveGap(Index);
        Release(Slots[GapEnd]);
        ++GapEnd;
    }

    // Whether loaded line After stands right behind loaded line Before in the loaded text.
    // The lines of the loaded text keep its order whatever comes or goes around them, and
    // between two neighbours of the text stands one break of one or two bytes. A line
    // deleted between them leaves its own break there too, and its bytes unless it was
    // empty, so a distance of at most two bytes holds nothing but line breaks.
    static bool Follows(const TEntry& Before, const TEntry& After) {
        if (IsOwned(After))
            return false;
        const uint64_t end = uint64_t(Before.Start) + Before.Length;
        return After.Start > end && After.Start - end <= 2;
    }

    // The run of loaded lines from Index on (Forward) or back from Index; its limits are
    // checked on the span of bytes it would reach. The walk goes over the slots themselves,
    // stepping over the gap, since a run may be long.
    TLoadedRun Run(size_t Index, size_t MaxLines, size_t MaxBytes, bool Forward) const {
        TLoadedRun run;
        const size_t at = Physical(Index);
        if (IsOwned(Slots[at]) || Slots[at].Length > MaxBytes || MaxLines == 0)
            return run;
        size_t first = at, last = at, lines = 1;
        if (Forward) {
            const uint64_t start = Slots[at].Start;
            for (; lines < MaxLines; ++lines) {
                const size_t next = last + 1 == GapStart ? GapEnd : last + 1;
                if (next >= Capacity || !Follows(Slots[last], Slots[next]) ||
                    uint64_t(Slots[next].Start) + Slots[next].Length - start > MaxBytes)
                    break;
                last = next;
            }
        } else {
            const uint64_t end = uint64_t(Slots[at].Start) + Slots[at].Length;
            for (; lines < MaxLines; ++lines) {
                if (first == 0 || (first == GapEnd && GapStart == 0))
                    break;
                const size_t previous = first == GapEnd ? GapStart - 1 : first - 1;
                if (!Follows(Slots[previous], Slots[first]) ||
                    end - Slots[previous].Start > MaxBytes)
                    break;
                first = previous;
            }
        }
        const size_t firstIndex = Forward ? Index : Index + 1 - lines;
        run.First = int(firstIndex);
        run.Count = int(lines);
        const uint32_t from = Slots[first].Start;
        run.Text = std::string_view(Loaded.Data() + from,
                                    size_t(Slots[last].Start) + Slots[last].Length - from);
        return run;
    }

    // The last line of Run that starts at or before Offset of its text. The search gallops
    // on from line From, where the caller expects the line to be near, then halves.
    int RunLine(const TLoadedRun& Run, size_t Offset, int From) const {
        const uint64_t base = At(size_t(Run.First)).Start;
        const size_t end = size_t(Run.First) + size_t(Run.Count);
        auto startsBy = [&](size_t Line) { return At(Line).Start - base <= Offset; };
        size_t low = size_t(Run.First);
        if (From > Run.First && size_t(From) < end && startsBy(size_t(From)))
            low = size_t(From);
        size_t step = 1;
        while (step < end - low && startsBy(low + step)) {
            low += step;
            step *= 2;
        }
        size_t high = std::min(low + step, end);
        while (high - low > 1) {
            size_t middle = low + (high - low) / 2;
            if (startsBy(middle))
                low = middle;
            else
                high = middle;
        }
        return int(low);
    }

    // After a load: the slots it grew and did not fill go back.
    void Trim() {
        if (GapSize() > 0)
            Reserve(Count());
    }

    void Clear() {
        std::free(Slots);
        Slots = nullptr;
        Capacity = GapStart = GapEnd = 0;
        Loaded.Clear();
        LoadedLines = 0;
        std::vector<std::unique_ptr<std::string>>().swap(Owned);
        std::vector<uint32_t>().swap(FreeOwned);
    }
};

// ---- TStringList ----

TStringList::TStringList() : FStorage(new TStorage) {}

TStringList::~TStringList() {
    delete FStorage;
}

int TStringList::Count() const {
    return int(FStorage->Count());
}

std::string_view TStringList::LineView(int Index) const {
    if (!FStorage->Has(Index))
        Error(Index);
    return FStorage->Line(size_t(Index));
}

const std::string& TStringList::Ref(int Index) const {
    if (!FStorage->Has(Index))
        Error(Index);
    // Giving a loaded line its own string changes how it is held, not what it holds.
    return FStorage->Own(size_t(Index));
}

TStringList::TLoadedRun TStringList::LoadedRun(int Index, int MaxLines, size_t MaxBytes) const {
    if (!FStorage->Has(Index))
        Error(Index);
    return FStorage->Run(size_t(Index), size_t(std::max(MaxLines, 0)), MaxBytes, true);
}

TStringList::TLoadedRun TStringList::LoadedRunBefore(int Index, int MaxLines,
                                                     size_t MaxBytes) const {
    if (!FStorage->Has(Index))
        Error(Index);
    return FStorage->Run(size_t(Index), size_t(std::max(MaxLines, 0)), MaxBytes, false);
}

int TStringList::LoadedRunLine(const TLoadedRun& Run, size_t Offset, int From) const {
    if (Run.Count <= 0 || !FStorage->Has(Run.First) || !FStorage->Has(Run.First + Run.Count - 1))
        Error(Run.First);
    return FStorage->RunLine(Run, Offset, From);
}

std::string TStringList::Get(int Index) const {
    return std::string(LineView(Index));
}

std::string TStringList::GetTextStr() const {
    size_t n = FStorage->Count();
    size_t total = 0;
    for (size_t i = 0; i < n; ++i)
        total += FStorage->Line(i).size() + 2;
    // Written into a buffer of the final size: a document can be large.
    std::string result(total, '\0');
    char* out = result.data();
    for (size_t i = 0; i < n; ++i) {
        std::string_view line = FStorage->Line(i);
        std::memcpy(out, line.data(), line.size());
        out += line.size();
        *out++ = '\r';
        *out++ = '\n';
    }
    return result;
}

void TStringList::SetTextStr(const std::string& Value) {
    // A copy first: Value may be one of the lines that the new text replaces.
    SetTextBlock(TTextBlock(std::string_view(Value.data(), size_t(TextEnd(Value) - Value.data()))));
}

void TStringList::LoadFromStream(TStream* Stream) {
    BeginUpdate();
    TryFinally([&] { SetTextBlock(Stream->ReadBlock()); }, [&] { EndUpdate(); });
}

void TStringList::SetTextBlock(TTextBlock Text) {
    BeginUpdate();
    TryFinally(
        [&] {
            Clear();
            // The storage holds one loaded text at a time; Clear let the last one go.
            TARVO_ASSERT(FStorage->LoadedLines == 0);
            // The text ends at its first byte 0; the bytes after it are given back.
            Text.Resize(size_t(TextEnd(Text.View()) - Text.Data()));
            if (Text.Size() == 0)
                return;
            FStorage->Loaded = std::move(Text);
            const char* begin = FStorage->Loaded.Data();
            TryFinally(
                [&] {
                    // Without a listener for each line, a large text is split in parts.
                    if (!HearsTextLineAdded() && FStorage->AppendLoadedInParts())
                        return;
                    const char* end = begin + FStorage->Loaded.Size();
                    ForEachLine(begin, end, end, [&](std::string_view Line) {
                        FStorage->AppendLoaded(Line);
                        TextLineAdded();
                    });
                },
                [&] { FStorage->Trim(); });
        },
        [&] { EndUpdate(); });
}

void TStringList::TextLineAdded() {}

bool TStringList::HearsTextLineAdded() const {
    return false;
}

void TStringList::Put(int Index, const std::string& S) {
    if (!FStorage->Has(Index))
        Error(Index);
    Changing();
    FStorage->Put(size_t(Index), S);
    Changed();
}

void TStringList::ChangeLine(int Index, const std::function<void(std::string&)>& Change) {
    if (!FStorage->Has(Index))
        Error(Index);
    Changing();
    Change(FStorage->Own(size_t(Index)));
    Changed();
}

void* TStringList::GetObject(int Index) const {
    if (!FStorage->Has(Index))
        Error(Index);
    return FStorage->At(size_t(Index)).Object;
}

void TStringList::PutObject(int Index, void* AObject) {
    if (!FStorage->Has(Index))
        Error(Index);
    Changing();
    FStorage->At(size_t(Index)).Object = AObject;
    Changed();
}

size_t TStringList::MaxLineLength() const {
    const TStorage& s = *FStorage;
    auto measure = [&](size_t From, size_t To) {
        size_t longest = 0;
        for (size_t i = From; i < To; ++i) {
            const TStorage::TEntry& e = s.Slots[i];
            longest = std::max<size_t>(longest, TStorage::IsOwned(e) ? s.Owned[e.Start]->size()
                                                                     : size_t(e.Length));
        }
        return longest;
    };
    // The slots in parts side by side, each part those on both sides of the gap.
    const int parts = ParallelPartsFor(s.Capacity, MeasureLinesPerPart);
    std::vector<size_t> longest(size_t(parts), 0);
    RunParallelParts(parts, [&](int Part) {
        const size_t from = s.Capacity * size_t(Part) / size_t(parts);
        const size_t to = s.Capacity * size_t(Part + 1) / size_t(parts);
        longest[size_t(Part)] = std::max(measure(from, std::min(to, s.GapStart)),
                                         measure(std::max(from, s.GapEnd), to));
    });
    return *std::max_element(longest.begin(), longest.end());
}

void TStringList::PutObjects(int First, void* const* Objects, int Count) {
    if (Count <= 0)
        return;
    if (!FStorage->Has(First) || !FStorage->Has(First + Count - 1))
        Error(First < 0 || !FStorage->Has(First) ? First : First + Count - 1);
    for (int i = 0; i < Count; ++i)
        FStorage->At(size_t(First + i)).Object = Objects[i];
}

int TStringList::Add(const std::string& S) {
    int result = Count();
    Changing();
    FStorage->Insert(size_t(result), S);
    Changed();
    return result;
}

void TStringList::Insert(int Index, const std::string& S) {
    if (Index < 0 || Index > Count())
        Error(Index);
    Changing();
    FStorage->Insert(size_t(Index), S);
    Changed();
}

void TStringList::Delete(int Index) {
    if (!FStorage->Has(Index))
        Error(Index);
    Changing();
    FStorage->Delete(size_t(Index));
    Changed();
}

void TStringList::Clear() {
    bool hadLines = Count() != 0;
    if (hadLines)
        Changing();
    FStorage->Clear();
    if (hadLines)
        Changed();
}

void TStringList::SetCapacity(int Value) {
    if (Value > 0 && size_t(Value) > FStorage->Capacity)
        FStorage->Reserve(size_t(Value));
}

void TStringList::SetUpdateState(bool Updating) {
    if (Updating)
        OnChanging(this);
    else
        OnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0)
        OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0)
        OnChange(this);
}

void TStringList::Error(int Index) const {
    throw EStringListError(Format("List index out of bounds (%d)", Index));
}
