/*
 * Keeps printed documents in memory as jobs. BeginDoc adds a job and creates a page context;
 * drawing gathers there until NewPage or EndDoc moves it into the job as a finished page, and
 * EndDoc or Abort drops the context. A non-null FPageDC therefore means that a job is running, and
 * outside a job Handle gives a measuring context with the same paper.
 */
#include "platform/headless/HeadlessPrinter.h"

namespace {

THeadlessPrinter* GCurrentPrinter = nullptr;

} // namespace

// The recording device context of a page, answering for the printer's paper.
class THeadlessPrinter::TPrinterDC : public THeadlessDeviceContext {
public:
    // Keeps a reference and reads Paper on each query, so a changed paper shows at once, in the
    // measuring context too.
    explicit TPrinterDC(const THeadlessPrinter& Printer) : FPrinter(Printer) {}

    int GetDeviceCaps(int Index) const override {
        const TPaper& p = FPrinter.Paper;
        switch (Index) {
        case HORZRES:
            return p.PageWidth;
        case VERTRES:
            return p.PageHeight;
        case LOGPIXELSX:
            return p.DpiX;
        case LOGPIXELSY:
            return p.DpiY;
        case PHYSICALWIDTH:
            // The margin counts on both sides: PageWidth 2400 with OffsetX 40 gives 2480.
            return p.PageWidth + 2 * p.OffsetX;
        case PHYSICALHEIGHT:
            return p.PageHeight + 2 * p.OffsetY;
        case PHYSICALOFFSETX:
            return p.OffsetX;
        case PHYSICALOFFSETY:
            return p.OffsetY;
        default:
            return 0;
        }
    }

    bool ExtTextOut(int X, int Y, uint32_t Options, const TRect* Rect, const char* Text, int Length,
                    const int* Advances) override {
        // Leaves before the base class is called, so the text reaches neither Texts nor the page's
        // record.
        if (!Recording)
            return true;
        TText t;
        t.X = X;
        t.Y = Y;
        t.Options = Options;
        if (Rect)
            t.Clip = *Rect;
        // Length sets the end of the text, and Advances holds one entry for each of those chars.
        t.Text.assign(Text, size_t(Length));
        if (Advances)
            t.Advances.assign(Advances, Advances + Length);
        if (HFONT font = CurrentFont())
            t.Font = font->LogFont();
        t.TextColor = TextColor();
        t.BkColor = BkColor();
        Texts.push_back(std::move(t));
        return THeadlessDeviceContext::ExtTextOut(X, Y, Options, Rect, Text, Length, Advances);
    }

    std::vector<TText> Texts;

private:
    const THeadlessPrinter& FPrinter;
};

THeadlessPrinter::THeadlessPrinter()
    : FPrevious(SetPrinterDevice(this)), FMeasuringDC(std::make_unique<TPrinterDC>(*this)) {
    GCurrentPrinter = this;
}

THeadlessPrinter::~THeadlessPrinter() {
    if (PrinterDevice() == this)
        SetPrinterDevice(FPrevious);
    if (GCurrentPrinter == this)
        GCurrentPrinter = nullptr;
}

THeadlessPrinter& THeadlessPrinter::Current() {
    if (!GCurrentPrinter)
        throw EInvalidOperation("No headless printer is installed");
    return *GCurrentPrinter;
}

void THeadlessPrinter::Reset() {
    Paper = TPaper{};
    Jobs.clear();
    Previews = 0;
    NewPageError.clear();
    Recording = true;
    FPageDC.reset();
    FPreviewing = false;
}

HDC THeadlessPrinter::Handle() {
    return FPageDC ? FPageDC.get() : FMeasuringDC.get();
}

THeadlessPrinter::TJob& THeadlessPrinter::CurrentJob() {
    // Jobs is public and a test may have emptied it during a job, so both are checked before
    // back().
    if (!FPageDC || Jobs.empty())
        throw EPrinter("The headless printer has no job");
    return Jobs.back();
}

void THeadlessPrinter::BeginDoc(const std::string& Title, int Copies) {
    if (FPageDC)
        throw EPrinter("The headless printer is printing already");
    TJob job;
    job.Title = Title;
    job.Copies = Copies;
    job.Preview = FPreviewing;
    Jobs.push_back(std::move(job));
    FPageDC = std::make_unique<TPrinterDC>(*this);
    // Taken over once here, so switching Recording during a job affects only the next one.
    FPageDC->Recording = Recording;
}

void THeadlessPrinter::EndPage() {
    TPage page;
    page.Texts = std::move(FPageDC->Texts);
    page.Record = FPageDC->Record();
    // The same context serves the next page, so it must start empty.
    FPageDC->Texts.clear();
    FPageDC->ClearRecord();
    CurrentJob().Pages.push_back(std::move(page));
}

void THeadlessPrinter::NewPage() {
    // Called only for its check: without a job this throws, whatever NewPageError holds.
    CurrentJob();
    if (!NewPageError.empty())
        throw EPrinter(NewPageError);
    EndPage();
}

void THeadlessPrinter::EndDoc() {
    // Fetched first so that a missing job throws before EndPage uses FPageDC. The reference stays
    // valid because EndPage adds to the job's pages, not to Jobs.
    TJob& job = CurrentJob();
    EndPage();
    job.Ended = true;
    FPageDC.reset();
}

void THeadlessPrinter::Abort() {
    CurrentJob().Aborted = true;
    FPageDC.reset();
}

void THeadlessPrinter::Preview(const std::function<void()>& Render) {
    ++Previews;
    FPreviewing = true;
    // The flag is cleared even if Render throws; otherwise later real jobs would be marked as
    // previews.
    TryFinally(Render, [this] { FPreviewing = false; });
}
