// Coordinates, the caret and its shapes, scrolling, the scroll bars and the messages that
// move the view: scroll bars, the wheel, size and focus.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "editor/kxCustomEdit.h"
#include "platform/CodePage.h"
#include "platform/SysUtils.h"

namespace {

// The thumb of a vertical bar works in at most this many steps.
constexpr int MaxScrollRange = 32767;
constexpr int WheelDeltaPerNotch = 120;
const char* const SkxTopLineHint = "TopLine: %d";

// Size and offset of the caret for one shape, in a cell of W x H pixels.
struct TCaretShape {
    int Width;
    int Height;
    TPoint Offset;
};

TCaretShape ShapeOf(TCaretType Type, int W, int H) {
    switch (Type) {
    case ctHorizontalLine:
        return {W, 2, Point(0, H - 2)};
    case ctHalfBlock:
        return {W, (H - 2) / 2, Point(0, (H - 2) / 2)};
    case ctBlock:
        return {W, H - 2, Point(0, 0)};
    default:
        return {2, H - 2, Point(-1, 0)};
    }
}

} // namespace

// ---- coordinates ------------------------------------------------------------------------

int TkxCustomEdit::RoundHalfAway(double X) {
    return X >= 0 ? int(std::trunc(X + 0.5)) : int(std::trunc(X - 0.5));
}

TPoint TkxCustomEdit::CaretPosToPixel(TPoint Pos) const {
    return Point((Pos.X - 1) * FCellWidth + FTextOrigin, (Pos.Y - TopLine()) * FLineHeight + 1);
}

TPoint TkxCustomEdit::PixelToCaretPos(int X, int Y) {
    // The nearest cell boundary: the left half of a cell gives its column.
    float f = float(double(X + LeftColumn() * FCellWidth - FGutterWidth - 2) / FCellWidth);
    int column = RoundHalfAway(f);
    int line = TopLine() + Y / FLineHeight;
    // Never between the two bytes of a double-byte character: the boundary before it from
    // its left half, the one after it from its right half.
    if (line >= 1 && line <= FLines->Count() &&
        ByteType(FLines->LineView(line - 1), size_t(std::max(column, 0))) == mbTrailByte)
        column += f - std::floor(f) >= 0.5f ? -1 : 1;
    FCaretShifted = false;
    return Point(column, line);
}

// ---- the caret position ------------------------------------------------------------------

void TkxCustomEdit::SetCaretPoint(TPoint Value) {
    // Clamp to the text and, without scrolling past the end, to the line's end.
    int y = std::min(Value.Y, FLines->Count()) - 1;
    int x = Value.X - 1;
    int limit = FMaxColumns;
    bool pastEol = FOptions.Contains(kxeoScrollPastEol);
    if (y < 0) {
        y = 0;
        if (!pastEol)
            limit = 0;
    } else if (!pastEol) {
        limit = int(FLines->LineView(y).size());
    }
    x = std::max(std::min(x, limit), 0);
    // Nothing moved: no event at all.
    if (x == FCaretX && y == FCaretY)
        return;
    // Move, keep visible, and report once the lock is released.
    LockPaint();
    TryFinally(
        [&] {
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
        },
        [&] { UnlockPaint(); });
    FireSelectionChange();
}

void TkxCustomEdit::EnsureCaretVisible() {
    LockPaint();
    TryFinally(
        [&] {
            // The caret may stand on the right edge of the last whole cell.
            if (CaretX() < LeftColumn())
                SetLeftColumn(CaretX());
            else if (CaretX() > LeftColumn() + FVisibleColumnCount)
                SetLeftColumn(CaretX() - FVisibleColumnCount + 1);
            if (CaretY() < TopLine())
                SetTopLine(CaretY());
            else if (CaretY() > TopLine() + FVisibleLineCount - 1)
                SetTopLine(CaretY() - FVisibleLineCount + 1);
        },
        [&] { UnlockPaint(); });
}

// ---- the view ------------------------------------------------------------------------------

void TkxCustomEdit::SetLeftColumn(int Value) {
    Value = std::max(std::min(Value, FMaxColumns - FVisibleColumnCount + 1), 1);
    if (Value == LeftColumn())
        return;
    FLeftColumn = Value - 1;
    UpdateTextOrigin();
    UpdateScrollBars(false);
    InvalidateLines(-1, -1);
    StatusChanged({chgLeftColumn});
}

void TkxCustomEdit::SetTopLine(int Value) {
    Value = std::max(std::min(Value, FLines->Count()), 1);
    if (Value == TopLine())
        return;
    int delta = TopLine() - Value;
    FTopLine = Value - 1;
    UpdateScrollBars(false);
    // Less than a window: move the pixels (gutter included) and repaint the band left.
    if (HandleAllocated()) {
        if (std::abs(delta) < FVisibleLineCount) {
            // What a line change still has to invalidate moves with the pixels it covers.
            if (!FInvalidRect.IsEmpty())
                FInvalidRect = OffsetRect(FInvalidRect, 0, delta * FLineHeight);
            Peer()->ScrollWindow(0, delta * FLineHeight);
        } else {
            Invalidate();
        }
    }
    StatusChanged({chgTopLine});
}

