// The main window's recovery copies: kept while the text is unsaved, offered at start when
// a process that is gone left one, and written at once when the session ends.
#include <ctime>

#include "app/RecoveryKeeper.h"
#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/CodePage.h"
#include "platform/FileUtils.h"
#include "platform/Recovery.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

const char* const RecoveryCaption = "Recovery";

// The file's bytes, or "" when it cannot be read.
std::string ReadFileBytes(const std::string& Name) {
    try {
        TFileStream stream(Name, fmOpenRead);
        return std::string(stream.ReadBlock().View());
    } catch (const std::exception&) {
        return {};
    }
}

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

std::string InterruptedSavePrompt(const TRecoveryCopy& Copy) {
    return "Tarvo was stopped while it saved " + ExtractFileName(Copy.Path) + " at " +
           LocalTime(Copy.Time) +
           ", and the file may hold only a part of the new text. Recover the whole text it was "
           "saving?";
}

// The text of a file's bytes as a document holds it, and the form they came in.
std::string TextOfFileBytes(const std::string& Bytes, TFileFormat& Format) {
    bool little = Bytes.starts_with("\xFF\xFE"), big = Bytes.starts_with("\xFE\xFF");
    Format = little ? ffUtf16LE : big ? ffUtf16BE : ffCodePage;
    if (!little && !big)
        return Bytes;
    return CodePageFromUtf16(std::string_view(Bytes).substr(2), big, nullptr);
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
        if (LeftBehind(copy) && CopyIsFor(copy, path) && OfferRecoveryCopy(copy))
            return;
}

bool TfrmMain::OfferRecoveryCopy(const TRecoveryCopy& Copy) {
    TRecoveryCopy whole;
    if (!ReadRecoveryCopy(Copy.CopyFile, whole))
        return false;
    bool saving = whole.Kind == rkSaving;
    // A save that wrote the whole file before it was stopped needs nothing more.
    if (saving && FFileName != "*" && ReadFileBytes(FFileName) == whole.Text) {
        RemoveRecoveryCopy(whole.CopyFile);
        return false;
    }
    std::string prompt = saving ? InterruptedSavePrompt(whole) : RecoveryPrompt(whole);
    int answer = Application->MessageBox(prompt, RecoveryCaption, MB_YESNO | MB_ICONWARNING);
    // Only a No gives the text up: a box ended by the program's end keeps it for next time.
    if (answer != IDYES) {
        if (answer == IDNO)
            RemoveRecoveryCopy(whole.CopyFile);
        return false;
    }
    // The text replaces the file's as a fresh start: the file is not touched until a save.
    TFileFormat format = ffCodePage;
    Editor->SetText(saving ? TextOfFileBytes(whole.Text, format) : whole.Text);
    Editor->ClearUndoHistory();
    if (saving)
        FFileFormat = format;
    else if (whole.Format >= ffCodePage && whole.Format <= ffUtf16BE)
        FFileFormat = TFileFormat(whole.Format);
    // What the file's own load found lost (a zero byte, a stray byte) is no longer the text's.
    FStrayByte.clear();
    FLossyFileName.clear();
    FLossyFileSize = 0;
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
