#pragma once

#include <array>
#include <string_view>

#include "timeentry/date_time.h"

// The common periods a time range is set to in one step, on the service's
// clock (UTC+8) whatever zone the machine keeps: each from its first second
// to its last. Weeks run from Monday to Sunday.
enum class DatePreset { today, yesterday, this_week, last_week, this_month, last_month };

inline constexpr std::array<DatePreset, 6> kDatePresets = {
    DatePreset::today,     DatePreset::yesterday,  DatePreset::this_week,
    DatePreset::last_week, DatePreset::this_month, DatePreset::last_month,
};

// "今天", "昨天", "本周", "上周", "本月", "上月".
std::string_view date_preset_caption(DatePreset preset);

struct DatePresetRange {
    DateTime first;
    DateTime last;
};

// The period around now, a valid date-time on the service's clock.
DatePresetRange date_preset_range(DatePreset preset, const DateTime& now);
