#include "support/StepChanges.h"

#include <algorithm>
#include <cstring>

#include "platform/Clipbrd.h"

namespace {

using L = TLineChange;

bool Before(TPoint A, TPoint B) {
    return A.Y < B.Y || (A.Y == B.Y && A.X < B.X);
}

std::string LineText(const TkxCustomEdit& Edit, int Line) {
    return Line >= 1 && Line <= Edit.LineCount() ? Edit.Lines()->Get(Line - 1) : std::string();
}

// A column block's deletion leaves the caret on the line of the selection's active end,
// where the text that replaces it goes in.
std::vector<L> SelectionReplaced(const TkxCustomEdit& Edit, const char* Text) {
    return ReplacementChanges(Edit, Edit.SelectionActive().Y, smNormal, Text);
}

// Typing: over the selection, or into the caret line; a composed string with line breaks
// breaks the caret line as pasted text does.
std::vector<L> Typed(const TkxCustomEdit& Edit, const char* Text) {
    if (Edit.HasSelection())
        return SelectionReplaced(Edit, Text);
    if (std::strpbrk(Text, "\r\n"))
        return ReplacementChanges(Edit, Edit.CaretY(), smNormal, Text);
    return {{L::lcChanged, Edit.CaretY(), Edit.CaretY()}};
}

std::vector<L> Joined(std::vector<L> First, const std::vector<L>& Then) {
    First.insert(First.end(), Then.begin(), Then.end());
    return First;
}

// A line break made at (X, Y): the new line comes in below the caret's new line, or at the
// caret line for ecInsertLine, which leaves the caret where it is; where the caret stands on
// the line's text, that text moves down or splits.
std::vector<L> LineBreakAt(const TkxCustomEdit& Edit, int X, int Y, bool MoveCaret) {
    std::vector<L> changes;
    std::string line = LineText(Edit, Y);
    if (!line.empty() && size_t(X) <= line.size())
        changes.push_back({L::lcChanged, Y, Y});
    changes.push_back({L::lcInserted, MoveCaret ? Y + 1 : Y, 1});
    return changes;
}

std::vector<L> LineBreak(const TkxCustomEdit& Edit, bool MoveCaret) {
    if (!Edit.HasSelection())
        return LineBreakAt(Edit, Edit.CaretX(), Edit.CaretY(), MoveCaret);
    // The selection goes first; the line break is made where that leaves the caret, on a
    // line whose text the deletion changed or brought up from below, and may move down.
    std::vector<L> changes = SelectionReplaced(Edit, nullptr);
    int y =
        Edit.GetSelectionMode() == smColumn ? Edit.SelectionActive().Y : Edit.SelectionStart().Y;
    changes.push_back({L::lcChanged, y, y});
    changes.push_back({L::lcInserted, MoveCaret ? y + 1 : y, 1});
    return changes;
}

std::vector<L> DeleteLastChar(const TkxCustomEdit& Edit) {
    if (Edit.HasSelection())
        return SelectionReplaced(Edit, nullptr);
    int x = Edit.CaretX();
    int y = Edit.CaretY();
    // Past the line's end only the caret moves; in column 1 the line joins the one above.
    if (x > int(LineText(Edit, y).size()) + 1)
        return {};
    if (x == 1)
        return y > 1 ? std::vector<L>{{L::lcLineRemoved, y, 0}} : std::vector<L>{};
    return {{L::lcChanged, y, y}};
}

std::vector<L> DeleteChar(const TkxCustomEdit& Edit) {
    if (Edit.HasSelection())
        return SelectionReplaced(Edit, nullptr);
    int y = Edit.CaretY();
    if (Edit.CaretX() <= int(LineText(Edit, y).size()))
        return {{L::lcChanged, y, y}};
    if (y < Edit.LineCount())
        return {{L::lcJoinedBelow, y, 0}};
    return {};
}

// A run of normal text from one position to another, which may lie on other lines.
std::vector<L> RunDeleted(TPoint From, TPoint To) {
    if (From == To)
        return {};
    return {{L::lcNormalBlockRemoved, std::min(From.Y, To.Y), std::max(From.Y, To.Y)}};
}

std::vector<L> DeleteLine(const TkxCustomEdit& Edit) {
    if (Edit.LineCount() == 1)
        return LineText(Edit, 1).empty() ? std::vector<L>{} : std::vector<L>{{L::lcChanged, 1, 1}};
    return {{L::lcLineRemoved, Edit.CaretY(), 0}};
}

// What the private block holds, read as the paste reads it.
bool ReadBlock(IClipboard& Clipboard, TSelectionMode& Mode, std::string& Text) {
    unsigned format = RegisterClipboardFormat("kxEdit Control Block Type");
    if (!Clipboard.HasFormat(format))
        return false;
    std::string bytes;
    Clipboard.Open();
    Clipboard.GetData(format, bytes);
    Clipboard.Close();
    Mode = smNormal;
    if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) <= smLine)
        Mode = TSelectionMode(bytes[0]);
    Text = bytes.empty() ? std::string() : bytes.substr(1);
    Text.resize(std::min(Text.find('\0'), Text.size()));
    return true;
}

