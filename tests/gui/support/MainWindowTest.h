// A fixture for GUI tests of the main window: started as the program starts without a file,
// shown on offscreen Qt with the editor focused; its windows are freed after each test.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QTest>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "platform/qt/QtWindows.h"

class QtMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application->Title = "Tarvo";
        char name[] = "tarvo";
        char* argv[] = {name};
        SetCommandLine(1, argv);
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
        Window = qobject_cast<QMainWindow*>(QtWidgetOf(Form));
        ASSERT_NE(Window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
        Editor = QtWidgetOf(Form->Editor);
        ASSERT_NE(Editor, nullptr);
        Editor->setFocus();
    }
    void TearDown() override {
        Application->DestroyComponents();
        Application->Reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Lets the event loop turn: the caption, the menus and the status bar follow the editor's
    // changes once the event that made them is done.
    static void Settle() { QCoreApplication::processEvents(); }

    TfrmMain* Form = nullptr;
    QMainWindow* Window = nullptr;
    QWidget* Editor = nullptr;
};
