#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/list_copy_text.h"
#include "lists/list_sort_key.h"

namespace {

std::vector<std::string> sorted(const std::vector<std::string>& cells, CellKind kind,
                                bool descending = false) {
    std::vector<ListSortKey> keys;
    for (const std::string& cell : cells) {
        keys.push_back(list_sort_key(cell, kind));
    }
    std::vector<std::string> out;
    for (int i : sorted_order(keys, descending)) {
        out.push_back(cells[static_cast<size_t>(i)]);
    }
    return out;
}

struct SortCase {
    const char* what;
    CellKind kind;
    std::vector<std::string> cells;
    std::vector<std::string> ascending;
};

const SortCase kSortCases[] = {
    {"amounts by value",
     CellKind::number,
     {"100.00", "20.00", "3.5", "-1"},
     {"-1", "3.5", "20.00", "100.00"}},
    {"unmarked amounts by value", CellKind::text, {"100.00", "20.00"}, {"20.00", "100.00"}},
    {"times by moment",
     CellKind::time,
     {"2026-12-07 08:00:00", "2026-3-07 09:05:00", "2026-3-07 10:00:00"},
     {"2026-3-07 09:05:00", "2026-3-07 10:00:00", "2026-12-07 08:00:00"}},
    {"19-digit order numbers as text",
     CellKind::text,
     {"2026030712345678902", "2026030712345678901"},
     {"2026030712345678901", "2026030712345678902"}},
    {"numbers before texts", CellKind::number, {"abc", "5", ""}, {"5", "", "abc"}},
};

TEST(ListSort, orders_by_raw_value) {
    for (const SortCase& c : kSortCases) {
        EXPECT_EQ(sorted(c.cells, c.kind), c.ascending) << c.what;
    }
}

TEST(ListSort, descending_keeps_equal_rows_in_order) {
    std::vector<ListSortKey> keys = {list_sort_key("5", CellKind::number),
                                     list_sort_key("7", CellKind::number),
                                     list_sort_key("5", CellKind::number)};
    EXPECT_EQ(sorted_order(keys, true), (std::vector<int>{1, 0, 2}));
}

TEST(ListSort, plain_decimal_takes_only_plain_numbers) {
    double v = 0;
    EXPECT_TRUE(plain_decimal("-12.50", v));
    EXPECT_EQ(v, -12.5);
    for (const char* text : {"", "1e5", "12元", "1.", ".5", "1234567890123456", "+1"}) {
        EXPECT_FALSE(plain_decimal(text, v)) << text;
    }
}

TEST(ListCopy, gives_header_then_rows_tab_separated) {
    EXPECT_EQ(tab_separated_text({"商户订单号", "金额"}, {{"P1", "20.00"}, {"P\t2", "a\nb"}}),
              "商户订单号\t金额\nP1\t20.00\nP 2\ta b\n");
}

}  // namespace
