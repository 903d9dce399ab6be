// The mouse: clicks place the caret, a drag selects (scrolling while the pointer is
// outside the text area), a double click selects a word, a press inside the selection
// drags its text to another place; the cursor follows what lies under the pointer, the
// gutter reports its clicks, the middle button pastes the primary selection.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "editor/kxHighlighter.h"
#include "editor/kxSupportClasses.h"
#include "editor/kxSupportProcs.h"
#include "platform/Backend.h"
#include "platform/Clipbrd.h"
#include "platform/CodePage.h"
#include "platform/Forms.h"
#include "platform/StringList.h"

namespace {

// Points in text order: by line, then by column.
bool Before(TPoint A, TPoint B) {
    return A.Y < B.Y || (A.Y == B.Y && A.X < B.X);
}

// Beyond the edge: a step of one below this distance, a long step from it on.
constexpr int LongStepDistance = 10;
// From this distance on the steps do not pause.
constexpr int NoPauseDistance = 42;
constexpr int StepPauseMs = 100;
constexpr int LongColumnStep = 8;

// The class of a character for the word rule of a text without a highlighter: a word is a
// run of one class.
int CharClass(uint16_t Flags) {
    constexpr uint16_t SymbolOrLexical = C3_SYMBOL | C3_LEXICAL;
    if (Flags == C3_SYMBOL)
        return 9;
    if (Flags & C3_HALFWIDTH) {
        if (Flags == C3_HALFWIDTH || Flags == (C3_HALFWIDTH | C3_ALPHA))
            return 1;
        if (Flags & SymbolOrLexical)
            return 2;
        if (Flags & C3_KATAKANA)
            return 3;
        return 0;
    }
    if (Flags == C3_FULLWIDTH || Flags == (C3_FULLWIDTH | C3_ALPHA))
        return 4;
    if (Flags & SymbolOrLexical)
        return 5;
    if (Flags & C3_KATAKANA)
        return 6;
    if (Flags & C3_HIRAGANA)
        return 7;
    if (Flags & C3_IDEOGRAPH)
        return 8;
    return 0;
}

// One character of a line: its first byte column and its class.
struct TClassedChar {
    int Column;
    int Class;
};

// The characters of T (a double-byte character counted once) and a NUL after them.
std::vector<TClassedChar> ClassifyLine(const std::string& T) {
    std::vector<TClassedChar> chars;
    for (size_t i = 0; i < T.size(); ++i) {
        unsigned c = static_cast<unsigned char>(T[i]);
        int column = int(i) + 1;
        if (IsDBCSLeadByte((unsigned char)c) && i + 1 < T.size())
            c = (c << 8) | static_cast<unsigned char>(T[++i]);
        chars.push_back({column, CharClass(CharType3(c))});
    }
    chars.push_back({int(T.size()) + 1, CharClass(CharType3(0))});
    return chars;
}

// The run of one class around the character at Column, as columns [Start, End); a symbol
// (class 9) is a run of its own.
void ClassRun(const std::string& T, int Column, int& Start, int& End) {
    std::vector<TClassedChar> chars = ClassifyLine(T);
    size_t at = 0;
    while (at + 1 < chars.size() && chars[at + 1].Column <= Column)
        ++at;
    int cls = chars[at].Class;
    size_t first = at;
    size_t last = at;
    if (cls != 9) {
        while (first > 0 && chars[first - 1].Class == cls)
            --first;
        // Never past the end of the line.
        while (last + 2 < chars.size() && chars[last + 1].Class == cls)
            ++last;
    }
    Start = chars[first].Column;
    End = chars[last + 1].Column;
}

} // namespace

// ---- hit tests ---------------------------------------------------------------------------

bool TkxCustomEdit::InTextArea(int X, int Y) const {
    return X >= FGutterWidth && X < ClientWidth() && Y >= 0 && Y < ClientHeight();
}

