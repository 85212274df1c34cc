/*
 * Checks the exact SQL text each mall statement builder produces for mall account 8 and the time
 * range 100 to 200, and that each result reports itself well-formed. The three arguments go into
 * the text unquoted, as uniacid = 8 and BETWEEN 100 AND 200.
 */
#include "mall/mall_statements.h"

#include <gtest/gtest.h>

namespace {

TEST(MallStatements, mall_figures) {
    struct Case {
        Statement statement;
        const char* text;
    };
    // Some builders nest others. The purchased-goods text uses the purchases query as its IN list.
    // The refund first-lines text uses the pending-refunds query and picks MIN(id) per order, so
    // each refunded order gives one line. The order income leaves out status -1, the value
    // close_order_statement sets.
    const Case cases[] = {
        {mall_orders_income_statement("8", "100", "200"),
         "SELECT SUM(price) FROM ims_ewei_shop_order WHERE `uniacid` = 8 AND `paytime` BETWEEN "
         "100 AND 200 AND `status` <> -1"},
        {creditshop_purchases_statement("8", "100", "200"),
         "SELECT goodsid FROM ims_ewei_shop_creditshop_log WHERE paytype = 1 AND uniacid = 8 AND "
         "`createtime` BETWEEN 100 AND 200 AND paystatus = 1"},
        {creditshop_purchased_goods_statement("8", "100", "200"),
         "SELECT id,money FROM ims_ewei_shop_creditshop_goods WHERE id IN (SELECT goodsid FROM "
         "ims_ewei_shop_creditshop_log WHERE paytype = 1 AND uniacid = 8 AND `createtime` "
         "BETWEEN 100 AND 200 AND paystatus = 1)"},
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
        {refund_first_lines_statement("8", "100", "200"),
         "SELECT l.orderid,l.goodsid,l.price,l.total,g.title FROM ims_ewei_shop_order_goods l "
         "LEFT JOIN ims_ewei_shop_goods g ON g.id = l.goodsid WHERE l.id IN (SELECT MIN(id) FROM "
         "ims_ewei_shop_order_goods WHERE orderid IN (SELECT orderid FROM "
         "ims_ewei_shop_order_refund WHERE `uniacid` = 8 AND `createtime` BETWEEN 100 AND 200 AND "
         "status = 0) GROUP BY orderid)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.statement.text(), c.text);
        // The streamed text names the failing case, since all cases share these checks.
        EXPECT_TRUE(c.statement.well_formed()) << c.text;
    }
    // A mall account id that is no number is never sent.
    EXPECT_FALSE(mall_orders_income_statement("8 OR 1=1", "100", "200").well_formed());
}

}  // namespace
