// The main of every test program without windows.
#include <gtest/gtest.h>

#include "support/platform_skips.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    fail_unlisted_skips();
    return RUN_ALL_TESTS();
}
