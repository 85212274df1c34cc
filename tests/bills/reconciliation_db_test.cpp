/*
 * Runs run_reconciliation on the test payments database over two days of seeded rows and checks
 * every figure against sums worked out by hand. SetUp inserts the same payments and refunds for
 * the test's shop and for a second shop, plus one large payment for the second shop only, so any
 * row of another shop would change the sums; TearDown deletes both shops' rows. summarise fills a
 * ReconciliationQuery for the fixed range and runs it with the fixture's session, whose connection
 * is set from db_ through lend. The last test checks the cents conversions the figures are written
 * with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "bills/reconciliation.h"
#include "core/session.h"
#include "staff/staff_choice.h"
#include "support/test_database.h"

namespace {

// 2026-03-06 00:00:00 to 2026-03-07 23:59:59 at UTC+8.
constexpr const char* kStart = "1772726400";
constexpr const char* kEnd = "1772899199";
constexpr int kDay1 = 1772760000;  // 2026-03-06 09:20 at UTC+8
constexpr int kDay2 = 1772850000;  // 2026-03-07 10:20 at UTC+8
// Later than kEnd, so the 999.00 payment stamped with it falls outside the range.
constexpr int kAfter = 1772900000;

// sxf is pasted into the SQL as is, so "NULL" leaves the fee unset while the other values are
// numbers.
struct Payment {
    const char* payclass;
    const char* money;
    const char* sxf;  // SQL literal
    const char* name;
    const char* workid;
    const char* status;
    int time;
};

// The shop's payments of the test: in and out of the range, paid and not,
// with and without a stored fee, three cashiers and four channels.
const Payment kPayments[] = {
    {"支付宝", "100.00", "0.38", "张三", "0001", "已支付", kDay1},
    {"支付宝", "20.00", "0.08", "李四", "0002", "已支付", kDay2},
    {"微信支付", "12.50", "0.08", "张三", "0001", "已支付", kDay2},
    {"微信支付", "0.10", "NULL", "王五", "0003", "已支付", kDay1},
    {"支付宝", "131.58", "NULL", "李四", "0002", "已支付", kDay1},
    {"龙支付", "7.55", "NULL", "李四", "0002", "已支付", kDay2},
    {"支付宝6期", "600.00", "NULL", "张三", "0001", "已支付", kDay1},
    {"支付宝", "50.00", "0.19", "张三", "0001", "未支付", kDay1},
    {"微信支付", "8.00", "NULL", "李四", "0002", "支付失败", kDay2},
    {"支付宝", "999.00", "3.80", "张三", "0001", "已支付", kAfter},
};

struct Refund {
    const char* refund_time;
    const char* refund_money;
};
// The first two refund times lie within the range's end text and the third just after it.
const Refund kRefunds[] = {
    {"2026-03-06 10:00:00", "20.00"},
    {"2026-03-07 23:59:59", "1.25"},
    {"2026-03-08 00:00:00", "5.00"},
};

class ReconciliationDb : public testing::Test {
protected:
    void SetUp() override {
        db_ = connect_payments_db();
        ASSERT_NE(db_, nullptr);
        shop_ = unique_id("rc");
        other_shop_ = unique_id("rco");
        session_.payments_db = lend(db_.get());
        session_.shopid = shop_;
        // Both shops get identical rows; order numbers are the shop id, a dash and a count
        // restarted for each shop.
        for (const std::string& shop : {shop_, other_shop_}) {
            int n = 0;
            for (const Payment& p : kPayments) {
                run_sql(db_.get(),
                        "INSERT INTO qtx_shop_paylog (Shopid, Shoppayid, Payclass, Money, Time, "
                        "status, Workid, Name, sxf) VALUES ('" +
                            shop + "','" + shop + "-" + std::to_string(n++) + "','" + p.payclass +
                            "'," + p.money + "," + std::to_string(p.time) + ",'" + p.status +
                            "','" + p.workid + "','" + p.name + "'," + p.sxf + ")");
            }
            for (const Refund& r : kRefunds) {
                // Every refund is logged against order "x", which no payment has, yet the refunds
                // in range still count.
                run_sql(db_.get(),
                        "INSERT INTO lanbo_refund_log (shopid, out_trade_no, refund_time, "
                        "refund_money) VALUES ('" +
                            shop + "','x','" + r.refund_time + "'," + r.refund_money + ")");
            }
        }
        // Another shop's rows must not count: it has more of everything.
        run_sql(db_.get(),
                "INSERT INTO qtx_shop_paylog (Shopid, Payclass, Money, Time, status, "
                "Name, sxf) VALUES ('" +
                    other_shop_ + "','支付宝',5000,'" + std::to_string(kDay1) +
                    "','已支付','张三',19)");
    }
    void TearDown() override {
        for (const std::string& shop : {shop_, other_shop_}) {
            // Deletes by shop id only, so rows of other runs, which use other unique ids, are left
            // alone.
            run_sql(db_.get(), "DELETE FROM qtx_shop_paylog WHERE Shopid = '" + shop + "'");
            run_sql(db_.get(), "DELETE FROM lanbo_refund_log WHERE shopid = '" + shop + "'");
        }
    }

    // The query carries the range both as epoch seconds and as text; staff_name_filter turns a
    // combo text such as "张三 0001" into q.staff_name, and "全部员工" is the default.
    ReconciliationSummary summarise(const std::string& staff = "全部员工", const char* end = kEnd,
                                    std::optional<std::string> alipay_rate = std::nullopt,
                                    std::optional<std::string> wechat_rate = std::nullopt) {
        ReconciliationQuery q;
        q.alipay_rate = std::move(alipay_rate);
        q.wechat_rate = std::move(wechat_rate);
        q.start_seconds = kStart;
        q.end_seconds = end;
        q.start_text = "2026-03-06 00:00:00";
        q.end_text = "2026-03-07 23:59:59";
        q.staff_name = staff_name_filter(staff);
        return run_reconciliation(session_, q);
    }

    DbConnectionOwner db_;
    Session session_;
    std::string shop_;
    std::string other_shop_;
};

// count, amount, fee in cents.
using Sums = std::tuple<int64_t, int64_t, int64_t>;

// Channel groups are keyed by name alone, cashier groups by name and id, so the maps compare
// count, amount and fee for each key.
std::map<std::string, Sums> groups_of(const std::vector<TakingsGroup>& groups, bool by_channel) {
    std::map<std::string, Sums> sums;
    for (const TakingsGroup& g : groups) {
        sums[by_channel ? g.name : g.name + "/" + g.id] = {g.count, g.amount_cents, g.fee_cents};
    }
    return sums;
}

TEST_F(ReconciliationDb, figures_match_the_rows_of_the_shop_and_range) {
    const ReconciliationSummary s = summarise();
    ASSERT_FALSE(s.failed);
    // 支付宝: 100.00 + 20.00 + 131.58 = 251.58 from three paid rows in range, fee 0.38 + 0.08; the
    // unpaid 50.00, the 999.00 after the range and the other shop's 5000 are left out, and the
    // NULL fee adds nothing.
    EXPECT_EQ(groups_of(s.channels, true), (std::map<std::string, Sums>{
                                               {"支付宝", {3, 25158, 46}},
                                               {"微信支付", {2, 1260, 8}},
                                               {"龙支付", {1, 755, 0}},
                                               {"支付宝6期", {1, 60000, 0}},
                                           }));
    // 张三: 100.00 + 12.50 + 600.00 = 712.50; 李四: 20.00 + 131.58 + 7.55 = 159.13.
    EXPECT_EQ(groups_of(s.cashiers, false), (std::map<std::string, Sums>{
                                                {"张三/0001", {3, 71250, 46}},
                                                {"李四/0002", {3, 15913, 8}},
                                                {"王五/0003", {1, 10, 0}},
                                            }));
    EXPECT_EQ(s.takings.count, 7);
    EXPECT_EQ(s.takings.amount_cents, 87173);
    EXPECT_EQ(s.takings.fee_cents, 54);
    // The refund after the range is left out: 20.00 + 1.25 = 21.25.
    EXPECT_EQ(s.refund_count, 2);
    EXPECT_EQ(s.refund_cents, 2125);
    // The unpaid 50.00 and the failed 8.00, both in range, count as failed.
    EXPECT_EQ(s.failed_count, 2);
    // 87173 − 2125 − 54 = 84994.
    EXPECT_EQ(s.net_cents(), 84994);
    // Only Alipay and WeChat rows without a fee count as missing, the 131.58 and the 0.10; the
    // NULL fees of 龙支付 and 支付宝6期 do not.
    EXPECT_EQ(bridge_line(s),
              "收款 871.73 - 退款 21.25 - 手续费 0.54(不完整：2 笔未计手续费) = 实收 849.94");

    // The chart: each channel's takings on its own day of the service's
    // clock (days counted from 1970-01-01 at UTC+8).
    EXPECT_EQ(s.bucket_seconds, 86400);
    // kStart falls exactly at the start of day 20518 at UTC+8, and kEnd one second before the end
    // of day 20519.
    EXPECT_EQ(s.first_bucket, 20518);
    EXPECT_EQ(s.last_bucket, 20519);
    std::vector<std::tuple<int64_t, std::string, int64_t>> charted;
    for (const TakingsBucket& b : s.buckets) {
        charted.emplace_back(b.bucket, b.channel, b.amount_cents);
    }
    std::sort(charted.begin(), charted.end());
    // Day 20518's Alipay amount is 100.00 + 131.58; unpaid rows are not charted.
    EXPECT_EQ(charted, (std::vector<std::tuple<int64_t, std::string, int64_t>>{
                           {20518, "微信支付", 10},
                           {20518, "支付宝", 23158},
                           {20518, "支付宝6期", 60000},
                           {20519, "微信支付", 1250},
                           {20519, "支付宝", 2000},
                           {20519, "龙支付", 755},
                       }));
}

TEST_F(ReconciliationDb, fees_never_written_are_estimated_at_the_current_rates_or_told_missing) {
    // Unlisted: an Alipay payment of 131.58 and a WeChat one of 0.10, whose
    // fees at 0.38 % and 0.6 % round to 0.50 and 0.00.
    struct Case {
        std::optional<std::string> alipay_rate;
        std::optional<std::string> wechat_rate;
        bool estimated;
        const char* fees_and_net;  // the end of the bridge line
        const char* row_name;
        const char* row_fee;
        const char* net;
    };
    // In the first case 0.54 stored plus 0.50 estimated makes 1.04, so the net drops from 849.94
    // to 849.44; without the WeChat rate, or with neither rate, nothing is estimated and the row
    // only says the fees are incomplete.
    const Case cases[] = {
        {"0.0038", "0.006", true, " - 手续费 1.04(含估算 0.50) = 实收 849.44", "按当前费率估算",
         "0.50", "849.44"},
        {"0.0038", std::nullopt, false, " - 手续费 0.54(不完整：2 笔未计手续费) = 实收 849.94",
         "未设置费率，手续费不完整", "", "849.94"},
        {std::nullopt, std::nullopt, false, " - 手续费 0.54(不完整：2 笔未计手续费) = 实收 849.94",
         "未设置费率，手续费不完整", "", "849.94"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fees_and_net);
        const ReconciliationSummary s = summarise("全部员工", kEnd, c.alipay_rate, c.wechat_rate);
        ASSERT_FALSE(s.failed);
        EXPECT_EQ(s.unset_fees.count, 2);
        EXPECT_EQ(s.unset_fees.estimated, c.estimated);
        EXPECT_EQ(bridge_line(s), std::string("收款 871.73 - 退款 21.25") + c.fees_and_net);
        const auto rows = reconciliation_rows(s);
        // The row whose group column reads 未计手续费 carries the count of unset fees and, when
        // estimated, their fee.
        const auto unset = std::find_if(rows.begin(), rows.end(), [](const auto& row) {
            return row[ReconciliationColumn::group] == "未计手续费";
        });
        ASSERT_NE(unset, rows.end());
        EXPECT_EQ((*unset)[ReconciliationColumn::name], c.row_name);
        EXPECT_EQ((*unset)[ReconciliationColumn::count], "2");
        EXPECT_EQ((*unset)[ReconciliationColumn::fee], c.row_fee);
        // The last row carries the net.
        EXPECT_EQ(rows.back()[ReconciliationColumn::net], c.net);
    }
    // Once listed, the fees are stored: no estimate and no row.
    run_sql(db_.get(), "UPDATE qtx_shop_paylog SET sxf = 0.50 WHERE Shopid = '" + shop_ +
                           "' AND sxf IS NULL AND Payclass IN ('支付宝','微信支付')");
    const ReconciliationSummary listed = summarise("全部员工", kEnd, "0.0038", "0.006");
    EXPECT_EQ(listed.unset_fees.count, 0);
    EXPECT_EQ(bridge_line(listed).find("估算"), std::string::npos);
}

TEST_F(ReconciliationDb, a_staff_choice_sums_that_cashier_only) {
    const ReconciliationSummary s = summarise("张三 0001");
    ASSERT_FALSE(s.failed);
    // Only 张三's paid rows remain: 100.00 and 12.50 with fees 0.38 and 0.08, and the 600.00 with
    // none.
    EXPECT_EQ(groups_of(s.channels, true), (std::map<std::string, Sums>{
                                               {"支付宝", {1, 10000, 38}},
                                               {"微信支付", {1, 1250, 8}},
                                               {"支付宝6期", {1, 60000, 0}},
                                           }));
    EXPECT_EQ(groups_of(s.cashiers, false),
              (std::map<std::string, Sums>{{"张三/0001", {3, 71250, 46}}}));
    // Only 张三's unpaid 50.00 counts; 李四's failed 8.00 is dropped.
    EXPECT_EQ(s.failed_count, 1);
    // Refunds carry no cashier: the range's refunds all the same.
    EXPECT_EQ(s.refund_count, 2);
}

TEST_F(ReconciliationDb, one_day_is_charted_by_hour) {
    ReconciliationQuery q;
    // The start is the beginning of the second day, so the range spans 86399 seconds and is
    // charted in 24 hour buckets.
    q.start_seconds = "1772812800";
    q.end_seconds = kEnd;
    q.start_text = "2026-03-07 00:00:00";
    q.end_text = "2026-03-07 23:59:59";
    q.staff_name = std::nullopt;
    const ReconciliationSummary s = run_reconciliation(session_, q);
    ASSERT_FALSE(s.failed);
    EXPECT_EQ(s.bucket_seconds, 3600);
    EXPECT_EQ(s.last_bucket - s.first_bucket, 23);
    ASSERT_FALSE(s.buckets.empty());
    // 10:20 at UTC+8 falls in the day's eleventh hour.
    EXPECT_EQ(s.buckets.front().bucket - s.first_bucket, 10);
}

TEST_F(ReconciliationDb, a_failed_statement_is_reported_not_zero) {
    // With no connection the summary reports failed rather than zero sums.
    session_.payments_db.reset();
    EXPECT_TRUE(summarise().failed);
}

TEST(ReconciliationCents, reads_and_writes_exact_amounts) {
    EXPECT_EQ(cents_of("12.5"), 1250);
    EXPECT_EQ(cents_of("-3.07"), -307);
    EXPECT_EQ(cents_of("100"), 10000);
    // Half a cent rounds up to 1.
    EXPECT_EQ(cents_of("0.005"), 1);
    // Empty text reads as 0.
    EXPECT_EQ(cents_of(""), 0);
    // cents_text always writes two decimals with a digit before the point, sign included for
    // negatives.
    EXPECT_EQ(cents_text(120931), "1209.31");
    EXPECT_EQ(cents_text(-50), "-0.50");
    EXPECT_EQ(cents_text(0), "0.00");
}

}  // namespace
