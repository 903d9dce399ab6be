/*
 * Runs the unit tests with a headless backend, dialogs and printer that live in main until the
 * last test has returned.
 */
#include <gtest/gtest.h>

#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessDialogs.h"
#include "platform/headless/HeadlessPrinter.h"
#include "support/PrivateStateHome.h"

int main(int argc, char** argv) {
    TPrivateStateHome state(false);
    ::testing::InitGoogleTest(&argc, argv);
    THeadlessBackend backend;
    THeadlessDialogs dialogs;
    THeadlessPrinter printer;
    return RUN_ALL_TESTS();
}
