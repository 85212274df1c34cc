#pragma once

#include <optional>
#include <string>
#include <string_view>

// The check every query makes of its two time boxes before a statement is
// built: a box text that is not a date-time, or lies outside what a seconds
// text can hold (before 1970-01-01 08:00:00, after 2286-11-21 01:46:39),
// would otherwise become a bound that lists a shop's whole history or
// nothing at all.

struct TimeRange {
    // The seconds texts of the two boxes.
    std::string start_seconds;
    std::string end_seconds;
};

struct TimeRangeCheck {
    // Set when both boxes hold a usable range.
    std::optional<TimeRange> range;
    // Otherwise the message that names the box and the expected form, or
    // says that the start lies after the end.
    std::string problem;
};

// start_name and end_name are the boxes' captions without their colon
// ("开始时间", "结束时间").
TimeRangeCheck check_time_range(std::string_view start_text, std::string_view end_text,
                                std::string_view start_name = "开始时间",
                                std::string_view end_name = "结束时间");
