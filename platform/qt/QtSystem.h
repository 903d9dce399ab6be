// The system around the program on Qt: file watching, descriptors to read, and the
// application's activation and the session's end reaching TApplication.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"

std::unique_ptr<IFileWatchPeer> StartQtFileWatch(TFileWatch* Watch,
                                                 const std::vector<std::string>& Paths);
std::unique_ptr<ITimerPeer> WatchQtReadable(int Fd, std::function<void()> Ready);
// The program becoming active reaches Application->PerformActivate, the session manager's
// request to save reaches Application->PerformEndSession.
void ConnectQtApplicationEvents();
