// Editing commands: typing, deleting, line breaks, tabs, block indents and the insert mode.
//
// Every change is recorded with the lines it touched as they were (ImageOfLines), so that
// undoing it gives back those bytes exactly, blanks that the commands trim from line ends
// included.
#include <algorithm>

#include "editor/kxCustomEdit.h"
#include "editor/kxSupportProcs.h"
#include "platform/CodePage.h"
#include "platform/SysUtils.h"

namespace {

const char* const LineBreak = "\r\n";

bool IsBlank(char C) {
    auto code = static_cast<unsigned char>(C);
    return code >= 1 && code <= 32;
}

// True when the byte at Column (1-based) of S is the first of a double-byte character.
bool LeadByteAt(std::string_view S, int Column) {
    return Column >= 1 && size_t(Column) <= S.size() && ByteType(S, size_t(Column)) == mbLeadByte;
}

bool TrailByteAt(std::string_view S, int Column) {
    return Column >= 1 && size_t(Column) <= S.size() && ByteType(S, size_t(Column)) == mbTrailByte;
}

} // namespace

bool TkxCustomEdit::ExecuteEditingCommand(TkxEditorCommand Command, char AChar, void* Data) {
    switch (Command) {
    case ecInsertMode:
        SetInsertMode(true);
        return true;
    case ecOverwriteMode:
        SetInsertMode(false);
        return true;
    case ecToggleMode:
        SetInsertMode(!FInsertMode);
        return true;
    default:
        break;
    }
    KeepCaretOnText();
    switch (Command) {
    case ecChar: {
        auto code = static_cast<unsigned char>(AChar);
        if (code >= 32 && code != 127)
            TypeText(std::string(1, AChar), urSelDelete);
        break;
    }
    case ecImeStr:
        if (Data && *static_cast<const char*>(Data))
            TypeImeString(static_cast<const char*>(Data));
        break;
    case ecDeleteLastChar:
        return DeleteLastChar();
    case ecDeleteChar:
        return DeleteChar();
    case ecDeleteWord:
    case ecDeleteLastWord:
    case ecDeleteBOL:
    case ecDeleteEOL:
        DeleteLinePart(Command);
        break;
    case ecDeleteLine:
        DeleteCaretLine();
        break;
    case ecClearAll:
        ClearAll();
        break;
    case ecLineBreak:
        InsertLineBreak(true);
        break;
    case ecInsertLine:
        InsertLineBreak(false);
        break;
    case ecTab:
        InsertTabSpaces();
        break;
    case ecBlockIndent:
        IndentSelection();
        break;
    case ecBlockUnindent:
        UnindentSelection();
        break;
    default:
        // ecShiftTab takes its key and changes nothing.
        break;
    }
    return true;
}

void TkxCustomEdit::KeepCaretOnText() {
    if (FCaretY >= FLines->Count())
        SetCaretPoint(Point(CaretX(), FLines->Count()));
}

int TkxCustomEdit::CountLeadingBlanks(std::string_view Line) const {
    if (!FOptions.Contains(kxeoAutoIndent))
        return 0;
    int n = 0;
    while (size_t(n) < Line.size() && IsBlank(Line[size_t(n)]))
        ++n;
    return n;
}

void TkxCustomEdit::MoveMarksUp(int FromLine) {
    MoveMarksDown(FromLine, -1);
}

// ---- typing ------------------------------------------------------------------------------

void TkxCustomEdit::TypeText(const std::string& S, TUndoReason DeletionReason) {
    if (HasSelection()) {
        ReplaceSelectionRecorded(S, DeletionReason);
        return;
    }
    // The caret may stand after the new text however far right it goes.
    bool pastEolAdded = !FOptions.Contains(kxeoScrollPastEol);
    if (pastEolAdded)
        SetOptions(FOptions + TkxEditorOptions{kxeoScrollPastEol});
    TryFinally([&] { TypeAtCaret(S); },
               [&] {
                   if (pastEolAdded)
                       SetOptions(FOptions - TkxEditorOptions{kxeoScrollPastEol});
               });
}

