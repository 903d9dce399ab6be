// Painting: the gutter with line numbers, separator and mark glyphs, and the text area with
// token colours, the selection, special line colours and the right-edge marker.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "editor/kxCustomEdit.h"
#include "editor/kxHighlighter.h"
#include "editor/kxSupportClasses.h"
#include "editor/kxSupportProcs.h"
#include "editor/uTextDrawer.h"
#include "platform/Canvas.h"
#include "platform/CodePage.h"
#include "platform/ImgList.h"
#include "platform/SysUtils.h"

namespace {

const char* const SInternalImagesName = "kxeInternalImages";
constexpr int InternalImageCount = 10;

bool SpacesOnly(const std::string& S) {
    return std::all_of(S.begin(), S.end(), [](char C) { return C == ' '; });
}

} // namespace

// One pass of DrawTextLines: the selection extent of the paint, the spans of the line being
// painted and the run of tokens that look alike.
class TkxTextPainter {
public:
    TkxTextPainter(TkxCustomEdit& Edit, const TRect& AClip, int FirstCol, int LastCol)
        : E(Edit), FClip(AClip), FFirstCol(FirstCol), FLastCol(LastCol),
          FBackground(Edit.EditorBackground()) {
        if (Edit.FHighLighter)
            FIdentChars = Edit.FHighLighter->GetIdentChars();
    }

    void ComputeSelectionExtent(int FirstLine, int LastLine);
    void PaintLines(int FirstLine, int LastLine, bool DrawEdge, int EdgeX);

private:
    int X(int Column) const { return (Column - 1) * E.FCellWidth + E.FTextOrigin; }
    // The bytes of line S that painting up to the last column needs.
    size_t PaintedBytes(std::string_view S) const;
    void LineSpan(int Line, const std::string& T);
    void PaintPlainLine(const std::string& T);
    void PaintHighlightedLine(int Line, const std::string& T);
    // A long line from the last place before the first visible column (View: its bytes,
    // tabs not expanded); the places are found up to there first.
    void PaintLongHighlightedLine(int Line, std::string_view View);
    // The tokens the highlighter was set to.
    void PaintTokens();
    void AddToken(const std::string& K, int P, TColor F, TColor G, TFontStyles S);
    void FlushRun(bool Fill);
    void UseNormalColors();
    void UseSelectedColors();
    // Paints the characters First..Last of S (whose first character is in column
    // Before + 1) into FTR, which it then leaves behind.
    void PaintSpan(const std::string& S, int Before, int First, int Last);
    void Fill();
    // The brackets of the pair the caret stands at that lie in Line, drawn over the text.
    void PaintBrackets(int Line);
    void PaintBracketCell(TPoint At, TColor Fore, TColor Back);
    void BracketColors(bool Matched, TColor& Fore, TColor& Back) const;

    TkxCustomEdit& E;
    TRect FClip;
    int FFirstCol;
    int FLastCol;
    TColor FBackground;
    TIdentChars FIdentChars;

    // Selection extent of the paint.
    bool FSelShown = false;
    int FSelFirstLine = 0;
    int FSelLastLine = 0;
    int FSelFirstCol = 0;
    int FSelLastCol = 0;

    // The line being painted.
    TRect FR{};
    TRect FTR{};
    int FSpanStart = 0;
    int FSpanEnd = 0;
    bool FPartly = false;
    bool FWholly = false;
    bool FSpecial = false;
    // The line's own colours (the font's, or the special ones), which tokens without an
    // attribute take; the normal colours follow the runs as they are painted.
    TColor FLineFG = clBlack;
    TColor FLineBG = clWhite;
    TColor FNormalFG = clBlack;
    TColor FNormalBG = clWhite;
    TColor FSelFG = clHighlightText;
    TColor FSelBG = clHighlight;
    TkxCustomEdit::TBracketMatch FBrackets;

    // A long line's bytes from its place, and those expanded.
    std::string FLongText;
    std::string FLongExpanded;

    // The run.
    std::string FRunText;
    int FRunStart = 0;
    TColor FRunFG = clBlack;
    TColor FRunBG = clWhite;
    TFontStyles FRunStyle;
};

