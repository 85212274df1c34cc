#include "timeentry/time_range.h"

#include "timeentry/date_time.h"
#include "timeentry/time_text.h"

namespace {

// The epoch of the seconds texts and the last second ten digits can count.
constexpr long long kEpoch = 8 * 3600;
constexpr long long kLastSecond = 9999999999LL;

// Seconds from the epoch, or nothing when the text is no usable bound.
std::optional<long long> bound_seconds(std::string_view text) {
    // A text that is not a date-time parses to the year 100, far before the
    // epoch.
    const DateTime t = parse_time(text);
    if (!t.is_valid()) {
        return std::nullopt;
    }
    const long long seconds = seconds_from_1970(t) - kEpoch;
    if (seconds < 0 || seconds > kLastSecond) {
        return std::nullopt;
    }
    return seconds;
}

std::string form_problem(std::string_view name) {
    return std::string(name) + "格式不正确，应为 2026-03-07 09:05:00";
}

}  // namespace

TimeRangeCheck check_time_range(std::string_view start_text, std::string_view end_text,
                                std::string_view start_name, std::string_view end_name) {
    TimeRangeCheck check;
    const std::optional<long long> start = bound_seconds(start_text);
    if (!start) {
        check.problem = form_problem(start_name);
        return check;
    }
    const std::optional<long long> end = bound_seconds(end_text);
    if (!end) {
        check.problem = form_problem(end_name);
        return check;
    }
    if (*start > *end) {
        check.problem =
            std::string(start_name) + "不能晚于" + std::string(end_name) + "，请重新选择";
        return check;
    }
    check.range = TimeRange{box_text_seconds(start_text), box_text_seconds(end_text)};
    return check;
}