// Whole lines, the last one of a block too, go in as lines ended by a line break.
std::string WholeLines(std::string Text) {
    if (!Text.empty() && Text.back() != '\n' && Text.back() != '\r')
        Text += "\r\n";
    return Text;
}

// A paste deletes the selection and puts the text in where it began (a column block's top
// left corner too), in the block's mode, or as normal text from another program.
std::vector<L> Paste(const TkxCustomEdit& Edit) {
    IClipboard& clipboard = *Clipboard();
    TSelectionMode mode = smNormal;
    std::string text;
    if (ReadBlock(clipboard, mode, text)) {
        if (text.empty())
            return {};
        if (mode == smLine)
            text = WholeLines(text);
    } else if (clipboard.HasFormat(CF_TEXT)) {
        text = clipboard.GetAsText();
    } else {
        return {};
    }
    return ReplacementChanges(Edit.SelectionStart(), Edit.SelectionEnd(), Edit.GetSelectionMode(),
                              Edit.CaretY(), Edit.SelectionStart().Y, mode, text.c_str());
}

// The line count after Changes, for the record replayed next in the same step.
int CountAfter(int Count, const std::vector<L>& Changes) {
    for (const L& c : Changes) {
        switch (c.Kind) {
        case L::lcChanged:
            break;
        case L::lcInserted:
            Count += c.Last;
            break;
        case L::lcNormalBlockRemoved:
            Count -= c.Last - c.First;
            break;
        case L::lcLinesRemoved:
            // Whole lines go whole; a text of no line keeps one.
            Count = std::max(Count - (c.Last - c.First + 1), 1);
            break;
        case L::lcJoinedBelow:
        case L::lcLineRemoved:
            --Count;
            break;
        }
    }
    return Count;
}

bool IsInsertion(TUndoReason Reason) {
    return Reason == urInsert || Reason == urPaste || Reason == urDragInsert;
}

bool IsDeletion(TUndoReason Reason) {
    return Reason == urDeleteForward || Reason == urDelete || Reason == urSelDelete ||
           Reason == urDragDelete;
}

// A Replace All record: each line it names is changed in place; replaying it forward, the
// line breaks its replacements bring split the line (its marks go down with its rest), and
// undoing it they join again. The lines are counted as the changes before leave them.
std::vector<L> ReplaceAllReplayed(const TUndoItem& R, bool Undoing) {
    std::vector<L> changes;
    if (!R.Replacement)
        return changes;
    int added = 0;
    for (const TReplacedLine& line : R.Replacement->Lines) {
        const int row = line.Line + (Undoing ? 0 : added);
        changes.push_back({L::lcChanged, row, row + (Undoing ? line.Breaks : 0)});
        if (line.Breaks > 0)
            changes.push_back(Undoing ? L{L::lcNormalBlockRemoved, row, row + line.Breaks}
                                      : L{L::lcInserted, row, line.Breaks});
        added += line.Breaks;
    }
    return changes;
}

