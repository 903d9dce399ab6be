// The editor's object model: construction, properties, paint lock, status changes,
// line-list bracketing and the window lifecycle.
#include "editor/kxCustomEdit.h"

#include <algorithm>
#include <climits>

#include "editor/kxEditSearch.h"
#include "editor/kxHighlighter.h"
#include "editor/kxSupportClasses.h"
#include "editor/uTextDrawer.h"
#include "platform/DeviceContext.h"
#include "platform/ImgList.h"

namespace {

// Measured on the screen: a font whose average and widest characters differ is
// proportional.
bool IsProportionalFont(const TFont& Font) {
    HDC dc = GetScreenDC();
    HFONT font = CreateFontIndirect(LogFontOf(Font));
    HFONT old = dc->SelectObject(font);
    TTextMetric tm;
    bool measured = dc->GetTextMetrics(tm);
    // The old font goes back first, because a font must not be deleted while a device context has
    // it selected.
    dc->SelectObject(old);
    DeleteObject(font);
    ReleaseScreenDC(dc);
    // A failed measurement counts as fixed pitch, so the caller then keeps the font it was given.
    return measured && tm.tmAveCharWidth != tm.tmMaxCharWidth;
}

} // namespace

// The order matters: the first line is added before the list handlers are hooked, and the font is
// assigned before its own handler, so neither step calls into parts not built yet.
TkxCustomEdit::TkxCustomEdit(TComponent* AOwner) : TCustomControl(AOwner) {
    // Text, substitute font and history.
    FLines = std::make_unique<TkxEditList>();
    FFixedPitchFont = std::make_unique<TFont>();
    FUndoList = std::make_unique<TUndoList>(this);
    FRedoList = std::make_unique<TUndoList>(this);
    // The first empty line.
    if (!Designing())
        FLines->Add("");
    // Line-list notifications.
    FLines->OnLineAdded = TNotifyEvent::Bind<&TkxCustomEdit::HandleLineAdded>(this);
    FLines->OnListCleared = TNotifyEvent::Bind<&TkxCustomEdit::HandleListCleared>(this);
    FLines->OnLineDeleted = TIndexEvent::Bind<&TkxCustomEdit::HandleLineDeleted>(this);
    FLines->OnLineInserted = TIndexEvent::Bind<&TkxCustomEdit::HandleLineInserted>(this);
    FLines->OnTextReplaced = TNotifyEvent::Bind<&TkxCustomEdit::HandleTextReplaced>(this);
    FLines->OnLineChanged = TIndexEvent::Bind<&TkxCustomEdit::HandleLineChanged>(this);
    FLines->OnRescanAll = TNotifyEvent::Bind<&TkxCustomEdit::HandleRescanAll>(this);
    // Selection colours and bookmark options.
    FSelectedColor = std::make_unique<TkxSelectedColor>();
    FSelectedColor->OnChange = TNotifyEvent::Bind<&TkxCustomEdit::HandleSelectedColorChange>(this);
    FBookMarkOptions = std::make_unique<TkxBookMarkOpt>(this);
    FBookMarkOptions->OnChange =
        TNotifyEvent::Bind<&TkxCustomEdit::HandleBookmarkOptionsChange>(this);
    FRightEdge = 80;
    // Gutter.
    FGutter = std::make_unique<TkxGutter>();
    FGutter->OnChange = TNotifyEvent::Bind<&TkxCustomEdit::HandleGutterChangeEvent>(this);
    FGutterWidth = FGutter->GetWidth();
    // Same result as UpdateTextOrigin with the view at column 0: two pixels separate the gutter
    // from the text.
    FTextOrigin = FGutterWidth + 2;
    // Inherited appearance.
    SetHeight(150);
    SetWidth(200);
    SetCursor(crIBeam);
    SetColor(clWindow);
    // Font and text drawer.
    FFixedPitchFont->SetName("Courier New");
    FFixedPitchFont->SetSize(10);
    FFixedPitchFont->SetCharset(DEFAULT_CHARSET);
    FDrawer = std::make_unique<TjyTextDrawer>(TFontStyles{fsBold}, FFixedPitchFont.get());
    Font()->Assign(FFixedPitchFont.get());
    Font()->OnChange = TNotifyEvent::Bind<&TkxCustomEdit::HandleFontChangeEvent>(this);
    // The handler was hooked after the assignment, so the first measurement is asked for by hand.
    // It sets line height and cell width; the part that needs a window is left to CreateWnd.
    HandleFontChange();
    ParentFont = false;
    ParentColor = false;
    TabStop = true;
    // Line-list bracket.
    FLines->OnChanging = TNotifyEvent::Bind<&TkxCustomEdit::HandleLinesChanging>(this);
    FLines->OnChange = TNotifyEvent::Bind<&TkxCustomEdit::HandleLinesChanged>(this);
    // Initial property values.
    FInsertMode = true;
    // These go straight to the fields, since the setters would recreate the window, rebuild the
    // caret or report a status change during construction.
    FMaxColumns = DefaultMaxColumns;
    FScrollBars = ssBoth;
    FBorderStyle = bsSingle;
    FInsertCaret = ctVerticalLine;
    FOverwriteCaret = ctBlock;
    FSelectionMode = smNormal;
    // Key map and marks.
    FKeystrokes = std::make_unique<TkxKeyStrokes>(this);
    FMarkList = std::make_unique<TMarkList>(this);
    FMarkList->OnChange = TNotifyEvent::Bind<&TkxCustomEdit::HandleMarkListChange>(this);
    LoadDefaultKeystrokes();
    FRightEdgeColor = clSilver;
    FCharsToSkip = 0;
    FCaretShifted = false;
    FWantTabs = false;
    FTabWidth = 8;
    FFinder = std::make_unique<TkxEditSearch>();
    FOptions = TkxEditorOptions::FromBits(kxDefaultOptionBits);
}

