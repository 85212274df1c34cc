/*
 * Keeps the allowed skips that PlatformSkips tables register, and through a gtest listener fails
 * any skipped case whose name and message match no entry.
 */
#include "support/platform_skips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A function-local static is built on first use, so tables constructed during static
// initialization in other files can append to it whatever order the files are initialized in.
std::vector<PlatformSkip>& allowed_skips() {
    static std::vector<PlatformSkip> skips;
    return skips;
}

bool allowed(const std::string& test, const std::string& message) {
    for (const PlatformSkip& skip : allowed_skips()) {
        if (test == skip.test && message.find(skip.why) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class SkipChecker : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override {
        const testing::TestResult* result = info.result();
        if (!result->Skipped()) {
            return;
        }
        const std::string test = std::string(info.test_suite_name()) + "." + info.name();
        for (int i = 0; i < result->total_part_count(); ++i) {
            const testing::TestPartResult& part = result->GetTestPartResult(i);
            // Returns after the first unlisted skip, so a case gets only one failure.
            if (part.skipped() && !allowed(test, part.message())) {
                // The case is still the current one here, so the failure is its own.
                ADD_FAILURE_AT(part.file_name() ? part.file_name() : "", part.line_number())
                    << test << " skipped (\"" << part.message()
                    << "\") without a reason in its test's table of platform skips";
                return;
            }
        }
    }
};

}  // namespace

PlatformSkips::PlatformSkips(std::initializer_list<PlatformSkip> skips) {
    allowed_skips().insert(allowed_skips().end(), skips.begin(), skips.end());
}

void fail_unlisted_skips() {
    // gtest's listener list takes ownership of the listener and deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new SkipChecker);
}