// One record replayed on a text of Count lines: the replay selects the record's range (its
// lines limited to the text) and replaces it with the record's text, or inserts the text at
// the range's start.
std::vector<L> ReplayedText(const TkxCustomEdit& Edit, const TUndoItem& R, bool Undoing,
                            int Count) {
    if (R.Reason == urReplaceAll)
        return ReplaceAllReplayed(R, Undoing);
    auto limited = [Count](TPoint P) { return Point(P.X, std::clamp(P.Y, 1, std::max(Count, 1))); };
    TPoint start = limited(R.StartPos);
    TPoint end = limited(R.EndPos);
    const char* text = R.SavedText.c_str();
    // Text made again one line past the last goes on an empty last line of its own, which
    // the whole lines it took the place of had left.
    TPoint madeAt = R.StartPos.Y == Count + 1 ? R.StartPos : start;
    if (IsInsertion(R.Reason)) {
        if (Undoing)
            return ReplacementChanges(start, end, R.SelMode, start.Y, end.Y, R.SelMode, text);
        return ReplacementChanges(madeAt, madeAt, R.SelMode, madeAt.Y, madeAt.Y, R.SelMode, text);
    }
    if (IsDeletion(R.Reason)) {
        if (!Undoing)
            return ReplacementChanges(start, end, R.SelMode, start.Y, end.Y, R.SelMode, nullptr);
        // The text goes back in at the range's first position; a deleted last line comes
        // back as a new last line.
        TPoint at = Before(R.EndPos, R.StartPos) ? R.EndPos : R.StartPos;
        if (R.SelMode == smColumn)
            at = Point(std::min(R.StartPos.X, R.EndPos.X), std::min(R.StartPos.Y, R.EndPos.Y));
        if (R.Reason == urDeleteForward && R.SelMode != smLine && at.Y == Count + 1)
            return {};
        // Whole lines that ended the text come back after its last line.
        if (!(R.SelMode == smLine && at.Y == Count + 1))
            at = limited(at);
        return ReplacementChanges(at, at, R.SelMode, at.Y, at.Y, R.SelMode, text);
    }
    if (R.Reason == urLineBreak) {
        if (!Undoing)
            return LineBreakAt(Edit, R.StartPos.X, madeAt.Y, true);
        // A record whose following line is gone leaves the lines alone.
        if (R.EndPos.Y < 1 || R.EndPos.Y >= Count)
            return {};
        return {{L::lcJoinedBelow, start.Y, 0}};
    }
    // Indents change the lines in place.
    return {{L::lcChanged, start.Y, end.Y}};
}

// Then the lines the record keeps as they must be are put back as they were, in place.
std::vector<L> Replayed(const TkxCustomEdit& Edit, const TUndoItem& R, bool Undoing, int Count) {
    std::vector<L> changes = ReplayedText(Edit, R, Undoing, Count);
    if (R.Image && R.Image->Count > 0)
        changes.push_back({L::lcChanged, R.Image->First, R.Image->First + R.Image->Count - 1});
    return changes;
}

// Undo and Redo replay the newest record, and the one that goes with it in the same step:
// the selection that an insertion replaced, the deletion of a drag's move.
std::vector<L> Replay(const TkxCustomEdit& Edit, bool Undoing) {
    const TUndoList& list = Undoing ? *Edit.UndoList() : *Edit.RedoList();
    int n = list.Count();
    if (n == 0)
        return {};
    const TUndoItem& newest = list.Items(n - 1);
    std::vector<L> changes = Replayed(Edit, newest, Undoing, Edit.LineCount());
    if (n < 2)
        return changes;
    const TUndoItem& next = list.Items(n - 2);
    bool together = Undoing ? IsInsertion(newest.Reason) &&
                                  (next.Reason == urSelDelete ||
                                   (next.Reason == urDragDelete && newest.Reason == urDragInsert))
                            : newest.Reason == urSelDelete ||
                                  (newest.Reason == urDragDelete && next.Reason == urDragInsert);
    if (together)
        changes =
            Joined(changes, Replayed(Edit, next, Undoing, CountAfter(Edit.LineCount(), changes)));
    return changes;
}

} // namespace