TkxCustomEdit::~TkxCustomEdit() {
    DetachHighlighter();
    // The window goes first so that no notification reaches a half-destroyed editor.
    DestroyHandle();
    // Handlers are unhooked before the parts they use are freed; a late font change would
    // otherwise reach the drawer after its release.
    Font()->OnChange = nullptr;
    FLines->OnChanging = nullptr;
    FLines->OnChange = nullptr;
    // Another program may still ask for the block offered last; its text must not need us.
    FixPrimaryOffer();
    FKeystrokes.reset();
    FFixedPitchFont.reset();
    FLines.reset();
    FSelectedColor.reset();
    FBookMarkOptions.reset();
    FMarkList.reset();
    FUndoList.reset();
    FRedoList.reset();
    FGutter.reset();
    FDrawer.reset();
    FInternalImage.reset();
    FFinder.reset();
}

// ---- paint lock and status ------------------------------------------------------------

void TkxCustomEdit::LockPaint() {
    // Locks nest, so each call needs its own UnlockPaint.
    ++FPaintLockDepth;
}

void TkxCustomEdit::UnlockPaint() {
    --FPaintLockDepth;
    if (FPaintLockDepth != 0 || !HandleAllocated())
        return;
    UpdateBracketMatch();
    if (FEditState.Contains(esScrollBarsPending))
        UpdateScrollBars(false);
    if (FEditState.Contains(esCaretPending))
        PlaceCaret();
    if (!FPendingChanges.Empty())
        StatusChanged({});
}

void TkxCustomEdit::StatusChanged(TkxStatusChanges Changes) {
    // Changes add up while painting is locked, so several edits can end in one report.
    FPendingChanges += Changes;
    // Other programs see a new selection as soon as it is reported.
    if (FPaintLockDepth == 0 && FPendingChanges.Contains(chgSelection))
        OfferPrimarySelection();
    if (FPaintLockDepth == 0 && OnStatusChange) {
        // The set is copied and cleared before the handler runs, so a status change made inside
        // the handler starts a new set instead of reporting the old one again.
        TkxStatusChanges pending = FPendingChanges;
        FPendingChanges = {};
        OnStatusChange(this, pending);
    }
}

