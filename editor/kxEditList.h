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

private:
    template <typename TBody> void Bracketed(TBody&& Body);

    int FLoadDepth = 0;
};
