#include "platform/StringList.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Where the text ends: at its first byte 0, or at its end.
const char* TextEnd(const std::string& Value) {
    const void* zero = std::memchr(Value.data(), 0, Value.size());
    return zero ? static_cast<const char*>(zero) : Value.data() + Value.size();
}

// A close estimate of the line count, so that splitting reserves once.
int EstimateLines(const char* Begin, const char* End) {
    auto breaks = std::count(Begin, End, '\n');
    if (breaks == 0)
        breaks = std::count(Begin, End, '\r');
    return int(breaks + 1);
}

// Cuts text into lines at CR, LF or CR LF. The next CR and the next LF are each searched
// once with memchr and remembered, so the scan stays linear for any mix of breaks.
class TLineScanner {
public:
    TLineScanner(const char* Begin, const char* End)
        : FPos(Begin), FEnd(End), FNextCR(Find(Begin, '\r')), FNextLF(Find(Begin, '\n')) {}

    bool Next(std::string& Line) {
        if (FPos >= FEnd)
            return false;
        if (FNextCR < FPos)
            FNextCR = Find(FPos, '\r');
        if (FNextLF < FPos)
            FNextLF = Find(FPos, '\n');
        const char* stop = std::min(FNextCR, FNextLF);
        Line.assign(FPos, size_t(stop - FPos));
        FPos = stop;
        if (FPos < FEnd && *FPos == '\r')
            ++FPos;
        if (FPos < FEnd && *FPos == '\n')
            ++FPos;
        return true;
    }

private:
    const char* Find(const char* From, char C) const {
        const void* hit = std::memchr(From, C, size_t(FEnd - From));
        return hit ? static_cast<const char*>(hit) : FEnd;
    }

    const char* FPos;
    const char* FEnd;
    const char* FNextCR;
    const char* FNextLF;
};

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
            TLineScanner scanner(p, end);
            std::string line; // one buffer reused for every line
            while (scanner.Next(line))
                Add(line);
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

// A gap buffer of entries: edits near the caret move only the entries between the gap and
// the edit, and a line's bytes never move once stored. Slots inside the gap hold empty
// strings without heap storage.
struct TStringList::TStorage {
    struct TEntry {
        std::string Text;
        void* Object = nullptr;
    };

    std::vector<TEntry> Slots;
    size_t GapStart = 0;
    size_t GapEnd = 0;

    size_t GapSize() const { return GapEnd - GapStart; }
    size_t Count() const { return Slots.size() - GapSize(); }
    size_t Physical(size_t Index) const { return Index < GapStart ? Index : Index + GapSize(); }
    TEntry& At(size_t Index) { return Slots[Physical(Index)]; }
    const TEntry& At(size_t Index) const { return Slots[Physical(Index)]; }

    void MoveGap(size_t Index) {
        if (GapSize() == 0) { // nothing to move, and a self-move would empty the entry
            GapStart = GapEnd = Index;
            return;
        }
        while (GapStart > Index) { // entries before the gap go behind it
            --GapStart;
            --GapEnd;
            Slots[GapEnd] = std::move(Slots[GapStart]);
        }
        while (GapStart < Index) { // entries after the gap come before it
            Slots[GapStart] = std::move(Slots[GapEnd]);
            ++GapStart;
            ++GapEnd;
        }
    }

    // Makes room for at least Wanted entries, keeping the gap where it is. Inserts grow the
    // slots by an eighth: still amortised constant, and the first line typed into a freshly
    // loaded million-line file does not double the list's memory.
    void Grow(size_t Wanted) {
        if (Wanted <= Slots.size())
            return;
        std::vector<TEntry> slots(Wanted);
        size_t tail = Slots.size() - GapEnd;
        std::move(Slots.begin(), Slots.begin() + GapStart, slots.begin());
        std::move(Slots.begin() + GapEnd, Slots.end(), slots.end() - tail);
        GapEnd = Wanted - tail;
        Slots.swap(slots);
    }

    bool Holds(const std::string& S) const {
        std::less_equal<const void*> le;
        return !Slots.empty() && le(&Slots.front(), &S) && le(&S, &Slots.back());
    }

    void Insert(size_t Index, const std::string& S) {
        // Growing or moving the gap moves the entries: a line of this list is copied first.
        if (Holds(S)) {
            std::string copy = S;
            Insert(Index, copy);
            return;
        }
        if (GapSize() == 0)
            Grow(Slots.size() + std::max<size_t>(64, Slots.size() / 8));
        MoveGap(Index);
        TEntry& e = Slots[GapStart];
        e.Text = S;
        e.Object = nullptr;
        ++GapStart;
    }

    void Delete(size_t Index) {
        MoveGap(Index);
        TEntry& e = Slots[GapEnd];
        std::string().swap(e.Text); // give its bytes back now
        e.Object = nullptr;
        ++GapEnd;
    }

    void Clear() {
        std::vector<TEntry>().swap(Slots);
        GapStart = GapEnd = 0;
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

const std::string& TStringList::Ref(int Index) const {
    if (Index < 0 || Index >= Count())
        Error(Index);
    return FStorage->At(size_t(Index)).Text;
}

std::string TStringList::Get(int Index) const {
    return Ref(Index);
}

std::string TStringList::GetTextStr() const {
    size_t n = FStorage->Count();
    size_t total = 0;
    for (size_t i = 0; i < n; ++i)
        total += FStorage->At(i).Text.size() + 2;
    std::string result;
    result.reserve(total);
    for (size_t i = 0; i < n; ++i) {
        result += FStorage->At(i).Text;
        result += "\r\n";
    }
    return result;
}

void TStringList::Put(int Index, const std::string& S) {
    if (Index < 0 || Index >= Count())
        Error(Index);
    Changing();
    FStorage->At(size_t(Index)).Text = S;
    Changed();
}

void* TStringList::GetObject(int Index) const {
    if (Index < 0 || Index >= Count())
        Error(Index);
    return FStorage->At(size_t(Index)).Object;
}

void TStringList::PutObject(int Index, void* AObject) {
    if (Index < 0 || Index >= Count())
        Error(Index);
    Changing();
    FStorage->At(size_t(Index)).Object = AObject;
    Changed();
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
    if (Index < 0 || Index >= Count())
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
    if (Value > 0)
        FStorage->Grow(size_t(Value));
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
