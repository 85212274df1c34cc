#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <utility>

#include "timeentry/clock_format.h"
#include "timeentry/date_time.h"

// The three text forms of a time: the box text (2025-12-09 18:20:12), the
// seconds text pasted into statements, and the display text of stored
// timestamps. The service keeps UTC+8: a seconds text counts from the local
// date-time 1970-01-01 08:00:00 whatever zone the machine is set to, so
// seconds are computed on the calendar, never through the machine's zone.

// Year, month, day [hour:minute[:second]]: the date fields joined by "-", "/"
// or "." (the same twice), the year of 3 or 4 digits, the other fields of 1 or
// 2, one or more blanks before the time, blanks around the whole ignored. A
// missing time is 00:00:00. Anything else, or a field out of range (month 13,
// 30 February, hour 24), gives kEarliestDateTime.
DateTime parse_time(std::string_view text);

// Part 1: date and time, 2: date only, 3: time only, any other: date and
// time. With pad, month, day, hour, minute and second get two digits (the
// box text); the year never gets leading zeros.
std::string format_time_text(const DateTime& t, bool pad, int part);

// The seconds from 1970-01-01 08:00:00 to t, in exactly 10 characters: padded
// in front with "0" when shorter, cut to the first 10 when longer (the
// earliest value gives -590114880). An invalid t counts as kEarliestDateTime.
std::string unix_seconds_text(const DateTime& t);

// parse_time of a box's text, then unix_seconds_text.
std::string box_text_seconds(std::string_view box_text);

// The seconds text of today's date on the service's clock (UTC+8) at
// 00:00:00, whatever the machine's zone; the second form takes "now" (Unix
// seconds) as the caller sees it.
std::string today_start_seconds();
std::string today_start_seconds(std::time_t now);

// A stored timestamp as the lists show it. Ten characters are seconds since
// 1970-01-01 08:00:00, shown as yyyy-M-dd HH:mm:ss on a 24-hour clock; on a
// 12-hour clock as yyyy-M-dd hh:mm:ss with the locale's AM/PM designator
// after the time, or before it where the locale writes it first (without it
// 20:05:03 would read as 08:05:03). The whole number is used, also past
// 2038. Any other text is milliseconds since 1970-01-01 00:00:00 UTC read as
// a script number, shown in the machine's zone as yyyy-M-d HH:mm:ss; empty
// text when it is not a number or lies beyond 8.64e15 either way.
std::string display_time_text(std::string_view stored);
std::string display_time_text(std::string_view stored, const ClockStyle& clock);
// The same on a 24-hour clock, or on a 12-hour clock with "AM" and "PM".
std::string display_time_text(std::string_view stored, bool clock_24_hour);

// display_time_text for many stored times one after the other (a listing):
// the date part of the day last shown is kept, so that the times of one day
// cost a few divisions each instead of the picture's expansion. Gives the
// same texts as display_time_text with the same clock.
class DisplayTimeWriter {
public:
    explicit DisplayTimeWriter(ClockStyle clock) : clock_(std::move(clock)) {}
    // Appends the display text of stored to out.
    void append(std::string_view stored, std::string& out);

private:
    ClockStyle clock_;
    long long day_ = -1;
    std::string date_part_;
};

// t through a date picture and a time picture, each used only when it has at
// least 3 characters: yyyy (yy, y) year, M/MM month, d/dd day, H/HH hour
// 0-23, h/hh hour 1-12 (as H/HH when force_24_hour), m/mm minute, s/ss
// second; every other character is copied. Empty text when t is not valid.
std::string format_by_picture(const DateTime& t, std::string_view date_picture,
                              std::string_view time_picture, bool force_24_hour);
