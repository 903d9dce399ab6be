// The Qt backend, seen from the program entry: no Qt type appears here.
#pragma once

#include <memory>

#include "platform/Backend.h"

class IClipboard;
class ILauncher;
class ISettings;

// The real backend: Qt widgets for windows, QMessageBox, QTimer and Qt's event loop.
// Needs a QApplication; making one installs it (and the popup-menu handler, the desktop's
// clipboard and, where the desktop has one, its primary selection, the launcher of new
// windows and the settings file), fills the system
// colour table from the application's palette and gives the application the program's
// icon, desktop entry name and version.
class TQtBackend : public IBackend {
public:
    TQtBackend();
    ~TQtBackend() override;

    std::unique_ptr<IWindowPeer> CreateWindowPeer(TWinControl* Control,
                                                  const TCreateParams& Params) override;
    std::unique_ptr<IDeviceContext> CreateScreenDC() override;
    std::optional<TRect> CalcTextRect(const TFont& Font, const std::string& Text,
                                      int WrapWidth) override;
    std::unique_ptr<ITimerPeer> StartTimer(TTimer* Timer, int Interval) override;
    std::unique_ptr<IPostedCallPeer> CreatePostedCall(TPostedCall* Call) override;
    int MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) override;
    void ShowExceptionBox(const std::string& Message, const std::string& Caption) override;
    void RunMessageLoop() override;
    void QuitMessageLoop() override;
    void ProcessMessages() override;
    void Sleep(int Ms) override;
    bool KeyPressed(uint16_t Key) const override;
    std::unique_ptr<IFileWatchPeer> StartFileWatch(TFileWatch* Watch,
                                                   const std::vector<std::string>& Paths) override;
    std::unique_ptr<ITimerPeer> WatchReadable(int Fd, std::function<void()> Ready) override;

private:
    IBackend* FPrevious;
    std::unique_ptr<IClipboard> FClipboard;
    std::unique_ptr<IClipboard> FSelection;
    std::unique_ptr<ILauncher> FLauncher;
    ILauncher* FPreviousLauncher = nullptr;
    std::unique_ptr<ISettings> FSettings;
    ISettings* FPreviousSettings = nullptr;
};

// Reads the system colours (clWindow, clBtnFace, clHighlight, ...) from the palette.
void FillSystemColorsFromPalette();

// Creates the Qt application, installs the backend, runs Body (which builds the main
// window and runs the message loop), frees the application's forms and returns Body's
// exit code. When the display cannot be opened it says so in one line on standard error
// and ends the process with exit code 1.
int RunWithQtBackend(int argc, char** argv, int (*Body)());
