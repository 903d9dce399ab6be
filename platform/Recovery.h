// Copies of text that is not safe in its file yet, kept in the program's state folder so
// that the next start can offer it: the unsaved text of a document, and the new text of a
// save that writes a file in place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// $XDG_STATE_HOME/tarvo (~/.local/state/tarvo without it), and its recovery folder; each
// made on first use, private to the user (0700). EFCreateError when one cannot be made.
std::string StateFolder();
std::string RecoveryFolder();

enum TRecoveryKind : uint8_t {
    // A document's text that was never saved (the code page's bytes, lines ended by CR LF).
    rkUnsaved,
    // The whole new file of a save that wrote over the file in place (the file's bytes).
    rkSaving,
};

// Who made a copy: a process, told from a later one with the same number by its start.
struct TRecoveryOwner {
    int Pid = 0;
    uint64_t Start = 0;
};
// This process.
TRecoveryOwner CurrentOwner();
// Whether the process that made a copy still runs.
bool OwnerRunning(const TRecoveryOwner& Owner);

struct TRecoveryCopy {
    // Where the copy lies.
    std::string CopyFile;
    TRecoveryKind Kind = rkUnsaved;
    // The document's file as bytes, "" for an untitled document.
    std::string Path;
    // When it was written, in seconds since 1970.
    int64_t Time = 0;
    int CodePage = 0;
    // The form the document is saved in (TFileFormat's value).
    int Format = 0;
    TRecoveryOwner Owner;
    std::string Text;
};

// A new name in the recovery folder for copies of this process.
std::string NewRecoveryFileName(TRecoveryKind Kind);
// Writes a copy so that the file holds the old copy or the new one, never a part: written
// beside it, flushed to the disk and renamed over it. Raises EFCreateError or EWriteError.
// The text may come in parts, written one after another.
void WriteRecoveryCopy(const TRecoveryCopy& Copy, const std::vector<std::string_view>& Text);
void WriteRecoveryCopy(const TRecoveryCopy& Copy, std::string_view Text);
// The header that goes before Length bytes of text in a copy's file.
std::string RecoveryCopyHeader(const TRecoveryCopy& Copy, uint64_t Length);
// Reads a copy (with its text when WithText); false for a file that is no whole copy.
bool ReadRecoveryCopy(const std::string& CopyFile, TRecoveryCopy& Copy, bool WithText = true);
// The whole copies in the recovery folder, without their text, newest first.
std::vector<TRecoveryCopy> ListRecoveryCopies();
// Removes a copy; a copy already gone is no error.
void RemoveRecoveryCopy(const std::string& CopyFile);
// A document's file as copies name it: absolute, its links not followed.
std::string RecoveryPathOf(const std::string& FileName);
