// The document commands of the main window: New, Open, Save, Save As and dropped files.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

const char* const SavePrompt = "Save changes?";
const char* const SaveFirstPrompt = "Save changes first?";
const char* const PromptCaption = "Changes";
const char* const MultipleFilesMessage =
    "Multiple files were dropped. The first one identified will be opened.";

// Said before anything is lost: the editor holds the text up to the zero byte only, and a
// save writes that shorter text. UTF-16 sources hold zero bytes too and get the same word.
const char* const ZeroByteCaption = "Zero Byte";
std::string ZeroByteWarning(const std::string& FileName) {
    return "The file \"" + FileName +
           "\" contains a zero byte. The text after the zero byte was not loaded, and saving "
           "will shorten the file.";
}

std::string ReadWholeFile(const std::string& Name) {
    TFileStream stream(Name, fmOpenRead);
    return stream.ReadAll();
}

// Each tab becomes exactly four spaces, wherever it stands (not up to a tab stop).
std::string ExpandTabs(const std::string& Text) {
    size_t tabs = size_t(std::count(Text.begin(), Text.end(), '\t'));
    if (tabs == 0)
        return Text;
    std::string result;
    result.reserve(Text.size() + tabs * 3);
    for (char c : Text) {
        if (c == '\t')
            result.append(4, ' ');
        else
            result += c;
    }
    return result;
}

// The document as the file holds it: every line followed by CR LF, replacing the old file
// in one step so that a failed save leaves it as it was.
void WriteDocumentFile(TkxCustomEdit* Editor, const std::string& Name) {
    WriteFileAtomic(Name, Editor->GetText());
}

} // namespace

void TfrmMain::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    Params.ExStyle |= WS_EX_ACCEPTFILES;
}

void TfrmMain::NewDocument() {
    Editor->ClearAll();
    Editor->ClearUndoHistory();
    Editor->SetModified(false);
    FFileName = "*";
    UpdateCaptionAndMenus();
}

void TfrmMain::LoadDocument(const std::string& Name, bool ConvertTabs) {
    // 1. The whole file is read before anything changes, so a file that cannot be read
    //    leaves the document, its name, its modified state and its history as they were.
    std::string text = ReadWholeFile(Name);
    // 2. The text ends at the first zero byte.
    const void* zero = std::memchr(text.data(), 0, text.size());
    bool cut = zero != nullptr;
    if (cut)
        text.resize(size_t(static_cast<const char*>(zero) - text.data()));
    // 3. Open converts tabs; a dropped file or the command line keep them.
    if (ConvertTabs)
        text = ExpandTabs(text);
    // 4. The text becomes the document; replacing it records nothing for undo.
    NewDocument();
    Editor->SetText(text);
    FFileName = Name;
    Editor->SetModified(false);
    // 5. Nothing is lost yet; the user hears of it before a save could shorten the file.
    if (cut)
        Application->MessageBox(ZeroByteWarning(Name), ZeroByteCaption, MB_OK | MB_ICONWARNING);
}

void TfrmMain::SaveDocument() {
    if (FFileName != "*") {
        // A failed write raises here: Modified stays true and the error box shows why.
        WriteDocumentFile(Editor, FFileName);
        Editor->SetModified(false);
    } else {
        SaveDocumentAs();
    }
    UpdateCaptionAndMenus();
}

void TfrmMain::SaveDocumentAs() {
    PrepareFileDialog(SaveDialog, true);
    if (!SaveDialog->Execute())
        Abort();
    FFileName = SaveDialog->FileName;
    WriteDocumentFile(Editor, FFileName);
    Editor->SetModified(false);
    UpdateCaptionAndMenus();
}

bool TfrmMain::SaveChangesFirst(const char* Prompt) {
    if (!Editor->GetModified())
        return true;
    switch (Application->MessageBox(Prompt, PromptCaption, MB_YESNOCANCEL)) {
    case IDYES:
        // A cancelled Save As dialog stops the whole command here, silently.
        SaveDocument();
        return true;
    case IDNO:
        return true;
    default:
        return false;
    }
}

void TfrmMain::New1Click(TObject*) {
    if (SaveChangesFirst(SavePrompt))
        NewDocument();
    UpdateCaptionAndMenus();
}

void TfrmMain::Open1Click(TObject*) {
    // 1.
    PrepareFileDialog(OpenDialog, false);
    if (!OpenDialog->Execute())
        Abort();
    std::string name = OpenDialog->FileName;
    // 2. Cancel keeps the document, its tabs and its history.
    if (!SaveChangesFirst(SavePrompt)) {
        UpdateCaptionAndMenus();
        return;
    }
    // 3.-4. Read, convert the tabs in the same pass over the text, and take it.
    LoadDocument(name, true);
    // 5.
    UpdateCaptionAndMenus();
}

void TfrmMain::Save1Click(TObject*) {
    SaveDocument();
}

void TfrmMain::SaveAs1Click(TObject*) {
    SaveDocumentAs();
    UpdateCaptionAndMenus();
}

void TfrmMain::DropFiles(const std::vector<std::string>& Files, int X, int Y) {
    // 1.
    TForm::DropFiles(Files, X, Y);
    if (Files.empty())
        return;
    // 2.
    if (Files.size() > 1)
        ShowMessage(MultipleFilesMessage);
    // 3. The whole path, however long.
    std::string name = Files[0];
    // 4.-5.
    if (!SaveChangesFirst(SaveFirstPrompt))
        return;
    // The caption catches up at the next tick of the refresh timer.
    LoadDocument(name);
}