bool TkxCustomEdit::IsPointInSelection(TPoint Pos) const {
    TPoint s = SelectionStart();
    TPoint e = SelectionEnd();
    if (Pos.Y < s.Y || Pos.Y > e.Y || s == e)
        return false;
    switch (FSelectionMode) {
    case smLine:
        return true;
    case smColumn:
        return Pos.X >= std::min(s.X, e.X) && Pos.X < std::max(s.X, e.X);
    default:
        if (Pos.Y == s.Y && Pos.X < s.X)
            return false;
        return Pos.Y < e.Y || Pos.X < e.X;
    }
}

// ---- the buttons ---------------------------------------------------------------------------

void TkxCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A right click keeps the selection and the caret for the popup menu's commands.
    if (Button == mbRight && Shift == TShiftState{ssRight} && PopupMenu() && HasSelection())
        return;
    bool hadSelection = false;
    if (Button == mbLeft) {
        // The second press of a double click is the double click's (DblClick).
        if (Shift.Contains(ssDouble))
            return;
        hadSelection = HasSelection();
        if (hadSelection) {
            FMouseDownSelAnchor = SelectionStart();
            FMouseDownSelActive = SelectionEnd();
            FMouseDownX = X;
            FMouseDownY = Y;
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
    MoveCaretToPixel(X, Y);
    bool inDrag = false;
    if (Button == mbLeft) {
        SetMouseCapture(true);
        FEditState.Exclude(esDragPending);
        inDrag = hadSelection && FOptions.Contains(kxeoDragDropEditing) &&
                 IsPointInSelection(CaretPoint()) && X >= FGutterWidth + 2;
    }
    // A press inside the selection may start a drag: the selection stays until it is clear.
    if (inDrag)
        FEditState.Include(esDragPending);
    else if (!FEditState.Contains(esWordSelected)) {
        if (Shift.Contains(ssShift))
            SetSelectionEnd(CaretPoint());
        else
            SetSelectionStart(CaretPoint());
    }
    if (X < FGutterWidth)
        FEditState.Include(esGutterPressed);
    SetFocus();
}

void TkxCustomEdit::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (MouseCapture() && FEditState.Contains(esDragPending) && !GetReadOnly()) {
        TPoint threshold = Peer()->DragThreshold();
        if (std::abs(X - FMouseDownX) < threshold.X && std::abs(Y - FMouseDownY) < threshold.Y)
            return;
        FEditState.Exclude(esDragPending);
        BeginDrag(false);
        return;
    }
    if (!FEditState.Contains(esScrolling) && Shift.Contains(ssLeft) && MouseCapture())
        SelectToPointer(X, Y);
}

void TkxCustomEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbRight && Shift == TShiftState{ssRight} && PopupMenu())
        return;
    SetMouseCapture(false);
    if (FEditState.Contains(esGutterPressed) && X < FGutterWidth) {
        DoGutterClick(X, Y);
    } else if (Button == mbMiddle && !FEditState.Contains(esGutterPressed)) {
        PastePrimarySelection();
    } else if (FEditState.Contains(esDragPending) && !FEditState.Contains(esWordSelected)) {
        // The press inside the selection ended without a drag.
        MoveCaretToPixel(X, Y);
        SetSelectionStart(CaretPoint());
        SetSelectionEnd(CaretPoint());
        FEditState.Exclude(esDragPending);
    }
    FEditState.Exclude(esWordSelected);
    FEditState.Exclude(esGutterPressed);
    // The selection the gesture made, now that it is complete.
    OfferPrimarySelection();
}

void TkxCustomEdit::DblClick() {
    TPoint p = CursorPos();
    if (p.X < FGutterWidth + 2) {
        TCustomControl::DblClick();
        return;
    }
    // The first click placed the caret.
    SelectWordAt(CaretPoint());
    TCustomControl::DblClick();
    FEditState.Include(esWordSelected);
    SetMouseCapture(false);
}

