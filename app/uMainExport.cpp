// File > Export as HTML.
#include <string>

#include "app/HtmlExport.h"
#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/ComCtrls.h"
#include "platform/FileUtils.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"

namespace {

// Writes the editor's text, or just the selection when there is one, to an HTML file the user
// chooses. The file name is asked for first and the line numbers second, and cancelling either
// aborts before anything is written. The document's own name and modified state are left alone.
const char* const LineNumbersPrompt = "Include line numbers?";
const char* const ExportCaption = "Export as HTML";

// Yes or No; Cancel ends the command with nothing written.
bool AskForLineNumbers() {
    switch (Application->MessageBox(LineNumbersPrompt, ExportCaption,
                                    MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return true;
    case IDNO:
        return false;
    default:
        Abort();
    }
}

} // namespace

void TfrmMain::ExportHtml1Click(TObject*) {
    bool selection = Editor->HasSelection();
    std::string title = FFileName == "*" ? "Untitled" : ExtractFileName(FFileName);
    PrepareFileDialog(ExportDialog, false);
    // Cuts the title at its last dot, so "Foo.uc" suggests "Foo.html". Without a dot, rfind
    // returns npos and the whole title is kept; a name like ".ini" leaves an empty base, so the
    // next line falls back to the full title.
    std::string base = title.substr(0, title.rfind('.'));
    ExportDialog->FileName = (base.empty() ? title : base) + ".html";
    if (!ExportDialog->Execute())
        Abort();
    THtmlExportOptions options;
    options.Title = title;
    options.LineNumbers = AskForLineNumbers();
    std::string html = selection
                           ? ExportHtml(*Editor, Editor->SelectionStart(), Editor->SelectionEnd(),
                                        Editor->GetSelectionMode(), options)
                           : ExportHtml(*Editor, options);
    WriteFileAtomic(ExportDialog->FileName, html);
    StatusBar1->ShowMessage("Exported to " + ExtractFileName(ExportDialog->FileName));
}