void TkxTextPainter::ComputeSelectionExtent(int FirstLine, int LastLine) {
    // A hidden selection shows nothing.
    FSelShown = false;
    if (E.FHideSelection && !E.Focused())
        return;
    TPoint b = E.FSelAnchor;
    TPoint e = E.FSelActive;
    // The selection's first and last points in text order.
    if (e.Y > b.Y) {
        FSelFirstLine = b.Y;
        FSelFirstCol = b.X;
        FSelLastLine = e.Y;
        FSelLastCol = e.X;
    } else if (e.Y < b.Y) {
        FSelFirstLine = e.Y;
        FSelFirstCol = e.X;
        FSelLastLine = b.Y;
        FSelLastCol = b.X;
    } else if (b.X != e.X) {
        FSelFirstLine = FSelLastLine = b.Y;
        FSelFirstCol = std::min(b.X, e.X);
        FSelLastCol = std::max(b.X, e.X);
    } else {
        return;
    }
    FSelShown = FSelLastLine >= FirstLine && FSelFirstLine <= LastLine;
    if (E.FSelectionMode == smColumn && FSelFirstCol > FSelLastCol)
        std::swap(FSelFirstCol, FSelLastCol);
}

void TkxTextPainter::LineSpan(int Line, const std::string& T) {
    FSpanStart = 0;
    FSpanEnd = 0;
    FPartly = false;
    if (!FSelShown || Line < FSelFirstLine || Line > FSelLastLine)
        return;
    // Line mode keeps the whole width.
    FSpanStart = FFirstCol;
    FSpanEnd = FLastCol + 1;
    bool column = E.FSelectionMode == smColumn;
    bool normal = E.FSelectionMode == smNormal;
    // The start column on the first line, and on every line of a column block.
    if (column || (normal && Line == FSelFirstLine)) {
        if (FSelFirstCol > FLastCol) {
            FSpanStart = FSpanEnd = 0;
        } else if (FSelFirstCol > FFirstCol) {
            FSpanStart = FSelFirstCol;
            FPartly = true;
        }
    }
    // The end column on the last line, and on every line of a column block.
    if (column || (normal && Line == FSelLastLine)) {
        if (FSelLastCol < FFirstCol) {
            FSpanStart = FSpanEnd = 0;
        } else if (FSelLastCol < FLastCol) {
            FSpanEnd = FSelLastCol;
            FPartly = true;
        }
    }
    // A column block's edges never split a double-byte character of this line.
    if (column) {
        if (ByteType(T, size_t(FSpanStart)) == mbTrailByte)
            ++FSpanStart;
        if (ByteType(T, size_t(FSpanEnd)) == mbTrailByte)
            ++FSpanEnd;
    }
}

size_t TkxTextPainter::PaintedBytes(std::string_view S) const {
    // Every byte takes a column at least, so the columns up to the last one lie in as many
    // bytes; without a tab stop a tab may take no column.
    if (E.FTabWidth < 1)
        return S.size();
    return TokenizedBytes(S, size_t(std::max(FLastCol, 0)), FIdentChars);
}

void TkxTextPainter::UseNormalColors() {
    E.FDrawer->SetForeColor(FNormalFG);
    E.FDrawer->SetBackColor(FNormalBG);
}

void TkxTextPainter::UseSelectedColors() {
    E.FDrawer->SetForeColor(FSelFG);
    E.FDrawer->SetBackColor(FSelBG);
}

void TkxTextPainter::PaintSpan(const std::string& S, int Before, int First, int Last) {
    if (First > Last || FTR.Right <= FTR.Left)
        return;
    // The visible characters of the span, one cell each.
    int x = X(First);
    int i = First - Before;
    int count = 0;
    const char* text = "";
    if (i >= 1 && i <= int(S.size())) {
        count = std::min(Last - First + 1, int(S.size()) - i + 1);
        text = S.data() + (i - 1);
    }
    // The rectangle is painted entirely, beyond the end of the text too.
    E.FDrawer->ExtTextOut(x, FTR.Top, ETO_OPAQUE | ETO_CLIPPED, &FTR, text, count);
    // The next span starts where this one ended.
    FTR.Left = FTR.Right;
}

