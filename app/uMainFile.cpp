// The document commands of the main window: New, Open, Save, Save As and dropped files.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/DocumentBytes.h"
#include "app/RecoveryKeeper.h"
#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/CodePage.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/TextPasses.h"

namespace {

const char* const SavePrompt = "Save changes?";
const char* const SaveFirstPrompt = "Save changes first?";
const char* const PromptCaption = "Changes";
const char* const MultipleFilesMessage =
    "Multiple files were dropped. The first one identified will be opened.";
const char* const ReplaceCaption = "Confirm Save As";

// Said before anything is lost: the editor holds the text up to the zero byte only, and a
// save writes that shorter text.
const char* const ZeroByteCaption = "Zero Byte";
std::string ZeroByteWarning(const std::string& FileName) {
    return "The file \"" + FileName +
           "\" contains a zero byte. The text after the zero byte was not loaded, and saving "
           "will shorten the file.";
}

// Said when a UTF-16 file holds characters the document's code page has no byte for.
const char* const SubstituteCaption = "Characters Replaced";
std::string SubstituteWarning(const std::string& FileName, int Count) {
    std::string substitute(1, CodePageSubstitute);
    bool one = Count == 1;
    return "The file \"" + FileName + "\" contains " + std::to_string(Count) +
           (one ? " character" : " characters") + " that code page " + std::to_string(GetACP()) +
           " cannot hold. " + (one ? "It was" : "They were") + " loaded as \"" + substitute +
           "\", and saving will write \"" + substitute + "\" in " + (one ? "its" : "their") +
           " place.";
}

// Said when a UTF-16 file ends in half a character: the byte is kept apart from the text.
const char* const StrayByteCaption = "Stray Byte";
std::string StrayByteWarning(const std::string& FileName) {
    return "The file \"" + FileName +
           "\" ends in a stray byte after its last UTF-16 character. It is not part of the "
           "text, and saving keeps it at the end of the file.";
}

// The name as seen from the working folder, or as it is when that cannot be read.
std::string AbsoluteName(const std::string& Name) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(Name, error);
    return error ? Name : path.lexically_normal().string();
}

std::string ReplacePrompt(const std::string& FileName) {
    return ExtractFileName(FileName) + " already exists. Do you want to replace it?";
}

const char* const ConfirmSaveCaption = "Confirm Save";
std::string LossPrompt(const std::string& FileName, uint64_t Saved, uint64_t Loaded) {
    return ExtractFileName(FileName) +
           " was not loaded whole: saving replaces it with the text shown (" +
           std::to_string(Saved) + " of " + std::to_string(Loaded) + " bytes). Save anyway?";
}

std::string ReadOnlyPrompt(const std::string& FileName) {
    return ExtractFileName(FileName) + " is read-only. Replace it anyway?";
}

std::string LongLineMessage(const std::string& FileName, const TLongestLine& Line, size_t Limit) {
    return "Cannot open file \"" + FileName + "\". Line " + std::to_string(Line.Number) + " is " +
           std::to_string(Line.Length) + " bytes long; a line may hold at most " +
           std::to_string(Limit) + " bytes.";
}

TTextBlock ReadWholeFile(const std::string& Name) {
    TFileStream stream(Name, fmOpenRead);
    return stream.ReadBlock();
}

const char Utf16LEMark[] = "\xFF\xFE";
const char Utf16BEMark[] = "\xFE\xFF";

// A document file's text in the code page, with the form it came in.
struct TDocumentText {
    TTextBlock Text;
    TFileFormat Format = ffCodePage;
    int Unconvertible = 0;
    // The last byte of a UTF-16 file of odd length, which is no character.
    std::string Stray;
    uint64_t FileSize = 0;
};

TDocumentText DecodeDocument(TTextBlock Bytes) {
    TDocumentText result;
    result.FileSize = Bytes.Size();
    std::string_view bytes = Bytes.View();
    bool little = bytes.starts_with(Utf16LEMark), big = bytes.starts_with(Utf16BEMark);
    if (!little && !big) {
        result.Text = std::move(Bytes);
        return result;
    }
    result.Format = little ? ffUtf16LE : ffUtf16BE;
    std::string_view units = bytes.substr(2);
    if (units.size() % 2 != 0) {
        result.Stray = units.substr(units.size() - 1);
        units.remove_suffix(1);
    }
    std::string text = CodePageFromUtf16(units, big, &result.Unconvertible);
    // The file's bytes go before the text is copied into its block.
    Bytes.Clear();
    result.Text = TTextBlock(text);
    return result;
}

} // namespace

