#pragma once

#include <string_view>

// What a column's cells hold, for sorting and for typed exports: amounts and
// counts sort by their value and go into spreadsheets as numbers, times sort
// by the moment they show; every other cell (order numbers, ids, codes,
// names) is text.
enum class CellKind { text, number, time };

// A column of a report-style list as its form gives it: title (UTF-8),
// width in pixels and alignment. A width of 1 or 10 keeps a column that is
// filled, read and exported but practically invisible. Free of Qt, so that
// each list's columns are named once, beside the logic that fills them.
struct ListColumn {
    std::string_view title;
    int width = 80;
    bool right_aligned = false;
    CellKind kind = CellKind::text;
};
