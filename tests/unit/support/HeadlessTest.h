// A fixture for tests that script the headless backend: the script and records start
// empty, the application has no forms, and at the end every expected message box and
// modal form and file dialog must have come and nothing unexpected may have happened.
#pragma once

#include <gtest/gtest.h>

#include "platform/Forms.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessDialogs.h"

class THeadlessTest : public ::testing::Test {
protected:
    THeadlessBackend& Headless = THeadlessBackend::Current();
    THeadlessDialogs& Dialogs = THeadlessDialogs::Current();

    void SetUp() override {
        Headless.ResetScript();
        Dialogs.ResetScript();
        Application->Reset();
    }
    void TearDown() override {
        Application->Reset();
        EXPECT_EQ(Headless.ExpectAllAnswered(), "");
        EXPECT_EQ(Dialogs.ExpectAllAnswered(), "");
        Headless.ResetScript();
        Dialogs.ResetScript();
    }
};