void TkxCustomEdit::CaptureLost() {
    // The gesture is over: a release that never comes cannot finish it.
    FEditState.Exclude(esDragPending);
    FEditState.Exclude(esGutterPressed);
    FEditState.Exclude(esWordSelected);
}

// ---- selecting with the button down -----------------------------------------------------------

void TkxCustomEdit::MoveCaretAndSelectionEnd(TPoint P) {
    SetCaretPoint(P);
    SetSelectionEnd(CaretPoint());
}

void TkxCustomEdit::SelectToPointer(int X, int Y) {
    // Moves that arrive while the loop handles messages must not start a second loop.
    FEditState.Include(esScrolling);
    TryFinally(
        [&] {
            if (InTextArea(X, Y))
                MoveCaretToPixel(X, Y);
            SetSelectionEnd(CaretPoint());
            Application->ProcessMessages();
            // Outside the text area the view scrolls toward the pointer, read anew at
            // every step, until the pointer is back or the button lets go.
            while (MouseCapture()) {
                TPoint p = CursorPos();
                if (InTextArea(p.X, p.Y))
                    break;
                bool pause = ScrollTowardPointer(p);
                Update();
                Application->ProcessMessages();
                if (pause)
                    Sleep(StepPauseMs);
            }
        },
        [&] { FEditState.Exclude(esScrolling); });
}

bool TkxCustomEdit::ScrollTowardPointer(TPoint P) {
    bool pause = true;
    LockPaint();
    TryFinally(
        [&] {
            if (P.X < FGutterWidth) {
                int d = FGutterWidth - P.X;
                SetLeftColumn(LeftColumn() - (d < LongStepDistance ? 1 : LongColumnStep));
                MoveCaretAndSelectionEnd(Point(LeftColumn(), PixelToCaretPos(P.X, P.Y).Y));
                pause = pause && d < NoPauseDistance;
            } else if (P.X > ClientWidth()) {
                int d = P.X - ClientWidth();
                SetLeftColumn(LeftColumn() + (d < LongStepDistance ? 1 : LongColumnStep));
                MoveCaretAndSelectionEnd(
                    Point(LeftColumn() + VisibleColumnCount(), PixelToCaretPos(P.X, P.Y).Y));
                pause = pause && d < NoPauseDistance;
            }
            if (P.Y < 0) {
                int d = -P.Y;
                SetTopLine(TopLine() - (d < LongStepDistance ? 1 : VisibleLineCount()));
                MoveCaretAndSelectionEnd(Point(PixelToCaretPos(P.X, P.Y).X, TopLine()));
                pause = pause && d < NoPauseDistance;
            } else if (P.Y > ClientHeight()) {
                int d = P.Y - ClientHeight();
                SetTopLine(TopLine() + (d < LongStepDistance ? 1 : VisibleLineCount()));
                MoveCaretAndSelectionEnd(
                    Point(PixelToCaretPos(P.X, P.Y).X, TopLine() + VisibleLineCount() - 1));
                pause = pause && d < NoPauseDistance;
            }
        },
        [&] { UnlockPaint(); });
    return pause;
}

// ---- words
// ----------------------------------------------------------------------------------------

void TkxCustomEdit::SelectWordAt(TPoint Pos) {
    int column = std::clamp(Pos.X, 1, FMaxColumns);
    int line = std::clamp(Pos.Y, 1, std::max(FLines->Count(), 1));
    const std::string& t = FLines->Ref(line - 1);
    int length = int(t.size());
    if (column > length) {
        SetCaretPoint(Point(length + 1, line));
        return;
    }
    int wordStart = 1;
    int wordEnd = length + 1;
    unsigned char at = static_cast<unsigned char>(t[size_t(column - 1)]);
    if (FHighLighter && !IsDBCSLeadByte(at)) {
        // The identifier through Column, or the one that ends right before it.
        TIdentChars ident = FHighLighter->GetIdentChars();
        auto isIdent = [&](int C) { return ident.Contains((unsigned char)t[size_t(C - 1)]); };
        for (int c = column; c <= length; ++c)
            if (!isIdent(c)) {
                wordEnd = c;
                break;
            }
        for (int c = column - 1; c >= 1; --c)
            if (!isIdent(c)) {
                wordStart = c + 1;
                break;
            }
    } else {
        ClassRun(t, column, wordStart, wordEnd);
    }
    FSelAnchor = Point(wordStart, line);
    FSelActive = Point(wordEnd, line);
    SetCaretPoint(Point(wordEnd, line));
    InvalidateLines(line, line);
    StatusChanged({chgSelection});
}

