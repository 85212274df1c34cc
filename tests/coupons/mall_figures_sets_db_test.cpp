// The points-shop takings and the pending refund list are read with
// set-based statements where they were once read with a statement per row.
// These tests run the old statements beside the new reads on the real server
// and expect every figure and cell to be the same.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/deploy_settings.h"
#include "core/figure_text.h"
#include "db/db_access.h"
#include "mall/mall_figures.h"
#include "mall/mall_statements.h"
#include "mall_account.h"
#include "support/test_database.h"
#include "support/test_shop.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// 2025-12-09 00:00:00 and 23:59:59 at UTC+8.
constexpr long kDayStart = 1765209600;
const std::string kStart = "1765209600";
const std::string kEnd = "1765295999";

// The mall figures as they were read before: the points-shop takings with a
// statement per purchase, and each pending request with a statement for its
// order's first goods line and another for the goods' title.
std::string income_purchase_by_purchase(DbConnection* mall, const std::string& wxid) {
    // The order and group-order parts use the new statements' text; only the points-shop part is
    // summed purchase by purchase.
    const std::string orders =
        query_text(mall, mall_orders_income_statement(wxid, kStart, kEnd).text());
    const DbRead purchases = db_read(mall, creditshop_purchases_statement(wxid, kStart, kEnd));
    EXPECT_TRUE(purchases.done());
    std::string points;
    std::string goodsid;
    for (int64_t i = 0; i < db_row_count(purchases.rows.get()); ++i) {
        db_read_field(purchases.rows.get(), "goodsid", goodsid);
        // add_money_texts adds to a running text total that starts at "".
        points = add_money_texts(
            points,
            query_text(mall,
                        "SELECT money FROM ims_ewei_shop_creditshop_goods WHERE id = " + goodsid));
        db_next_row(purchases.rows.get());
    }
    return add_money_texts(
        add_money_texts(orders, points),
        query_text(mall, group_orders_income_statement(wxid, kStart, kEnd).text()));
}

Rows pending_request_by_request(DbConnection* mall, const std::string& wxid) {
    const DbRead requests = db_read(mall, pending_refunds_statement(wxid, kStart, kEnd));
    EXPECT_TRUE(requests.done());
    Rows rows;
    for (int64_t i = 0; i < db_row_count(requests.rows.get()); ++i) {
        std::string orderid;
        db_read_field(requests.rows.get(), "orderid", orderid);
        // The cursor is read without advancing, so only the lowest-id line counts: for two_lines
        // that is juice at 10.00 × 1, not noodles.
        const DbRead line = db_read(
            mall, Statement("select goodsid,price,total from ims_ewei_shop_order_goods where "
                            "orderid = " +
                            orderid + " order by id ASC"));
        EXPECT_TRUE(line.done());
        std::string goodsid;
        std::string price;
        std::string total;
        db_read_field(line.rows.get(), "goodsid", goodsid);
        db_read_field(line.rows.get(), "price", price);
        db_read_field(line.rows.get(), "total", total);
        std::string title;
        // An order with no lines leaves goodsid "", so no title is looked up and the row is the
        // orderid with three blanks.
        if (!goodsid.empty()) {
            title =
                query_text(mall, "select title from ims_ewei_shop_goods where id = " + goodsid +
                                      " order by id ASC");
        }
        // Cells are orderid, title, total, price, the layout of PendingRefunds::rows.
        rows.push_back({orderid, title, total, price});
        db_next_row(requests.rows.get());
    }
    return rows;
}

