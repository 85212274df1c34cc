#pragma once

#include <ctime>
#include <functional>

// The machine's clock as the "today" and preset ranges read it, in Unix
// seconds. Tests set a fixed one, so that a range near midnight or a month's
// end is the one they expect; an empty function puts the machine's back.
std::time_t wall_clock_now();
void set_wall_clock(std::function<std::time_t()> clock);