void TkxCustomEdit::SetEditState(TkxEditStateFlag Flag, bool Value) {
    if (Value)
        FEditState.Include(Flag);
    else
        FEditState.Exclude(Flag);
}

// ---- text -------------------------------------------------------------------------------

void TkxCustomEdit::SetLines(TStrings* Value) {
    if (HandleAllocated())
        FLines->Assign(Value);
}

void TkxCustomEdit::SetText(const std::string& Value) {
    FJumps.Clear();
    FLines->BeginLoad();
    TryFinally([&] { FLines->SetTextStr(Value); }, [&] { FLines->EndLoad(); });
}

void TkxCustomEdit::SetText(TTextBlock Value) {
    FJumps.Clear();
    // A whole file's text: every line's range in one pass after the lines are in.
    FLines->LoadTextBlock(std::move(Value));
}

// The caret row counts from zero and may lie outside the list, for example when the list is empty;
// the result is then an empty string.
std::string TkxCustomEdit::GetCaretLineText() const {
    if (FCaretY >= 0 && FCaretY < FLines->Count())
        return FLines->Get(FCaretY);
    return "";
}

// With the caret outside the list the new text is dropped; no line is added for it.
void TkxCustomEdit::SetCaretLineText(const std::string& Value) {
    if (FCaretY >= 0 && FCaretY < FLines->Count())
        FLines->Put(FCaretY, Value);
}

void TkxCustomEdit::ClearAll() {
    FJumps.Clear();
    FLines->Clear();
}

void TkxCustomEdit::SetModified(bool Value) {
    // The distance is zeroed for either value, so FSaveLost alone carries the state set here.
    FSaveDistance = 0;
    FSaveLost = Value;
    ShowModified(Value);
}

// ---- properties ---------------------------------------------------------------------------

void TkxCustomEdit::SetBookMarkOptions(TkxBookMarkOpt* Value) {
    if (Value && Value != FBookMarkOptions.get())
        FBookMarkOptions->Assign(Value);
}

void TkxCustomEdit::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    // CreateParams reads the border style only while a window is being created, so the window has
    // to be made anew.
    RecreateWnd();
}

void TkxCustomEdit::SetExtraLineSpacing(int Value) {
    FExtraLineSpacing = Value;
    // Spacing is part of the line height, so the whole measuring path runs again, including
    // visible lines and caret.
    HandleFontChange();
}

void TkxCustomEdit::SetGutter(TkxGutter* Value) {
    FGutter->Assign(Value);
}

void TkxCustomEdit::SetHideSelection(bool Value) {
    if (FHideSelection == Value)
        return;
    FHideSelection = Value;
    Invalidate();
}

void TkxCustomEdit::SetInsertCaret(TCaretType Value) {
    if (FInsertCaret == Value)
        return;
    FInsertCaret = Value;
    RebuildCaret();
}

void TkxCustomEdit::SetInsertMode(bool Value) {
    if (FInsertMode == Value)
        return;
    FInsertMode = Value;
    if (!Designing())
        RebuildCaret();
    StatusChanged({chgInsertMode});
}

// Null empties the key map, unlike the selection colour and bookmark setters, which ignore it.
void TkxCustomEdit::SetKeystrokes(TkxKeyStrokes* Value) {
    if (!Value)
        FKeystrokes->Clear();
    else
        FKeystrokes->Assign(Value);
}

void TkxCustomEdit::SetOptions(TkxEditorOptions Value) {
    if (Value == FOptions)
        return;
    // Must be worked out before FOptions is overwritten, as it compares old with new.
    bool dropFilesChanged = Value.Contains(kxeoDropFiles) != FOptions.Contains(kxeoDropFiles);
    FOptions = Value;
    // The caret may stand past the end of its line, which the new options no longer allow, so its
    // column goes through SetCaretX again.
    if (!FOptions.Contains(kxeoScrollPastEol))
        SetCaretX(CaretX());
    // Without a window nothing is lost: CreateWnd reads the same option later.
    if (dropFilesChanged && !Designing() && HandleAllocated())
        Peer()->SetAcceptFiles(FOptions.Contains(kxeoDropFiles));
}

