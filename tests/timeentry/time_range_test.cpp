/*
 * Tests check_time_range. It turns a start box text and an end box text into a pair of
 * ten-character seconds texts, or into an empty range with a message naming the box at fault. Both
 * bounds must parse and fall between 0000000000 and 9999999999, and the start must not be later
 * than the end.
 */
#include "timeentry/time_range.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeRange, a_usable_range_gives_its_seconds_texts) {
    const TimeRangeCheck check = check_time_range("2025-12-09 00:00:00", "2025-12-09 23:59:59");
    ASSERT_TRUE(check.range);
    EXPECT_EQ(check.range->start_seconds, "1765209600");
    // 1765295999 − 1765209600 = 86399, the last second of the same day.
    EXPECT_EQ(check.range->end_seconds, "1765295999");
    EXPECT_EQ(check.problem, "");
}

TEST(TimeRange, refuses_a_box_that_is_no_usable_bound_and_names_it) {
    const std::string ok = "2026-03-07 09:05:00";
    struct Case {
        std::string start;
        std::string end;
        std::string problem;
    };
    // 07:59:59 on the first day is one second before zero, and 01:46:40 is 10000000000, eleven
    // digits. Both lie just outside the ten-character range, so they count as badly formed, like
    // an impossible hour or date, an empty box or a word.
    const Case cases[] = {
        {"2026-03-07 24:00:00", ok, "开始时间格式不正确，应为 2026-03-07 09:05:00"},
        {"2026-02-30 10:00:00", ok, "开始时间格式不正确，应为 2026-03-07 09:05:00"},
        {"", ok, "开始时间格式不正确，应为 2026-03-07 09:05:00"},
        {ok, "", "结束时间格式不正确，应为 2026-03-07 09:05:00"},
        {ok, "明天", "结束时间格式不正确，应为 2026-03-07 09:05:00"},
        {"1970-01-01 07:59:59", ok, "开始时间格式不正确，应为 2026-03-07 09:05:00"},
        {ok, "2286-11-21 01:46:40", "结束时间格式不正确，应为 2026-03-07 09:05:00"},
        {"2026-03-08 00:00:00", "2026-03-07 23:59:59", "开始时间不能晚于结束时间，请重新选择"},
    };
    for (const Case& c : cases) {
        const TimeRangeCheck check = check_time_range(c.start, c.end);
        EXPECT_FALSE(check.range) << c.start << " / " << c.end;
        EXPECT_EQ(check.problem, c.problem) << c.start << " / " << c.end;
    }
}

TEST(TimeRange, the_edges_of_the_seconds_texts_are_usable) {
    const TimeRangeCheck check = check_time_range("1970-01-01 08:00:00", "2286-11-21 01:46:39");
    ASSERT_TRUE(check.range);
    EXPECT_EQ(check.range->start_seconds, "0000000000");
    EXPECT_EQ(check.range->end_seconds, "9999999999");
    // Equal start and end pass: only a start later than the end is refused.
    EXPECT_TRUE(check_time_range("2026-03-07 09:05:00", "2026-03-07 09:05:00").range);
}

}  // namespace
