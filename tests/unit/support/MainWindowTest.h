// A fixture for tests of the main window on the headless backend: started as the program
// starts without a file, shown, with the editor focused.
#pragma once

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/SysUtils.h"
#include "support/HeadlessTest.h"

class THeadlessMainWindowTest : public THeadlessTest {
protected:
    void SetUp() override {
        THeadlessTest::SetUp();
        Application->Title = "Tarvo";
        char name[] = "tarvo";
        char* argv[] = {name};
        SetCommandLine(1, argv);
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
        Form->Editor->SetFocus();
    }
    // A key pressed in the editor's window.
    bool Press(uint16_t Key, TShiftState Shift = {}) {
        return THeadlessBackend::WindowOf(Form->Editor)->PressKey(Key, Shift);
    }

    TfrmMain* Form = nullptr;
};
