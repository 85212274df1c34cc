/*
 * Computes a list's row order as stored row numbers: sorted_rows builds one ListSortKey per row,
 * has sorted_order sort the row positions, and maps them back; default_row_order applies it to the
 * first time column.
 */
#include "lists/list_order.h"

#include <functional>

#include "lists/list_sort_key.h"

std::vector<uint32_t> sorted_rows(const TextRows& rows, std::span<const ListColumn> columns,
                                  int column, bool descending, const std::vector<uint32_t>& shown) {
    const size_t count = shown.empty() ? rows.size() : shown.size();
    // Maps a position in the order shown to its stored row; with shown empty the two are the same.
    auto stored = [&shown](size_t row) { return shown.empty() ? row : shown[row]; };
    const CellKind kind = columns[static_cast<size_t>(column)].kind;
    std::vector<ListSortKey> keys;
    keys.reserve(count);
    for (size_t row = 0; row < count; ++row) {
        keys.push_back(list_sort_key(rows.cell(stored(row), column), kind));
    }
    // Payments of one second in a fixed order, not in whichever order the
    // server happened to send them. Compared only for equal times, without
    // keys of their own.
    std::function<bool(int, int)> by_order_number;
    const int number = order_number_column(columns);
    if (column == default_sort_column(columns) && number >= 0) {
        const CellKind number_kind = columns[static_cast<size_t>(number)].kind;
        by_order_number = [&rows, &stored, number, number_kind](int a, int b) {
            return sorts_before(rows.cell(stored(static_cast<size_t>(a)), number),
                                rows.cell(stored(static_cast<size_t>(b)), number), number_kind);
        };
    }
    const std::vector<int> order = sorted_order(keys, descending, by_order_number);
    std::vector<uint32_t> sorted(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // Positions become stored rows: shown {7, 2, 5} with order {2, 0, 1} gives {5, 7, 2}.
        sorted[i] = static_cast<uint32_t>(stored(static_cast<size_t>(order[i])));
    }
    return sorted;
}

std::vector<uint32_t> default_row_order(const TextRows& rows, std::span<const ListColumn> columns) {
    const int column = default_sort_column(columns);
    // Under two rows there is nothing to reorder, and empty means the order they came in.
    if (column < 0 || rows.size() < 2) {
        return {};
    }
    return sorted_rows(rows, columns, column, false);
}
