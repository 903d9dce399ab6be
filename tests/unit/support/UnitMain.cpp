#include <gtest/gtest.h>

#include "platform/headless/HeadlessBackend.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    THeadlessBackend backend;
    return RUN_ALL_TESTS();
}