void TkxCustomEdit::TypeImeString(const char* S) {
    std::string text = TabsToSpaces(S);
    if (*FindLineEnd(text.c_str()) == 0) {
        TypeText(text, urDelete);
        return;
    }
    // Its line breaks break the line as a paste does, in either mode: no line holds CR or
    // LF.
    ReplaceSelectionRecorded(text, urDelete);
    EnsureCaretVisible();
}

void TkxCustomEdit::TypeAtCaret(const std::string& S) {
    TPoint start = CaretPoint();
    if (FInsertMode) {
        size_t at = size_t(FCaretX);
        std::unique_ptr<TLineImage> image = ImageOfLineChange(start.Y, at, at);
        int column = CaretX() + int(S.size());
        SetCaretX(column);
        ChangeCaretLine(at, at, [&](std::string& Line) {
            PadTo(Line, at);
            Line.insert(at, S);
        });
        // The column limit grows with the line: the caret may go where it could not before.
        if (CaretX() != column)
            SetCaretX(column);
        FUndoList->PushChange(urInsert, start, CaretPoint(), "", smNormal, std::move(image));
    } else if (S.size() == 1) {
        OverwriteCharAtCaret(S[0], start);
    } else {
        // Blanks up to the caret, so that the text lands in the caret column.
        std::string line = GetCaretLineText();
        if (line.size() < size_t(CaretX()))
            line.append(size_t(CaretX()) - line.size(), ' ');
        OverwriteAtCaret(line, S, start, ImageOfLines(start.Y, start.Y, smNormal));
    }
    ScrollAhead();
}

void TkxCustomEdit::PadTo(std::string& Line, size_t Length) {
    if (Line.size() < Length)
        Line.append(Length - Line.size(), ' ');
}

void TkxCustomEdit::ChangeCaretLine(size_t From, size_t To,
                                    const std::function<void(std::string&)>& Change) {
    if (FCaretY < 0 || FCaretY >= FLines->Count())
        return;
    ChangeLineFrom(FCaretY, From, To, [&](std::string& Line) {
        Change(Line);
        TrimTrailingBlanks(Line);
    });
}

void TkxCustomEdit::ChangeLineFrom(int Index, size_t From, size_t To,
                                   const std::function<void(std::string&)>& Change) {
    std::string_view old = FLines->LineView(Index);
    TLineChangeNote note{Index, From, std::max(From, To), old.size() - TrailingBlankCount(old),
                         FLineEdits};
    FLineChange = &note;
    TryFinally([&] { FLines->ChangeLine(Index, Change); }, [&] { FLineChange = nullptr; });
    // The other lines' bytes are as they were.
    KeepPlaces(note.Edits, Index);
}

void TkxCustomEdit::OverwriteCharAtCaret(char C, TPoint Start) {
    int x = CaretX();
    size_t at = size_t(FCaretX);
    // A character over the first byte of a double-byte one takes both; a blank fills the
    // second. Past the end of the line the caret stands over a blank.
    std::string_view line = FCaretY < FLines->Count() ? FLines->LineView(FCaretY) : "";
    int width = LeadByteAt(line, x) && at + 1 < line.size() ? 2 : 1;
    std::string old = at < line.size() ? std::string(line.substr(at, size_t(width))) : " ";
    std::unique_ptr<TLineImage> image = ImageOfLineChange(Start.Y, at, at + size_t(width));
    ChangeCaretLine(at, at + size_t(width), [&](std::string& Line) {
        PadTo(Line, at + 1);
        Line[at] = C;
        if (width == 2)
            Line[at + 1] = ' ';
    });
    FUndoList->PushChange(urInsert, Start, Point(x + width, CaretY()), old.c_str(), smNormal,
                          std::move(image));
    SetCaretX(x + 1);
}

void TkxCustomEdit::OverwriteAtCaret(std::string& Line, const std::string& S, TPoint Start,
                                     std::unique_ptr<TLineImage> Image) {
    int x = CaretX();
    int n = int(S.size());
    size_t at = size_t(FCaretX);
    // A string that would end inside a double-byte character keeps that character's first
    // byte after it.
    std::string text = S;
    std::string old;
    if (TrailByteAt(Line, x + n)) {
        text += Line[at + size_t(n) - 1];
        old = Line.substr(at, size_t(n - 1));
    } else {
        old = Line.substr(at, size_t(n));
    }
    Line.erase(at, size_t(n));
    Line.insert(at, text);
    SetCaretX(x + n);
    SetCaretLineText(WithoutTrailingBlanks(Line));
    FUndoList->PushChange(urInsert, Start, CaretPoint(), old.c_str(), smNormal, std::move(Image));
}