void TkxCustomEdit::SetOverwriteCaret(TCaretType Value) {
    if (FOverwriteCaret == Value)
        return;
    FOverwriteCaret = Value;
    RebuildCaret();
}

void TkxCustomEdit::SetRightEdge(int Value) {
    if (FRightEdge == Value)
        return;
    FRightEdge = Value;
    Invalidate();
}

void TkxCustomEdit::SetRightEdgeColor(TColor Value) {
    if (FRightEdgeColor == Value)
        return;
    FRightEdgeColor = Value;
    if (HandleAllocated()) {
        // With the edge at 80, cells of 8 pixels and a text origin of 32, x is 672, and only the
        // strip from 671 to 673 is repainted.
        int x = FRightEdge * FCellWidth + FTextOrigin;
        InvalidateRect(Rect(x - 1, 0, x + 1, ClientHeight()), false);
    }
}

void TkxCustomEdit::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value)
        return;
    FScrollBars = Value;
    RecreateWnd();
    UpdateScrollBars(false);
    Invalidate();
}

void TkxCustomEdit::SetSelectedColor(TkxSelectedColor* Value) {
    if (Value && Value != FSelectedColor.get())
        FSelectedColor->Assign(Value);
}

void TkxCustomEdit::SetSelectionMode(TSelectionMode Value) {
    if (FSelectionMode == Value)
        return;
    // A selection the new mode no longer shows must be painted away as well.
    bool hadSelection = HasSelection();
    FSelectionMode = Value;
    if (hadSelection || HasSelection())
        Invalidate();
    StatusChanged({chgSelection});
}

void TkxCustomEdit::SetTabWidth(int Value) {
    // Clamped before the comparison, so asking for 300 when the width is already 256 changes
    // nothing.
    Value = std::clamp(Value, 0, 256);
    if (FTabWidth == Value)
        return;
    FTabWidth = Value;
    Invalidate();
}

// ---- font and metrics -----------------------------------------------------------------------

void TkxCustomEdit::DoSetFont(TFont* Value) {
    // A proportional font would break the fixed cell grid. The substitute takes over its colour,
    // size and style but keeps its own face. Null goes to the other branch.
    if (Value && IsProportionalFont(*Value)) {
        FFixedPitchFont->SetColor(Value->GetColor());
        FFixedPitchFont->SetPitch(fpFixed);
        FFixedPitchFont->SetSize(Value->GetSize());
        FFixedPitchFont->SetStyle(Value->GetStyle());
        Font()->Assign(FFixedPitchFont.get());
    } else {
        Font()->Assign(Value);
    }
    // RecalcWindowMetrics leaves early without a window, so the gutter is fitted here for that
    // case as well.
    if (FGutter->GetShowLineNumbers())
        HandleGutterChange();
}

void TkxCustomEdit::HandleFontChangeEvent(TObject*) {
    HandleFontChange();
}

void TkxCustomEdit::HandleFontChange() {
    UpdateFontMetrics();
    RecalcWindowMetrics(true);
}

void TkxCustomEdit::UpdateFontMetrics() {
    // The base font comes first because both measurements below depend on it.
    FDrawer->SetBaseFont(Font());
    // Height is measured in italic when that style can occur, and width in bold below, so the grid
    // is based on the styles in use. With a character height of 16 and a spacing of -20, the line
    // height becomes 1.
    FDrawer->SetBaseStyle(StyleInUse(fsItalic) ? TFontStyles{fsItalic} : TFontStyles{});
    // A negative spacing may take away all but one pixel row.
    FLineHeight = std::max(FDrawer->GetCharHeight() + FExtraLineSpacing, 1);
    FDrawer->SetBaseStyle(StyleInUse(fsBold) ? TFontStyles{fsBold} : TFontStyles{});
    FCellWidth = FDrawer->GetCharWidth();
    UpdateTextOrigin();
}

