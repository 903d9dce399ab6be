// The main window's recovery copies: kept while the text is unsaved, offered at start when
// a process that is gone left one, and written at once when the session ends.
#include <ctime>

#include "app/RecoveryKeeper.h"
#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/FileUtils.h"
#include "platform/Recovery.h"
#include "platform/SysUtils.h"

namespace {

const char* const RecoveryCaption = "Recovery";

std::string LocalTime(int64_t Seconds) {
    time_t t = time_t(Seconds);
    tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

std::string RecoveryPrompt(const TRecoveryCopy& Copy) {
    std::string name = Copy.Path.empty() ? "Untitled" : ExtractFileName(Copy.Path);
    return "Tarvo was not closed properly and " + name + " has unsaved changes from " +
           LocalTime(Copy.Time) + ". Recover them?";
}

// Whether Copy was made for the document named Path (as copies name it; "" untitled).
bool CopyIsFor(const TRecoveryCopy& Copy, const std::string& Path) {
    if (Copy.Path == Path)
        return true;
    return !Copy.Path.empty() && !Path.empty() && SameFile(Copy.Path, Path);
}

// A copy another window of the program still keeps is that window's.
bool LeftBehind(const TRecoveryCopy& Copy) {
    return Copy.Owner.Pid != CurrentOwner().Pid && !OwnerRunning(Copy.Owner);
}

} // namespace

void TfrmMain::DocumentIsItsFile() {
    Recovery->SetDocument(FFileName == "*" ? "" : FFileName, int(FFileFormat));
    Recovery->Discard();
}

void TfrmMain::OfferRecovery() {
    std::string path = RecoveryPathOf(FFileName == "*" ? "" : FFileName);
    for (const TRecoveryCopy& copy : ListRecoveryCopies())
        if (copy.Kind == rkUnsaved && LeftBehind(copy) && CopyIsFor(copy, path) &&
            OfferRecoveryCopy(copy))
            return;
}

bool TfrmMain::OfferRecoveryCopy(const TRecoveryCopy& Copy) {
    if (Application->MessageBox(RecoveryPrompt(Copy), RecoveryCaption, MB_YESNO | MB_ICONWARNING) !=
        IDYES) {
        RemoveRecoveryCopy(Copy.CopyFile);
        return false;
    }
    TRecoveryCopy whole;
    if (!ReadRecoveryCopy(Copy.CopyFile, whole))
        throw EReadError("The recovery copy \"" + Copy.CopyFile + "\" cannot be read.");
    // The text replaces the file's as a fresh start: the file is not touched until a save.
    Editor->SetText(whole.Text);
    Editor->ClearUndoHistory();
    if (whole.Format >= ffCodePage && whole.Format <= ffUtf16BE)
        FFileFormat = TFileFormat(whole.Format);
    Editor->SetModified(true);
    Recovery->SetDocument(FFileName == "*" ? "" : FFileName, int(FFileFormat));
    // This process keeps the text from now on.
    Recovery->Adopt(whole.CopyFile);
    UpdateCaptionAndMenus();
    return true;
}

void TfrmMain::ApplicationEndSession(TObject*) {
    if (Editor->GetModified())
        Recovery->SaveNow();
}
