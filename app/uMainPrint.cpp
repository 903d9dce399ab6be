// The print commands of the main window: Print, Print Selection and Print Preview, and the
// print status window that follows a job.
#include <string>

#include "app/uMain.h"
#include "app/uPrintStatus.h"
#include "editor/kxCustomEdit.h"
#include "platform/Printers.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

const char* const FooterLine = "$title$ - Page $pagenum$ - $date$ @ $time$";
const char* const UntitledTitle = "Untitled";
constexpr int PrintFontSize = 10;
constexpr int MarginMillimetres = 20;

std::string PageNumberText(int PageNumber) {
    return "Page number: " + std::to_string(PageNumber);
}

} // namespace

void TfrmMain::Print1Click(TObject*) {
    PrintCommand(false);
}

void TfrmMain::PrintSelection1Click(TObject*) {
    PrintCommand(true);
}

void TfrmMain::PrintCommand(bool SelectionOnly) {
    // A cancelled set-up dialog prints nothing and changes nothing.
    if (!PrinterSetupDialog->Execute())
        return;
    PrintDocument(SelectionOnly);
    UpdateCaptionAndMenus();
}

// The preview lays out the job of Print, and prints it when the user asks it to.
void TfrmMain::PrintPreview1Click(TObject*) {
    Printer()->Preview([this] { PrintDocument(false); });
    UpdateCaptionAndMenus();
}

void TfrmMain::PrintDocument(bool SelectionOnly) {
    // This is the display font too: the editor is measured anew.
    Editor->Font()->SetSize(PrintFontSize);
    std::string title = FFileName != "*" ? ExtractFileName(FFileName) : UntitledTitle;
    if (title.empty())
        title = UntitledTitle;
    TStringList footer;
    footer.AddObject(FooterLine, nullptr); // left-aligned
    TkxPrintOptions options{};
    options.SelectionOnly = SelectionOnly;
    options.WithHighlighting = true;
    options.ReservedFlag = true;
    options.NoColours = false;
    options.Copies = 1;
    options.MarginScale = msMillimetres;
    options.Margins =
        Rect(MarginMillimetres, MarginMillimetres, MarginMillimetres, MarginMillimetres);
    options.Title = title;
    options.FooterLines = &footer;
    Editor->Print(Editor->Font(), options);
}

void TfrmMain::EditorPrintStatus(TObject*, TkxPrintStatus Status, int PageNumber, bool& Abort) {
    switch (Status) {
    case prsStarting:
        PrintCancelled = false;
        if (!frmPrintStatus)
            frmPrintStatus = new TfrmPrintStatus(Application);
        frmPrintStatus->Show();
        frmPrintStatus->lblStatus->SetCaption(PageNumberText(PageNumber));
        break;
    case prsPage:
        if (frmPrintStatus) {
            frmPrintStatus->lblStatus->SetCaption(PageNumberText(PageNumber));
            frmPrintStatus->Update();
        }
        if (PrintCancelled)
            Abort = true;
        break;
    case prsFinished:
        FreeAndNil(frmPrintStatus);
        break;
    }
}
