#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lists/list_column.h"

// The raw value a list sorts a cell by, taken from the text it shows: a
// plain decimal ("100.00", "-3", "12") sorts by its value, in every column,
// so that amounts and counts order as numbers even where a column is not
// marked; a time column's "2026-3-07 09:05:00" sorts by the moment. Order
// numbers, ids and codes longer than 15 digits stay text: a double would
// merge neighbours, and at equal length their text order is their order.
struct ListSortKey {
    bool is_number = false;
    double number = 0;
    std::string text;

    // Numbers first, by value; then texts, by their bytes (code points).
    bool operator<(const ListSortKey& other) const;
};

ListSortKey list_sort_key(std::string_view cell, CellKind kind);

// The plain decimal a cell holds: an optional minus sign, up to 15 digits
// in all, an optional fraction. False for anything else ("1e5", "12元", "").
bool plain_decimal(std::string_view cell, double& value);

// Whether cell a sorts before cell b, as their list_sort_keys would, without
// building the keys (for the few comparisons of equal keys in a long list).
bool sorts_before(std::string_view a, std::string_view b, CellKind kind);

// The order in which rows show when sorted by keys: indexes into keys,
// equal keys ordered by tie_before(a, b) when given (in the same direction),
// then keeping their order.
std::vector<int> sorted_order(const std::vector<ListSortKey>& keys, bool descending,
                              const std::function<bool(int, int)>& tie_before = {});