void TkxTextPainter::Fill() {
    FillRectOpaque(E.FCanvas->Handle(), FTR);
}

void TkxTextPainter::PaintPlainLine(const std::string& T) {
    if (!FPartly) {
        if (FWholly)
            UseSelectedColors();
        else
            UseNormalColors();
        PaintSpan(T, 0, FFirstCol, FLastCol);
        return;
    }
    UseNormalColors();
    FTR =
        Rect(std::max(FR.Left, X(FFirstCol)), FR.Top, std::min(FR.Right, X(FSpanStart)), FR.Bottom);
    PaintSpan(T, 0, FFirstCol, FSpanStart);
    FTR = Rect(std::max(FR.Left, X(FSpanEnd)), FR.Top, std::min(FR.Right, X(FLastCol)), FR.Bottom);
    PaintSpan(T, 0, FSpanEnd, FLastCol);
    UseSelectedColors();
    FTR =
        Rect(std::max(FR.Left, X(FSpanStart)), FR.Top, std::min(FR.Right, X(FSpanEnd)), FR.Bottom);
    PaintSpan(T, 0, FSpanStart, FSpanEnd);
}

void TkxTextPainter::PaintHighlightedLine(int Line, const std::string& T) {
    TkxCustomHighLighter* hl = E.FHighLighter;
    // Tokens from the range stored with the line.
    hl->SetRange(E.LineRange(Line - 1));
    hl->SetLine(T, Line - 1);
    PaintTokens();
}

void TkxTextPainter::PaintTokens() {
    TkxCustomHighLighter* hl = E.FHighLighter;
    FRunText.clear();
    // Tokens of the same look join one run.
    TFontStyles fontStyle = E.Font()->GetStyle();
    // Tokens that start past the last column are not seen.
    while (!hl->GetEol() && hl->GetTokenPos() < FLastCol) {
        int p = hl->GetTokenPos();
        std::string k = hl->GetToken();
        if (p + int(k.size()) >= FFirstCol) {
            if (TkxHighLightAttributes* a = hl->GetTokenAttribute())
                AddToken(k, p, a->GetForeground(), a->GetBackground(), a->GetStyle());
            else
                AddToken(k, p, FLineFG, FLineBG, fontStyle);
        }
        hl->Next();
    }
    // The last run, and the rest of the line filled.
    FlushRun(true);
}

void TkxTextPainter::PaintLongHighlightedLine(int Line, std::string_view View) {
    TkxCustomHighLighter* hl = E.FHighLighter;
    TkxRange start = E.LineRange(Line - 1);
    TkxCustomEdit::TLinePlaces& places = E.PlacesOf(Line - 1, start, E.FLineEdits);
    // A byte's column is its offset at least, so the places up to the byte of the first
    // visible column hold the last one before it.
    size_t painted = PaintedBytes(View);
    E.ExtendPlaces(places, View, size_t(std::max(FFirstCol - 1, 0)));
    TkxCustomEdit::TPlace from{0, 0, start};
    int k = E.LastPlaceUpTo(places, View, FFirstCol - 1);
    if (k >= 0 && places.Points[size_t(k)].Raw <= painted)
        from = places.Points[size_t(k)];
    from = E.NearPlace(places, View, from, FFirstCol - 1);
    if (from.Raw > painted)
        from = TkxCustomEdit::TPlace{0, 0, start};
    // Its bytes up to the last column, expanded as from the line's start: tabs stop at the
    // same columns when the expansion starts as many columns past a stop.
    int tabWidth = E.FTabWidth;
    size_t lead = size_t(from.Column % tabWidth);
    std::string& text = FLongText;
    text.assign(lead, ' ');
    text.append(View.substr(from.Raw, painted - from.Raw));
    std::string_view tail =
        std::string_view(GetExpandTabsRoutine(tabWidth)(text, tabWidth, FLongExpanded))
            .substr(lead);
    if (!hl->SetLineFrom(tail, Line - 1, from.Column, from.State)) {
        std::string whole(View.substr(0, painted));
        PaintHighlightedLine(Line, GetExpandTabsRoutine(tabWidth)(whole, tabWidth, FLongExpanded));
        return;
    }
    PaintTokens();
}

