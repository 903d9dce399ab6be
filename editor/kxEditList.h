// The editor's line list: a string list whose every line carries the highlighter range at
// its start, with change notifications and bulk loads. Outside a bulk load it always holds
// at least one line.
#pragma once

#include "platform/StringList.h"

using TIndexEvent = TMethod<int>;

class TkxEditList : public TStringList {
public:
    TkxEditList();
    std::string ClassName() const override { return "TkxEditList"; }

    int Add(const std::string& S) override;
    void AddStrings(TStrings* Strings) override;
    void Assign(TPersistent* Source) override;
    void Clear() override;
    void Delete(int Index) override;
    void Insert(int Index, const std::string& S) override;
    void LoadFromStream(TStream* Stream) override;
    void Put(int Index, const std::string& S) override;
    void ChangeLine(int Index, const std::function<void(std::string&)>& Change) override;
    // Writing Text and loading come here.
    void SetTextBlock(TTextBlock Text) override;
    // Text as the lines, loaded as LoadFromStream loads a stream's: with OnRescanAll
    // assigned, one rescan after the lines in place of an OnLineAdded for each.
    void LoadTextBlock(TTextBlock Text);

    void BeginLoad();
    void EndLoad();
    int LoadDepth() const { return FLoadDepth; }

    TNotifyEvent OnLineAdded;
    TNotifyEvent OnListCleared;
    TIndexEvent OnLineDeleted;
    TIndexEvent OnLineInserted;
    TNotifyEvent OnTextReplaced;
    TIndexEvent OnLineChanged;
    TNotifyEvent OnRescanAll;

protected:
    void TextLineAdded() override;
    bool HearsTextLineAdded() const override { return bool(OnLineAdded); }

private:
    template <typename TBody> void Bracketed(TBody&& Body);
    // Runs Load inside a bulk load and an update, with one rescan after it.
    template <typename TBody> void Loading(TBody&& Load);

    int FLoadDepth = 0;
};
