#include "platform/qt/QtPrinter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <memory>

#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/FileUtils.h"
#include "platform/Printers.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtText.h"

namespace {

class TQtPrinterDevice;

// A device context on a page of the printer, or one that only measures for it; both answer
// for the paper of the printer the device paints on now.
class TQtPrinterDC : public TQtDeviceContext {
public:
    TQtPrinterDC(QPainter* Painter, const TQtPrinterDevice& Device)
        : TQtDeviceContext(Painter), FDevice(Device) {}
    int GetDeviceCaps(int Index) const override;
    bool ExtTextOut(int X, int Y, uint32_t Options, const TRect* Rect, const char* Text, int Length,
                    const int* Advances) override;

private:
    const TQtPrinterDevice& FDevice;
};

class TQtPrinterDevice : public IPrinterDevice {
public:
    TQtPrinterDevice() : FPrinter(QPrinter::HighResolution), FMeasuringDC(nullptr, *this) {}

    QPrinter& Printer() { return FPrinter; }
    // The printer painted on: ours, or the one a preview lends while it lays out pages.
    QPrinter& Target() const { return *FTarget; }

    HDC Handle() override { return FPageDC ? FPageDC.get() : &FMeasuringDC; }
    void BeginDoc(const std::string& Title, int Copies) override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    void Preview(const std::function<void()>& Render) override;

private:
    // A preview paints into pictures of its own.
    bool Previewing() const {
        QPaintEngine* engine = FTarget->paintEngine();
        return engine && engine->type() == QPaintEngine::Picture;
    }
    void EndPainting(bool& Ended);
    // A step of the job failed: for a PDF file the message names the system's reason, and
    // the part of the file written goes (once the painter has let go of it).
    [[noreturn]] void Fail(const char* PrinterMessage);
    void RemovePartialFile();

    QPrinter FPrinter;
    QPrinter* FTarget = &FPrinter;
    TQtPrinterDC FMeasuringDC;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<TQtPrinterDC> FPageDC;
    // The PDF file of a failed job, removed when the job ends; empty for none.
    QString FPartialFile;
};

int TQtPrinterDC::GetDeviceCaps(int Index) const {
    QPrinter& printer = FDevice.Target();
    int dpi = printer.resolution();
    QPageLayout layout = printer.pageLayout();
    QRect paper = layout.fullRectPixels(dpi);
    QRect page = layout.paintRectPixels(dpi);
    switch (Index) {
    case HORZRES:
        return page.width();
    case VERTRES:
        return page.height();
    case LOGPIXELSX:
    case LOGPIXELSY:
        return dpi;
    case PHYSICALWIDTH:
        return paper.width();
    case PHYSICALHEIGHT:
        return paper.height();
    case PHYSICALOFFSETX:
        return page.left() - paper.left();
    case PHYSICALOFFSETY:
        return page.top() - paper.top();
    default:
        return 0;
    }
}

// Characters wholly outside the clip are left out: a PDF file keeps clipped text, and the
// page is to hold only the text it shows. A run that lies inside the clip is drawn without
// one, as a clip costs every run a state of its own in the file.
bool TQtPrinterDC::ExtTextOut(int X, int Y, uint32_t Options, const TRect* Rect, const char* Text,
                              int Length, const int* Advances) {
    if ((Options & ETO_CLIPPED) && Rect && Advances) {
        int first = 0;
        while (first < Length && X + Advances[first] <= Rect->Left)
            X += Advances[first++];
        int end = first;
        int right = X;
        while (end < Length && right < Rect->Right)
            right += Advances[end++];
        Text += first;
        Advances += first;
        Length = end - first;
        TTextMetric tm;
        GetTextMetrics(tm);
        if (X >= Rect->Left && right <= Rect->Right && Y >= Rect->Top &&
            Y + tm.tmHeight <= Rect->Bottom)
            Options &= ~ETO_CLIPPED;
    }
    return TQtDeviceContext::ExtTextOut(X, Y, Options, Rect, Text, Length, Advances);
}

std::string FromQt(const QString& Text) {
    return CodePageFromUtf8(Text.toUtf8().toStdString());
}

std::string CannotBeginMessage(const QPrinter& Printer) {
    if (Printer.outputFormat() == QPrinter::PdfFormat)
        return "The PDF file \"" + FromQt(Printer.outputFileName()) + "\" cannot be written.";
    return "The printer \"" + FromQt(Printer.printerName()) + "\" cannot print.";
}

void TQtPrinterDevice::BeginDoc(const std::string& Title, int Copies) {
    QPrinter& printer = *FTarget;
    printer.setDocName(QStringFromCodePage(Title));
    printer.setCopyCount(std::max(Copies, 1));
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(&printer))
        throw EPrinter(CannotBeginMessage(printer));
    FPainter = std::move(painter);
    FPageDC = std::make_unique<TQtPrinterDC>(FPainter.get(), *this);
}

