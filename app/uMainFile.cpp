// The document commands of the main window: New, Open, Save, Save As.
#include <string>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/SysUtils.h"

void TfrmMain::NewDocument() {
    Editor->ClearAll();
    Editor->ClearUndoHistory();
    Editor->SetModified(false);
    FFileName = "*";
    UpdateCaptionAndMenus();
}

void TfrmMain::LoadDocument(const std::string& Name) {
    // The whole file is read before anything changes, so a file that cannot be read
    // leaves the document, its name and its history as they were.
    TStringList text;
    text.LoadFromFile(Name);
    Editor->SetText(text.GetTextStr());
    FFileName = Name;
    Editor->SetModified(false);
}

void TfrmMain::SaveDocument() {
    if (FFileName != "*") {
        Editor->Lines()->SaveToFile(FFileName);
        Editor->SetModified(false);
    } else {
        SaveDocumentAs();
    }
    UpdateCaptionAndMenus();
}

void TfrmMain::SaveDocumentAs() {
    if (!SaveDialog->Execute())
        Abort();
    FFileName = SaveDialog->FileName;
    Editor->Lines()->SaveToFile(FFileName);
    Editor->SetModified(false);
    UpdateCaptionAndMenus();
}

void TfrmMain::New1Click(TObject*) {
    if (Editor->GetModified()) {
        switch (Application->MessageBox("Save changes?", "Changes", MB_YESNOCANCEL)) {
        case IDYES:
            SaveDocument();
            NewDocument();
            break;
        case IDNO:
            NewDocument();
            break;
        default:
            break;
        }
    } else {
        NewDocument();
    }
    UpdateCaptionAndMenus();
}

void TfrmMain::Open1Click(TObject*) {}

void TfrmMain::Save1Click(TObject*) {
    SaveDocument();
}

void TfrmMain::SaveAs1Click(TObject*) {
    SaveDocumentAs();
    UpdateCaptionAndMenus();
}
