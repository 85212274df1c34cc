/*
 * Checks the time-entry date presets against fixed instants, and checks the service clock.
 * date_preset_range is given a "now" parsed from text, and its first and last instants are
 * formatted back for comparison. The cases cover week starts, month ends, leap years and year
 * boundaries. service_clock_at and service_clock_now are compared with UTC shifted by eight hours.
 * The captions of kDatePresets are checked in the order that array lists them.
 */
#include "timeentry/date_presets.h"

#include <gtest/gtest.h>

#include <ctime>

#include "timeentry/time_text.h"
#include "timeentry/wall_clock.h"

namespace {

struct PresetCase {
    const char* now;
    DatePreset preset;
    const char* first;
    const char* last;
};

// 2026-03-08 is a Sunday, 2026-03-01 a Sunday and the 1st, 2026-01-01 a
// Thursday.
const PresetCase kCases[] = {
    {"2026-03-08 23:59:59", DatePreset::today, "2026-03-08 00:00:00", "2026-03-08 23:59:59"},
    {"2026-03-08 00:00:00", DatePreset::yesterday, "2026-03-07 00:00:00", "2026-03-07 23:59:59"},
    {"2026-03-08 12:00:00", DatePreset::this_week, "2026-03-02 00:00:00", "2026-03-08 23:59:59"},
    {"2026-03-08 12:00:00", DatePreset::last_week, "2026-02-23 00:00:00", "2026-03-01 23:59:59"},
    {"2026-03-09 00:00:00", DatePreset::this_week, "2026-03-09 00:00:00", "2026-03-15 23:59:59"},
    {"2026-03-01 08:00:00", DatePreset::yesterday, "2026-02-28 00:00:00", "2026-02-28 23:59:59"},
    {"2026-03-01 08:00:00", DatePreset::this_month, "2026-03-01 00:00:00", "2026-03-31 23:59:59"},
    {"2026-03-01 08:00:00", DatePreset::last_month, "2026-02-01 00:00:00", "2026-02-28 23:59:59"},
    {"2024-03-31 08:00:00", DatePreset::last_month, "2024-02-01 00:00:00", "2024-02-29 23:59:59"},
    {"2026-01-01 00:00:00", DatePreset::yesterday, "2025-12-31 00:00:00", "2025-12-31 23:59:59"},
    {"2026-01-01 00:00:00", DatePreset::this_week, "2025-12-29 00:00:00", "2026-01-04 23:59:59"},
    {"2026-01-01 00:00:00", DatePreset::last_week, "2025-12-22 00:00:00", "2025-12-28 23:59:59"},
    {"2026-01-01 00:00:00", DatePreset::this_month, "2026-01-01 00:00:00", "2026-01-31 23:59:59"},
    {"2026-01-01 00:00:00", DatePreset::last_month, "2025-12-01 00:00:00", "2025-12-31 23:59:59"},
};

// Weeks run Monday to Sunday: a Sunday such as 2026-03-08 closes the week that began on Monday the
// 2nd, and a Thursday 1 January 2026 lies in the week of 29 December to 4 January. From
// 2024-03-31, last month ends on the leap day.
TEST(DatePresets, cover_the_period_from_first_to_last_second) {
    for (const PresetCase& c : kCases) {
        // parse_time takes the case's text as the "now" the preset is measured from, so no case
        // depends on the real clock.
        const DatePresetRange range = date_preset_range(c.preset, parse_time(c.now));
        EXPECT_EQ(format_time_text(range.first, true, 1), c.first)
            << c.now << " " << date_preset_caption(c.preset);
        EXPECT_EQ(format_time_text(range.last, true, 1), c.last)
            << c.now << " " << date_preset_caption(c.preset);
    }
}

// The program runs under several machine zones (see CMakeLists.txt): the
// service's clock never follows them.
TEST(DatePresets, service_clock_is_utc_plus_8_in_any_machine_zone) {
    // Epoch zero reads eight hours later on the service clock.
    EXPECT_EQ(format_time_text(service_clock_at(0), true, 1), "1970-01-01 08:00:00");
    // 2026-03-07 23:59:59 at UTC+8 is 15:59:59 UTC: already Sunday's eve in
    // New York, still the 7th at the service.
    EXPECT_EQ(format_time_text(service_clock_at(1772899199), true, 1), "2026-03-07 23:59:59");
    EXPECT_EQ(format_time_text(service_clock_at(1772899200), true, 1), "2026-03-08 00:00:00");

    const std::time_t now = std::time(nullptr);
    const DateTime clock = service_clock_now();
    // Reading the service clock after std::time means it can only be equal or later, so the gap is
    // allowed from 0 to 2 seconds, for example 1 when the second turns between the two reads.
    const long long expected = static_cast<long long>(now) + 8 * 3600;
    const long long got = seconds_from_1970(clock);
    EXPECT_LE(got - expected, 2);
    EXPECT_GE(got - expected, 0);
}

TEST(DatePresets, captions) {
    std::string all;
    for (DatePreset p : kDatePresets) {
        all += std::string(date_preset_caption(p)) + " ";
    }
    // The loop adds a space after every caption, so the expected text ends with one.
    EXPECT_EQ(all, "今天 昨天 本周 上周 本月 上月 ");
}

}  // namespace