void TkxCustomEdit::ScrollAhead() {
    int step = std::min(25, FVisibleColumnCount - 1);
    if (step > 0 && CaretX() >= LeftColumn() + FVisibleColumnCount)
        SetLeftColumn(LeftColumn() + step);
}

// ---- deleting ----------------------------------------------------------------------------

bool TkxCustomEdit::DeleteLastChar() {
    if (HasSelection()) {
        DeleteSelectionRecorded(urDelete);
        return false;
    }
    std::string_view line = FCaretY < FLines->Count() ? FLines->LineView(FCaretY) : "";
    int length = int(line.size());
    int x = CaretX();
    if (x > length + 1) {
        // In the empty space after the line only the caret moves.
        FUndoList->PushChange(urDelete, CaretPoint(), CaretPoint(), "", smNormal);
        SetCaretX(x - 1);
    } else if (x == 1) {
        if (CaretY() > 1)
            JoinWithLineAbove(std::string(line));
    } else if (IsBlank(line[size_t(x - 2)]) && x - 1 == CountLeadingBlanks(line)) {
        UnindentToLevelAbove(line);
    } else {
        DeleteCharBeforeCaret(line);
    }
    return true;
}

void TkxCustomEdit::JoinWithLineAbove(const std::string& Line) {
    int y = CaretY();
    std::unique_ptr<TLineImage> image = ImageOfLines(y - 1, y, smNormal);
    FLines->Delete(y - 1);
    MoveMarksUp(y);
    SetCaretY(y - 1);
    std::string above = GetCaretLineText();
    SetCaretX(int(above.size()) + 1);
    SetCaretLineText(above + WithoutTrailingBlanks(Line));
    FUndoList->PushChange(urDelete, CaretPoint(), CaretPoint(), LineBreak, smNormal,
                          std::move(image));
}

void TkxCustomEdit::UnindentToLevelAbove(std::string_view Line) {
    // Back to the indentation of the nearest line above that is indented less.
    int blanks = CountLeadingBlanks(Line);
    int level = 0;
    for (int i = FCaretY - 1; i >= 0; --i) {
        int above = CountLeadingBlanks(FLines->LineView(i));
        if (above < blanks) {
            level = above;
            break;
        }
    }
    size_t taken = size_t(blanks - level);
    std::unique_ptr<TLineImage> image = ImageOfLineChange(CaretY(), 0, taken);
    std::string old(Line.substr(0, taken));
    ChangeCaretLine(0, taken, [&](std::string& S) { S.erase(0, taken); });
    SetCaretX(CaretX() - (blanks - level));
    FUndoList->PushChange(urDelete, CaretPoint(), CaretPoint(), old.c_str(), smNormal,
                          std::move(image));
}

void TkxCustomEdit::DeleteCharBeforeCaret(std::string_view Line) {
    int x = CaretX();
    int width = LeadByteAt(Line, x - 2) ? 2 : 1;
    size_t at = size_t(x - width - 1);
    std::unique_ptr<TLineImage> image = ImageOfLineChange(CaretY(), at, at + size_t(width));
    std::string old(Line.substr(at, size_t(width)));
    SetCaretX(x - width);
    ChangeCaretLine(at, at + size_t(width),
                    [&](std::string& S) { S.erase(std::min(at, S.size()), size_t(width)); });
    FUndoList->PushChange(urDelete, CaretPoint(), CaretPoint(), old.c_str(), smNormal,
                          std::move(image));
}