void TfrmMain::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    Params.ExStyle |= WS_EX_ACCEPTFILES;
}

void TfrmMain::NewDocument() {
    FStartLine = 0;
    ForgetFileOnDisk();
    Recovery->Discard();
    Editor->ClearAll();
    Editor->ClearUndoHistory();
    Editor->SetModified(false);
    FFileName = "*";
    FFileFormat = ffCodePage;
    FStrayByte.clear();
    FLossyFileName.clear();
    FLossyFileSize = 0;
    DocumentIsItsFile();
    UpdateCaptionAndMenus();
    UpdateStatusBar();
}

void TfrmMain::LoadDocument(const std::string& Name) {
    // The whole file is read before anything changes, so a file that cannot be read leaves
    // the document, its name, its modified state and its history as they were.
    TTextBlock bytes = ReadWholeFile(Name);
    TFileStamp stamp = StampFile(Name, bytes.View());
    // What saves of processes now gone left beside the file goes.
    RemoveStaleSaveFiles(Name);
    TDocumentText loaded = DecodeDocument(std::move(bytes));
    // The text ends at the first zero byte. However the file comes (Open, the command line,
    // a drop), its tabs become spaces, so that a column is one character wherever the text
    // is drawn, printed or searched.
    bool cut = CutAtZeroAndExpandTabs(loaded.Text);
    // The editor's positions within a line are ints: a longer line is refused whole.
    if (loaded.Text.Size() > FLineLengthLimit) {
        TLongestLine longest = LongestLine(loaded.Text.View());
        if (longest.Length > FLineLengthLimit)
            throw EFOpenError(LongLineMessage(Name, longest, FLineLengthLimit));
    }
    // The text becomes the document, which reads its lines from it; replacing it records
    // nothing for undo.
    NewDocument();
    Editor->SetText(std::move(loaded.Text));
    FFileName = Name;
    FFileFormat = loaded.Format;
    TakeFileOnDisk(stamp);
    FStrayByte = loaded.Stray;
    // A save over this file would lose what the document does not show.
    if (cut || loaded.Unconvertible > 0) {
        FLossyFileName = Name;
        FLossyFileSize = loaded.FileSize;
    }
    Editor->SetModified(false);
    FStartLine = 0;
    DocumentIsItsFile();
    UpdateStatusBar();
    NoteRecentFile(Name);
    // What the old document and the reading held goes back to the system.
    ReturnFreeMemory();
    // Nothing is lost yet; the user hears of it before a save could change the file.
    if (loaded.Unconvertible > 0)
        Application->MessageBox(SubstituteWarning(Name, loaded.Unconvertible), SubstituteCaption,
                                MB_OK | MB_ICONWARNING);
    if (cut)
        Application->MessageBox(ZeroByteWarning(Name), ZeroByteCaption, MB_OK | MB_ICONWARNING);
    if (!loaded.Stray.empty())
        Application->MessageBox(StrayByteWarning(Name), StrayByteCaption, MB_OK | MB_ICONWARNING);
}

void TfrmMain::OpenStartFile(const std::string& Name, int Line) {
    if (Name.empty())
        return;
    if (NothingAt(Name)) {
        // A new file: the name is the document's, and the first save creates it there.
        NewDocument();
        FFileName = AbsoluteName(Name);
        // Watched from now on: a file another program makes there before the save is not
        // written over without a question.
        TakeFileOnDisk(StampFile(FFileName));
        DocumentIsItsFile();
    } else {
        // Read first, so that a file that cannot be read leaves the window as it was; one
        // that cannot be opened (a folder, a loop of links) gets the error box Open gives.
        LoadDocument(Name);
        if (Line > 0) {
            ShowLine(Line);
            FStartLine = Editor->CaretY();
        }
    }
    UpdateCaptionAndMenus();
}

