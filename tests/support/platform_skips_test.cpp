/*
 * Runs the probe program under different filters and checks its exit status: 0 when every skip is
 * listed with its reason, 1 as soon as one is not.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

// The exit status of the probe running the cases the filter names.
int probe_status(const std::string& filter) {
    // The filter is single-quoted for the shell, the output is thrown away, and a probe killed by
    // a signal gives -1.
    const std::string command = std::string(XINGHE_PLATFORM_SKIPS_PROBE) + " --gtest_filter='" +
                                filter + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PlatformSkips, a_skip_fails_the_program_unless_its_table_gives_the_reason) {
    struct Case {
        const char* filter;
        int status;
    };
    const Case cases[] = {
        {"Probe.passes", 0},
        {"Probe.listed_skip", 0},
        {"Probe.passes:Probe.listed_skip", 0},
        {"Probe.listed_case_skipping_for_another_reason", 1},
        {"Probe.unlisted_skip", 1},
        {"Probe.*", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(probe_status(c.filter), c.status) << c.filter;
    }
}

}  // namespace