bool TkxCustomEdit::DeleteChar() {
    if (HasSelection()) {
        DeleteSelectionRecorded(urDeleteForward);
        return false;
    }
    std::string_view view = FCaretY < FLines->Count() ? FLines->LineView(FCaretY) : "";
    int length = int(view.size());
    int x = CaretX();
    int y = CaretY();
    if (x <= length) {
        int width = LeadByteAt(view, x) && x < length ? 2 : 1;
        size_t at = size_t(x - 1);
        std::unique_ptr<TLineImage> image = ImageOfLineChange(y, at, at + size_t(width));
        std::string old(view.substr(at, size_t(width)));
        FUndoList->PushChange(urDeleteForward, CaretPoint(), CaretPoint(), old.c_str(), smNormal,
                              std::move(image));
        ChangeCaretLine(at, at + size_t(width),
                        [&](std::string& S) { S.erase(std::min(at, S.size()), size_t(width)); });
    } else if (y < FLines->Count()) {
        // The next line's text starts in the caret column.
        std::string line(view);
        std::unique_ptr<TLineImage> image = ImageOfLines(y, y + 1, smNormal);
        std::string joined = line + std::string(size_t(FCaretX - length), ' ') + FLines->Ref(y);
        SetCaretLineText(WithoutTrailingBlanks(joined));
        FUndoList->PushChange(urDeleteForward, CaretPoint(), CaretPoint(), LineBreak, smNormal,
                              std::move(image));
        FLines->Delete(y);
        MoveMarksUp(y + 1);
    }
    return true;
}

void TkxCustomEdit::DeleteLinePart(TkxEditorCommand Command) {
    TPoint caret = CaretPoint();
    int y = CaretY();
    std::string line = GetCaretLineText();
    switch (Command) {
    case ecDeleteWord: {
        TPoint w = NextWordStart();
        if (w != caret)
            DeleteRange(caret, w, urDeleteForward, caret, caret, nullptr);
        break;
    }
    case ecDeleteLastWord: {
        TPoint w = PrevWordStart();
        w.X = std::max(w.X, 1);
        if (w != caret)
            DeleteRange(w, caret, urDeleteForward, w, caret, nullptr);
        break;
    }
    case ecDeleteBOL: {
        std::string head = line.substr(0, std::min(line.size(), size_t(FCaretX)));
        DeleteRange(Point(1, y), caret, urDelete, Point(1, y), Point(1, y), &head);
        break;
    }
    default: {
        std::string tail = line.size() > size_t(FCaretX) ? line.substr(size_t(FCaretX)) : "";
        DeleteRange(caret, Point(int(line.size()) + 1, y), urDeleteForward, caret, caret, &tail);
        break;
    }
    }
}

void TkxCustomEdit::DeleteRange(TPoint From, TPoint To, TUndoReason Reason, TPoint RecordStart,
                                TPoint RecordEnd, const std::string* Text) {
    // The range is a normal selection for the time of the deletion.
    TSelectionMode mode = FSelectionMode;
    bool noSelection = LiftNoSelection();
    TryFinally(
        [&] {
            SetSelectionMode(smNormal);
            SetSelectionStart(From);
            SetSelectionEnd(To);
            std::string text = Text ? *Text : GetSelText();
            FUndoList->PushChange(Reason, RecordStart, RecordEnd, text.c_str(), smNormal,
                                  SelectionImage());
            ReplaceSelectionText("");
        },
        [&] {
            RestoreNoSelection(noSelection);
            SetSelectionMode(mode);
        });
}

void TkxCustomEdit::DeleteCaretLine() {
    if (FLines->Count() == 1 && FLines->Ref(0).empty())
        return;
    if (HasSelection())
        SetSelectionStart(CaretPoint());
    int y = CaretY();
    // Redoing takes the line out together with a line break, which joins it to the line
    // after it, or for the last line to the line before: that line is part of the change.
    int first = FLines->Count() == 1 || y < FLines->Count() ? y : y - 1;
    int last = y < FLines->Count() ? y + 1 : y;
    std::unique_ptr<TLineImage> image = ImageOfLines(first, last, smNormal);
    std::string line = GetCaretLineText();
    if (FLines->Count() == 1) {
        FUndoList->PushChange(urDeleteForward, Point(1, y), CaretPoint(), line.c_str(), smNormal,
                              std::move(image));
        SetCaretLineText("");
    } else {
        FUndoList->PushChange(urDeleteForward, Point(1, y), CaretPoint(),
                              (line + LineBreak).c_str(), smNormal, std::move(image));
        FLines->Delete(y - 1);
        MoveMarksUp(y);
    }
    SetCaretPoint(Point(1, CaretY()));
}

// ---- line breaks -------------------------------------------------------------------------