// ---- dragging the selection --------------------------------------------------------------------

void TkxCustomEdit::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    TCustomControl::DragOver(Source, X, Y, State, Accept);
    if (Source != this)
        return;
    Accept = true;
    DragCursor = KeyPressed(VK_CONTROL) ? crMultiDrag : crDrag;
    // The caret marks the drop point, and goes back where the drag began when it leaves.
    if (State == dsDragLeave)
        MoveCaretToPixel(FMouseDownX, FMouseDownY);
    else
        MoveCaretToPixel(X, Y);
}

void TkxCustomEdit::DragDrop(TObject* Source, int X, int Y) {
    if (GetReadOnly())
        return;
    LockPaint();
    TryFinally(
        [&] {
            TCustomControl::DragDrop(Source, X, Y);
            if (Source == this && HasSelection())
                DropSelection(X, Y);
        },
        [&] {
            UnlockPaint();
            ResumeUndo();
        });
}

TPoint TkxCustomEdit::DropAfterDeletion(TPoint Drop) const {
    TPoint s = SelectionStart();
    TPoint e = SelectionEnd();
    if (Before(Drop, s))
        return Drop;
    int removed = 0;
    if (FSelectionMode == smNormal)
        removed = e.Y - s.Y;
    else if (FSelectionMode == smLine)
        removed = e.Y - s.Y + 1;
    if (Drop.Y > e.Y)
        return Point(Drop.X, Drop.Y - removed);
    if (FSelectionMode == smNormal && Drop.Y == e.Y)
        return Point(s.X + (Drop.X - e.X), s.Y);
    // Right of a column block on one of its lines, the text after the block moves left by
    // what the deletion takes out of that line.
    if (FSelectionMode == smColumn)
        return Point(Drop.X - ColumnBytesCutBefore(s, e, Drop), Drop.Y);
    return Drop;
}

bool TkxCustomEdit::DropsOnSelection(TPoint Drop) const {
    // Either end of the selection is on it.
    if (Drop == FMouseDownSelAnchor || Drop == FMouseDownSelActive)
        return true;
    switch (FSelectionMode) {
    case smColumn:
        // The rectangle: beside it, on its lines, is another place in the text.
        return IsPointInSelection(Drop);
    case smLine:
        // Whole lines are the selection at every point of their lines, where a drop would
        // otherwise put them into the line that follows them.
        return Drop.Y >= FMouseDownSelAnchor.Y && Drop.Y <= FMouseDownSelActive.Y;
    default:
        return !Before(Drop, FMouseDownSelAnchor) && !Before(FMouseDownSelActive, Drop);
    }
}