void TkxCustomEdit::UpdateTextOrigin() {
    // With a gutter of 30, cells of 8 and left column 5, the origin is 30 + 2 - 40 = -8, which
    // puts column 5 at pixel 32, just right of the gutter.
    FTextOrigin = FGutterWidth + 2 - FLeftColumn * FCellWidth;
}

int TkxCustomEdit::WholeColumnsInWindow() const {
    // A partly visible column is not counted: a client width of 500 and a gutter of 30 leave 468
    // pixels, or 58 cells of 8. An unmeasured cell width gives 0 instead of a division by zero.
    return FCellWidth > 0 ? (ClientWidth() - FGutterWidth - 2) / FCellWidth : 0;
}

// With a highlighter attached, the font's own style is not consulted; one attribute with the style
// is enough.
bool TkxCustomEdit::StyleInUse(TFontStyle Style) const {
    if (!FHighLighter)
        return Font()->GetStyle().Contains(Style);
    for (int i = 0; i < FHighLighter->GetAttributeCount(); ++i)
        if (FHighLighter->GetAttribute(i)->GetStyle().Contains(Style))
            return true;
    return false;
}

void TkxCustomEdit::RecalcWindowMetrics(bool FontChanged) {
    if (!HandleAllocated())
        return;
    FVisibleColumnCount = WholeColumnsInWindow();
    // Only whole lines count: 100 pixels at 16 per line give 6. The invalidation methods allow one
    // line more for the partial row at the bottom.
    FVisibleLineCount = FLineHeight > 0 ? ClientHeight() / FLineHeight : 0;
    if (FontChanged) {
        if (FGutter->GetShowLineNumbers())
            HandleGutterChange();
        else
            UpdateScrollBars(false);
        RebuildCaret();
        // The caret has just been rebuilt, so the request waiting for UnlockPaint is dropped.
        FEditState.Exclude(esCaretPending);
        Invalidate();
    } else {
        UpdateScrollBars(false);
    }
    FEditState.Exclude(esScrollBarsPending);
}

void TkxCustomEdit::HandleGutterChangeEvent(TObject*) {
    HandleGutterChange();
}

void TkxCustomEdit::HandleGutterChange() {
    // Skipped while loading; Loaded calls this again when the properties are in place.
    if (LoadingState())
        return;
    // The digit count is settled first, because the gutter width computed next depends on it.
    if (FGutter->GetShowLineNumbers() && FGutter->GetAutoSize())
        FGutter->FitDigitCount(FLines->Count());
    int width = FGutter->GetGutterWidth(FCellWidth, FLines->Count());
    // With an unchanged width only the gutter is repainted. A new width moves the text too, so
    // SetGutterWidth repaints everything.
    if (width == FGutterWidth)
        InvalidateGutterLines(-1, -1);
    else
        SetGutterWidth(width);
}

void TkxCustomEdit::SetGutterWidth(int Value) {
    Value = std::max(Value, 0);
    if (Value == FGutterWidth)
        return;
    FGutterWidth = Value;
    // The text origin follows the gutter even without a window; only column count, scroll bars and
    // painting need one.
    UpdateTextOrigin();
    if (HandleAllocated()) {
        FVisibleColumnCount = WholeColumnsInWindow();
        UpdateScrollBars(false);
        Invalidate();
    }
}

void TkxCustomEdit::HandleHighlighterChange(TObject*) {
    // An attribute may have gained or lost bold or italic, which StyleInUse feeds into the cell
    // size.
    UpdateFontMetrics();
    Invalidate();
}

// ---- sub-object notifications ---------------------------------------------------------------

void TkxCustomEdit::HandleSelectedColorChange(TObject*) {
    Invalidate();
}

void TkxCustomEdit::HandleBookmarkOptionsChange(TObject*) {
    InvalidateGutterLines(-1, -1);
}

void TkxCustomEdit::HandleMarkListChange(TObject*) {
    InvalidateGutterLines(-1, -1);
}

// ---- line-list bracket ------------------------------------------------------------------------

void TkxCustomEdit::HandleLinesChanging(TObject*) {
    ++FTextVersion;
    FEditState.Include(esLinesChanging);
    FixPrimaryOffer();
}

