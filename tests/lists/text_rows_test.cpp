/*
 * Tests TextRows, a table of text cells whose column count is fixed when it is made. Rows added
 * whole are padded with empty cells or cut to that count. Rows built cell by cell count only once
 * all their cells are there. Reads outside the table return empty text, and writes outside it
 * change nothing.
 */
#include "lists/text_rows.h"

#include <gtest/gtest.h>

namespace {

using Cells = std::vector<std::string>;

TEST(TextRows, keeps_each_rows_cells_with_empty_ones_for_missing_and_none_for_extra) {
    // With three columns, {"P2"} gets two empty cells, the four-cell row loses "dropped", and {}
    // becomes three empty cells.
    TextRows rows(3);
    rows.add_row({"P1", "支付宝", "12.50"});
    rows.add_row({"P2"});
    rows.add_row({"P3", "", "7.5", "dropped"});
    rows.add_row({});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (Cells{"P1", "支付宝", "12.50"}));
    EXPECT_EQ(rows[1], (Cells{"P2", "", ""}));
    EXPECT_EQ(rows[2], (Cells{"P3", "", "7.5"}));
    EXPECT_EQ(rows[3], (Cells{"", "", ""}));
    // Walking from begin to end gives one cell vector per row, equal to what indexing returns.
    std::vector<Cells> walked(rows.begin(), rows.end());
    EXPECT_EQ(walked.size(), 4u);
    EXPECT_EQ(walked[2], rows[2]);
}

TEST(TextRows, reads_nothing_outside_the_table) {
    TextRows rows(2);
    rows.add_row({"a", "b"});
    EXPECT_EQ(rows.cell(0, 1), "b");
    EXPECT_EQ(rows.cell(1, 0), "");
    EXPECT_EQ(rows.cell(0, 2), "");
    // A negative column also reads as empty, like any column past the last.
    EXPECT_EQ(rows.cell(0, -1), "");
    EXPECT_TRUE(rows.row(5).empty());
    EXPECT_TRUE(TextRows().empty());
    EXPECT_EQ(TextRows().cell(0, 0), "");
}

TEST(TextRows, fills_cell_by_cell_and_drops_a_row_left_open) {
    TextRows rows(2);
    rows.append_to_cell("P");
    // open_cell_text gives the open cell's text to change in place, so the cell holds "P1" when
    // end_cell closes it.
    rows.open_cell_text() += "1";
    ASSERT_TRUE(rows.end_cell());
    ASSERT_TRUE(rows.add_cell("张三"));
    rows.add_cell("half a row");
    EXPECT_EQ(rows.size(), 1u) << "a row counts once all its cells are there";
    EXPECT_EQ(rows.cell(1, 0), "");
    // drop_open_row throws away the half-built second row, so add_row starts a fresh row at index
    // 1 instead of filling the open one.
    rows.drop_open_row();
    rows.add_row({"P2", "李四"});
    EXPECT_EQ(rows[0], (Cells{"P1", "张三"}));
    EXPECT_EQ(rows[1], (Cells{"P2", "李四"}));
}

TEST(TextRows, a_replaced_cell_moves_the_cells_after_it) {
    struct Case {
        size_t row;
        int column;
        std::string text;
    };
    for (const Case& c : {Case{0, 0, ""}, Case{0, 1, "a much longer text"}, Case{1, 1, "x"},
                          Case{1, 0, "王五"}, Case{2, 0, "outside"}}) {
        TextRows rows(2);
        rows.add_row({"P1", "张三"});
        rows.add_row({"P2", "李四"});
        std::vector<Cells> expected{rows[0], rows[1]};
        if (c.row < 2) {
            // Row 2 is outside the table, so that case expects both rows unchanged.
            expected[c.row][static_cast<size_t>(c.column)] = c.text;
        }
        // The new text is empty, longer or shorter than the old, and every other cell must keep
        // its text.
        rows.set_cell(c.row, c.column, c.text);
        EXPECT_EQ(rows[0], expected[0]) << c.text;
        EXPECT_EQ(rows[1], expected[1]) << c.text;
        EXPECT_EQ(rows.size(), 2u);
    }
}

}  // namespace