void TQtPrinterDevice::NewPage() {
    if (!FTarget->newPage())
        Fail("The printer cannot start a new page.");
}

void TQtPrinterDevice::Fail(const char* PrinterMessage) {
    QPrinter& printer = *FTarget;
    if (printer.outputFormat() != QPrinter::PdfFormat || Previewing() ||
        printer.outputFileName().isEmpty())
        throw EPrinter(PrinterMessage);
    std::string file = FromQt(printer.outputFileName());
    std::string reason = WhyFileCannotGrow(file);
    FPartialFile = printer.outputFileName();
    if (!FPainter)
        RemovePartialFile();
    throw EPrinter("The PDF file \"" + file + "\" cannot be written." +
                   (reason.empty() ? "" : " " + reason + "."));
}

void TQtPrinterDevice::RemovePartialFile() {
    if (!FPartialFile.isEmpty())
        QFile::remove(FPartialFile);
    FPartialFile.clear();
}

void TQtPrinterDevice::EndPainting(bool& Ended) {
    FPageDC.reset();
    Ended = FPainter && FPainter->end();
    FPainter.reset();
}

void TQtPrinterDevice::EndDoc() {
    bool ended;
    EndPainting(ended);
    // A job that failed on the way was told of then; its file goes now.
    if (!FPartialFile.isEmpty()) {
        RemovePartialFile();
        return;
    }
    if (!ended || FTarget->printerState() == QPrinter::Error)
        Fail("The printer cannot finish the job.");
}

void TQtPrinterDevice::Abort() {
    bool ended;
    // A preview shows the pages laid out so far.
    if (Previewing()) {
        EndPainting(ended);
        return;
    }
    bool dropped = FTarget->abort();
    EndPainting(ended);
    FPartialFile.clear();
    // A PDF file cannot take back its pages; the file itself goes.
    QString file = FTarget->outputFileName();
    if (!dropped && FTarget->outputFormat() == QPrinter::PdfFormat && !file.isEmpty())
        QFile::remove(file);
}

void TQtPrinterDevice::Preview(const std::function<void()>& Render) {
    QPrintPreviewDialog dialog(&FPrinter, QApplication::activeWindow());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this, &Render](QPrinter* Target) {
                         QPrinter* before = FTarget;
                         FTarget = Target;
                         try {
                             Render();
                         } catch (...) {
                             HandleEntryPointException();
                         }
                         FTarget = before;
                     });
    dialog.exec();
}

std::unique_ptr<TQtPrinterDevice> GDevice;
IPrinterDevice* GPreviousDevice = nullptr;

} // namespace

void InstallQtPrinter() {
    if (GDevice)
        return;
    GDevice = std::make_unique<TQtPrinterDevice>();
    GPreviousDevice = SetPrinterDevice(GDevice.get());
}

void RemoveQtPrinter() {
    if (!GDevice)
        return;
    if (PrinterDevice() == GDevice.get())
        SetPrinterDevice(GPreviousDevice);
    GDevice.reset();
}

QPrinter* QtPrinter() {
    return GDevice ? &GDevice->Printer() : nullptr;
}

bool RunQtPrinterSetup() {
    QPrinter* printer = QtPrinter();
    if (!printer)
        return false;
    // Without a name of its own a PDF would go to the folder alone.
    if (printer->outputFormat() == QPrinter::PdfFormat && printer->outputFileName().isEmpty())
        printer->setOutputFileName(QDir::home().filePath("print.pdf"));
    QPrintDialog dialog(printer, QApplication::activeWindow());
    // The page range is not asked for: the whole text (or the selection) prints.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}
