// Any stored text into display_time_text, on both clocks: ten characters
// always show a time, other texts a time or nothing.
#include <cstddef>
#include <cstdint>

#include "core/utf8.h"
#include "timeentry/time_text.h"

namespace {

// Characters as the display counts them: a byte that starts no character
// counts as one (a lone continuation byte too).
size_t character_count(std::string_view text) {
    return utf8_char_count(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view stored(reinterpret_cast<const char*>(data), size);
    const std::string on_24 = display_time_text(stored, true);
    const std::string on_12 = display_time_text(stored, false);
    if (character_count(stored) == 10 && (on_24.empty() || on_12.empty())) {
        __builtin_trap();
    }
    // A 12-hour time only adds its designator (" AM", " PM").
    if (on_12.size() != on_24.size() + (character_count(stored) == 10 ? 3 : 0)) {
        __builtin_trap();
    }
    return 0;
}