std::vector<TLineChange> CommandChanges(const TkxCustomEdit& Edit, TkxEditorCommand Command,
                                        char AChar, const void* Data) {
    switch (Command) {
    case ecChar: {
        auto code = static_cast<unsigned char>(AChar);
        if (code < 32 || code == 127)
            return {};
        std::string typed(1, AChar);
        return Typed(Edit, typed.c_str());
    }
    case ecImeStr:
        if (!Data || !*static_cast<const char*>(Data))
            return {};
        return Typed(Edit, static_cast<const char*>(Data));
    case ecDeleteLastChar:
        return DeleteLastChar(Edit);
    case ecDeleteChar:
        return DeleteChar(Edit);
    case ecDeleteWord:
        return RunDeleted(Edit.CaretPoint(), Edit.NextWordStart());
    case ecDeleteLastWord: {
        TPoint w = Edit.PrevWordStart();
        return RunDeleted(Point(std::max(w.X, 1), w.Y), Edit.CaretPoint());
    }
    case ecDeleteBOL:
    case ecDeleteEOL:
        return {{L::lcChanged, Edit.CaretY(), Edit.CaretY()}};
    case ecDeleteLine:
        return DeleteLine(Edit);
    case ecLineBreak:
    case ecInsertLine:
        return LineBreak(Edit, Command == ecLineBreak);
    case ecTab:
        return Typed(Edit, " ");
    case ecBlockIndent:
    case ecBlockUnindent:
        if (!Edit.HasSelection())
            return {};
        return {{L::lcChanged, Edit.SelectionStart().Y, Edit.SelectionEnd().Y}};
    case ecCut:
        return Edit.HasSelection() ? SelectionReplaced(Edit, nullptr) : std::vector<L>{};
    case ecPaste:
        return Paste(Edit);
    case ecUndo:
        return Replay(Edit, true);
    case ecRedo:
        return Replay(Edit, false);
    default:
        return {};
    }
}

std::vector<TLineChange> DropChanges(const TkxCustomEdit& Edit, TPoint Drop, bool Copy) {
    TPoint s = Edit.SelectionStart();
    TPoint e = Edit.SelectionEnd();
    // A drop on either end of the selection changes nothing, nor one inside a run of text,
    // on any line of whole lines or inside a column block's rectangle.
    if (Drop == s || Drop == e)
        return {};
    switch (Edit.GetSelectionMode()) {
    case smNormal:
        if (!Before(Drop, s) && !Before(e, Drop))
            return {};
        break;
    case smLine:
        if (Drop.Y >= s.Y && Drop.Y <= e.Y)
            return {};
        break;
    case smColumn:
        if (Edit.IsPointInSelection(Drop))
            return {};
        break;
    }
    std::string text = Edit.GetSelText();
    if (Edit.GetSelectionMode() == smLine)
        text = WholeLines(text);
    std::vector<L> changes;
    int target = Drop.Y;
    if (!Copy) {
        // A move deletes the selection first: a drop after it lands where its place is then,
        // within the lines that are left.
        changes = SelectionReplaced(Edit, nullptr);
        TSelectionMode mode = Edit.GetSelectionMode();
        int removed = mode == smNormal ? e.Y - s.Y : mode == smLine ? e.Y - s.Y + 1 : 0;
        if (!Before(Drop, s) && Drop.Y > e.Y)
            target = Drop.Y - removed;
        else if (!Before(Drop, s) && mode == smNormal)
            target = s.Y;
        target = std::clamp(target, 1, std::max(CountAfter(Edit.LineCount(), changes), 1));
    }
    // The text goes in as normal text.
    return Joined(changes, ReplacementChanges(Point(1, target), Point(1, target), smNormal, target,
                                              target, smNormal, text.c_str()));
}
