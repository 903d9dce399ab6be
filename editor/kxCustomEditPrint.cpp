// Printing: the text or the selection as pages of fixed-advance text between margins,
// coloured through the highlighter, with header and footer lines whose dollar-sign macros
// expand to the title, the page number, the date and the time.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "editor/kxHighlighter.h"
#include "platform/Printers.h"
#include "platform/SysUtils.h"

namespace {

// The alignment of a header or footer line, stored as the line's object.
enum TLineAlignment { laLeft = 0, laRight = 1, laCentre = 2 };

struct TMacroValues {
    std::string Title;
    std::string Date;
    std::string Time;
    int PageNumber = 1;
};

// Without the blanks and control characters at both ends.
std::string Trimmed(const std::string& S) {
    size_t first = 0, last = S.size();
    while (first < last && static_cast<unsigned char>(S[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(S[last - 1]) <= ' ')
        --last;
    return S.substr(first, last - first);
}

std::string UpperCased(std::string S) {
    for (char& c : S)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return S;
}

// The value of a macro name (trimmed and upper-cased); an unknown name stands for itself.
std::string MacroValue(const std::string& Name, const TMacroValues& V) {
    if (Name == "PAGENUM")
        return std::to_string(V.PageNumber);
    if (Name == "TITLE")
        return V.Title;
    if (Name == "TIME")
        return V.Time;
    if (Name == "DATE")
        return V.Date;
    if (Name == "DATETIME")
        return V.Date + " " + V.Time;
    if (Name == "TIMEDATE")
        return V.Time + " " + V.Date;
    return Name;
}

// A name runs from a "$" to the next one, or to the end of the line when none follows; an
// empty name is a "$" of its own.
std::string ExpandMacros(const std::string& Line, const TMacroValues& V) {
    std::string result;
    size_t i = 0;
    while (i < Line.size()) {
        if (Line[i] != '$') {
            result += Line[i++];
            continue;
        }
        size_t close = Line.find('$', i + 1);
        size_t end = close == std::string::npos ? Line.size() : close;
        std::string name = Line.substr(i + 1, end - i - 1);
        i = close == std::string::npos ? Line.size() : close + 1;
        if (name.empty())
            result += '$';
        else
            result += MacroValue(UpperCased(Trimmed(name)), V);
    }
    return result;
}

// A margin in device pixels at Dpi pixels per inch; each MulDiv rounds.
int MarginPixels(int Value, int Dpi, TkxMarginScale Scale) {
    switch (Scale) {
    case msThousandthsOfInch:
        return MulDiv(Value, Dpi, 1000);
    case msMillimetres:
        return MulDiv(MulDiv(Value, Dpi, 1000), 10000, 254);
    default:
        return Value;
    }
}

int LineCountOf(TStrings* List) {
    return List ? List->Count() : 0;
}

} // namespace

// One print job: what to print, the page's geometry in device pixels, the cell, and where
// the next line goes.
class TkxPrintJob {
public:
    TkxPrintJob(TkxCustomEdit& Edit, const TkxPrintOptions& Options)
        : E(Edit), O(Options), FPrinter(*Printer()), FCanvas(*FPrinter.Canvas()) {}

    void Run(TFont* AFont);

private:
    // Fires OnPrintStatus with Abort false on entry; true when the host asks to abort.
    bool AbortRequested(TkxPrintStatus Status, int PageNumber);
    // Drops the job at the printer; false, for "not printed".
    bool AbortJob();
    void ChooseLines();
    void ComputeMargins();
    void MeasureCell();
    void MakeAdvances();
    // The columns that show between the margins, the one the right margin cuts included.
    int ColumnsOnPage() const;
    const int* Advances(int Count);
    bool PrintLines();
    bool BreakPage();
    void RestoreFontAndBrush();
    // Prints the lines of List from Y on; returns the Y below them.
    int PrintHeaderOrFooter(TStrings* List, int Y);
    void PrintFooter();
    void PrintLine(int Line);
    void PrintTokens(int Line, std::string_view T, int From, int To, const TRect& Clip);
    void ApplyAttribute(TkxHighLightAttributes* A);
    // The x of column C on a line printed from column From.
    int ColumnX(int C, int From) const;
    void DrawChars(int X, const TRect& Clip, const char* Text, int Count);

    TkxCustomEdit& E;
    const TkxPrintOptions& O;
    TPrinter& FPrinter;
    TPrinterCanvas& FCanvas;
    TkxCustomHighLighter* FHighlighter = nullptr;
    TIdentChars FIdentChars;
    TMacroValues FMacros;
    bool FAborted = false;

    // What to print: lines 1-based, columns 1-based with 0 for the whole line.
    int FFirstLine = 1;
    int FLastLine = 0;
    int FStartColumn = 0;
    int FEndColumn = 0;
    bool FColumnMode = false;

    // The page, in device pixels.
    TRect FMargins;
    int FPageWidth = 0;
    int FPageHeight = 0;
    int FCharWidth = 0;
    int FLineHeight = 0;
    int FFooterCount = 0;
    TColor FBackColour = clWhite;
    TFont FSavedFont;
    std::vector<int> FAdvances;
    int FY = 0;
};

bool TkxPrintJob::AbortRequested(TkxPrintStatus Status, int PageNumber) {
    bool abort = false;
    E.FirePrintStatus(Status, PageNumber, abort);
    return abort;
}

bool TkxPrintJob::AbortJob() {
    FAborted = true;
    FPrinter.Abort();
    return false;
}

void TkxPrintJob::Run(TFont* AFont) {
    // The date and time are taken once, so that every page shows the same.
    TDateTime now = Now();
    FMacros.Title = O.Title;
    FMacros.Date = DateToStr(now);
    FMacros.Time = TimeToStr(now);
    FCanvas.AssignScreenFont(*AFont);
    FPrinter.Copies = O.Copies;
    FPrinter.Title = O.Title;
    FPrinter.BeginDoc();

    std::exception_ptr failure;
    try {
        if (AbortRequested(prsStarting, 0)) {
            AbortJob();
        } else {
            ChooseLines();
            ComputeMargins();
            PrintLines();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The job ends, also after a failure, and the host hears of its end in any case; the
    // first failure is the one reported.
    try {
        if (!FAborted)
            FPrinter.EndDoc();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    bool aborted = FAborted;
    E.FirePrintStatus(prsFinished, 0, aborted);
    if (failure)
        std::rethrow_exception(failure);
}

void TkxPrintJob::ChooseLines() {
    if (O.SelectionOnly) {
        TPoint s = E.SelectionStart();
        TPoint e = E.SelectionEnd();
        FFirstLine = s.Y;
        FLastLine = e.Y;
        switch (E.GetSelectionMode()) {
        case smLine:
            FStartColumn = FEndColumn = 0;
            break;
        case smColumn:
            FStartColumn = std::min(s.X, e.X);
            FEndColumn = std::max(s.X, e.X) - 1;
            break;
        case smNormal:
            FStartColumn = s.X;
            FEndColumn = e.X - 1;
            // A selection that ends before the first character of a line holds nothing of
            // it: its last line is the one above, to its end.
            if (FEndColumn == 0 && FLastLine > FFirstLine)
                --FLastLine;
            break;
        }
    } else if (!O.LineRange.IsEmpty()) {
        FFirstLine = std::max(O.LineRange.Top, 1);
        FLastLine = std::min(O.LineRange.Bottom, E.LineCount());
        FStartColumn = O.LineRange.Left;
        FEndColumn = O.LineRange.Right;
    } else {
        FFirstLine = 1;
        FLastLine = E.LineCount();
        FStartColumn = FEndColumn = 0;
    }
    FColumnMode = O.SelectionOnly && E.GetSelectionMode() == smColumn;
}

void TkxPrintJob::ComputeMargins() {
    HDC dc = FCanvas.Handle();
    int dpiX = dc->GetDeviceCaps(LOGPIXELSX);
    int dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    int offsetX = dc->GetDeviceCaps(PHYSICALOFFSETX);
    int offsetY = dc->GetDeviceCaps(PHYSICALOFFSETY);
    // The printable area begins at the physical offset; the margins count from the paper.
    auto margin = [this](int Value, int Dpi, int Offset) {
        return std::max(MarginPixels(Value, Dpi, O.MarginScale) - Offset, 0);
    };
    FMargins.Left = margin(O.Margins.Left, dpiX, offsetX);
    FMargins.Right = margin(O.Margins.Right, dpiX, offsetX);
    FMargins.Top = margin(O.Margins.Top, dpiY, offsetY);
    FMargins.Bottom = margin(O.Margins.Bottom, dpiY, offsetY);
    FPageWidth = FPrinter.PageWidth();
    FPageHeight = FPrinter.PageHeight();
}

// With highlighting the cell is measured on the bold italic face, so that it is wide enough
// for every style a token may take.
void TkxPrintJob::MeasureCell() {
    TFont* font = FCanvas.Font();
    TFontStyles style = font->GetStyle();
    TTextMetric tm;
    TryFinally(
        [&] {
            if (O.WithHighlighting)
                font->SetStyle({fsBold, fsItalic});
            FCanvas.Handle()->GetTextMetrics(tm);
        },
        [&] { font->SetStyle(style); });
    FCharWidth = tm.tmAveCharWidth;
    FLineHeight = tm.tmHeight + tm.tmExternalLeading + E.GetExtraLineSpacing();
    FBackColour = FCanvas.Brush.Color;
    FSavedFont.Assign(font);
}

// One advance for every character that fits on a line of the page, so that every character
// advances by exactly one cell; what lies past the right margin is never drawn.
void TkxPrintJob::MakeAdvances() {
    FAdvances.assign(size_t(ColumnsOnPage()), FCharWidth);
}

int TkxPrintJob::ColumnsOnPage() const {
    int width = FPageWidth - FMargins.Right - FMargins.Left;
    if (FCharWidth <= 0 || width <= 0)
        return 1;
    return (width + FCharWidth - 1) / FCharWidth;
}

// A header or footer line may be longer than every line of text.
const int* TkxPrintJob::Advances(int Count) {
    if (size_t(Count) > FAdvances.size())
        FAdvances.resize(size_t(Count), FCharWidth);
    return FAdvances.data();
}

bool TkxPrintJob::PrintLines() {
    FHighlighter = O.WithHighlighting ? E.GetHighLighter() : nullptr;
    if (FHighlighter)
        FIdentChars = FHighlighter->GetIdentChars();
    FFooterCount = LineCountOf(O.FooterLines);
    MeasureCell();
    MakeAdvances();
    FMacros.PageNumber = 1;
    FY = FMargins.Top;
    if (AbortRequested(prsPage, 1))
        return AbortJob();
    FY = PrintHeaderOrFooter(O.HeaderLines, FY);
    for (int line = FFirstLine; line <= FLastLine; ++line) {
        int y = FY;
        PrintLine(line);
        FY += FLineHeight;
        // The page breaks when the next line and the footer would no longer fit above the
        // bottom margin. No page follows the last line.
        bool full = y + (2 + FFooterCount) * FLineHeight > FPageHeight - FMargins.Bottom;
        if (full && line < FLastLine && !BreakPage())
            return false;
    }
    if (FFooterCount > 0) {
        RestoreFontAndBrush();
        PrintFooter();
    }
    return true;
}

bool TkxPrintJob::BreakPage() {
    RestoreFontAndBrush();
    PrintFooter();
    FPrinter.NewPage();
    ++FMacros.PageNumber;
    if (AbortRequested(prsPage, FMacros.PageNumber))
        return AbortJob();
    FY = PrintHeaderOrFooter(O.HeaderLines, FMargins.Top);
    return true;
}

// Header and footer lines print in the font and brush the job began with.
void TkxPrintJob::RestoreFontAndBrush() {
    if (!O.WithHighlighting)
        return;
    FCanvas.Font()->Assign(&FSavedFont);
    FCanvas.Brush.Color = FBackColour;
}

void TkxPrintJob::PrintFooter() {
    PrintHeaderOrFooter(O.FooterLines, FPageHeight - FMargins.Bottom - FFooterCount * FLineHeight);
}

int TkxPrintJob::PrintHeaderOrFooter(TStrings* List, int Y) {
    for (int i = 0; i < LineCountOf(List); ++i) {
        TRect r = Rect(0, Y, FPageWidth - FMargins.Right, Y + FLineHeight);
        std::string s = ExpandMacros(List->Get(i), FMacros);
        int width = FCanvas.TextWidth(s);
        int x = FMargins.Left;
        switch (reinterpret_cast<intptr_t>(List->Objects(i))) {
        case laRight:
            x = r.Right - width;
            break;
        case laCentre:
            x = FMargins.Left + (r.Right - FMargins.Left - width) / 2;
            break;
        default:
            break;
        }
        DrawChars(x, r, s.data(), int(s.size()));
        Y += FLineHeight;
    }
    return Y;
}

int TkxPrintJob::ColumnX(int C, int From) const {
    // A column block starts at the margin; anything else keeps its place on the line.
    int first = FColumnMode ? From : 1;
    return FMargins.Left + (C - first) * FCharWidth;
}

void TkxPrintJob::DrawChars(int X, const TRect& Clip, const char* Text, int Count) {
    FCanvas.Handle()->ExtTextOut(X, Clip.Top, ETO_CLIPPED, &Clip, Text, Count, Advances(Count));
}

void TkxPrintJob::PrintLine(int Line) {
    std::string_view t = E.Lines()->LineView(Line - 1);
    int length = int(t.size());
    int from = FColumnMode || (Line == FFirstLine && FStartColumn > 0) ? FStartColumn : 1;
    int to = FColumnMode || (Line == FLastLine && FEndColumn > 0) ? std::min(length, FEndColumn)
                                                                  : length;
    // Long lines are drawn up to the right margin only.
    int first = FColumnMode ? from : 1;
    to = std::min(to, first + ColumnsOnPage() - 1);
    // Long lines are cut at the right margin, never wrapped.
    TRect clip = Rect(0, FY, FPageWidth - FMargins.Right, FY + FLineHeight);
    if (FHighlighter)
        PrintTokens(Line, t, from, to, clip);
    else if (from <= to)
        DrawChars(ColumnX(from, from), clip, t.data() + from - 1, to - from + 1);
}

// Each token that overlaps From..To, cut to it, in its attribute's style. The highlighter
// starts every line from the state stored with it.
void TkxPrintJob::PrintTokens(int Line, std::string_view T, int From, int To, const TRect& Clip) {
    TkxCustomHighLighter* h = FHighlighter;
    h->SetRange(E.LineRange(Line - 1));
    h->SetLineView(T.substr(0, TokenizedBytes(T, size_t(std::max(To, 0)), FIdentChars)), Line - 1);
    // Tokens that start past To are not printed.
    while (!h->GetEol() && h->GetTokenPos() < To) {
        int p = h->GetTokenPos();
        int n = int(h->GetToken().size());
        if (From <= p + n && p < To) {
            if (TkxHighLightAttributes* a = h->GetTokenAttribute())
                ApplyAttribute(a);
            int first = std::max(From, p + 1);
            int last = std::min(To, p + n);
            if (first <= last)
                DrawChars(ColumnX(first, From), Clip, T.data() + first - 1, last - first + 1);
        }
        h->Next();
    }
}

void TkxPrintJob::ApplyAttribute(TkxHighLightAttributes* A) {
    FCanvas.Font()->SetStyle(A->GetStyle());
    if (O.NoColours)
        return;
    FCanvas.Font()->SetColor(A->GetForeground());
    // The editor's own background prints as the paper's.
    TColor background = A->GetBackground();
    FCanvas.Brush.Color = background == E.GetColor() ? FBackColour : background;
}

void TkxCustomEdit::Print(TFont* AFont, const TkxPrintOptions& Options) {
    // Without a selection there is nothing to print, and no event fires.
    if (Options.SelectionOnly && !HasSelection())
        return;
    TkxPrintJob job(*this, Options);
    job.Run(AFont ? AFont : Font());
}
