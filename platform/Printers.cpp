/*
 * Runs print jobs on one installed device. TPrinter checks that the steps come in order: BeginDoc,
 * any number of NewPage, then EndDoc or Abort. TPrinterCanvas remembers the context, font and
 * colours it last applied, and its Handle() brings the context up to date before returning it, so
 * drawing code must ask for the handle again after changing the font or brush. Starting or
 * finishing a job calls DeviceChanged, which makes that memory void.
 */
#include "platform/Printers.h"

#include <cstring>

#include "platform/Backend.h"

namespace {

IPrinterDevice* GDevice = nullptr;

// The raw bytes are compared, any padding included, so a match needs those bytes to agree too. A
// needless mismatch costs one more handle, not a wrong font.
bool SameLogFont(const TLogFont& A, const TLogFont& B) {
    return std::memcmp(&A, &B, sizeof A) == 0;
}

} // namespace

IPrinterDevice* SetPrinterDevice(IPrinterDevice* Device) {
    IPrinterDevice* previous = GDevice;
    GDevice = Device;
    return previous;
}

IPrinterDevice* PrinterDevice() {
    return GDevice;
}

// ---- TPrinterCanvas --------------------------------------------------------------------

TPrinterCanvas::TPrinterCanvas(TPrinter& Printer) : FPrinter(Printer) {
    FFont.OnChange = TNotifyEvent::Bind<&TPrinterCanvas::FontChanged>(this);
}

TPrinterCanvas::~TPrinterCanvas() {
    for (HFONT handle : FHandles)
        DeleteObject(handle);
}

void TPrinterCanvas::FontChanged(TObject*) {
    FFontChanged = true;
}

void TPrinterCanvas::AssignScreenFont(const TFont& Source) {
    int pixelsPerInch = FPrinter.Handle()->GetDeviceCaps(LOGPIXELSY);
    FFont.Assign(const_cast<TFont*>(&Source));
    // Points become printer pixels: 10 points at 600 pixels per inch give MulDiv(10, 600, 72) =
    // 83, set as -83 because a negative height measures the characters without internal leading.
    // This has to follow Assign, which brings the screen's height along.
    FFont.SetHeight(-MulDiv(Source.GetSize(), pixelsPerInch, 72));
}

HFONT TPrinterCanvas::FontHandle() {
    TLogFont lf = LogFontOf(FFont);
    for (HFONT handle : FHandles)
        if (SameLogFont(handle->LogFont(), lf))
            return handle;
    FHandles.push_back(CreateFontIndirect(lf));
    return FHandles.back();
}

HDC TPrinterCanvas::Handle() {
    HDC dc = FPrinter.Handle();
    // A new context has none of the settings remembered here, so they are forgotten and applied
    // again below. DeviceChanged forces this branch by clearing FSelectedDC, even if the device
    // returns the same pointer.
    if (dc != FSelectedDC) {
        FSelectedDC = dc;
        FSelectedFont = nullptr;
        FFontChanged = true;
        FTextColor = clNone;
        FBkColor = clNone;
    }
    if (FFontChanged) {
        HFONT font = FontHandle();
        if (font != FSelectedFont)
            dc->SelectObject(FSelectedFont = font);
        FFontChanged = false;
    }
    TColor text = ColorToRGB(FFont.GetColor());
    if (text != FTextColor)
        dc->SetTextColor(FTextColor = text);
    TColor background = ColorToRGB(Brush.Color);
    if (background != FBkColor)
        dc->SetBkColor(FBkColor = background);
    return dc;
}

int TPrinterCanvas::TextWidth(const std::string& Text) {
    HDC dc = Handle();
    int width = 0;
    for (char c : Text) {
        TABC abc;
        unsigned code = static_cast<unsigned char>(c);
        if (!dc->GetCharABCWidths(code, code, &abc)) {
            // A font without glyph metrics: every character is of the average width.
            TTextMetric tm;
            dc->GetTextMetrics(tm);
            return tm.tmAveCharWidth * int(Text.size());
        }
        // A and C are the side spacings and may be negative: 1 + 6 - 1 advances 6 pixels.
        width += abc.abcA + abc.abcB + abc.abcC;
    }
    return width;
}

// ---- TPrinter ----------------------------------------------------------------------------

TPrinter::TPrinter() : FCanvas(*this) {}

IPrinterDevice& TPrinter::Device() const {
    if (!GDevice)
        throw EPrinter("No printer is available");
    return *GDevice;
}

HDC TPrinter::Handle() const {
    return Device().Handle();
}

int TPrinter::PageWidth() const {
    return Handle()->GetDeviceCaps(HORZRES);
}

int TPrinter::PageHeight() const {
    return Handle()->GetDeviceCaps(VERTRES);
}

void TPrinter::CheckPrinting() const {
    if (!FPrinting)
        throw EPrinter("Printer is not currently printing");
}

void TPrinter::BeginDoc() {
    if (FPrinting)
        throw EPrinter("Printing in progress");
    IPrinterDevice& device = Device();
    FAborted = false;
    // FPrinting is set after this call, so a device that refuses the job leaves the printer idle.
    device.BeginDoc(Title, Copies);
    FPrinting = true;
    FPageNumber = 1;
    FCanvas.DeviceChanged();
}

void TPrinter::NewPage() {
    CheckPrinting();
    Device().NewPage();
    ++FPageNumber;
    // A handler run here may call Abort, so the caller has to look at Aborted() before it draws
    // on; another NewPage would raise EPrinter.
    if (Backend())
        Backend()->ProcessMessages();
}

void TPrinter::EndDoc() {
    CheckPrinting();
    // The printer is idle afterwards even when the device fails to end the job.
    FPrinting = false;
    TryFinally([this] { Device().EndDoc(); }, [this] { FCanvas.DeviceChanged(); });
}

void TPrinter::Abort() {
    CheckPrinting();
    FPrinting = false;
    FAborted = true;
    TryFinally([this] { Device().Abort(); }, [this] { FCanvas.DeviceChanged(); });
}

void TPrinter::Preview(const std::function<void()>& Render) {
    Device().Preview(Render);
}

TPrinter* Printer() {
    // Never freed: its fonts hold the backend's realisations, which must not outlive it.
    static TPrinter* printer = new TPrinter;
    return printer;
}