void TkxCustomEdit::HandleLinesChanged(TObject*) {
    ++FTextVersion;
    FEditState.Exclude(esLinesChanging);
    // The selection never outlives a change of the text, with or without a window: its
    // ends could name lines and columns that are gone.
    if (!HandleAllocated()) {
        SetSelectionStart(CaretPoint());
        return;
    }
    UpdateScrollBars(false);
    SetSelectionStart(CaretPoint());
    if (!FInvalidRect.IsEmpty()) {
        InvalidateRect(FInvalidRect, false);
        FInvalidRect = TRect{};
    }
    if (!FGutter->GetShowLineNumbers() || LoadingState())
        return;
    if (FGutter->GetAutoSize())
        FGutter->FitDigitCount(FLines->Count());
    // Without auto-sizing too, the numbers of the last lines may need more room.
    int width = FGutter->GetGutterWidth(FCellWidth, FLines->Count());
    if (width != FGutterWidth)
        SetGutterWidth(width);
}

// ---- invalidation -------------------------------------------------------------------------

void TkxCustomEdit::InvalidateClientRect(const TRect& R) {
    // The union is one rectangle and covers the gap as well: rows 0 to 16 and 160 to 176 become 0
    // to 176.
    if (FEditState.Contains(esLinesChanging))
        FInvalidRect = UnionRect(FInvalidRect, R);
    else
        InvalidateRect(R, false);
}

bool TkxCustomEdit::RowsRect(int FirstLine, int LastLine, int Left, int Right, TRect& R) const {
    if (LastLine < FirstLine)
        std::swap(FirstLine, LastLine);
    FirstLine = std::max(FirstLine, TopLine());
    LastLine = std::min(LastLine, TopLine() + FVisibleLineCount);
    if (LastLine < FirstLine)
        return false;
    R = Rect(Left, (FirstLine - TopLine()) * FLineHeight, Right,
             (LastLine - TopLine() + 1) * FLineHeight);
    return true;
}

void TkxCustomEdit::InvalidateLines(int FirstLine, int LastLine) {
    if (!Visible || !HandleAllocated())
        return;
    if (FirstLine == -1 && LastLine == -1) {
        InvalidateClientRect(Rect(FGutterWidth, 0, ClientWidth(), ClientHeight()));
        return;
    }
    if (TRect r; RowsRect(FirstLine, LastLine, FGutterWidth, ClientWidth(), r))
        InvalidateClientRect(r);
}

void TkxCustomEdit::InvalidateGutterLines(int FirstLine, int LastLine) {
    if (!Visible || !HandleAllocated())
        return;
    if (FirstLine == -1 && LastLine == -1) {
        InvalidateClientRect(Rect(0, 0, FGutterWidth, ClientHeight()));
        return;
    }
    if (TRect r; RowsRect(FirstLine, LastLine, 0, FGutterWidth, r))
        InvalidateClientRect(r);
}

bool TkxCustomEdit::CanScrollMovedLines(int Line, int LastChanged) const {
    // A handler may colour or draw by line number, which the moved pixels do not follow.
    return LastChanged >= 0 && FLineHeight > 0 && Line >= TopLine() &&
           Line <= TopLine() + FVisibleLineCount &&
           FLineScrollsSincePaint < MaxLineScrollsBetweenPaints && !OnSpecialLineColors && !OnPaint;
}