void TkxTextPainter::AddToken(const std::string& K, int P, TColor F, TColor G, TFontStyles S) {
    // No colour of its own means the background or the font's colour.
    if (G == clNone)
        G = FBackground;
    if (F == clNone)
        F = E.Font()->GetColor();
    // Spaces join any run; other tokens only one that looks the same.
    bool joins = false;
    if (!FRunText.empty()) {
        bool spaces = SpacesOnly(K);
        joins = (S == FRunStyle || spaces) &&
                (FSpecial || FWholly || (G == FRunBG && (F == FRunFG || spaces)));
        if (!joins)
            FlushRun(false);
    }
    // The buffer grows by itself; it was sized for a window's width once per paint.
    if (joins) {
        FRunText += K;
        return;
    }
    FRunText.assign(K);
    FRunStart = P;
    FRunFG = F;
    FRunBG = G;
    FRunStyle = S;
}

void TkxTextPainter::FlushRun(bool DoFill) {
    // The columns of the run that are visible.
    int runLength = int(FRunText.size());
    int c1 = std::max(FFirstCol, FRunStart + 1);
    int c2 = std::min(FLastCol, FRunStart + runLength + 1);
    // Where the selection cuts the run: before it, inside it, after it.
    bool u1 = false, sel = FWholly, u2 = false, mixed = false;
    if (FPartly) {
        u1 = c1 < FSpanStart;
        sel = c1 < FSpanEnd && c2 >= FSpanStart;
        u2 = c2 >= FSpanEnd;
        mixed = sel && (u1 || u2);
    }
    if (runLength > 0) {
        if (!FSpecial) {
            FNormalFG = FRunFG;
            FNormalBG = FRunBG;
        }
        E.FDrawer->SetStyle(FRunStyle);
        if (mixed) {
            if (u1) {
                UseNormalColors();
                FTR.Right = X(FSpanStart);
                PaintSpan(FRunText, FRunStart, c1, FSpanStart);
            }
            UseSelectedColors();
            FTR.Right = X(std::min(FSpanEnd, c2));
            PaintSpan(FRunText, FRunStart, std::max(FSpanStart, c1), std::min(FSpanEnd, c2));
            if (u2) {
                UseNormalColors();
                FTR.Right = X(c2);
                PaintSpan(FRunText, FRunStart, FSpanEnd, c2);
            }
        } else {
            if (sel)
                UseSelectedColors();
            else
                UseNormalColors();
            FTR.Right = X(c2);
            PaintSpan(FRunText, FRunStart, c1, c2);
        }
        FRunText.clear();
    }
    // The rest of the line, when asked for.
    if (!DoFill || FTR.Left >= FR.Right)
        return;
    if (!FSpecial)
        FNormalBG = FBackground;
    if (FPartly) {
        int x1 = X(FSpanStart);
        int x2 = X(FSpanEnd);
        if (FTR.Left < x1) {
            UseNormalColors();
            FTR.Right = x1;
            Fill();
            FTR.Left = x1;
        }
        if (FTR.Left < x2) {
            UseSelectedColors();
            FTR.Right = x2;
            Fill();
            FTR.Left = x2;
        }
        if (FTR.Left < FR.Right) {
            UseNormalColors();
            FTR.Right = FR.Right;
            Fill();
        }
        return;
    }
    if (FWholly)
        UseSelectedColors();
    else
        UseNormalColors();
    FTR.Right = FR.Right;
    Fill();
}

namespace {

TkxHighLightAttributes* AttributeNamed(const TkxCustomHighLighter* HighLighter, const char* Name) {
    if (!HighLighter)
        return nullptr;
    for (int i = 0; i < HighLighter->AttributeCount(); ++i)
        if (TkxHighLightAttributes* a = HighLighter->Attribute(i); a && a->Name() == Name)
            return a;
    return nullptr;
}

} // namespace

