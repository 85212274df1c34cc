#include "coupons/coupon_statements.h"

#include <gtest/gtest.h>

#include "coupons/coupon_numbers.h"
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
    const Case cases[] = {{CouponKind::wechat, "微团券"},
                          {CouponKind::koubei, "口碑券"},
                          {CouponKind::dianping, "点评团购券"},
                          {CouponKind::points, "积分兑换"},
                          {CouponKind::group_buy, "拼团兑换"}};
    for (const Case& c : cases) {
        const std::string piece = std::string("' AND code_class = '") + c.code_class +
                                  "' AND time between 1765209600 AND 1765295999";
        EXPECT_EQ(coupon_count_statement(c.kind, "88", "1765209600", "1765295999").text(),
                  "SELECT MAX(code_class),count(*) FROM qtx_shop_code WHERE Shopid = '88" + piece);
        EXPECT_EQ(coupon_amount_statement(c.kind, "88", "1765209600", "1765295999").text(),
                  "SELECT SUM(money) FROM qtx_shop_code WHERE Shopid = '88" + piece);
        EXPECT_EQ(item_counts_statement(c.kind, "1765209600", "1765295999", "88").text(),
                  std::string("select item_name,count(*) as count from qtx_shop_code WHERE "
                              "code_class ='") +
                      c.code_class +
                      "' AND time between 1765209600 AND 1765295999 AND Shopid = '88' GROUP BY "
                      "item_name");
        EXPECT_EQ(
            item_amount_statement(c.kind, "88", "1765209600", "1765295999", "Tom's 套餐").text(),
            "SELECT SUM(money) FROM qtx_shop_code WHERE Shopid = '88" + piece +
                " AND item_name = 'Tom\\'s 套餐'");
    }
}

TEST(CouponStatements, mall_figures) {
    struct Case {
        Statement statement;
        const char* text;
    };
    const Case cases[] = {
        {mall_orders_income_statement("8", "100", "200"),
         "SELECT SUM(price) FROM ims_ewei_shop_order WHERE `uniacid` = 8 AND `paytime` BETWEEN "
         "100 AND 200 AND `status` <> -1"},
        {creditshop_purchases_statement("8", "100", "200"),
         "SELECT goodsid FROM ims_ewei_shop_creditshop_log WHERE paytype = 1 AND uniacid = 8 AND "
         "`createtime` BETWEEN 100 AND 200 AND paystatus = 1"},
        {creditshop_goods_money_statement("3"),
         "SELECT money FROM ims_ewei_shop_creditshop_goods WHERE id = 3"},
        {group_orders_income_statement("8", "100", "200"),
         "SELECT SUM(price) as total FROM ims_ewei_shop_groups_order WHERE status <> -1 AND "
         "uniacid = 8 AND `createtime` BETWEEN 100 AND 200 AND refundid = 0"},
        {order_refunds_statement("8", "100", "200"),
         "SELECT SUM(orderprice) FROM ims_ewei_shop_order_refund WHERE `uniacid` = 8 AND "
         "`refundtime` BETWEEN 100 AND 200 AND `status` = 1"},
        {group_refunds_statement("8", "100", "200"),
         "SELECT SUM(applyprice) as total FROM ims_ewei_shop_groups_order_refund WHERE "
         "refundstatus = 1 AND uniacid = 8 AND `refundtime` BETWEEN 100 AND 200"},
        {pending_refunds_statement("8", "100", "200"),
         "SELECT orderid FROM ims_ewei_shop_order_refund WHERE `uniacid` = 8 AND `createtime` "
         "BETWEEN 100 AND 200 AND status = 0"},
        {refund_order_goods_statement("42"),
         "select goodsid,price,total from ims_ewei_shop_order_goods where orderid = 42 order by "
         "id ASC"},
        {refund_goods_title_statement("7"),
         "select title from ims_ewei_shop_goods where id = 7 order by id ASC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.statement.text(), c.text);
        EXPECT_TRUE(c.statement.well_formed()) << c.text;
    }
    // A mall account id that is no number is never sent.
    EXPECT_FALSE(mall_orders_income_statement("8 OR 1=1", "100", "200").well_formed());
}

TEST(CouponNumbers, figures_as_formatted_printing_writes_them) {
    EXPECT_EQ(float_figure_text(12345.67f), "12345.7");
    EXPECT_EQ(float_figure_text(1234567.0f), "1.23457e+06");
    EXPECT_EQ(float_figure_text(0.0f), "0");
    EXPECT_EQ(figure_text(12345.67), "12345.67");
    EXPECT_EQ(figure_text(0.0), "0");
    EXPECT_EQ(add_money_texts("", ""), "0");
    EXPECT_EQ(add_money_texts("9.90", "9.90"), "19.8");
    EXPECT_EQ(subtract_money_texts("1234.5", "34.5"), "1200");
}

TEST(CouponStats, a_double_click_chooses_the_kind_by_its_column) {
    struct Case {
        int column;
        std::optional<CouponKind> kind;
    };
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
    EXPECT_EQ(drill_down_title(CouponKind::wechat), "微信团购券统计");
    EXPECT_EQ(drill_down_title(CouponKind::koubei), "口碑券统计");
    EXPECT_EQ(drill_down_title(CouponKind::dianping), "美团点评券统计");
    EXPECT_EQ(drill_down_title(CouponKind::points), "微信积分券统计");
    EXPECT_EQ(drill_down_title(CouponKind::group_buy), "微信拼团券统计");
}

}  // namespace
