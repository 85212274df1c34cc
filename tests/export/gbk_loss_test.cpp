/*
 * Checks cells_gbk_lacks, which counts the table cells holding at least one character GBK cannot
 * encode. An .xls would show those characters as question marks. A cell counts once however many
 * such characters it holds. A question mark already in the text costs nothing.
 */
#include "export/gbk_loss.h"

#include <gtest/gtest.h>

#include "export/table_cells.h"

namespace {

struct LossCase {
    const char* what;
    TextTable table;
    size_t cells;
};

TEST(GbkLoss, counts_the_cells_an_xls_file_would_show_with_question_marks) {
    const LossCase cases[] = {
        {"plain Chinese and ASCII", {{"操作人", "备注"}, {"张三", "why?"}, {"李四", ""}}, 0},
        // 𠀀 (U+20000), the emoji, ß and Hangul are outside GBK; é, ·, —
        // and ℃ are in it.
        {"one cell", {{"操作人", "备注"}, {"张三", "好评\xF0\x9F\x91\x8D"}}, 1},
        {"the same text twice and another",
         {{"操作人"},
          {"\xF0\xA0\x80\x80"},
          {"\xF0\xA0\x80\x80"},
          {"\xED\x95\x9C"},
          {"Jos\xC3\xA9"},
          {"Stra\xC3\x9F"
           "e"}},
         4},
        {"a question mark of its own beside a lost one", {{"a?\xF0\x9F\x91\x8D"}}, 1},
        {"a question mark of its own only", {{"为什么?"}}, 0},
        {"characters GBK holds", {{"\xC2\xB7", "\xE2\x80\x94", "\xE2\x84\x83", "Jos\xC3\xA9"}}, 0},
    };
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.what);
        // In the third case, 4 is the two identical cells counted separately, plus the two others
        // that hold lost characters.
        EXPECT_EQ(cells_gbk_lacks(TextTableCells(c.table)), c.cells);
    }
}

}  // namespace
