/*
 * Runs the exit clean-up probe as a child process, once for each way of ending. The observer must
 * print the session's shop name and id whole, exactly once, and the child must exit normally with
 * status 0.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Ending {
    std::string output;
    int status = -1;
};

Ending run_probe(const std::string& how) {
    Ending ending;
    // popen starts the command through the shell. If it fails, status stays -1 and output stays
    // empty, so the expectations below fail.
    FILE* pipe = ::popen((std::string(XINGHE_EXIT_CLEANUP_PROBE) + " " + how).c_str(), "r");
    if (!pipe) {
        return ending;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        ending.output += buffer;
    }
    ending.status = ::pclose(pipe);
    return ending;
}

TEST(ExitCleanup, runs_once_on_a_whole_session_however_the_program_ends) {
    for (const char* how : {"exit", "return"}) {
        const Ending ending = run_probe(how);
        EXPECT_EQ(ending.output, "星河六字门店|shop-with-an-id-longer-than-fifteen\n") << how;
        ASSERT_TRUE(WIFEXITED(ending.status)) << how;
        EXPECT_EQ(WEXITSTATUS(ending.status), 0) << how;
    }
}

}  // namespace