void TkxCustomEdit::UpdateScrollBars(bool Force) {
    // Deferred while painting is locked, or until there is a window.
    if (!HandleAllocated() || (FPaintLockDepth > 0 && !Force)) {
        FEditState.Include(esScrollBarsPending);
        return;
    }
    FEditState.Exclude(esScrollBarsPending);
    if (FScrollBars == ssNone)
        return;
    TScrollInfo info;
    info.cbSize = 28;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL | SIF_TRACKPOS;
    info.nMin = 1;
    info.nTrackPos = 0;
    // The horizontal bar spans every column.
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
        info.nMax = FMaxColumns;
        info.nPage = unsigned(std::max(FVisibleColumnCount, 0));
        info.nPos = LeftColumn();
        Peer()->SetScrollInfo(false, info, true);
    }
    // Long texts are scaled to the bar's 16-bit range.
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
        int n = FLines->Count() + FVisibleLineCount - 1;
        if (n > MaxScrollRange) {
            info.nMin = 0;
            info.nMax = MaxScrollRange;
            info.nPage = unsigned(std::max(MulDiv(MaxScrollRange, FVisibleLineCount, n), 0));
            info.nPos = MulDiv(MaxScrollRange, TopLine(), n);
        } else {
            info.nMax = std::max(1, n);
            info.nPage = unsigned(std::max(FVisibleLineCount, 0));
            info.nPos = TopLine();
        }
        Peer()->SetScrollInfo(true, info, true);
    }
}

// ---- scroll bars, wheel, size and focus ------------------------------------------------------

void TkxCustomEdit::Scroll(bool Vertical, int Code, int Pos) {
    FEditState.Include(esScrolling);
    int pos = int16_t(Pos);
    if (!Vertical) {
        switch (Code) {
        case SB_LINELEFT:
            SetLeftColumn(LeftColumn() - 1);
            break;
        case SB_LINERIGHT:
            SetLeftColumn(LeftColumn() + 1);
            break;
        case SB_PAGELEFT:
            SetLeftColumn(LeftColumn() - FVisibleColumnCount);
            break;
        case SB_PAGERIGHT:
            SetLeftColumn(LeftColumn() + FVisibleColumnCount);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            SetLeftColumn(pos);
            break;
        case SB_LEFT:
            SetLeftColumn(1);
            break;
        case SB_RIGHT:
            SetLeftColumn(FMaxColumns);
            break;
        case SB_ENDSCROLL:
            FEditState.Exclude(esScrolling);
            break;
        default:
            break;
        }
        return;
    }
    switch (Code) {
    case SB_LINEUP:
        SetTopLine(TopLine() - 1);
        break;
    case SB_LINEDOWN:
        SetTopLine(TopLine() + 1);
        break;
    case SB_PAGEUP:
        SetTopLine(TopLine() - FVisibleLineCount);
        break;
    case SB_PAGEDOWN:
        SetTopLine(TopLine() + FVisibleLineCount);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        if (FLines->Count() > MaxScrollRange)
            SetTopLine(MulDiv(FLines->Count() + FVisibleLineCount - 1, pos, MaxScrollRange));
        else
            SetTopLine(pos);
        if (FOptions.Contains(kxeoShowScrollHint))
            ShowScrollHint();
        break;
    case SB_TOP:
        SetTopLine(1);
        break;
    case SB_BOTTOM:
        SetTopLine(FLines->Count());
        break;
    case SB_ENDSCROLL:
        FEditState.Exclude(esScrolling);
        if (FOptions.Contains(kxeoShowScrollHint))
            HideScrollHint();
        break;
    default:
        break;
    }
    Update();
}

void TkxCustomEdit::ShowScrollHint() {
    if (!HandleAllocated())
        return;
    std::string text = Format(SkxTopLineHint, TopLine());
    TRect r = Peer()->CalcHintRect(200, text);
    int width = r.Right - r.Left;
    int height = r.Bottom - r.Top;
    // Right edge 4 pixels inside the client's right edge, top 10 pixels below its top.
    int left = ClientWidth() - 4 - width;
    Peer()->ActivateHint(Rect(left, 10, left + width, 10 + height), text);
}

void TkxCustomEdit::HideScrollHint() {
    if (HandleAllocated())
        Peer()->HideHint();
}

namespace {

// Adds Delta to Accumulator and takes the whole notches out of it; what is left keeps the
// sign of the sum.
int TakeWholeNotches(int& Accumulator, int Delta) {
    Accumulator += Delta;
    int notches = Accumulator / WheelDeltaPerNotch;
    Accumulator %= WheelDeltaPerNotch;
    return notches;
}

} // namespace

