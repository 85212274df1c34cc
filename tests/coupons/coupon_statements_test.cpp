/*
 * Checks, without a database, the exact SQL text of each coupon statement builder and the map from
 * a double-clicked statistics column to a coupon kind. A single quote in a value is written as a
 * backslash and a quote in every builder that takes text. Each CouponKind stands for one
 * code_class value.
 */
#include "coupons/coupon_statements.h"

#include <gtest/gtest.h>

#include "coupons/coupon_stats.h"

namespace {

TEST(CouponStatements, records_of_a_range_as_the_service_writes_them) {
    EXPECT_EQ(range_records_statement("1765209600", "1765295999", "88", std::nullopt).text(),
              "SELECT * FROM qtx_shop_code WHERE time between 1765209600 and 1765295999 and "
              "shopid='88'");
}

TEST(CouponStatements, a_staff_name_narrows_both_record_queries) {
    struct Case {
        std::optional<std::string> staff_name;
        const char* tail;
    };
    // No staff name leaves only the shop condition; a name adds name='…', with its quote escaped
    // as \'.
    const Case cases[] = {
        {std::nullopt, " and shopid='88'"},
        {"张三", " and shopid='88' and name='张三'"},
        {"O'Neil", " and shopid='88' and name='O\\'Neil'"},
    };
    for (const Case& c : cases) {
        const std::string label = c.staff_name.value_or("(all staff)");
        EXPECT_EQ(range_records_statement("1765209600", "1765295999", "88", c.staff_name).text(),
                  std::string("SELECT * FROM qtx_shop_code WHERE time between 1765209600 and "
                              "1765295999") +
                      c.tail)
            << label;
        // The today statement takes only a start and compares with a strict ">".
        EXPECT_EQ(today_records_statement("1765209600", "88", c.staff_name).text(),
                  std::string("SELECT * FROM qtx_shop_code WHERE time > 1765209600") + c.tail)
            << label;
    }
}

TEST(CouponStatements, statistics_of_each_kind) {
    struct Case {
        CouponKind kind;
        const char* code_class;
    };
    // The five kinds and the code_class text each one selects.
    const Case cases[] = {{CouponKind::wechat, "微团券"},
                          {CouponKind::koubei, "口碑券"},
                          {CouponKind::dianping, "点评团购券"},
                          {CouponKind::points, "积分兑换"},
                          {CouponKind::group_buy, "拼团兑换"}};
    for (const Case& c : cases) {
        const std::string piece = std::string("' AND code_class = '") + c.code_class +
                                  "' AND time between 1765209600 AND 1765295999";
        // The count and amount statements put the shop first, as "Shopid", and the class and range
        // after it.
        EXPECT_EQ(coupon_count_statement(c.kind, "88", "1765209600", "1765295999").text(),
                  "SELECT MAX(code_class),count(*) FROM qtx_shop_code WHERE Shopid = '88" + piece);
        EXPECT_EQ(coupon_amount_statement(c.kind, "88", "1765209600", "1765295999").text(),
                  "SELECT SUM(money) FROM qtx_shop_code WHERE Shopid = '88" + piece);
        // The item statements take the shop id last and escape it like the staff name: O'Neil
        // becomes O\'Neil.
        const std::string grouped = std::string(" from qtx_shop_code WHERE code_class ='") +
                                    c.code_class +
                                    "' AND time between 1765209600 AND 1765295999 AND Shopid = "
                                    "'O\\'Neil' GROUP BY item_name";
        EXPECT_EQ(item_counts_statement(c.kind, "1765209600", "1765295999", "O'Neil").text(),
                  "select item_name,count(*) as count" + grouped);
        // The figures statement differs from the counts one only by SUM(money).
        EXPECT_EQ(item_figures_statement(c.kind, "1765209600", "1765295999", "O'Neil").text(),
                  "select item_name,count(*) as count,SUM(money)" + grouped);
    }
}

TEST(CouponStats, a_double_click_chooses_the_kind_by_its_column) {
    struct Case {
        int column;
        std::optional<CouponKind> kind;
    };
    // Columns 2 to 7 map in amount and count pairs to wechat, koubei and dianping, and 9 and 10 to
    // points and group buy. Column 8, the shop columns 0 and 1, and -1 and 11 outside the list map
    // to no kind.
    const Case cases[] = {
        {-1, std::nullopt},      {0, std::nullopt},         {1, std::nullopt},
        {2, CouponKind::wechat}, {3, CouponKind::wechat},   {4, CouponKind::koubei},
        {5, CouponKind::koubei}, {6, CouponKind::dianping}, {7, CouponKind::dianping},
        {8, std::nullopt},       {9, CouponKind::points},   {10, CouponKind::group_buy},
        {11, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drill_down_kind(c.column), c.kind) << c.column;
    }
    // These titles head the breakdown window and appear in its export file name and its failure
    // message.
    EXPECT_EQ(drill_down_title(CouponKind::wechat), "微信团购券统计");
    EXPECT_EQ(drill_down_title(CouponKind::koubei), "口碑券统计");
    EXPECT_EQ(drill_down_title(CouponKind::dianping), "美团点评券统计");
    EXPECT_EQ(drill_down_title(CouponKind::points), "微信积分券统计");
    EXPECT_EQ(drill_down_title(CouponKind::group_buy), "微信拼团券统计");
}

}  // namespace
