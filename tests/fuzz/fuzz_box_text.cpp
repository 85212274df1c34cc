// Any bytes as a time box's text: cutting it by characters never splits it
// into something else, and the slices add up to the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "timeentry/box_text_chars.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int count = char_count(text);
    if (count < 0 || static_cast<size_t>(count) > size) {
        __builtin_trap();
    }
    for (int at = 0; at <= count + 1; ++at) {
        std::string joined(char_slice(text, 0, at));
        joined += char_tail(text, at);
        if (joined != text) {
            __builtin_trap();
        }
    }
    return 0;
}
