#pragma once

#include <string_view>

// A column of a report-style list as its form gives it: title (UTF-8),
// width in pixels and alignment. A width of 1 or 10 keeps a column that is
// filled, read and exported but practically invisible. Free of Qt, so that
// each list's columns are named once, beside the logic that fills them.
struct ListColumn {
    std::string_view title;
    int width = 80;
    bool right_aligned = false;
};
