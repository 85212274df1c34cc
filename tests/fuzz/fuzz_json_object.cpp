// Any text into JsonObject's parse: it never crashes, whatever it holds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/json_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JsonObject object;
    object.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