void TkxCustomEdit::MouseWheel(int WheelDelta, TShiftState Shift, int X, int Y) {
    (void)X;
    (void)Y;
    if (Designing() || !HandleAllocated())
        return;
    if (OnMouseWheel) {
        bool handled = false;
        OnMouseWheel(this, WheelDelta, Shift, handled);
        if (handled)
            return;
    }
    // Shift turns the wheel sideways.
    if (Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) {
        ScrollColumnsByWheel(WheelDelta, Shift);
        return;
    }
    int linesPerNotch = LinesPerNotch(Shift, FVisibleLineCount);
    int notches = TakeWholeNotches(FWheelAccumulator, int16_t(WheelDelta));
    SetTopLine(TopLine() - notches * linesPerNotch);
    Update();
}

int TkxCustomEdit::LinesPerNotch(TShiftState Shift, int Page) {
    int lines;
    if (Shift.Contains(ssCtrl))
        lines = FOptions.Contains(kxeoHalfPageScroll) ? Page >> 1 : Page;
    else
        lines = Peer()->WheelScrollLines();
    // -1 is the system's one-page setting.
    if (lines == -1 || lines > Page)
        lines = Page;
    return lines;
}

void TkxCustomEdit::ScrollColumnsByWheel(int WheelDelta, TShiftState Shift) {
    int columnsPerNotch = LinesPerNotch(Shift, FVisibleColumnCount);
    int notches = TakeWholeNotches(FHorzWheelAccumulator, int16_t(WheelDelta));
    SetLeftColumn(LeftColumn() - notches * columnsPerNotch);
    Update();
}

void TkxCustomEdit::MouseHWheel(int WheelDelta, TShiftState Shift, int X, int Y) {
    (void)X;
    (void)Y;
    if (!Designing() && HandleAllocated())
        ScrollColumnsByWheel(WheelDelta, Shift);
}

void TkxCustomEdit::PreciseScroll(int DeltaX, int DeltaY, TShiftState Shift, int X, int Y) {
    (void)X;
    (void)Y;
    if (Designing() || !HandleAllocated())
        return;
    if (Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) {
        DeltaX += DeltaY;
        DeltaY = 0;
    }
    // Each whole line (or column) that the deltas add up to scrolls at once, so a notch's
    // worth scrolls as far as a notch of the wheel.
    int lines =
        TakeWholeNotches(FPreciseAccumulatorY, DeltaY * LinesPerNotch(Shift, FVisibleLineCount));
    int columns =
        TakeWholeNotches(FPreciseAccumulatorX, DeltaX * LinesPerNotch(Shift, FVisibleColumnCount));
    SetTopLine(TopLine() - lines);
    SetLeftColumn(LeftColumn() - columns);
    Update();
}

void TkxCustomEdit::FocusChanged(bool Gained) {
    if (Gained) {
        RebuildCaret();
    } else {
        HideTextCaret();
        if (HandleAllocated())
            Peer()->DestroyCaret();
    }
    if (FHideSelection && HasSelection())
        Invalidate();
}

// ---- the system caret ---------------------------------------------------------------------------

void TkxCustomEdit::RebuildCaret() {
    TCaretShape shape =
        ShapeOf(FInsertMode ? FInsertCaret : FOverwriteCaret, FCellWidth, FLineHeight);
    FCaretShapeOffset = shape.Offset;
    FEditState.Exclude(esCaretShown);
    // The caret belongs to the focused window: without the focus it is made on WM_SETFOCUS.
    if (!HandleAllocated() || !Focused()) {
        FEditState.Include(esCaretPending);
        return;
    }
    Peer()->CreateCaret(shape.Width, shape.Height);
    PlaceCaret();
}

void TkxCustomEdit::PlaceCaret() {
    // Deferred while painting is locked, without a window or without the focus.
    if (FPaintLockDepth > 0 || !HandleAllocated() || !Focused()) {
        FEditState.Include(esCaretPending);
        return;
    }
    FEditState.Exclude(esCaretPending);
    int x = CaretPixelX() + FCaretShapeOffset.X;
    int y = CaretPixelY() + FCaretShapeOffset.Y;
    // Outside the text area the caret is hidden but still follows the position.
    if (x >= FGutterWidth && x < ClientWidth() && y >= 0 && y < ClientHeight()) {
        Peer()->SetCaretPos(x, y);
        ShowTextCaret();
    } else {
        HideTextCaret();
        Peer()->SetCaretPos(x, y);
    }
    // The input method composes where the caret is.
    Peer()->SetCompositionPos(x, y);
}

void TkxCustomEdit::ShowTextCaret() {
    if (FOptions.Contains(kxeoNoCaret) || FEditState.Contains(esCaretShown) || !HandleAllocated())
        return;
    if (Peer()->ShowCaret())
        FEditState.Include(esCaretShown);
}

void TkxCustomEdit::HideTextCaret() {
    if (!FEditState.Contains(esCaretShown) || !HandleAllocated())
        return;
    if (Peer()->HideCaret())
        FEditState.Exclude(esCaretShown);
}
