// The printer: the process's one printer object, the canvas of its page, the job's title and
// copies, and the steps of a job (begin, new page, end, abort). The backend supplies the
// device behind it: a real printer or a PDF file on Qt, a recorder in the tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/DeviceContext.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

TARVO_EXCEPTION(EPrinter, Exception);

// What a backend's printer does for the printer object.
class IPrinterDevice {
public:
    virtual ~IPrinterDevice() = default;
    // The device context: the page being printed while a job runs, otherwise one that only
    // measures. Both answer GetDeviceCaps for the paper the next job prints on.
    virtual HDC Handle() = 0;
    // Each step raises EPrinter when the device fails it.
    virtual void BeginDoc(const std::string& Title, int Copies) = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // Drops the job: nothing more of it is printed.
    virtual void Abort() = 0;
    // Shows the pages a job prints in a preview window from which the user may print them.
    // Render prints the job on this device; it runs each time the pages are laid out.
    virtual void Preview(const std::function<void()>& Render) = 0;
};

// Installs the device (not owned); nullptr removes it. Returns the one before.
IPrinterDevice* SetPrinterDevice(IPrinterDevice* Device);
IPrinterDevice* PrinterDevice();

class TPrinter;

// The canvas of the printer's page: a font in the printer's pixels, a brush, and the device
// context with both applied.
class TPrinterCanvas {
public:
    explicit TPrinterCanvas(TPrinter& Printer);
    ~TPrinterCanvas();
    TPrinterCanvas(const TPrinterCanvas&) = delete;
    TPrinterCanvas& operator=(const TPrinterCanvas&) = delete;

    // The font, its height in the printer's pixels.
    TFont* Font() { return &FFont; }
    // Takes a font of the screen at the same point size on the printer.
    void AssignScreenFont(const TFont& Source);
    TBrush Brush;

    // The printer's device context with the font selected, the font colour as the text
    // colour and the brush colour as the background.
    HDC Handle();
    // The width of Text in the font, from its characters' widths.
    int TextWidth(const std::string& Text);

    // The printer's device context was made anew: select everything again on next use.
    void DeviceChanged() { FSelectedDC = nullptr; }

private:
    void FontChanged(TObject* Sender);
    HFONT FontHandle();

    TPrinter& FPrinter;
    TFont FFont;
    bool FFontChanged = true;
    HDC FSelectedDC = nullptr;
    HFONT FSelectedFont = nullptr;
    TColor FTextColor = clNone;
    TColor FBkColor = clNone;
    // One handle for each font description used, kept while the canvas lives: a printer
    // font is realised once, however often the style changes from token to token.
    std::vector<HFONT> FHandles;
};

class TPrinter {
public:
    TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    TPrinterCanvas* Canvas() { return &FCanvas; }
    // The installed device's context; EPrinter when no device is installed.
    HDC Handle() const;
    // The printable area of a page, in the printer's pixels.
    int PageWidth() const;
    int PageHeight() const;
    int Copies = 1;
    std::string Title;

    bool Printing() const { return FPrinting; }
    bool Aborted() const { return FAborted; }
    int PageNumber() const { return FPageNumber; }

    void BeginDoc();
    // Ends the page and starts the next; then handles the messages waiting, so that the
    // windows stay alive while a job prints (a Cancel button among them).
    void NewPage();
    void EndDoc();
    void Abort();
    // See IPrinterDevice::Preview.
    void Preview(const std::function<void()>& Render);

private:
    IPrinterDevice& Device() const;
    void CheckPrinting() const;

    TPrinterCanvas FCanvas;
    bool FPrinting = false;
    bool FAborted = false;
    int FPageNumber = 0;
};

// The process's printer, made on first use.
TPrinter* Printer();
