/*
 * Turns each date preset into a range that runs from 00:00:00 on its first day to 23:59:59 on its
 * last day, measured from a given now. Day arithmetic converts to seconds since 1970 and back.
 * Weeks start on Monday, and month ranges end on days_in_month.
 */
#include "timeentry/date_presets.h"

namespace {

constexpr long long kSecondsPerDay = 86400;

DateTime day_start(const DateTime& day) {
    return {day.year, day.month, day.day, 0, 0, 0};
}
DateTime day_end(const DateTime& day) {
    return {day.year, day.month, day.day, 23, 59, 59};
}

// The date that many days after day.
DateTime add_days(const DateTime& day, long long days) {
    // Counting from midnight keeps whole days. For example, 2024-03-01 with -1 gives 2024-02-29.
    return date_time_from_1970(seconds_from_1970(day_start(day)) + days * kSecondsPerDay);
}

// 0 for Monday to 6 for Sunday; 1970-01-01 was a Thursday.
long long days_since_monday(const DateTime& day) {
    const long long days = seconds_from_1970(day_start(day)) / kSecondsPerDay;
    // C++ % can give a negative result, so 7 is added before the second %. Day -5 (1969-12-27)
    // gives -2, then 5, then 5, which is Saturday.
    return ((days + 3) % 7 + 7) % 7;
}

DatePresetRange month_of(int year, int month) {
    return {{year, month, 1, 0, 0, 0}, {year, month, days_in_month(year, month), 23, 59, 59}};
}

}  // namespace

std::string_view date_preset_caption(DatePreset preset) {
    switch (preset) {
        case DatePreset::today:
            return "今天";
        case DatePreset::yesterday:
            return "昨天";
        case DatePreset::this_week:
            return "本周";
        case DatePreset::last_week:
            return "上周";
        case DatePreset::this_month:
            return "本月";
        case DatePreset::last_month:
            return "上月";
    }
    return {};
}

DatePresetRange date_preset_range(DatePreset preset, const DateTime& now) {
    switch (preset) {
        case DatePreset::today:
            return {day_start(now), day_end(now)};
        case DatePreset::yesterday: {
            const DateTime day = add_days(now, -1);
            return {day_start(day), day_end(day)};
        }
        case DatePreset::this_week:
        case DatePreset::last_week: {
            const long long back =
                days_since_monday(now) + (preset == DatePreset::last_week ? 7 : 0);
            const DateTime monday = add_days(now, -back);
            return {day_start(monday), day_end(add_days(monday, 6))};
        }
        case DatePreset::this_month:
            return month_of(now.year, now.month);
        case DatePreset::last_month:
            // January wraps to December of the year before.
            return now.month == 1 ? month_of(now.year - 1, 12) : month_of(now.year, now.month - 1);
    }
    // Reached only for a value outside the enum; it falls back to today.
    return {day_start(now), day_end(now)};
}
