// A fixture for tests that script the headless backend: the script and records start
// empty, the application has no forms, and at the end every expected message box and
// modal form must have come and nothing unexpected may have happened.
#pragma once

#include <gtest/gtest.h>

#include "platform/Forms.h"
#include "platform/headless/HeadlessBackend.h"

class THeadlessTest : public ::testing::Test {
protected:
    THeadlessBackend& Headless = THeadlessBackend::Current();

    void SetUp() override {
        Headless.ResetScript();
        Application->Reset();
    }
    void TearDown() override {
        Application->Reset();
        EXPECT_EQ(Headless.ExpectAllAnswered(), "");
        Headless.ResetScript();
    }
};
