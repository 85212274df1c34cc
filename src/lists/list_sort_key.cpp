/*
 * Turns list cells into sort keys and sorts by them. A cell counts as a number when it is a plain
 * decimal or, in a time column, a date-time of three to six digit groups; any other cell is text,
 * and numbers sort before texts. sorted_order sorts row positions stably by these keys, with an
 * optional tie-breaker.
 */
#include "lists/list_sort_key.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The six fields of a shown date-time (year, month, day, hour, minute,
// second), whatever their widths and separators: "2026-3-07 09:05:00".
bool time_value(std::string_view cell, double& value) {
    // Missing fields stay 0, so a date alone sorts as its midnight.
    long long fields[6] = {};
    int count = 0;
    size_t i = 0;
    while (i < cell.size()) {
        if (!is_digit(cell[i])) {
            ++i;
            continue;
        }
        // A seventh digit group, or one over four digits, means the cell is no date-time.
        if (count == 6) {
            return false;
        }
        long long field = 0;
        size_t digits = 0;
        for (; i < cell.size() && is_digit(cell[i]); ++i) {
            if (++digits > 4) {
                return false;
            }
            field = field * 10 + (cell[i] - '0');
        }
        fields[count++] = field;
    }
    if (count < 3) {
        return false;
    }
    // Each field after the first takes two decimal places: 2026-3-07 09:05:00 gives
    // 20260307090500.
    long long key = fields[0];
    for (int k = 1; k < 6; ++k) {
        key = key * 100 + fields[k];
    }
    value = static_cast<double>(key);
    return true;
}

}  // namespace

// Only an optional minus, digits and an optional fraction with digits on both sides of the point,
// fifteen digits at most: "12.50" reads as 12.5, while "1,234", "+3", ".5" and "1." stay text.
bool plain_decimal(std::string_view cell, double& value) {
    size_t i = 0;
    if (i < cell.size() && cell[i] == '-') {
        ++i;
    }
    size_t digits = 0;
    size_t whole = 0;
    for (; i < cell.size() && is_digit(cell[i]); ++i) {
        ++digits;
        ++whole;
    }
    if (whole == 0) {
        return false;
    }
    if (i < cell.size() && cell[i] == '.') {
        ++i;
        size_t fraction = 0;
        for (; i < cell.size() && is_digit(cell[i]); ++i) {
            ++digits;
            ++fraction;
        }
        if (fraction == 0) {
            return false;
        }
    }
    if (i != cell.size() || digits > 15) {
        return false;
    }
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return error == std::errc() && end == cell.data() + cell.size();
}

bool ListSortKey::operator<(const ListSortKey& other) const {
    if (is_number != other.is_number) {
        return is_number;
    }
    return is_number ? number < other.number : text < other.text;
}

ListSortKey list_sort_key(std::string_view cell, CellKind kind) {
    ListSortKey key;
    // plain_decimal is tried first even in a time column, so a cell of bare digits sorts by their
    // value.
    if (plain_decimal(cell, key.number) ||
        (kind == CellKind::time && time_value(cell, key.number))) {
        key.is_number = true;
    } else {
        key.text = std::string(cell);
    }
    return key;
}

// Compares two cells as list_sort_key would order their keys, without building them.
bool sorts_before(std::string_view a, std::string_view b, CellKind kind) {
    auto value = [kind](std::string_view cell, double& number) {
        return plain_decimal(cell, number) || (kind == CellKind::time && time_value(cell, number));
    };
    double a_number = 0;
    double b_number = 0;
    const bool a_is_number = value(a, a_number);
    const bool b_is_number = value(b, b_number);
    if (a_is_number != b_is_number) {
        return a_is_number;
    }
    return a_is_number ? a_number < b_number : a < b;
}

std::vector<int> sorted_order(const std::vector<ListSortKey>& keys, bool descending,
                              const std::function<bool(int, int)>& tie_before) {
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    auto before = [&](int a, int b) {
        const ListSortKey& first = keys[static_cast<size_t>(a)];
        const ListSortKey& second = keys[static_cast<size_t>(b)];
        if (first < second) {
            return true;
        }
        if (second < first || !tie_before) {
            return false;
        }
        return tie_before(a, b);
    };
    // Descending swaps the arguments, so the tie-breaker runs reversed too; the stable sort still
    // keeps fully equal rows in their given order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return descending ? before(b, a) : before(a, b); });
    return order;
}
