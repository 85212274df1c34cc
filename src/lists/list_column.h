#pragma once

#include <cstddef>
#include <span>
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
//
// A list whose table has a time column shows its rows in time order, the
// first time column's moment ascending, whatever order they came in (a long
// range comes from the server by order number, its times jumping about);
// rows of the same second follow the column marked order_number (商户订单号,
// 券号). A click on a column title still orders them by that column.
struct ListColumn {
    std::string_view title;
    int width = 80;
    bool right_aligned = false;
    CellKind kind = CellKind::text;
    bool order_number = false;
};

// The column a list is shown in order of before any title is clicked: its
// first time column; -1 for a list without one (it keeps its rows' order).
inline int default_sort_column(std::span<const ListColumn> columns) {
    for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].kind == CellKind::time) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

// The column marked as the list's order number; -1 when none is.
inline int order_number_column(std::span<const ListColumn> columns) {
    for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].order_number) {
            return static_cast<int>(c);
        }
    }
    return -1;
}
