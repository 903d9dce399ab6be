// The undo and redo history: records of positions and text, with a capacity.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/kxReplacedLines.h"
#include "platform/Classes.h"

class TkxCustomEdit;

enum TSelectionMode : uint8_t { smNormal, smColumn, smLine };

enum TUndoReason : uint8_t {
    urInsert,
    urPaste,
    urDragInsert,
    urDeleteForward,
    urDelete,
    urSelDelete,
    urDragDelete,
    urLineBreak,
    urIndent,
    urUnindent,
    // Every match of a Replace All, as one step; the record's TReplacedLines hold them.
    urReplaceAll,
    urNone
};

// One line of a TLineImage: its whole text, or, for a change inside one line, only the bytes
// the replay may get wrong. Such a window is the line as the first Lo bytes that the replay
// leaves, then Text, then the MiddleLength bytes that stand before the blanks that end the
// line after the replay, then Blanks (all the bytes up to ' ' that end the line). The replay
// changes nothing before Lo and moves the middle as a whole, so a change of a long line is
// recorded in about the bytes it touched.
struct TImageLine {
    // 1-based.
    int Line = 0;
    std::string Text;
    bool Windowed = false;
    size_t Lo = 0;
    size_t MiddleLength = 0;
    std::string Blanks;
};

// The exact text of lines that replaying a record must leave, for what positions and text
// alone cannot bring back: blanks that editing trimmed from line ends, spaces it padded a line
// with, tabs it turned into spaces. It describes lines First .. First + Count - 1 (1-based)
// of a text of TextLines lines, and holds all of them, or only the first and the last where
// the replay gives back the lines between exactly (normal mode).
struct TLineImage {
    int TextLines = 0;
    int First = 0;
    int Count = 0;
    std::vector<TImageLine> Lines;
};

struct TUndoItem {
    // Own copy of the text given to PushChange; empty when none was given.
    std::string SavedText;
    bool HasText = false;
    TUndoReason Reason = urNone;
    TPoint StartPos;
    TPoint EndPos;
    TSelectionMode SelMode = smNormal;
    // The lines as the replay must leave them; nullptr for a record that has none.
    std::unique_ptr<TLineImage> Image;
    // What a Replace All changed (urReplaceAll only).
    std::unique_ptr<TReplacedLines> Replacement;
    // The deletion of whole lines that ended the text left an empty last line in their place
    // for the text that went in at once; every replay of the deletion leaves it too, as what
    // comes after counts that line.
    bool HeldPlace = false;
};

class TUndoList : public TObject {
public:
    explicit TUndoList(TkxCustomEdit* AOwner);
    ~TUndoList() override;
    std::string ClassName() const override { return "TUndoList"; }

    // Text may be nullptr (no text); Image may be nullptr (none).
    void PushChange(TUndoReason Reason, TPoint StartPos, TPoint EndPos, const char* Text,
                    TSelectionMode SelMode, std::unique_ptr<TLineImage> Image = nullptr);
    // One urReplaceAll record: Start and End are the first and the last position it changed.
    void PushReplaceAll(TPoint StartPos, TPoint EndPos,
                        std::unique_ptr<TReplacedLines> Replacement);
    // Returns urNone and leaves the out values alone when the list is empty. Text receives
    // the record's text (empty when it had none); HasText tells which; Image its lines;
    // Replacement what a Replace All changed.
    TUndoReason PopChange(TPoint& StartPos, TPoint& EndPos, TSelectionMode& SelMode,
                          std::string& Text, bool* HasText = nullptr,
                          std::unique_ptr<TLineImage>* Image = nullptr,
                          std::unique_ptr<TReplacedLines>* Replacement = nullptr);
    TUndoReason PeekReason() const;
    // The newest record is a deletion that left an empty last line in place of its lines.
    void MarkNewestHeldPlace() {
        if (!FItems.empty())
            FItems.back()->HeldPlace = true;
    }
    void DeleteChange(int Index);
    void Clear();
    int Count() const { return int(FItems.size()); }
    const TUndoItem& Items(int Index) const { return *FItems.at(size_t(Index)); }

    int GetMaxCount() const { return FMaxCount; }
    void SetMaxCount(int Value);
    void Lock() { FLocked = true; }
    void Unlock() { FLocked = false; }
    bool Locked() const { return FLocked; }
    bool Complete() const { return FComplete; }
    void SetComplete(bool Value) { FComplete = Value; }

private:
    // Makes room for the record and appends it; the owner hears of it.
    void Append(std::unique_ptr<TUndoItem> Item);

    std::vector<std::unique_ptr<TUndoItem>> FItems;
    int FMaxCount = 10;
    TkxCustomEdit* FOwner;
    bool FLocked = false;
    bool FComplete = true;
};
