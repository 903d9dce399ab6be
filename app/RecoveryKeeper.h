// Keeps a recovery copy of a document's unsaved text: a few seconds after the last change
// the text is copied from the line list a slice at a time from the idle loop (a keystroke
// waits for one slice at most), and a thread of its own writes the copy to the disk.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/Classes.h"
#include "platform/Recovery.h"

class TStringList;
class TTimer;

class TRecoveryKeeper : public TComponent {
public:
    TRecoveryKeeper(TComponent* AOwner, const TStringList* Lines);
    ~TRecoveryKeeper() override;
    std::string ClassName() const override { return "TRecoveryKeeper"; }

    // How long after the last change the copy is made, in ms.
    static constexpr int Delay = 2000;
    // How many bytes of text one slice copies.
    static constexpr size_t SliceBytes = 256 << 10;

    // What the copy names: the document's file ("" while untitled) and its form.
    void SetDocument(const std::string& FileName, int Format);
    // The text changed and is not saved: a copy is due.
    void Changed();
    // The text is safe or given up: the copy goes, and none is due. Cheap when there is
    // none.
    void Discard();
    // Copies the text now and returns once the copy is on the disk (the program ends).
    void SaveNow();
    // Takes over a copy another process left: this one's copy is written now, then the
    // old one goes.
    void Adopt(const std::string& OldCopyFile);

    // The copy's file, "" while there is none.
    const std::string& CopyFile() const { return FCopyFile; }
    // Waits for a copy on its way to the disk.
    void WaitForWrite();
    // The last write's failure, "" when it succeeded. A copy that cannot be written costs
    // nothing but the copy.
    std::string LastError() const;

    // One step of the idle work: copies one slice of the text, and hands the whole copy to
    // the writer. True while more is to do. The slice timer runs it; tests may too.
    bool Step();

private:
    void DelayTimer(TObject* Sender);
    void SliceTimer(TObject* Sender);
    void StartSnapshot();
    bool CopySlice(size_t Budget);
    void StartWrite();
    TRecoveryCopy Header() const;

    const TStringList* FLines;
    TTimer* FDelayTimer;
    TTimer* FSliceTimer;
    std::string FPath;
    int FFormat = 0;
    std::string FCopyFile;
    // The snapshot being made: the lines copied so far, a slice to a string, and the next
    // one to copy; it is good only while no change came since it began. Strings of their
    // own rather than one growing string, which would be copied whole as it grows.
    std::vector<std::string> FSnapshot;
    int FNextLine = 0;
    uint64_t FGeneration = 0;
    uint64_t FSnapshotGeneration = 0;
    bool FSnapshotting = false;
    std::thread FWriter;
    std::string FError;
};
