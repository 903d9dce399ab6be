// The program's state (recovery copies), and the settings where asked, go to a folder of the
// test run's own, never to the user's, and go with the run. Shared by the unit and the GUI
// tests' main functions.
#pragma once

#include <string>

class TPrivateStateHome {
public:
    // With PrivateConfig the settings file moves too, below the state folder.
    explicit TPrivateStateHome(bool PrivateConfig);
    ~TPrivateStateHome();
    TPrivateStateHome(const TPrivateStateHome&) = delete;
    TPrivateStateHome& operator=(const TPrivateStateHome&) = delete;

private:
    std::string FPath;
};
