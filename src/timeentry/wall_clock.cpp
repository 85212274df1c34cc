#include "timeentry/wall_clock.h"

#include <utility>

namespace {

std::function<std::time_t()>& clock_in_use() {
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
