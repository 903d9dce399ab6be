// The test backend's printer: pages of a settable size and resolution, and a record of every
// job with its finished pages and what was drawn on each.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Printers.h"
#include "platform/headless/HeadlessDeviceContext.h"

class THeadlessPrinter : public IPrinterDevice {
public:
    // Installs itself as the printer device; the destructor puts the previous one back.
    THeadlessPrinter();
    ~THeadlessPrinter() override;
    THeadlessPrinter(const THeadlessPrinter&) = delete;
    THeadlessPrinter& operator=(const THeadlessPrinter&) = delete;
    // The installed one (the one made last).
    static THeadlessPrinter& Current();

    // The paper of the jobs to come: the printable area, its distance from the paper's
    // edges (the same on opposite sides), in the printer's pixels, and the resolution.
    // At first A4 at 300 dots per inch, printable to its edges.
    struct TPaper {
        int PageWidth = 2480;
        int PageHeight = 3508;
        int OffsetX = 0;
        int OffsetY = 0;
        int DpiX = 300;
        int DpiY = 300;
    };
    TPaper Paper;

    // One ExtTextOut on a page, with the state it was drawn in.
    struct TText {
        int X = 0;
        int Y = 0;
        uint32_t Options = 0;
        TRect Clip{};
        std::string Text;
        std::vector<int> Advances;
        TLogFont Font{};
        TColor TextColor = clBlack;
        TColor BkColor = clWhite;
    };
    struct TPage {
        std::vector<TText> Texts;
        // Every call on the page, as the recording device context writes them.
        std::string Record;
    };
    // A job and its finished pages: a page ends at NewPage or EndDoc; the one in progress
    // when the job is aborted is dropped.
    struct TJob {
        std::string Title;
        int Copies = 0;
        bool Preview = false;
        bool Ended = false;
        bool Aborted = false;
        std::vector<TPage> Pages;
    };
    std::vector<TJob> Jobs;
    // Preview windows shown.
    int Previews = 0;
    // When not empty, NewPage fails with EPrinter and this message.
    std::string NewPageError;
    // Off: the pages of the jobs to come are counted but what is drawn is not written down
    // (for benchmarks).
    bool Recording = true;

    // Forgets the jobs and errors and puts the paper back to its first values.
    void Reset();

    HDC Handle() override;
    void BeginDoc(const std::string& Title, int Copies) override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    // Lays the pages out once, as a preview window does when it opens.
    void Preview(const std::function<void()>& Render) override;

private:
    class TPrinterDC;
    void EndPage();
    TJob& CurrentJob();

    IPrinterDevice* FPrevious;
    std::unique_ptr<TPrinterDC> FMeasuringDC;
    std::unique_ptr<TPrinterDC> FPageDC;
    bool FPreviewing = false;
};