TEST(GroupedMallFigures, takings_and_pending_requests_are_those_read_row_by_row) {
    DbConnectionOwner db = connect_payments_db();
    ASSERT_NE(db, nullptr);
    TestShop shop(db.get());
    // Declared after shop, so it is destroyed first and its qtx_shop_tools row goes while the shop
    // still exists.
    MallAccount account(db.get(), shop.shopid);
    DbConnection* mall = account.mall();

    account.add_order("1000.00", kDayStart, 3);
    account.add_order("0.10", kDayStart + 1, 1);
    const int dish = account.add_creditshop_goods("9.90");
    const int sweet = account.add_creditshop_goods("0.20");
    const int costly = account.add_creditshop_goods("99999999.99");
    const int gone = account.add_creditshop_goods("5.00");
    for (int i = 0; i < 3; ++i) {
        account.add_creditshop_purchase(dish, kDayStart + 10 + i);
    }
    account.add_creditshop_purchase(sweet, kDayStart + 20);
    account.add_creditshop_purchase(costly, kDayStart + 21);
    account.add_creditshop_purchase(costly, kDayStart + 22);
    account.add_creditshop_purchase(gone, kDayStart + 23);
    // Leaves a purchase pointing at goods that no longer exist.
    run_sql(mall, "DELETE FROM ims_ewei_shop_creditshop_goods WHERE id = " + std::to_string(gone));
    account.add_creditshop_purchase(dish, kDayStart + 30, 0);     // paid in points
    account.add_creditshop_purchase(dish, kDayStart + 31, 1, 0);  // not paid
    account.add_creditshop_purchase(dish, kDayStart + 86400);     // the next day
    account.add_group_order("214.70", kDayStart + 5);

    const int noodles = account.add_goods("招牌牛肉面");
    const int juice = account.add_goods("鲜榨橙汁");
    const int removed = account.add_goods("已下架");
    const int two_lines = account.add_order("40.00", kDayStart, 1);
    account.add_order_line(two_lines, juice, "10.00", 1);
    account.add_order_line(two_lines, noodles, "30.00", 2);
    const int lineless = account.add_order("5.00", kDayStart, 1);
    const int goods_gone = account.add_order("6.00", kDayStart, 1);
    account.add_order_line(goods_gone, removed, "6.00", 3);
    // Leaves an order line whose goods have no title.
    run_sql(mall, "DELETE FROM ims_ewei_shop_goods WHERE id = " + std::to_string(removed));
    account.add_order_refund(lineless, "5.00", 0, kDayStart + 50, 0);
    account.add_order_refund(two_lines, "40.00", 0, kDayStart + 60, 0);
    account.add_order_refund(goods_gone, "6.00", 0, kDayStart + 70, 0);
    account.add_order_refund(two_lines, "40.00", 0, kDayStart + 80, 0);               // asked twice
    account.add_order_refund(two_lines, "40.00", 1, kDayStart + 90, kDayStart + 95);  // granted
    account.add_order_refund(two_lines, "40.00", 0, kDayStart + 86400, 0);  // the next day

    const MallFigures figures =
        read_mall_figures(load_deploy_settings(), account.wxid, kStart, kEnd);
    ASSERT_TRUE(figures.income.done());
    EXPECT_EQ(figures.income.text, income_purchase_by_purchase(mall, account.wxid));
    // 1051.10 from orders (1000.00 + 0.10 + 40.00 + 5.00 + 6.00) + 200000029.88 from points (3 ×
    // 9.90 + 0.20 + 2 × 99999999.99, the removed goods adding nothing) + 214.70 from the group
    // order; the three other dish purchases add nothing.
    EXPECT_EQ(figures.income.text, "200001295.68");

    const PendingRefunds pending =
        read_pending_refunds(load_deploy_settings(), account.wxid, kStart, kEnd);
    ASSERT_EQ(pending.outcome, DbOutcome::done);
    EXPECT_EQ(pending.rows, pending_request_by_request(mall, account.wxid));
    const std::string order = std::to_string(two_lines);
    // Rows follow request time: the repeat request gives two_lines a second row, and the granted
    // and next-day requests give none.
    EXPECT_EQ(pending.rows, (Rows{{std::to_string(lineless), "", "", ""},
                                  {order, "鲜榨橙汁", "1", "10.00"},
                                  {std::to_string(goods_gone), "", "3", "6.00"},
                                  {order, "鲜榨橙汁", "1", "10.00"}}));
}

TEST(GroupedMallFigures, one_connection_reads_both_figures_with_no_statement_per_row) {
    DbConnectionOwner db = connect_payments_db();
    ASSERT_NE(db, nullptr);
    TestShop shop(db.get());
    MallAccount account(db.get(), shop.shopid);
    const int dish = account.add_creditshop_goods("9.90");
    for (int i = 0; i < 5; ++i) {
        account.add_creditshop_purchase(dish, kDayStart + i);
    }
    StatementLog log;
    const MallFigures figures =
        read_mall_figures(load_deploy_settings(), account.wxid, kStart, kEnd);
    // 5 × 9.90; the figure text reads 49.5, with no trailing zero.
    EXPECT_EQ(figures.income.text, "49.5");
    const std::vector<std::string> sent = log.copied();
    // "set names GBK" once: one connection.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "set names GBK"), 1);
    // Five purchases are present, and the count stays at 7 however many purchases there are, as
    // long as no statement is sent per purchase.
    EXPECT_EQ(sent.size(), 7u);
}

}  // namespace
