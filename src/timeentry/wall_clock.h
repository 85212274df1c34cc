#pragma once

#include <ctime>
#include <functional>

#include "timeentry/date_time.h"

// The one clock of the program. The service keeps UTC+8 all year (China has
// no daylight saving time): the time boxes' "now", today's start, the date
// presets and the chart's hours read the service's local time, never the
// machine's zone, so that a PC set to another zone shows the times and
// ranges the service's statements mean.

// The service's offset from UTC.
inline constexpr long long kServiceZoneSeconds = 8 * 3600;

// Now, in Unix seconds. Tests set a fixed clock, so that a range near
// midnight or a month's end is the one they expect; an empty function puts
// the machine's back.
std::time_t wall_clock_now();
void set_wall_clock(std::function<std::time_t()> clock);

// The service's local time at a Unix time (seconds since 1970-01-01
// 00:00:00 UTC), and now.
DateTime service_clock_at(long long unix_seconds);
DateTime service_clock_now();
// The Unix time of a local time of the service's clock.
long long service_unix_seconds(const DateTime& service_time);