void TkxTextPainter::BracketColors(bool Matched, TColor& Fore, TColor& Back) const {
    if (Matched) {
        TkxHighLightAttributes* symbol = AttributeNamed(E.FHighLighter, SkxAttrSymbol);
        Fore = symbol && symbol->GetForeground() != clNone ? symbol->GetForeground()
                                                           : E.Font()->GetColor();
        Back = E.FBracketColor;
        return;
    }
    TkxHighLightAttributes* invalid = AttributeNamed(E.FHighLighter, SkxAttrInvalidSymbol);
    Fore = invalid && invalid->GetForeground() != clNone ? invalid->GetForeground() : clRed;
    Back = invalid && invalid->GetBackground() != clNone ? invalid->GetBackground() : FLineBG;
}

void TkxTextPainter::PaintBracketCell(TPoint At, TColor Fore, TColor Back) {
    std::string_view line = E.FLines->LineView(At.Y - 1);
    // The cell the character is shown in, after the tabs before it are expanded.
    std::string prefix(line.substr(0, size_t(At.X - 1))), expanded;
    int column = int(GetExpandTabsRoutine(E.FTabWidth)(prefix, E.FTabWidth, expanded).size()) + 1;
    if (column < FFirstCol || column > FLastCol)
        return;
    // A selected bracket shows as selected.
    if (FWholly || (FPartly && column >= FSpanStart && column < FSpanEnd))
        return;
    TRect cell =
        Rect(std::max(FR.Left, X(column)), FR.Top, std::min(FR.Right, X(column + 1)), FR.Bottom);
    if (cell.Right <= cell.Left)
        return;
    E.FDrawer->SetStyle(E.Font()->GetStyle());
    E.FDrawer->SetForeColor(Fore);
    E.FDrawer->SetBackColor(Back);
    E.FDrawer->ExtTextOut(X(column), FR.Top, ETO_OPAQUE | ETO_CLIPPED, &cell,
                          line.data() + (At.X - 1), 1);
    // What is drawn next finds the colours the line left.
    UseNormalColors();
}

void TkxTextPainter::PaintBrackets(int Line) {
    if (!FBrackets.Shown || FSpecial)
        return;
    TColor fore, back;
    BracketColors(FBrackets.Matched, fore, back);
    if (FBrackets.Bracket.Y == Line)
        PaintBracketCell(FBrackets.Bracket, fore, back);
    if (FBrackets.Matched && FBrackets.Partner.Y == Line)
        PaintBracketCell(FBrackets.Partner, fore, back);
}

void TkxTextPainter::PaintLines(int FirstLine, int LastLine, bool DrawEdge, int EdgeX) {
    // Only a pair already known: the search for a far one never runs in a paint.
    E.UpdateBracketMatch();
    FBrackets = E.BracketMatchKnown() ? E.FBracketMatch : TkxCustomEdit::TBracketMatch{};
    FR = Rect(FClip.Left, 0, FClip.Right, (FirstLine - E.TopLine()) * E.FLineHeight);
    TExpandTabsProc expand = GetExpandTabsRoutine(E.FTabWidth);
    std::string text, expanded;
    FRunText.reserve(size_t(std::max(128, E.FVisibleColumnCount)));
    for (int line = FirstLine; line <= LastLine; ++line) {
        // Tabs expanded for display, from a copy of the bytes up to the last column: painting
        // gives no loaded line a string of its own, and costs no more on a long line.
        std::string_view view = E.FLines->LineView(line - 1);
        bool longLine = E.FHighLighter && view.size() > TkxCustomEdit::LongLineBytes &&
                        E.FTabWidth >= 1 && !CodePageHasLeadBytes();
        const std::string& t = longLine ? text.assign("")
                                        : expand(text.assign(view.substr(0, PaintedBytes(view))),
                                                 E.FTabWidth, expanded);
        LineSpan(line, t);
        FR.Top = FR.Bottom;
        FR.Bottom = FR.Top + E.FLineHeight;
        // A special line shows its selection in its own colours swapped.
        FNormalFG = E.Font()->GetColor();
        FNormalBG = FBackground;
        FSpecial = E.FireSpecialLineColors(line, FNormalFG, FNormalBG);
        FLineFG = FNormalFG;
        FLineBG = FNormalBG;
        if (FSpecial) {
            FSelFG = FNormalBG;
            FSelBG = FNormalFG;
        } else {
            FSelFG = E.FSelectedColor->GetForeground();
            FSelBG = E.FSelectedColor->GetBackground();
        }
        FWholly = !FPartly && FSpanStart > 0;
        FTR = FR;
        if (longLine)
            PaintLongHighlightedLine(line, view);
        else if (E.FHighLighter)
            PaintHighlightedLine(line, t);
        else
            PaintPlainLine(t);
        PaintBrackets(line);
    }
    // The right edge over all the lines at once, as over each after its text.
    if (DrawEdge && FirstLine <= LastLine) {
        E.FCanvas->MoveTo(EdgeX, (FirstLine - E.TopLine()) * E.FLineHeight);
        E.FCanvas->LineTo(EdgeX, FR.Bottom + 1);
    }
}

