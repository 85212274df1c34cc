/*
 * Serves the current Unix time from a replaceable clock, or the machine's when none is set, and
 * shifts it by the fixed service offset into and out of the service's local time.
 */
#include "timeentry/wall_clock.h"

#include <utility>

namespace {

std::function<std::time_t()>& clock_in_use() {
    // Empty until set_wall_clock stores a function.
    static std::function<std::time_t()> clock;
    return clock;
}

}  // namespace

std::time_t wall_clock_now() {
    const std::function<std::time_t()>& clock = clock_in_use();
    return clock ? clock() : std::time(nullptr);
}

void set_wall_clock(std::function<std::time_t()> clock) {
    clock_in_use() = std::move(clock);
}

DateTime service_clock_at(long long unix_seconds) {
    // For example, Unix 0 becomes 1970-01-01 08:00:00 service time.
    return date_time_from_1970(unix_seconds + kServiceZoneSeconds);
}

DateTime service_clock_now() {
    return service_clock_at(static_cast<long long>(wall_clock_now()));
}

long long service_unix_seconds(const DateTime& service_time) {
    return seconds_from_1970(service_time) - kServiceZoneSeconds;
}
