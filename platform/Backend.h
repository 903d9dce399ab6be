// The services a backend (Qt or headless) gives the platform layer.
//
// One backend is installed per process: the program entry installs the Qt one, tests the
// headless one. Everything above the platform layer reaches the backend only through the
// platform's own classes.
#pragma once

#include <memory>

#include "platform/Controls.h"
#include "platform/DeviceContext.h"

class IBackend {
public:
    virtual ~IBackend() = default;
    // Makes the window of a control; the parent's peer is given for child controls.
    virtual std::unique_ptr<IWindowPeer> CreateWindowPeer(TWinControl* Control,
                                                          const TCreateParams& Params) = 0;
    // A device context of the screen, for measuring text. The default has none to give
    // and raises EInvalidOperation.
    virtual std::unique_ptr<IDeviceContext> CreateScreenDC();
};

// The installed backend, or nullptr when none is.
IBackend* Backend();
// Installs a backend (not owned); returns the previous one.
IBackend* SetBackend(IBackend* Value);

// Where entry points report the exceptions they catch; the application installs it.
using TExceptionHandler = void (*)(const std::exception& E);
void SetExceptionHandler(TExceptionHandler Handler);
