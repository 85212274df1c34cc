/*
 * Checks export_name, which joins the given parts with underscores into a suggested file name, and
 * export_name_date, which reads the date out of a date box's text. The cases expect empty or blank
 * parts to be dropped, surrounding spaces to be trimmed, and each character a file name cannot
 * hold, each line break or tab, and a leading dot to become "-".
 */
#include "export/export_name.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    std::vector<std::string> parts;
    const char* name;
};

TEST(ExportName, says_what_and_when_in_a_name_a_folder_can_hold) {
    const NameCase cases[] = {
        {{"门店账单", "交易成功", "2026-12-01", "2026-12-13"},
         "门店账单_交易成功_2026-12-01_2026-12-13"},
        {{"卡券统计", "微信团购券", "2026-03-07", "2026-03-07"},
         "卡券统计_微信团购券_2026-03-07_2026-03-07"},
        // No staff chosen, no range yet: those parts are left out.
        {{"对账汇总", "", "2026-03-01", "2026-03-31"}, "对账汇总_2026-03-01_2026-03-31"},
        {{"门店账单", "交易退款", "", ""}, "门店账单_交易退款"},
        {{" 卡券统计 ", "\t"}, "卡券统计"},
        // What a file name cannot hold, or the desktop would misread.
        {{"a/b\\c:d*e?f\"g<h>i|j", "2026/3/7"}, "a-b-c-d-e-f-g-h-i-j_2026-3-7"},
        {{"两行\n文字\t中间"}, "两行-文字-中间"},
        {{".hidden"}, "-hidden"},
        {{}, ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(export_name(c.parts), c.name);
    }
}

// The cases expect leading spaces to be skipped and everything from the first space after the date
// onwards to be dropped; an empty box gives an empty date.
TEST(ExportName, takes_the_date_of_a_box_text) {
    const std::pair<const char*, const char*> cases[] = {
        {"2026-12-01 00:00:00", "2026-12-01"},
        {"  2026-3-7   9:05", "2026-3-7"},
        {"2026-12-13", "2026-12-13"},
        {"", ""},
    };
    for (const auto& [box, date] : cases) {
        EXPECT_EQ(export_name_date(box), date) << box;
    }
}

}  // namespace