void TfrmMain::ShowLine(int Line) {
    Line = std::clamp(Line, 1, Editor->LineCount());
    Editor->SetCaretPoint(Point(1, Line));
    // The line stands in the middle of the window when the window is that tall, and the
    // window stays full of text near the end.
    int visible = Editor->VisibleLineCount();
    if (visible > 0) {
        int lastTop = std::max(Editor->LineCount() - visible + 1, 1);
        Editor->SetTopLine(std::clamp(Line - visible / 2, 1, lastTop));
    }
    Editor->EnsureCaretVisible();
}

void TfrmMain::EditorResize(TObject*) {
    if (FStartLine == 0)
        return;
    if (Editor->CaretPoint() == Point(1, FStartLine))
        ShowLine(FStartLine);
    else
        FStartLine = 0;
}

// The old file is replaced in one step, so that a failed save leaves it as it was. Before
// that the user may stop the save (silently) over a file that was loaded with loss or that
// is read-only.
void TfrmMain::WriteDocument(const std::string& Name) {
    TDocumentBytes bytes(*Editor->Lines(), FFileFormat, FStrayByte);
    bool overLossy = !FLossyFileName.empty() && SameFile(Name, FLossyFileName);
    if (overLossy && !Confirm(LossPrompt(Name, bytes.Size(), FLossyFileSize)))
        Abort();
    bool readOnly = IsReadOnlyFile(Name);
    if (readOnly && !Confirm(ReadOnlyPrompt(Name)))
        Abort();
    WriteFileAtomic(Name, bytes, readOnly);
    // The file holds the text shown now; later saves lose nothing more.
    if (overLossy)
        FLossyFileName.clear();
}

bool TfrmMain::Confirm(const std::string& Prompt) {
    return Application->MessageBox(Prompt, ConfirmSaveCaption,
                                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void TfrmMain::SaveDocument() {
    if (FFileName != "*") {
        ConfirmOverwriteOfChangedFile();
        // A failed write raises here: Modified stays true and the error box shows why.
        WriteDocument(FFileName);
        TakeFileOnDisk(StampFile(FFileName));
        Editor->SetModified(false);
        DocumentIsItsFile();
        NoteRecentFile(FFileName);
    } else {
        SaveDocumentAs();
    }
    UpdateCaptionAndMenus();
}

std::string TfrmMain::ChooseSaveName() {
    for (;;) {
        if (!SaveDialog->Execute())
            Abort();
        std::string name = SaveDialog->FileName;
        // Only another file is worth the question; the document's own is saved as ever.
        bool own = FFileName != "*" && SameFile(name, FFileName);
        if (!FileExists(name) || own)
            return name;
        if (Application->MessageBox(ReplacePrompt(name), ReplaceCaption,
                                    MB_YESNO | MB_ICONWARNING) == IDYES)
            return name;
    }
}

void TfrmMain::SaveDocumentAs() {
    PrepareFileDialog(SaveDialog, true);
    std::string name = ChooseSaveName();
    if (FFileName != "*" && SameFile(name, FFileName))
        ConfirmOverwriteOfChangedFile();
    // Written first: a failed save leaves the document with its name and its modified state.
    WriteDocument(name);
    FFileName = name;
    TakeFileOnDisk(StampFile(name));
    Editor->SetModified(false);
    DocumentIsItsFile();
    NoteRecentFile(name);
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
    PrepareFileDialog(OpenDialog, false);
    if (!OpenDialog->Execute())
        Abort();
    std::string name = OpenDialog->FileName;
    // Cancel keeps the document, its tabs and its history.
    if (!SaveChangesFirst(SavePrompt)) {
        UpdateCaptionAndMenus();
        return;
    }
    // Read, convert the tabs in the same pass over the text, and take it.
    LoadDocument(name);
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
    // The form's own handler first.
    TForm::DropFiles(Files, X, Y);
    if (Files.empty())
        return;
    // Only the first file is opened.
    if (Files.size() > 1)
        ShowMessage(MultipleFilesMessage);
    // The whole path, however long.
    std::string name = Files[0];
    if (!SaveChangesFirst(SaveFirstPrompt))
        return;
    // The caption catches up at the next tick of the refresh timer.
    LoadDocument(name);
}
