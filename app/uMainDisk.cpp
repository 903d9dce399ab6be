// The main window and the document's file on disk: changes other programs make to it.
#include "app/RecoveryKeeper.h"
#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/SysUtils.h"

namespace {

const char* const DiskCaption = "File Changed";

std::string ChangedPrompt(const std::string& FileName) {
    return "The file " + ExtractFileName(FileName) +
           " has been changed by another program. Reload it and lose your changes?";
}

std::string GoneMessage(const std::string& FileName) {
    return "The file " + ExtractFileName(FileName) + " no longer exists.";
}

std::string OverwritePrompt(const std::string& FileName) {
    return "The file " + ExtractFileName(FileName) +
           " has been changed by another program since it was opened. Save anyway?";
}

// Clears a flag when the scope ends, however it ends.
class TFlagScope {
public:
    explicit TFlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
};

} // namespace

void TfrmMain::TakeFileOnDisk(const TFileStamp& Stamp) {
    FLoadedStamp = Stamp;
    FSeenStamp = Stamp;
    if (FFileWatch.FileName() != FFileName)
        FFileWatch.SetFileName(FFileName);
}

void TfrmMain::ForgetFileOnDisk() {
    FFileWatch.SetFileName("");
    FLoadedStamp = {};
    FSeenStamp = {};
}

void TfrmMain::FileWatchChange(TObject*) {
    CheckFileOnDisk();
}

void TfrmMain::ApplicationActivate(TObject*) {
    CheckFileOnDisk();
}

void TfrmMain::CheckFileOnDisk() {
    // A prompt of this check runs a message loop, where the watch may call again.
    if (FFileName == "*" || FCheckingFile)
        return;
    TFlagScope checking(FCheckingFile);
    if (FileUnchanged(FFileName, FSeenStamp))
        return;
    TFileStamp now = StampFile(FFileName);
    bool existed = FSeenStamp.Exists;
    // Heard of once, whatever the answer.
    FSeenStamp = now;
    if (!now.Exists) {
        if (!existed)
            return;
        // Closing must ask: the text is no longer anywhere else.
        Editor->SetModified(true);
        Recovery->Changed();
        UpdateCaptionAndMenus();
        Application->MessageBox(GoneMessage(FFileName), DiskCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (Editor->GetModified() && Application->MessageBox(ChangedPrompt(FFileName), DiskCaption,
                                                         MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    ReloadDocument();
}

void TfrmMain::ReloadDocument() {
    int caretLine = Editor->CaretY();
    int caretColumn = Editor->CaretX();
    int topLine = Editor->TopLine();
    // A copy: loading empties the document's name before it takes the new one.
    std::string name = FFileName;
    LoadDocument(name);
    int lines = Editor->Lines()->Count();
    if (caretLine <= lines)
        Editor->SetCaretPoint(Point(caretColumn, caretLine));
    if (topLine <= lines)
        Editor->SetTopLine(topLine);
    UpdateCaptionAndMenus();
}

void TfrmMain::ConfirmOverwriteOfChangedFile() {
    if (FileUnchanged(FFileName, FLoadedStamp))
        return;
    if (Application->MessageBox(OverwritePrompt(FFileName), DiskCaption,
                                MB_YESNO | MB_ICONWARNING) != IDYES)
        Abort();
}
