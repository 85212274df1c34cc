#pragma once

#include <string>
#include <string_view>

// How the user's locale writes a time of day: on a 24-hour clock, or on a
// 12-hour clock with its AM/PM designators, before or after the time.
struct ClockStyle {
    bool is_24_hour = true;
    std::string am = "AM";
    std::string pm = "PM";
    bool designator_first = false;
};

// The clock of LC_TIME as the environment sets it (see clock_is_24_hour). A
// locale without designators, or with designators that are not UTF-8, gets
// "AM" and "PM".
ClockStyle clock_style();

// Whether the user's locale shows times on a 24-hour clock: the time format
// of LC_TIME as the environment sets it (LC_ALL, LC_TIME, LANG), read without
// changing the process's locale. 24-hour when the locale is unknown.
bool clock_is_24_hour();

// Whether a strftime time format (the locale's T_FMT) keeps a 24-hour clock:
// false when it writes the hour with %I, %l or %r.
bool time_format_is_24_hour(std::string_view format);

// Whether a 12-hour time format writes its designator (%p, %P) before the
// hour.
bool time_format_puts_designator_first(std::string_view format);
