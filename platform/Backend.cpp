/*
 * Supplies the fallback behaviour of the optional backend services and keeps two process-wide
 * pointers: the installed backend and the handler for reported exceptions. The free functions for
 * waiting and key state consult the backend at each call, so a newly installed one takes effect at
 * once. Entry points pass caught exceptions to the handler.
 */
#include "platform/Backend.h"

#include "platform/FileWatch.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

IBackend* GBackend = nullptr;

void DefaultExceptionHandler(const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
}

// Never null, since SetExceptionHandler turns nullptr into the default; the calls below rely on
// that.
TExceptionHandler GExceptionHandler = &DefaultExceptionHandler;

} // namespace

std::unique_ptr<IDeviceContext> IBackend::CreateScreenDC() {
    throw EInvalidOperation("The backend has no screen device context");
}

std::optional<TRect> IBackend::CalcTextRect(const TFont& Font, const std::string& Text,
                                            int WrapWidth) {
    (void)Font;
    (void)Text;
    (void)WrapWidth;
    return std::nullopt;
}

std::unique_ptr<ITimerPeer> IBackend::StartTimer(TTimer* Timer, int Interval) {
    (void)Timer;
    (void)Interval;
    return nullptr;
}

std::unique_ptr<IPostedCallPeer> IBackend::CreatePostedCall(TPostedCall* Call) {
    (void)Call;
    return nullptr;
}

int IBackend::MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) {
    (void)Text;
    (void)Caption;
    (void)Flags;
    throw EInvalidOperation("The backend shows no message boxes");
}

void IBackend::ShowExceptionBox(const std::string& Message, const std::string& Caption) {
    std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Message.c_str());
}

void IBackend::RunMessageLoop() {}

void IBackend::QuitMessageLoop() {}

void IBackend::ProcessMessages() {}

// Blocks the calling thread for the whole time and handles no messages meanwhile.
void IBackend::Sleep(int Ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

bool IBackend::KeyPressed(uint16_t Key) const {
    (void)Key;
    return false;
}

std::unique_ptr<IFileWatchPeer> IBackend::StartFileWatch(TFileWatch* Watch,
                                                         const std::vector<std::string>& Paths) {
    (void)Watch;
    (void)Paths;
    return nullptr;
}

std::unique_ptr<ITimerPeer> IBackend::WatchReadable(int Fd, std::function<void()> Ready) {
    (void)Fd;
    (void)Ready;
    return nullptr;
}

void Sleep(int Ms) {
    if (GBackend)
        GBackend->Sleep(Ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

bool KeyPressed(uint16_t Key) {
    return GBackend && GBackend->KeyPressed(Key);
}

IBackend* Backend() {
    return GBackend;
}

// Passing nullptr uninstalls the backend. The previous one is not destroyed, so a caller can put
// it back later.
IBackend* SetBackend(IBackend* Value) {
    IBackend* old = GBackend;
    GBackend = Value;
    return old;
}

void SetExceptionHandler(TExceptionHandler Handler) {
    GExceptionHandler = Handler ? Handler : &DefaultExceptionHandler;
}

// Call this only from inside a catch block: the bare throw raises the current exception again to
// sort it by type, and without one it ends the program through std::terminate. EAbort is caught
// ahead of std::exception so that it stays silent.
void HandleEntryPointException() {
    try {
        throw;
    } catch (const EAbort&) {
        // a silent stop shows nothing
    } catch (const std::exception& e) {
        GExceptionHandler(e);
    } catch (...) {
        // The handler takes a std::exception, so anything else thrown is replaced by a temporary
        // one, which lives only for this call.
        GExceptionHandler(Exception("Unknown error"));
    }
}
