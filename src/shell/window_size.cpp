/*
 * Reads and writes the main window's saved size as three keys in the MainWindow section of
 * window.ini; the size counts as absent unless both width and height parse as positive whole
 * numbers.
 */
#include "shell/window_size.h"

#include <charconv>

#include "core/run_directory.h"
#include "core/settings_file.h"

namespace {

constexpr char kSection[] = "MainWindow";

std::optional<int> positive_number(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // from_chars must consume the whole text, so "12px", an empty value, "0", "-5" and a number
    // too big for int all give nothing.
    if (error != std::errc() || at != end || value <= 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string window_size_file() {
    return run_file("window.ini");
}

std::optional<KeptWindowSize> read_window_size(const std::string& path) {
    const std::optional<int> width = positive_number(read_setting(path, kSection, "width"));
    const std::optional<int> height = positive_number(read_setting(path, kSection, "height"));
    if (!width || !height) {
        return std::nullopt;
    }
    // Only the exact text "1" counts as maximised; a missing key or any other text reads as not
    // maximised.
    return KeptWindowSize{*width, *height, read_setting(path, kSection, "maximised") == "1"};
}

bool write_window_size(const std::string& path, const KeptWindowSize& size) {
    // The writes stop at the first failure, so a false result may come after width has already
    // been written.
    return write_setting(path, kSection, "width", std::to_string(size.width)) &&
           write_setting(path, kSection, "height", std::to_string(size.height)) &&
           write_setting(path, kSection, "maximised", size.maximised ? "1" : "0");
}