void TkxCustomEdit::ShowLinesMoved(int Line, int Delta, int LastChanged) {
    if (!Visible || !HandleAllocated())
        return;
    if (!CanScrollMovedLines(Line, LastChanged)) {
        InvalidateLines(Line, INT_MAX);
        InvalidateGutterLines(Line, INT_MAX);
        return;
    }
    ++FLineScrollsSincePaint;
    // What waits to be painted moves with its pixels only once the window holds it.
    if (!FInvalidRect.IsEmpty()) {
        InvalidateRect(FInvalidRect, false);
        FInvalidRect = TRect{};
    }
    // Rows go straight to the window, which keeps them apart: collected, they would be
    // painted as the rectangle around them all.
    auto invalidateRows = [&](int First, int Last, int Left) {
        if (TRect r; RowsRect(First, Last, Left, ClientWidth(), r))
            InvalidateRect(r, false);
    };
    // Drawn by line rather than with the text: the bracket pair and the selection as they
    // show now are painted anew where their pixels go, and the pair also where it is known
    // to be, for a search that finds it there again (a deletion may have given its number
    // to the next line).
    auto invalidateBrackets = [&] {
        if (FBracketMatch.Shown)
            for (const TPoint& at : {FBracketMatch.Bracket, FBracketMatch.Partner})
                invalidateRows(at.Y, at.Y, FGutterWidth);
    };
    invalidateBrackets();
    if (FSelAnchor != FSelActive)
        invalidateRows(FSelAnchor.Y, FSelActive.Y, FGutterWidth);
    int top = (Line - TopLine()) * FLineHeight;
    // Past the text of the lines the rows show, before and after the move, every row holds
    // the same background, which need not move; a selection may colour it.
    int right = ClientWidth();
    if (FSelAnchor == FSelActive) {
        right = TextRightInRows(Line, TopLine() + FVisibleLineCount + 1);
        // What a deleted line showed there is covered by nothing that moves.
        if (Delta < 0 && right < ClientWidth())
            InvalidateRect(Rect(right, top, ClientWidth(), top + FLineHeight), false);
    }
    Peer()->ScrollRect(Rect(FGutterWidth, top, right, ClientHeight()), 0, Delta * FLineHeight);
    invalidateBrackets();
    if (LastChanged >= Line)
        invalidateRows(Line, LastChanged, FGutterWidth);
    // The gutter stays: a row's number is the row's, whatever line it shows, so a number
    // comes or goes only where the text ends (marks move with their lines and repaint
    // themselves).
    if (TRect r; RowsRect(FLines->Count(), FLines->Count() + 1, 0, FGutterWidth, r))
        InvalidateRect(r, false);
}

int TkxCustomEdit::TextRightInRows(int FirstLine, int LastLine) const {
    const int right = ClientWidth();
    LastLine = std::min(LastLine, FLines->Count());
    // Columns, counted as no fewer than a tab expands to; two cells more for a slanted or
    // bold last glyph that reaches past its cell.
    auto endOf = [&](int64_t Columns) {
        return int(std::min<int64_t>(right, (Columns + 2) * FCellWidth + FTextOrigin));
    };
    int widest = FGutterWidth;
    for (int line = FirstLine; line <= LastLine; ++line) {
        std::string_view view = FLines->LineView(line - 1);
        if (endOf(int64_t(view.size())) >= right)
            return right;
        int64_t columns = int64_t(view.size());
        if (FTabWidth > 1)
            columns += int64_t(std::count(view.begin(), view.end(), '\t')) * (FTabWidth - 1);
        widest = std::max(widest, endOf(columns));
    }
    return widest;
}

void TkxCustomEdit::InvalidateLine(int Line) {
    if (!Visible || !HandleAllocated())
        return;
    // A line equal to the count is let through, so the row just below the last line can be
    // repainted too.
    if (Line < TopLine() || Line > TopLine() + FVisibleLineCount || Line > FLines->Count())
        return;
    int top = (Line - TopLine()) * FLineHeight;
    // Spans the full width, so the line's gutter part is repainted with its text.
    InvalidateClientRect(Rect(0, top, ClientWidth(), top + FLineHeight));
}

// ---- window lifecycle ------------------------------------------------------------------------

void TkxCustomEdit::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
        Params.Style |= WS_HSCROLL;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
        Params.Style |= WS_VSCROLL;
    if (FBorderStyle == bsSingle) {
        // New-style controls draw a sunken client edge instead of a flat border.
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    }
    // Keeps painting of the editor out of the areas covered by child windows.
    Params.Style |= WS_CLIPCHILDREN;
}