int TkxCustomEdit::IndentAbove(int Line) const {
    for (int i = Line - 1; i >= 0; --i)
        if (!FLines->Ref(i).empty())
            return CountLeadingBlanks(FLines->Ref(i));
    return 0;
}

void TkxCustomEdit::InsertLineBreak(bool MoveCaret) {
    // The line break goes where the selection was, on a line of its own where whole lines
    // that ended the text were.
    if (HasSelection())
        DeleteSelectionRecorded(urDelete, true);
    std::string line = GetCaretLineText();
    int length = int(line.size());
    int x = CaretX();
    int y = CaretY();
    int indent = CountLeadingBlanks(line);
    bool pastEol = FOptions.Contains(kxeoScrollPastEol);
    std::unique_ptr<TLineImage> image = ImageOfLines(y, y, smNormal);
    if (length > 0 && x <= length && x - 1 <= indent) {
        // In the indentation: the whole line moves down.
        SetCaretLineText("");
        FLines->Insert(y, line);
        FUndoList->PushChange(urLineBreak, CaretPoint(), CaretPoint(), line.c_str(), smNormal,
                              std::move(image));
        if (MoveCaret)
            SetCaretY(y + 1);
    } else if (length > 0 && x <= length) {
        // Inside the text: the rest goes to a new line, indented as this one with spaces.
        std::string rest = line.substr(size_t(x - 1));
        SetCaretLineText(WithoutTrailingBlanks(line.substr(0, size_t(x - 1))));
        FUndoList->PushChange(urLineBreak, CaretPoint(), CaretPoint(), rest.c_str(), smNormal,
                              std::move(image));
        FLines->Insert(y, std::string(size_t(indent), ' ') + rest);
        if (MoveCaret)
            SetCaretPoint(Point(indent + 1, y + 1));
    } else if (length > 0) {
        // At or after the end: a new line, where the caret waits in the indentation column
        // (past the end of an empty line, or after the blanks written into it).
        FUndoList->PushChange(urLineBreak, CaretPoint(), CaretPoint(), "", smNormal,
                              std::move(image));
        if (!MoveCaret || pastEol)
            FLines->Insert(y, "");
        else
            FLines->Insert(y, std::string(size_t(indent), ' '));
        if (MoveCaret)
            SetCaretPoint(Point(indent + 1, y + 1));
    } else {
        // An empty line: another one above it, the caret in the indentation of the text above.
        int above = IndentAbove(y - 1);
        FUndoList->PushChange(urLineBreak, CaretPoint(), CaretPoint(), "", smNormal,
                              std::move(image));
        FLines->Insert(y - 1, "");
        if (MoveCaret)
            SetCaretPoint(Point(above + 1, y + 1));
    }
    MoveMarksDown(CaretY(), 1);
}

// ---- tabs and block indents ----------------------------------------------------------------

void TkxCustomEdit::InsertTabSpaces() {
    int x = CaretX();
    int y = CaretY();
    // Up to the next word of the nearest line above that reaches the caret column.
    int n = 0;
    if (FOptions.Contains(kxeoSmartTabs) && y > 1 && y <= FLines->Count()) {
        for (int i = y - 2; i >= 0 && n == 0; --i) {
            const std::string& above = FLines->Ref(i);
            if (above.size() < size_t(x))
                continue;
            size_t p = size_t(x - 1);
            while (p < above.size() && above[p] != ' ')
                ++p;
            while (p < above.size() && above[p] == ' ')
                ++p;
            n = int(p) - (x - 1);
            break;
        }
    }
    // Otherwise up to the next tab stop; with a tab width of 0 there is none.
    if (n == 0 && FTabWidth > 0)
        n = FTabWidth - (x - 1) % FTabWidth;
    // In place of whole lines that ended the text the blanks get a line of their own.
    bool placeHeld = HasSelection() && DeleteSelectionRecorded(urDelete, true);
    TPoint start = CaretPoint();
    std::string before = GetCaretLineText();
    std::unique_ptr<TLineImage> image = ImageOfLines(start.Y, start.Y, smNormal);
    if (n > 0)
        ReplaceSelectionText(std::string(size_t(n), ' '));
    std::string line = GetCaretLineText();
    std::string trimmed = WithoutTrailingBlanks(line);
    if (trimmed != line)
        SetCaretLineText(trimmed);
    EnsureCaretVisible();
    // Blanks typed at the end of a line vanish with the trim: then only the caret moved,
    // unless the line is the one held for them.
    if (trimmed != before || placeHeld)
        FUndoList->PushChange(urInsert, start, CaretPoint(), "", smNormal, std::move(image));
}

