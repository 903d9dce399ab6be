// The main window on the headless backend, for benchmarks that open files as a user does.
#pragma once

#include <string>

#include "app/uMain.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessDialogs.h"

// The warnings an open may give (a zero byte, characters the code page has no byte for)
// are answered as the user would, with OK.
class TBenchBackend : public THeadlessBackend {
public:
    int MessageBox(const std::string&, const std::string&, uint32_t) override { return IDOK; }
};

struct TBenchWindow {
    TBenchBackend Backend;
    THeadlessDialogs Dialogs;
    TfrmMain* Form;
    TBenchWindow();
    // As the menu does it: the dialog answers with the file.
    void Open(const std::string& Name);
};
