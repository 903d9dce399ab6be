// File > Export as HTML.
#include <string>

#include "app/HtmlExport.h"
#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/ComCtrls.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

void TfrmMain::ExportHtml1Click(TObject*) {
    bool selection = Editor->HasSelection();
    std::string title = FFileName == "*" ? "Untitled" : ExtractFileName(FFileName);
    PrepareFileDialog(ExportDialog, false);
    std::string base = title.substr(0, title.rfind('.'));
    ExportDialog->FileName = (base.empty() ? title : base) + ".html";
    if (!ExportDialog->Execute())
        Abort();
    THtmlExportOptions options;
    options.Title = title;
    options.LineNumbers = true;
    std::string html = selection
                           ? ExportHtml(*Editor, Editor->SelectionStart(), Editor->SelectionEnd(),
                                        Editor->GetSelectionMode(), options)
                           : ExportHtml(*Editor, options);
    WriteFileAtomic(ExportDialog->FileName, html);
    StatusBar1->ShowMessage("Exported to " + ExtractFileName(ExportDialog->FileName));
}
