#include "editor/kxEditList.h"

TkxEditList::TkxEditList() = default;

// Each change below runs inside one update, so that it and its notification make a single
// changing/changed pair.
template <typename TBody> void TkxEditList::Bracketed(TBody&& Body) {
    BeginUpdate();
    TryFinally(Body, [&] { EndUpdate(); });
}

int TkxEditList::Add(const std::string& S) {
    int result = 0;
    Bracketed([&] {
        result = TStringList::Add(S);
        OnLineAdded(this);
    });
    return result;
}

void TkxEditList::AddStrings(TStrings* Strings) {
    Bracketed([&] {
        int n = Strings->Count();
        SetCapacity(Count() + n);
        // The base Add: the lines arrive without objects and without a notification each.
        for (int i = 0; i < n; ++i)
            TStringList::Add(Strings->Get(i));
        OnRescanAll(this);
    });
}

void TkxEditList::Assign(TPersistent* Source) {
    BeginLoad();
    TryFinally([&] { TStringList::Assign(Source); }, [&] { EndLoad(); });
}

void TkxEditList::Clear() {
    OnListCleared(this);
    TStringList::Clear();
    if (FLoadDepth == 0 && Count() == 0)
        Add("");
}

void TkxEditList::Delete(int Index) {
    Bracketed([&] {
        // The last line stays, emptied, so that its stored range survives.
        if (Index == 0 && Count() == 1)
            TStringList::Put(0, "");
        else
            TStringList::Delete(Index);
        OnLineDeleted(Index);
    });
}

void TkxEditList::Insert(int Index, const std::string& S) {
    Bracketed([&] {
        TStringList::Insert(Index, S);
        OnLineInserted(Index);
    });
}

template <typename TBody> void TkxEditList::Loading(TBody&& Load) {
    BeginLoad();
    BeginUpdate();
    TryFinally(
        [&] {
            if (!OnRescanAll) {
                Load();
                return;
            }
            // One rescan of all lines replaces a notification per loaded line.
            TNotifyEvent lineAdded = OnLineAdded;
            OnLineAdded = nullptr;
            TryFinally(
                [&] {
                    Load();
                    OnRescanAll(this);
                },
                [&] { OnLineAdded = lineAdded; });
        },
        [&] { TryFinally([&] { EndLoad(); }, [&] { EndUpdate(); }); });
}

void TkxEditList::LoadFromStream(TStream* Stream) {
    Loading([&] { TStringList::LoadFromStream(Stream); });
}

void TkxEditList::LoadTextBlock(TTextBlock Text) {
    Loading([&] { SetTextBlock(std::move(Text)); });
}

void TkxEditList::Put(int Index, const std::string& S) {
    Bracketed([&] {
        TStringList::Put(Index, S);
        OnLineChanged(Index);
    });
}

void TkxEditList::ChangeLine(int Index, const std::function<void(std::string&)>& Change) {
    Bracketed([&] {
        TStringList::ChangeLine(Index, Change);
        OnLineChanged(Index);
    });
}

void TkxEditList::SetTextBlock(TTextBlock Text) {
    Bracketed([&] {
        TStringList::SetTextBlock(std::move(Text));
        OnTextReplaced(this);
    });
}

// Each line of a new text is announced as an Add would announce it; the update that the
// whole replacement runs in makes it no changing/changed pair of its own.
void TkxEditList::TextLineAdded() {
    OnLineAdded(this);
}

void TkxEditList::BeginLoad() {
    ++FLoadDepth;
}

void TkxEditList::EndLoad() {
    if (FLoadDepth == 0)
        return;
    --FLoadDepth;
    if (FLoadDepth == 0 && Count() == 0)
        Add("");
}
