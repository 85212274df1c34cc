/*
 * Runs the coupon statistics, item breakdown, record reads and mall figure reads against the test
 * databases, and compares their results as text. SetUp gives each test a fresh payments connection
 * and a TestShop, and points the Session at that connection through lend. A test can therefore
 * swap session_.payments_db for a null or a wrong-database connection to provoke failures. Mall
 * figures take DeploySettings instead of the session, so the mall failure test spoils the
 * password. A figure that could not be read is an empty string, kept apart from "0".
 */
#include <gtest/gtest.h>

#include "core/deploy_settings.h"
#include "core/session.h"
#include "coupons/coupon_columns.h"
#include "coupons/coupon_records.h"
#include "coupons/coupon_statements.h"
#include "coupons/coupon_stats.h"
#include "mall/mall_figures.h"
#include "mall_account.h"
#include "support/test_database.h"
#include "support/test_shop.h"
#include "verified_coupon.h"

namespace {

// 2025-12-09 00:00:00 and 23:59:59 at UTC+8.
constexpr long kDayStart = 1765209600;
// kStart and kEnd are kDayStart and kDayStart + 86399 as decimal text, the form the read functions
// take. Both ends count: the coupon at kDayStart + 86399 is included in the format test.
const std::string kStart = "1765209600";
const std::string kEnd = "1765295999";

// The figure's text, or what became of it when it was not read.
std::string figure(const MallFigure& figure) {
    // When the read failed, the outcome number is printed, so a failing EXPECT_EQ shows which
    // outcome came back instead of an empty string.
    return figure.done() ? figure.text
                         : "not read: " + std::to_string(static_cast<int>(figure.outcome));
}

class CouponFiguresTest : public testing::Test {
protected:
    void SetUp() override {
        db_ = connect_payments_db();
        // ASSERT_NE inside SetUp ends the test before shop_ or session_ would use a null
        // connection.
        ASSERT_NE(db_, nullptr);
        shop_ = std::make_unique<TestShop>(db_.get());
        session_.payments_db = lend(db_.get());
        session_.shopid = shop_->shopid;
        session_.shopname = shop_->shopname;
    }
    // Members are destroyed in reverse order, so db_ outlives shop_ and session_, which both use
    // db_.get().
    DbConnectionOwner db_;
    std::unique_ptr<TestShop> shop_;
    Session session_;
    // Copied per fixture; the mall tests read it, and the unreachable test works on a changed
    // copy.
    DeploySettings settings_ = load_deploy_settings();
};

TEST_F(CouponFiguresTest, a_period_without_coupons_shows_zero_everywhere) {
    const CouponStatsResult stats = read_coupon_stats(session_, kStart, kEnd);
    EXPECT_EQ(stats.outcome, DbOutcome::done);
    EXPECT_TRUE(stats.failed_columns.empty());
    // The row is shop id, shop name, then wechat amount and count, koubei amount and count,
    // dianping amount and count, an always blank cell, and the points and group-buy counts.
    EXPECT_EQ(stats.row, (std::vector<std::string>{shop_->shopid, shop_->shopname, "0", "0", "0",
                                                   "0", "0", "0", "", "0", "0"}));
    // totals holds six values, one per amount and count of the first three kinds.
    for (const std::string& total : stats.totals) {
        EXPECT_EQ(total, "0");
    }
}

TEST_F(CouponFiguresTest, counts_and_amounts_in_their_formats_under_only_full_group_by) {
    // Checks that the server runs with ONLY_FULL_GROUP_BY, the mode that rejects a non-aggregated
    // column beside count(*). The count statement's MAX(code_class) is only proven under this
    // mode.
    EXPECT_NE(query_text(db_.get(), "SELECT @@SESSION.sql_mode").find("ONLY_FULL_GROUP_BY"),
              std::string::npos);
    add_coupon(db_.get(), shop_->shopid, {"微团券", "双人餐", "12345.67", kDayStart});
    add_coupon(db_.get(), shop_->shopid, {"点评团购券", "火锅", "12345.67", kDayStart + 10});
    add_coupon(db_.get(), shop_->shopid, {"口碑券", "满减", "10.00", kDayStart + 20});
    add_coupon(db_.get(), shop_->shopid, {"口碑券", "满减", "5.50", kDayStart + 86399});
    add_coupon(db_.get(), shop_->shopid, {"积分兑换", "饮品", "0", kDayStart + 30});
    add_coupon(db_.get(), shop_->shopid, {"拼团兑换", "烤鸭", "0", kDayStart + 40});
    add_coupon(db_.get(), shop_->shopid, {"拼团兑换", "烤鸭", "0", kDayStart + 50});
    // One second past kEnd, so it must not be counted.
    add_coupon(db_.get(), shop_->shopid,
               {"微团券", "双人餐", "1.00", kDayStart + 86400});  // the next day

    const CouponStatsResult stats = read_coupon_stats(session_, kStart, kEnd);
    EXPECT_TRUE(stats.failed_columns.empty());
    // Trace: wechat 12345.67 shows as "12345.7", while the same value for dianping shows as
    // "12345.67". Koubei sums 10.00 + 5.50 = "15.5" over 2 coupons. There is 1 points coupon and 2
    // group-buy coupons, and the next-day coupon is left out.
    EXPECT_EQ(stats.row, (std::vector<std::string>{shop_->shopid, shop_->shopname, "12345.7", "1",
                                                   "15.5", "2", "12345.67", "1", "", "1", "2"}));
    // With a single shop, the totals equal the six amount and count cells of its row.
    EXPECT_EQ(stats.totals,
              (std::array<std::string, 6>{"12345.7", "1", "15.5", "2", "12345.67", "1"}));
}

TEST_F(CouponFiguresTest, a_failed_read_is_told_as_such_and_never_as_zero_or_no_rows) {
    add_coupon(db_.get(), shop_->shopid, {"微团券", "双人餐", "12.50", kDayStart});
    // MallDb has no qtx_shop_code: the server refuses the statements.
    DbConnectionOwner other_database = connect_mall_db();
    struct Case {
        const char* name;
        std::shared_ptr<DbConnection> payments_db;
        DbOutcome outcome;
    };
    // A null connection must give unreachable, and a connection to a database without the table
    // must give refused. Neither may give done with empty rows.
    const Case cases[] = {
        {"no connection", nullptr, DbOutcome::unreachable},
        {"refused", lend(other_database.get()), DbOutcome::refused},
    };
    for (const Case& c : cases) {
        session_.payments_db = c.payments_db;
        const CouponRecordsResult records = read_coupon_records(
            session_, range_records_statement(kStart, kEnd, shop_->shopid, std::nullopt));
        EXPECT_EQ(records.outcome, c.outcome) << c.name;
        EXPECT_TRUE(records.rows.empty()) << c.name;

        const CouponStatsResult stats = read_coupon_stats(session_, kStart, kEnd);
        EXPECT_EQ(stats.outcome, c.outcome) << c.name;
        // Eight columns fail: the nine figure cells minus the always blank one.
        EXPECT_EQ(stats.failed_columns.size(), 8u) << c.name;
        // Unread figures are empty, never "0"; shop id and name still come from the session.
        EXPECT_EQ(stats.row, (std::vector<std::string>{shop_->shopid, shop_->shopname, "", "", "",
                                                       "", "", "", "", "", ""}))
            << c.name;
        for (const std::string& total : stats.totals) {
            EXPECT_EQ(total, "") << c.name;
        }

        const ItemBreakdown items = read_item_breakdown(session_, CouponKind::wechat, kStart, kEnd);
        EXPECT_EQ(items.outcome, c.outcome) << c.name;
        EXPECT_TRUE(items.rows.empty()) << c.name;
    }
}

// The quote checks that the item name is escaped in the grouped statement. The plain "Tom" item
// checks that the name is not cut at the quote.
TEST_F(CouponFiguresTest, the_breakdown_sums_an_item_whose_name_holds_a_quote) {
    add_coupon(db_.get(), shop_->shopid, {"微团券", "Tom's 套餐", "10.50", kDayStart});
    add_coupon(db_.get(), shop_->shopid, {"微团券", "Tom's 套餐", "2.25", kDayStart + 1});
    add_coupon(db_.get(), shop_->shopid, {"微团券", "Tom", "99", kDayStart + 2});
    add_coupon(db_.get(), shop_->shopid, {"积分兑换", "饮品", "3", kDayStart + 3});

    ItemBreakdown wechat = read_item_breakdown(session_, CouponKind::wechat, kStart, kEnd);
    ASSERT_EQ(wechat.outcome, DbOutcome::done);
    // Sorted because GROUP BY item_name fixes no row order.
    std::sort(wechat.rows.begin(), wechat.rows.end());
    // 10.50 + 2.25 = 12.75 over 2 coupons; the single 99 is shown as "99.00".
    EXPECT_EQ(wechat.rows, (std::vector<std::vector<std::string>>{{"Tom", "1", "99.00"},
                                                                  {"Tom's 套餐", "2", "12.75"}}));

    const ItemBreakdown points = read_item_breakdown(session_, CouponKind::points, kStart, kEnd);
    // The points row leaves the amount blank even though its coupon carries 3.
    EXPECT_EQ(points.rows, (std::vector<std::vector<std::string>>{{"饮品", "1", ""}}));
}

TEST_F(CouponFiguresTest, mall_takings_refunds_and_points_shop_purchases) {
    // Creates mall rows for the shop and a wxid (account.wxid) that read_mall_figures is given.
    MallAccount account(db_.get(), shop_->shopid);
    account.add_order("1000.00", kDayStart, 3);
    account.add_order("50.00", kDayStart + 10, -1);   // closed: not counted
    account.add_order("7.00", kDayStart + 86400, 1);  // outside the range
    const int goods = account.add_creditshop_goods("9.90");
    account.add_creditshop_purchase(goods, kDayStart + 1);
    account.add_creditshop_purchase(goods, kDayStart + 2);
    account.add_creditshop_purchase(goods, kDayStart + 3, 0);     // paid in points
    account.add_creditshop_purchase(goods, kDayStart + 4, 1, 0);  // not paid
    account.add_group_order("214.70", kDayStart + 5);
    account.add_group_order("30.00", kDayStart + 6, 1, 9);  // refunded
    // A granted refund with a close time inside the range; the 99.00 one below has status 0 and no
    // close time, so it is left out.
    account.add_order_refund(1, "30.00", 1, kDayStart, kDayStart + 100);
    account.add_order_refund(1, "99.00", 0, kDayStart, 0);  // still open
    account.add_group_refund("4.50", 1, kDayStart + 200);
    account.add_group_refund("8.00", 0, kDayStart + 300);

    const MallFigures figures = read_mall_figures(settings_, account.wxid, kStart, kEnd);
    // Income: 1000.00 + two paid points-shop purchases of 9.90 + 214.70 = 1234.5. The closed
    // order, the next-day order, the refunded group order and the purchases paid in points or not
    // paid add nothing.
    EXPECT_EQ(figure(figures.income), "1234.5");
    // Refunds: the granted 30.00 + the group refund 4.50 with status 1 = 34.5; the status-0
    // refunds of 99.00 and 8.00 add nothing.
    EXPECT_EQ(figure(figures.refunds), "34.5");
    // Net is income minus refunds: 1234.5 - 34.5 = 1200.
    EXPECT_EQ(figure(figures.net), "1200");
    // A range without mall activity.
    EXPECT_EQ(figure(mall_income_figure(settings_, account.wxid, "100", "200")), "0");
    EXPECT_EQ(figure(mall_refund_figure(settings_, account.wxid, "100", "200")), "0");
}

TEST_F(CouponFiguresTest, pending_requests_show_the_first_goods_line_of_their_order) {
    MallAccount account(db_.get(), shop_->shopid);
    const int noodles = account.add_goods("招牌牛肉面");
    const int juice = account.add_goods("鲜榨橙汁");
    const int order = account.add_order("40.00", kDayStart, 1);
    account.add_order_line(order, noodles, "30.00", 2);
    account.add_order_line(order, juice, "10.00", 1);
    const int lineless = account.add_order("5.00", kDayStart, 1);
    // order has two refund rows, but the granted one at +80 is left out, so order is listed once.
    account.add_order_refund(order, "40.00", 0, kDayStart + 60, 0);
    account.add_order_refund(lineless, "5.00", 0, kDayStart + 70, 0);
    account.add_order_refund(order, "40.00", 1, kDayStart + 80, kDayStart + 90);  // granted

    const PendingRefunds refunds = read_pending_refunds(settings_, account.wxid, kStart, kEnd);
    ASSERT_EQ(refunds.outcome, DbOutcome::done);
    // Each row is order id, goods name, quantity and price of the order's first added line. An
    // order without lines still gets a row, with three blank cells.
    EXPECT_EQ(refunds.rows, (std::vector<std::vector<std::string>>{
                                {std::to_string(order), "招牌牛肉面", "2", "30.00"},
                                {std::to_string(lineless), "", "", ""}}));
}

TEST_F(CouponFiguresTest, no_mall_account_is_zero_without_a_statement) {
    // log keeps the statements sent while it lives; it staying empty shows that an empty wxid is
    // answered without any statement.
    StatementLog log;
    EXPECT_EQ(figure(mall_income_figure(settings_, "", kStart, kEnd)), "0");
    EXPECT_EQ(figure(mall_refund_figure(settings_, "", kStart, kEnd)), "0");
    const PendingRefunds refunds = read_pending_refunds(settings_, "", kStart, kEnd);
    EXPECT_EQ(refunds.outcome, DbOutcome::done);
    EXPECT_TRUE(refunds.rows.empty());
    EXPECT_TRUE(log.sent.empty());
}

TEST_F(CouponFiguresTest, an_unreachable_mall_gives_no_figures) {
    // Only the mall password changes; the payments connection in the session still works.
    DeploySettings wrong = settings_;
    wrong.mall_db_password = "not-the-password";
    const MallFigures figures = read_mall_figures(wrong, "8", kStart, kEnd);
    EXPECT_EQ(figures.income.outcome, DbOutcome::unreachable);
    EXPECT_EQ(figures.refunds.outcome, DbOutcome::unreachable);
    // Net is derived from income and refunds, so it fails with them and has no text.
    EXPECT_EQ(figures.net.outcome, DbOutcome::unreachable);
    EXPECT_EQ(figures.net.text, "");
    EXPECT_EQ(read_pending_refunds(wrong, "8", kStart, kEnd).outcome, DbOutcome::unreachable);
}

}  // namespace
