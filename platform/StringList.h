// String lists: an abstract list of 8-bit lines with one pointer-sized object per line,
// update counting with changing/changed events, and a concrete list.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Classes.h"
#include "platform/Streams.h"
#include "platform/TextBlock.h"

class TStrings : public TPersistent {
public:
    std::string ClassName() const override { return "TStrings"; }

    virtual int Count() const = 0;
    virtual std::string Get(int Index) const = 0;
    virtual void Put(int Index, const std::string& S);
    virtual void* GetObject(int Index) const;
    virtual void PutObject(int Index, void* AObject);

    std::string Strings(int Index) const { return Get(Index); }
    void SetStrings(int Index, const std::string& S) { Put(Index, S); }
    void* Objects(int Index) const { return GetObject(Index); }
    void SetObjects(int Index, void* AObject) { PutObject(Index, AObject); }

    virtual int Add(const std::string& S);
    int AddObject(const std::string& S, void* AObject);
    virtual void AddStrings(TStrings* Strings);
    virtual void Insert(int Index, const std::string& S) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;
    int IndexOf(const std::string& S) const;
    // A hint that the list is about to hold Value lines; the base ignores it.
    virtual void SetCapacity(int Value);

    void Assign(TPersistent* Source) override;

    // Every line followed by CR LF.
    virtual std::string GetTextStr() const;
    // Splits at CR, LF, CR LF (LF CR is two breaks); a byte 0 ends the text.
    virtual void SetTextStr(const std::string& Value);
    std::string Text() const { return GetTextStr(); }
    void SetText(const std::string& Value) { SetTextStr(Value); }

    virtual void LoadFromFile(const std::string& FileName);
    virtual void LoadFromStream(TStream* Stream);
    virtual void SaveToFile(const std::string& FileName);
    virtual void SaveToStream(TStream* Stream);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

protected:
    // Called with true when the update count leaves 0 and false when it returns to 0.
    virtual void SetUpdateState(bool Updating);

private:
    int FUpdateCount = 0;
};

class TStringList : public TStrings {
public:
    TStringList();
    ~TStringList() override;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;
    std::string ClassName() const override { return "TStringList"; }

    int Count() const override;
    std::string Get(int Index) const override;
    void Put(int Index, const std::string& S) override;
    // Changes line Index where it is held, so that a small change of a long line costs what
    // the change does, not a copy of the line. A line still read from the loaded text gets a
    // string of its own first.
    virtual void ChangeLine(int Index, const std::function<void(std::string&)>& Change);
    void* GetObject(int Index) const override;
    void PutObject(int Index, void* AObject) override;
    int Add(const std::string& S) override;
    void Insert(int Index, const std::string& S) override;
    void Delete(int Index) override;
    void Clear() override;
    void SetCapacity(int Value) override;
    std::string GetTextStr() const override;
    void SetTextStr(const std::string& Value) override;
    void LoadFromStream(TStream* Stream) override;

    // Replaces the lines with those of Text, split as SetTextStr splits, and keeps Text: each
    // line is read from it where it stands until the line changes, so a large text costs no
    // memory per line beyond its entry. SetTextStr and LoadFromStream come here.
    virtual void SetTextBlock(TTextBlock Text);

    // Sets the objects of lines First .. First + Count - 1 from Objects, with no change
    // notification: values kept beside the lines, such as highlighter states, are no change
    // of the text.
    void PutObjects(int First, void* const* Objects, int Count);

    // The length of the longest line; 0 without lines.
    size_t MaxLineLength() const;

    // A line's bytes without a copy, valid until the list changes.
    std::string_view LineView(int Index) const;
    // A line as a string without a copy, valid until the list changes. A line still read
    // from the text it was loaded with gets a string of its own first, so LineView is the
    // way to read many lines.
    const std::string& Ref(int Index) const;

    // Lines that are still read from the text the list was loaded with and stand one after
    // another there, nothing but line breaks between them: lines First .. First + Count - 1,
    // whose bytes (breaks included) Text holds from the first one's start to the last one's
    // end. Count is 0 when there is no such line.
    struct TLoadedRun {
        int First = 0;
        int Count = 0;
        std::string_view Text;
    };
    // The run that starts at line Index, of at most MaxLines lines and MaxBytes bytes (the
    // first line alone may not exceed them either).
    TLoadedRun LoadedRun(int Index, int MaxLines, size_t MaxBytes) const;
    // The run that ends at line Index, under the same limits.
    TLoadedRun LoadedRunBefore(int Index, int MaxLines, size_t MaxBytes) const;
    // The line of Run that holds byte Offset of its text; a line break counts with the line
    // it ends. It is looked for first near line From, where the caller expects it.
    int LoadedRunLine(const TLoadedRun& Run, size_t Offset, int From = 0) const;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool Updating) override;
    // Fire OnChanging / OnChange unless an update is open.
    virtual void Changing();
    virtual void Changed();
    // Raises EStringListError naming the index.
    [[noreturn]] void Error(int Index) const;
    // SetTextBlock calls this after it has appended each line; here it does nothing.
    virtual void TextLineAdded();
    // Whether TextLineAdded does anything; without it a large text is split in parts on a
    // few threads.
    virtual bool HearsTextLineAdded() const;

private:
    struct TStorage;
    TStorage* FStorage;
};