void TkxCustomEdit::DropSelection(int X, int Y) {
    MoveCaretToPixel(X, Y);
    std::string text = GetSelText();
    TPoint drop = CaretPoint();
    if (DropsOnSelection(drop))
        return;
    // Whole lines stay whole lines: they go in before the line they are dropped on.
    bool lines = FSelectionMode == smLine;
    std::string inserted = lines ? WholeLines(text) : text;
    TPoint target = drop;
    if (!KeyPressed(VK_CONTROL)) {
        target = DropAfterDeletion(drop);
        // The lines as they were, for an undo that gives back the bytes exactly.
        FUndoList->PushChange(urDragDelete, FSelAnchor, FSelActive, text.c_str(), FSelectionMode,
                              SelectionImage());
        SuspendUndo();
        SetSelText("");
        ResumeUndo();
    }
    if (lines)
        target.X = 1;
    SetSelectionStart(target);
    TPoint insertAt = SelectionStart();
    std::unique_ptr<TLineImage> image = ImageOfLines(insertAt.Y, insertAt.Y, smNormal);
    SuspendUndo();
    // The caret may stand past the line's end for the insertion.
    TkxEditorOptions options = FOptions;
    if (!options.Contains(kxeoScrollPastEol))
        FOptions.Include(kxeoScrollPastEol);
    TryFinally(
        [&] {
            SetCaretPoint(insertAt);
            SetSelectionEnd(insertAt);
            SetSelText(inserted);
        },
        [&] { SetOptions(options); });
    ResumeUndo();
    // The text went in as normal text, whatever the selection's mode, and is taken out so.
    FUndoList->PushChange(urDragInsert, insertAt, SelectionEnd(), GetSelText().c_str(), smNormal,
                          std::move(image));
}

// ---- cursor, gutter and dropped files
// -------------------------------------------------------------

void TkxCustomEdit::WMSetCursor() {
    if (!HandleAllocated())
        return;
    TPoint p = CursorPos();
    if (p.X < FGutterWidth) {
        Peer()->SetCursor(FGutter->GetCursor());
        return;
    }
    int column = (LeftColumn() * FCellWidth + p.X - FGutterWidth - 2) / FCellWidth;
    int line = TopLine() + p.Y / FLineHeight;
    // The arrow over the selection says it can be dragged.
    if (FOptions.Contains(kxeoDragDropEditing) && IsPointInSelection(Point(column, line)))
        Peer()->SetCursor(crDefault);
    else
        TCustomControl::WMSetCursor();
}

void TkxCustomEdit::DropFiles(const std::vector<std::string>& Files, int X, int Y) {
    if (!OnDropFiles)
        return;
    TStringList list;
    for (const std::string& name : Files)
        list.Add(name);
    OnDropFiles(this, X, Y, &list);
}

// ---- the primary selection
// ------------------------------------------------------------------------

void TkxCustomEdit::OfferPrimarySelection() {
    IClipboard* selection = PrimarySelection();
    if (!selection || !HasSelection()) {
        // Whatever is selected next is new, even with the same ends.
        FSelectionOffered = false;
        return;
    }
    // While the button is down the selection is still growing.
    if (MouseCapture())
        return;
    if (FSelectionOffered && FSelAnchor == FOfferedAnchor && FSelActive == FOfferedActive &&
        FSelectionMode == FOfferedMode)
        return;
    FOfferedAnchor = FSelAnchor;
    FOfferedActive = FSelActive;
    FOfferedMode = FSelectionMode;
    FSelectionOffered = true;
    // A live offer reads the block when it is asked, so moving the block is all it takes.
    if (FPrimaryOffer && FPrimaryOffer->Live())
        return;
    FPrimaryOffer = std::make_shared<TTextOffer>(
        [this] { return BlockText(FOfferedAnchor, FOfferedActive, FOfferedMode); });
    selection->OfferText(FPrimaryOffer);
}

void TkxCustomEdit::FixPrimaryOffer() {
    if (!FPrimaryOffer)
        return;
    // Readers go on getting what was selected, as it reads now; the next selection is a new
    // offer.
    FPrimaryOffer->Fix();
    FPrimaryOffer.reset();
    FSelectionOffered = false;
}

void TkxCustomEdit::PastePrimarySelection() {
    IClipboard* selection = PrimarySelection();
    if (!selection || GetReadOnly() || !selection->HasFormat(CF_TEXT))
        return;
    std::string text = TabsToSpaces(selection->GetAsText());
    if (text.empty())
        return;
    // One undo step, in normal mode, at the caret the press placed.
    SetSelText(text);
    EnsureCaretVisible();
}
