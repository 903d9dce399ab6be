#include "platform/Backend.h"

#include <cstdio>

namespace {

IBackend* GBackend = nullptr;

void DefaultExceptionHandler(const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
}

TExceptionHandler GExceptionHandler = &DefaultExceptionHandler;

} // namespace

std::unique_ptr<IDeviceContext> IBackend::CreateScreenDC() {
    throw EInvalidOperation("The backend has no screen device context");
}

IBackend* Backend() { return GBackend; }

IBackend* SetBackend(IBackend* Value) {
    IBackend* old = GBackend;
    GBackend = Value;
    return old;
}

void SetExceptionHandler(TExceptionHandler Handler) {
    GExceptionHandler = Handler ? Handler : &DefaultExceptionHandler;
}

void HandleEntryPointException() {
    try {
        throw;
    } catch (const EAbort&) {
        // a silent stop shows nothing
    } catch (const std::exception& e) {
        GExceptionHandler(e);
    } catch (...) {
        GExceptionHandler(Exception("Unknown error"));
    }
}
