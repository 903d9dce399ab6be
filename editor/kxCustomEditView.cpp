// Caret position, scrolling limits and the view's top line and left column.
#include <algorithm>

#include "editor/kxCustomEdit.h"

void TkxCustomEdit::SetCaretPoint(TPoint Value) {
    // 1.-3. Clamp to the text and, without scrolling past the end, to the line.
    int y = std::min(Value.Y, FLines->Count()) - 1;
    int x = Value.X - 1;
    int limit = FMaxColumns;
    bool pastEol = FOptions.Contains(kxeoScrollPastEol);
    if (y < 0) {
        y = 0;
        if (!pastEol)
            limit = 0;
    } else if (!pastEol) {
        limit = int(FLines->Ref(y).size());
    }
    x = std::max(std::min(x, limit), 0);
    // 4. Nothing moved: no event at all.
    if (x == FCaretX && y == FCaretY)
        return;
    // 5. Move, keep visible, and report once the lock is released.
    LockPaint();
    try {
        if (x != FCaretX) {
            FCaretX = x;
            FPendingChanges.Include(chgCaretColumn);
        }
        if (y != FCaretY) {
            FCaretY = y;
            FPendingChanges.Include(chgCaretLine);
        }
        EnsureCaretVisible();
        FEditState.Include(esCaretPending);
        FEditState.Include(esScrollBarsPending);
    } catch (...) {
        UnlockPaint();
        throw;
    }
    UnlockPaint();
    // 6.
    FireSelectionChange();
}

void TkxCustomEdit::EnsureCaretVisible() {
    LockPaint();
    try {
        if (CaretX() < LeftColumn())
            SetLeftColumn(CaretX());
        else if (CaretX() > LeftColumn() + FVisibleColumnCount)
            SetLeftColumn(CaretX() - FVisibleColumnCount + 1);
        if (CaretY() < TopLine())
            SetTopLine(CaretY());
        else if (CaretY() > TopLine() + FVisibleLineCount - 1)
            SetTopLine(CaretY() - FVisibleLineCount + 1);
    } catch (...) {
        UnlockPaint();
        throw;
    }
    UnlockPaint();
}

void TkxCustomEdit::SetLeftColumn(int Value) {
    Value = std::max(std::min(Value, FMaxColumns - FVisibleColumnCount + 1), 1);
    if (Value == LeftColumn())
        return;
    FLeftColumn = Value - 1;
    FTextOrigin = FGutterWidth + 2 - FLeftColumn * FCellWidth;
    UpdateScrollBars(false);
    InvalidateLines(-1, -1);
    StatusChanged({chgLeftColumn});
}

void TkxCustomEdit::SetTopLine(int Value) {
    Value = std::max(std::min(Value, FLines->Count()), 1);
    if (Value == TopLine())
        return;
    FTopLine = Value - 1;
    UpdateScrollBars(false);
    // Moving the existing pixels arrives with the scrolling window; repaint for now.
    Invalidate();
    StatusChanged({chgTopLine});
}

void TkxCustomEdit::UpdateScrollBars(bool Force) {
    if (!HandleAllocated() || (FPaintLockDepth > 0 && !Force)) {
        FEditState.Include(esScrollBarsPending);
        return;
    }
    FEditState.Exclude(esScrollBarsPending);
}

void TkxCustomEdit::PlaceCaret() {
    FEditState.Exclude(esCaretPending);
}

void TkxCustomEdit::RebuildCaret() {
    PlaceCaret();
}
