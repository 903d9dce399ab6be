#include "app/RecoveryKeeper.h"

#include <climits>
#include <ctime>

#include "platform/CodePage.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StringList.h"

TRecoveryKeeper::TRecoveryKeeper(TComponent* AOwner, const TStringList* Lines)
    : TComponent(AOwner), FLines(Lines) {
    FDelayTimer = new TTimer(this);
    FDelayTimer->SetEnabled(false);
    FDelayTimer->SetInterval(Delay);
    FDelayTimer->OnTimer = TNotifyEvent::Bind<&TRecoveryKeeper::DelayTimer>(this);
    FSliceTimer = new TTimer(this);
    FSliceTimer->SetEnabled(false);
    FSliceTimer->SetInterval(1);
    FSliceTimer->OnTimer = TNotifyEvent::Bind<&TRecoveryKeeper::SliceTimer>(this);
}

// A copy on its way is finished: the program may be ending for the session.
TRecoveryKeeper::~TRecoveryKeeper() {
    WaitForWrite();
}

void TRecoveryKeeper::SetDocument(const std::string& FileName, int Format) {
    FPath = RecoveryPathOf(FileName);
    FFormat = Format;
}

void TRecoveryKeeper::Changed() {
    ++FGeneration;
    FSnapshotting = false;
    FSliceTimer->SetEnabled(false);
    // Each change moves the copy a delay further.
    FDelayTimer->Restart();
}

void TRecoveryKeeper::Discard() {
    FDelayTimer->SetEnabled(false);
    FSliceTimer->SetEnabled(false);
    FSnapshotting = false;
    // Once the program is ending for the session, what a command still running (one whose
    // box the end closed) does to the document loses nothing: the copy stays.
    if (Application && Application->Terminated())
        return;
    if (FCopyFile.empty() && !FWriter.joinable())
        return;
    // A copy on its way would land after the removal.
    WaitForWrite();
    RemoveRecoveryCopy(FCopyFile);
    FCopyFile.clear();
    FSnapshot.clear();
}

void TRecoveryKeeper::SaveNow() {
    FDelayTimer->SetEnabled(false);
    FSliceTimer->SetEnabled(false);
    StartSnapshot();
    while (CopySlice(SliceBytes)) {
    }
    StartWrite();
    WaitForWrite();
}

void TRecoveryKeeper::Adopt(const std::string& OldCopyFile) {
    SaveNow();
    if (FError.empty() && OldCopyFile != FCopyFile)
        RemoveRecoveryCopy(OldCopyFile);
}

void TRecoveryKeeper::WaitForWrite() {
    if (FWriter.joinable())
        FWriter.join();
}

std::string TRecoveryKeeper::LastError() const {
    return FWriter.joinable() ? std::string() : FError;
}

void TRecoveryKeeper::DelayTimer(TObject*) {
    FDelayTimer->SetEnabled(false);
    StartSnapshot();
    FSliceTimer->SetEnabled(true);
}

void TRecoveryKeeper::SliceTimer(TObject*) {
    if (!Step())
        FSliceTimer->SetEnabled(false);
}

bool TRecoveryKeeper::Step() {
    if (!FSnapshotting)
        return false;
    // A change since the snapshot began: it waits for the next delay.
    if (FSnapshotGeneration != FGeneration) {
        FSnapshotting = false;
        return false;
    }
    if (CopySlice(SliceBytes))
        return true;
    StartWrite();
    return false;
}

void TRecoveryKeeper::StartSnapshot() {
    FSnapshot.clear();
    FNextLine = 0;
    FSnapshotGeneration = FGeneration;
    FSnapshotting = true;
}

bool TRecoveryKeeper::CopySlice(size_t Budget) {
    int count = FLines->Count();
    std::string& slice = FSnapshot.emplace_back();
    slice.reserve(Budget + 256);
    while (FNextLine < count && slice.size() < Budget) {
        // Lines still as they were read go in one piece with the breaks they were read
        // with; the copy is only ever split into lines again.
        TStringList::TLoadedRun run = FLines->LoadedRun(FNextLine, INT_MAX, Budget - slice.size());
        std::string_view text = run.Count > 0 ? run.Text : FLines->LineView(FNextLine);
        slice.append(text);
        slice.append("\r\n");
        FNextLine += run.Count > 0 ? run.Count : 1;
    }
    return FNextLine < count;
}

TRecoveryCopy TRecoveryKeeper::Header() const {
    TRecoveryCopy copy;
    copy.CopyFile = FCopyFile;
    copy.Kind = rkUnsaved;
    copy.Path = FPath;
    copy.Time = int64_t(std::time(nullptr));
    copy.CodePage = GetACP();
    copy.Format = FFormat;
    copy.Owner = CurrentOwner();
    return copy;
}

void TRecoveryKeeper::StartWrite() {
    FSnapshotting = false;
    // One write at a time: the one before began at least a delay ago.
    WaitForWrite();
    FError.clear();
    try {
        if (FCopyFile.empty())
            FCopyFile = NewRecoveryFileName(rkUnsaved);
    } catch (const std::exception& e) {
        FError = e.what();
        return;
    }
    TRecoveryCopy header = Header();
    // The thread owns the text it writes; the next snapshot starts a string of its own.
    FWriter = std::thread([this, header, text = std::move(FSnapshot)] {
        try {
            WriteRecoveryCopy(header, std::vector<std::string_view>(text.begin(), text.end()));
        } catch (const std::exception& e) {
            FError = e.what();
        }
    });
    FSnapshot = {};
}