// ---- the editor's side ------------------------------------------------------------------------

TColor TkxCustomEdit::EditorBackground() const {
    if (FHighLighter)
        if (TkxHighLightAttributes* space = FHighLighter->GetRoleAttribute(0))
            if (space->GetBackground() != clNone)
                return space->GetBackground();
    return GetColor();
}

void TkxCustomEdit::Paint(const TRect& Clip) {
    if (!HandleAllocated() || !Peer()->PaintDC() || FCellWidth <= 0 || FLineHeight <= 0)
        return;
    TCanvas canvas(Peer()->PaintDC());
    FCanvas = &canvas;
    FLineScrollsSincePaint = 0;
    // The columns and lines the clip rectangle touches.
    const TRect& rc = Clip;
    int firstCol = LeftColumn();
    if (rc.Left > FGutterWidth + 2)
        firstCol += (rc.Left - FGutterWidth - 2) / FCellWidth;
    int lastCol = firstCol + (rc.Right - FGutterWidth - 2 + FCellWidth - 1) / FCellWidth;
    int firstLine = std::max(TopLine() + rc.Top / FLineHeight, TopLine());
    int lastLine = std::min(TopLine() + (rc.Bottom + FLineHeight - 1) / FLineHeight, LineCount());
    // The caret stays off while text is drawn.
    HideTextCaret();
    TryFinally(
        [&] {
            if (rc.Left < FGutterWidth) {
                TRect gutter = rc;
                gutter.Right = FGutterWidth;
                DrawGutter(gutter, firstLine, lastLine);
            }
            if (FGutterWidth < rc.Right) {
                TRect text = rc;
                text.Left = std::max(rc.Left, FGutterWidth);
                DrawTextLines(text, firstLine, lastLine, firstCol, lastCol);
            }
            if (OnPaint)
                OnPaint(this, &canvas);
        },
        [&] {
            FCanvas = nullptr;
            PlaceCaret();
        });
}