void TkxCustomEdit::IndentSelection() {
    if (!HasSelection() || FTabWidth == 0)
        return;
    TPoint first = SelectionStart();
    TPoint last = SelectionEnd();
    int lastLine = last.X == 1 ? last.Y - 1 : last.Y;
    TPoint caret = CaretPoint();
    TSelectionMode mode = FSelectionMode;
    TryFinally(
        [&] {
            std::string spaces(size_t(FTabWidth), ' ');
            std::string block;
            block.reserve((spaces.size() + 2) * size_t(lastLine - first.Y + 1));
            for (int y = first.Y; y <= lastLine; ++y) {
                if (y > first.Y)
                    block += LineBreak;
                block += spaces;
            }
            InsertColumnBlock(Point(1, first.Y), Point(1, first.Y), block.c_str());
            FUndoList->PushChange(urIndent, first, last, "", smColumn);
        },
        [&] {
            FSelectionMode = mode;
            SetSelectionStart(Point(first.X + FTabWidth, first.Y));
            SetSelectionEnd(last.X == 1 ? Point(1, last.Y) : Point(last.X + FTabWidth, last.Y));
            SetCaretPoint(caret);
        });
}

void TkxCustomEdit::UnindentSelection() {
    if (!HasSelection())
        return;
    TPoint first = SelectionStart();
    TPoint last = SelectionEnd();
    int lastLine = last.X == 1 ? last.Y - 1 : last.Y;
    TPoint caret = CaretPoint();
    TSelectionMode mode = FSelectionMode;
    // The spaces each line gives up, as many as it starts with up to the tab width.
    std::vector<int> taken;
    TryFinally(
        [&] {
            std::string block;
            for (int y = first.Y; y <= lastLine; ++y) {
                const std::string& line = FLines->Ref(y - 1);
                int d = 0;
                while (d < FTabWidth && size_t(d) < line.size() && line[size_t(d)] == ' ')
                    ++d;
                if (y > first.Y)
                    block += LineBreak;
                block.append(size_t(d), ' ');
                taken.push_back(d);
            }
            if (std::all_of(taken.begin(), taken.end(), [](int D) { return D == 0; })) {
                taken.clear();
                return;
            }
            FLines->BeginUpdate();
            TryFinally(
                [&] {
                    for (int y = first.Y; y <= lastLine; ++y)
                        if (int d = taken[size_t(y - first.Y)]; d > 0)
                            FLines->Put(y - 1, FLines->Ref(y - 1).substr(size_t(d)));
                },
                [&] { FLines->EndUpdate(); });
            FUndoList->PushChange(urUnindent, first, last, block.c_str(), smColumn);
        },
        [&] {
            FSelectionMode = mode;
            SelectUnindented(first, last, taken);
            SetCaretPoint(caret);
        });
}

void TkxCustomEdit::SelectUnindented(TPoint First, TPoint Last, const std::vector<int>& Taken) {
    // Each end keeps its place in its own line's text: it moves left by what that line gave
    // up (nothing for an end in column 1 of the line after the block), and no further than
    // column 1.
    auto takenOn = [&](int Line) {
        size_t i = size_t(Line - First.Y);
        return Line >= First.Y && i < Taken.size() ? Taken[i] : 0;
    };
    SetSelectionStart(Point(std::max(First.X - takenOn(First.Y), 1), First.Y));
    SetSelectionEnd(Point(std::max(Last.X - takenOn(Last.Y), 1), Last.Y));
}

void TkxCustomEdit::InsertColumnBlock(TPoint From, TPoint To, const char* Text) {
    SetCaretPoint(From);
    SetSelectionStart(From);
    SetSelectionEnd(To);
    // The field alone: the block is no selection the window shows.
    FSelectionMode = smColumn;
    ReplaceSelection(smColumn, Text, nullptr);
    StatusChanged({chgSelection});
}
