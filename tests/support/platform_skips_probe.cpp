// Cases that skip, run by platform_skips_test in a process of its own to see
// how the test program ends.
#include <gtest/gtest.h>

#include "support/platform_skips.h"

namespace {

const PlatformSkips kPlatformSkips{
    {"Probe.listed_skip", "the probe's platform lacks it"},
};

TEST(Probe, passes) {}

TEST(Probe, listed_skip) {
    GTEST_SKIP() << "the probe's platform lacks it";
}

TEST(Probe, listed_case_skipping_for_another_reason) {
    GTEST_SKIP() << "not here";
}

TEST(Probe, unlisted_skip) {
    GTEST_SKIP() << "not today";
}

}  // namespace