void TkxCustomEdit::DrawGutter(const TRect& AClip, int FirstLine, int LastLine) {
    FCanvas->Brush.Color = FGutter->GetColor();
    HDC dc = FCanvas->Handle();
    // Line numbers, or the bare gutter colour.
    if (FGutter->GetShowLineNumbers()) {
        FDrawer->BeginDrawing(dc);
        TryFinally(
            [&] {
                FDrawer->SetBackColor(FGutter->GetColor());
                FDrawer->SetForeColor(Font()->GetColor());
                FDrawer->SetStyle(FGutter->GetUseFontStyle() ? Font()->GetStyle() : TFontStyles{});
                TRect r = AClip;
                r.Right = std::max(r.Right, FGutterWidth - 2);
                r.Bottom = (FirstLine - TopLine()) * FLineHeight;
                for (int line = FirstLine; line <= LastLine; ++line) {
                    r.Top = r.Bottom;
                    r.Bottom = r.Top + FLineHeight;
                    std::string s = FGutter->LineNumberText(line);
                    dc->ExtTextOut(FGutter->GetLeftOffset(), r.Top, ETO_OPAQUE, &r, s.data(),
                                   int(s.size()), nullptr);
                }
                if (r.Bottom < AClip.Bottom) {
                    r = Rect(r.Left, r.Bottom, r.Right, AClip.Bottom);
                    FillRectOpaque(dc, r);
                }
            },
            [&] { FDrawer->EndDrawing(); });
    } else {
        FCanvas->FillRect(AClip);
    }
    // The separator: a light and a dark line at the gutter's right.
    if (FGutterWidth - 2 <= AClip.Right) {
        FCanvas->Pen.Color = clBtnHighlight;
        FCanvas->MoveTo(FGutterWidth - 2, AClip.Top);
        FCanvas->LineTo(FGutterWidth - 2, AClip.Bottom);
        FCanvas->Pen.Color = clBtnShadow;
        FCanvas->MoveTo(FGutterWidth - 1, AClip.Top);
        FCanvas->LineTo(FGutterWidth - 1, AClip.Bottom);
    }
    // Marks: other marks first, bookmarks after them, each line from its left margin.
    if (!FBookMarkOptions->GlyphsVisible() || FMarkList->Count() == 0 || LastLine < FirstLine)
        return;
    std::unique_ptr<int[]> offsets = AllocFilledInts(LastLine - TopLine() + 1, 0);
    TImageList* images = FBookMarkOptions->BookmarkImages();
    auto drawMark = [&](TMark* mark) {
        int row = mark->Line() - TopLine();
        int x = FBookMarkOptions->LeftMargin() + offsets[size_t(row)];
        int y = row * FLineHeight;
        int index = mark->ImageIndex();
        if (images && !mark->InternalImage()) {
            if (index < 0 || index >= images->Count)
                return;
            images->Draw(FCanvas, x, y, index, true);
        } else {
            if (index < 0 || index >= InternalImageCount)
                return;
            if (!FInternalImage)
                FInternalImage =
                    std::make_unique<TkxInternalImage>(SInternalImagesName, InternalImageCount);
            FInternalImage->DrawGlyph(FCanvas, index, x, y, FLineHeight);
        }
        offsets[size_t(row)] += FBookMarkOptions->Xoffset();
    };
    for (bool bookmarks : {false, true})
        for (int i = 0; i < FMarkList->Count(); ++i) {
            TMark* mark = FMarkList->Items(i);
            if (mark->Visible() && mark->IsBookmark() == bookmarks && mark->Line() >= FirstLine &&
                mark->Line() <= LastLine)
                drawMark(mark);
        }
}

void TkxCustomEdit::DrawTextLines(const TRect& AClip, int FirstLine, int LastLine, int FirstCol,
                                  int LastCol) {
    TRect clip = AClip;
    TColor background = EditorBackground();
    // The right edge, when it falls inside the clip.
    int edgeX = FRightEdge * FCellWidth + FTextOrigin;
    bool drawEdge = FRightEdge > 0 && clip.Left <= edgeX && edgeX <= clip.Right;
    if (drawEdge)
        FCanvas->Pen.Color = FRightEdgeColor;
    HDC dc = FCanvas->Handle();
    // The blank strip between the gutter and the text.
    if (clip.Left < FGutterWidth + 2) {
        dc->SetBkColor(ColorToRGB(background));
        FillRectOpaque(
            dc, Rect(std::max(clip.Left, FGutterWidth), clip.Top, FGutterWidth + 2, clip.Bottom));
        clip.Left = FGutterWidth + 2;
    }
    // The visible lines.
    if (LastLine >= FirstLine) {
        TkxTextPainter lines(*this, clip, FirstCol, LastCol);
        lines.ComputeSelectionExtent(FirstLine, LastLine);
        FDrawer->SetStyle(Font()->GetStyle());
        FDrawer->BeginDrawing(dc);
        TryFinally([&] { lines.PaintLines(FirstLine, LastLine, drawEdge, edgeX); },
                   [&] { FDrawer->EndDrawing(); });
    }
    // Below the text.
    TRect below = clip;
    below.Top = std::max((LastLine - TopLine() + 1) * FLineHeight, clip.Top);
    if (below.Top < below.Bottom) {
        dc->SetBkColor(ColorToRGB(background));
        FillRectOpaque(dc, below);
        if (drawEdge) {
            FCanvas->Pen.Color = FRightEdgeColor;
            FCanvas->MoveTo(edgeX, below.Top);
            FCanvas->LineTo(edgeX, below.Bottom + 1);
        }
    }
}
