// Editing sessions from the input bytes (the first choose the start text and the options, the
// rest the steps: editing, the clipboard, drags with the mouse, undo and redo), played with
// every check of the unit test's random sessions: no step raises or shows the error box, the
// highlighter ranges, the window and the marks stay right after every step (the marks also
// through undoing and redoing everything), and undoing and redoing everything give back the
// start and the edited text byte for byte.
#include <cstdio>
#include <cstdlib>

#include "platform/headless/HeadlessBackend.h"
#include "support/EditingSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static THeadlessBackend* backend = new THeadlessBackend;
    (void)backend;
    TEditSession session = SessionFromBytes(Data, Size);
    std::string failure = PlaySession(session, true);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n%s", failure.c_str(), session.Describe().c_str());
        std::abort();
    }
    return 0;
}
