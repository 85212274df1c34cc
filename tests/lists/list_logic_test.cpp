/*
 * Checks the list sorting and copying helpers on their own. list_sort_key turns a cell into a key
 * according to its CellKind. sorted_order turns those keys into a row order, optionally descending
 * and with a tie-breaker, and sorts_before must agree with comparing the keys. The column helpers
 * pick the default sort column and the order-number column, and tab_separated_text builds
 * clipboard text from a header and rows. The sorted helper chains key building and sorted_order,
 * so each table case can state its cells and expected ascending order directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/list_copy_text.h"
#include "lists/list_sort_key.h"

namespace {

// Builds one key per cell in cell order, so the indices sorted_order returns point back into
// cells. The result is the cells rearranged by that order.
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

// One table row of sort expectations: the cells as given, the kind they are keyed as, and the
// order ascending must produce. The what field labels the failure message.
struct SortCase {
    const char* what;
    CellKind kind;
    std::vector<std::string> cells;
    std::vector<std::string> ascending;
};

// Text-kind amounts still order by value (20.00 before 100.00), while the 19-digit numbers are
// compared as text. Under the number kind the numeric cell comes first, then the empty cell, then
// "abc".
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

// Keys 5, 7, 5 descending put 7 (index 1) first and then the two 5s in their given order, 0 before
// 2, so descending does not reverse equal rows.
TEST(ListSort, descending_keeps_equal_rows_in_order) {
    std::vector<ListSortKey> keys = {list_sort_key("5", CellKind::number),
                                     list_sort_key("7", CellKind::number),
                                     list_sort_key("5", CellKind::number)};
    EXPECT_EQ(sorted_order(keys, true), (std::vector<int>{1, 0, 2}));
}

// Indices 0, 2 and 3 hold equal keys and index 1 holds the earlier time. With by_number the ties
// P3, P1, P3 ascend as 2, 0, 3. Descending reverses the ties along with the keys, giving 0, 3, 2
// while the two equal P3s keep 0 before 3. Without a tie-breaker the ties keep their given order.
TEST(ListSort, equal_keys_follow_their_ties_in_the_same_direction) {
    const std::vector<ListSortKey> keys = {list_sort_key("2026-3-07 09:00:00", CellKind::time),
                                           list_sort_key("2026-3-07 08:00:00", CellKind::time),
                                           list_sort_key("2026-3-07 09:00:00", CellKind::time),
                                           list_sort_key("2026-3-07 09:00:00", CellKind::time)};
    const std::vector<std::string> numbers = {"P3", "P9", "P1", "P3"};
    auto by_number = [&](int a, int b) {
        return sorts_before(numbers[static_cast<size_t>(a)], numbers[static_cast<size_t>(b)],
                            CellKind::text);
    };
    EXPECT_EQ(sorted_order(keys, false, by_number), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(sorted_order(keys, true, by_number), (std::vector<int>{0, 3, 2, 1}));
    EXPECT_EQ(sorted_order(keys, false), (std::vector<int>{1, 0, 2, 3}));
}

// Every ordered pair is checked, a cell against itself included, where both sides must be false.
TEST(ListSort, cells_compare_as_their_keys_do) {
    for (const SortCase& c : kSortCases) {
        for (size_t a = 0; a < c.cells.size(); ++a) {
            for (size_t b = 0; b < c.cells.size(); ++b) {
                EXPECT_EQ(sorts_before(c.cells[a], c.cells[b], c.kind),
                          list_sort_key(c.cells[a], c.kind) < list_sort_key(c.cells[b], c.kind))
                    << c.what << ": " << c.cells[a] << " " << c.cells[b];
            }
        }
    }
}

// default_sort_column takes the first time-kind column (2, not 3), and order_number_column takes
// the column flagged order_number. Both give -1 when no column qualifies.
TEST(ListColumns, a_list_is_shown_by_its_first_time_column_its_ties_by_order_number) {
    const ListColumn columns[] = {{"编号"},
                                  {.title = "订单号", .order_number = true},
                                  {"支付时间", 180, false, CellKind::time},
                                  {"退款时间", 1, false, CellKind::time}};
    EXPECT_EQ(default_sort_column(columns), 2);
    EXPECT_EQ(order_number_column(columns), 1);
    const ListColumn untimed[] = {{"编号"}, {"金额", 80, true, CellKind::number}};
    EXPECT_EQ(default_sort_column(untimed), -1);
    EXPECT_EQ(order_number_column(untimed), -1);
}

// Only an optional minus sign, digits and an optional fraction with digits on both sides of the
// point pass. An exponent, a unit suffix, a leading plus, a bare leading or trailing point, the
// empty string and the 16-digit string are all rejected.
TEST(ListSort, plain_decimal_takes_only_plain_numbers) {
    double v = 0;
    EXPECT_TRUE(plain_decimal("-12.50", v));
    EXPECT_EQ(v, -12.5);
    for (const char* text : {"", "1e5", "12元", "1.", ".5", "1234567890123456", "+1"}) {
        EXPECT_FALSE(plain_decimal(text, v)) << text;
    }
}

// A tab or newline inside a cell becomes a space, so each row stays one line of tab-separated
// fields. Every line ends with a newline, the last one included.
TEST(ListCopy, gives_header_then_rows_tab_separated) {
    EXPECT_EQ(tab_separated_text({"商户订单号", "金额"}, {{"P1", "20.00"}, {"P\t2", "a\nb"}}),
              "商户订单号\t金额\nP1\t20.00\nP 2\ta b\n");
}

}  // namespace