void TkxCustomEdit::CreateWnd() {
    TCustomControl::CreateWnd();
    if (FOptions.Contains(kxeoDropFiles) && !Designing())
        Peer()->SetAcceptFiles(true);
    // Measurements made before the window existed skipped the visible counts, scroll bars and
    // caret, so they are done here.
    RecalcWindowMetrics(true);
}

void TkxCustomEdit::DestroyWnd() {
    // Must precede the base call, which takes away the window that the peer stands for.
    if (FOptions.Contains(kxeoDropFiles) && !Designing())
        Peer()->SetAcceptFiles(false);
    TCustomControl::DestroyWnd();
}

void TkxCustomEdit::Resize() {
    RecalcWindowMetrics(false);
    // A wider window may leave the left column beyond its new limit.
    SetLeftColumn(LeftColumn());
    TCustomControl::Resize();
}

void TkxCustomEdit::Loaded() {
    TCustomControl::Loaded();
    // Comes after the base call, because HandleGutterChange does nothing while the component still
    // counts as loading.
    HandleGutterChange();
}

void TkxCustomEdit::ReadState() {
    // Opens two brackets that EndReadState closes in reverse order; the two methods must be called
    // as a pair.
    BeginLoading();
    FLines->BeginLoad();
}

void TkxCustomEdit::EndReadState() {
    FLines->EndLoad();
    EndLoading();
}

void TkxCustomEdit::DoSetName(const std::string& NewName) {
    // Kept before the base call replaces it, as the text is compared with the old name below.
    std::string oldName = Name();
    TCustomControl::DoSetName(NewName);
    if (!Designing() || LoadingState())
        return;
    std::string text = GetText();
    // Drops trailing blanks and line breaks, so a text of the old name plus CR LF still matches
    // it. The cast keeps bytes from 0x80 up from counting as negative, and so as blanks, where
    // char is signed.
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.pop_back();
    if (text == oldName)
        SetText(NewName);
}

void TkxCustomEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FHighLighter) {
        // Cleared before measuring, because StyleInUse would otherwise go on reading the
        // attributes of the component being removed.
        FHighLighter = nullptr;
        UpdateFontMetrics();
        InvalidateLines(-1, -1);
    }
    // The options may not exist when a notification arrives, as the constructor creates them late
    // and the destructor frees them before it ends.
    if (FBookMarkOptions && AComponent == FBookMarkOptions->BookmarkImages()) {
        FBookMarkOptions->SetBookmarkImages(nullptr);
        InvalidateGutterLines(-1, -1);
    }
}

// ---- virtual operations -----------------------------------------------------------------------

void TkxCustomEdit::DoGutterClick(int X, int Y) {
    if (!OnGutterClick)
        return;
    int line = PixelToCaretPos(X, Y).Y;
    if (line > FLines->Count())
        return;
    // Each mark on the line takes Xoffset pixels from the left; the first one whose slot
    // holds X is the one hit.
    TMarks marks;
    FMarkList->MarksOnLine(line, marks);
    // Stays null when X lies right of the last mark; the handler is still called. With an offset
    // of 12, X = 15 fails 15 < 12 and passes 15 < 24, so the second mark is hit. Null entries take
    // up no slot.
    TMark* hit = nullptr;
    int sum = 0;
    for (TMark* mark : marks) {
        if (!mark)
            continue;
        sum += FBookMarkOptions->Xoffset();
        if (X < sum) {
            hit = mark;
            break;
        }
    }
    OnGutterClick(this, X, Y, line, hit);
}

void TkxCustomEdit::FirePrintStatus(TkxPrintStatus Status, int PageNumber, bool& Abort) {
    OnPrintStatus(this, Status, PageNumber, Abort);
}

void TkxCustomEdit::FireSelectionChange() {
    OnSelectionChange(this);
}

bool TkxCustomEdit::FireSpecialLineColors(int Line, TColor& FG, TColor& BG) {
    // Starts as false, so a line counts as special only when the handler says so; the handler may
    // change both colours through the references.
    bool special = false;
    OnSpecialLineColors(this, Line, special, FG, BG);
    return special;
}

void TkxCustomEdit::LoadDefaultKeystrokes() {
    FKeystrokes->FillDefaults();
}
