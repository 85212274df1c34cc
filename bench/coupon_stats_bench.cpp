// Times the coupon statistics of a large shop against the database of the
// deployment settings (scripts/bench starts the services): 100 000 coupons in
// one month over 200 coupon names, and a mall account with 20 000 orders and
// 500 open refund requests. Reports the statistics query with the mall
// figures, the pending refund list, and the drill-down of the largest kind.
//
//   coupon_stats_bench [coupons]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "bench_databases.h"
#include "bench_timing.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "coupons/coupon_stats.h"
#include "mall/mall_figures.h"
#include "db/db_accounts.h"
#include "support/test_database.h"

namespace {

using Clock = BenchClock;

// Sends rows in statements of a thousand.
bool insert_rows(DbConnection* db, const std::string& head, int rows,
                 const std::function<std::string(int)>& values) {
    bool ok = true;
    std::string pending;
    for (int i = 0; i < rows; ++i) {
        pending += (pending.empty() ? "(" : ",(") + values(i) + ")";
        if ((i + 1) % 1000 == 0 || i + 1 == rows) {
            ok = db_execute(db, head + " VALUES " + pending) && ok;
            pending.clear();
        }
    }
    return ok;
}

const char* const kKinds[] = {"微团券", "口碑券", "点评团购券", "积分兑换", "拼团兑换"};

}  // namespace

int main(int argc, char** argv) {
    const int coupons = argc > 1 ? std::atoi(argv[1]) : 100000;
    const DeploySettings settings = load_deploy_settings();
    DbConnectionOwner db = open_bench_db(open_payments_db, settings, "PaymentsDb");
    DbConnectionOwner mall = open_bench_db(open_mall_db, settings, "MallDb");
    if (!db || !mall) {
        return 1;
    }
    db_set_names_gbk(db.get());
    db_set_names_gbk(mall.get());
    const std::string shop = "benchcoupons";
    const std::string wxid = "990001";
    // December 2025 at UTC+8.
    const long month_start = 1764518400;
    const long month_seconds = 31L * 86400;
    const std::string start = std::to_string(month_start);
    const std::string end = std::to_string(month_start + month_seconds - 1);

    auto began = Clock::now();
    db_execute(db.get(), "DELETE FROM qtx_shop_code WHERE shopid = '" + shop + "'");
    db_execute(db.get(), "DELETE FROM qtx_shop_tools WHERE shopid = '" + shop + "'");
    db_execute(db.get(),
               "INSERT INTO qtx_shop_tools (shopid, wxid) VALUES ('" + shop + "', '" + wxid + "')");
    for (const char* table : {"ims_ewei_shop_order", "ims_ewei_shop_order_refund"}) {
        db_execute(mall.get(), std::string("DELETE FROM ") + table + " WHERE uniacid = " + wxid);
    }
    // Most coupons are of the first kind, so its drill-down is the largest.
    bool ok = insert_rows(
        db.get(),
        "INSERT INTO qtx_shop_code (shopid, item_name, code_class, code_text, money, time, "
        "name, workid, shopname)",
        coupons, [&](int i) {
            const char* kind = kKinds[i % 10 < 6 ? 0 : i % 5];
            return "'" + shop + "','券名" + std::to_string(i % 200) + "','" + kind + "','C" +
                   std::to_string(i) + "'," + std::to_string(5 + i % 200) + ".50," +
                   std::to_string(month_start + (i * 26L) % month_seconds) +
                   ",'张三','W1','压测门店'";
        });
    ok = insert_rows(
             mall.get(), "INSERT INTO ims_ewei_shop_order (uniacid, price, status, paytime)", 20000,
             [&](int i) {
                 return wxid + "," + std::to_string(10 + i % 90) + ".00," + (i % 7 ? "3" : "-1") +
                        "," + std::to_string(month_start + (i * 133L) % month_seconds);
             }) &&
         ok;
    ok = insert_rows(mall.get(),
                     "INSERT INTO ims_ewei_shop_order_refund (uniacid, orderid, orderprice, "
                     "status, createtime, refundtime)",
                     500,
                     [&](int i) {
                         return wxid + "," + std::to_string(i + 1) + ",10.00,0," +
                                std::to_string(month_start + i * 5000L) + ",0";
                     }) &&
         ok;
    if (!ok) {
        std::fprintf(stderr, "the bench rows could not be written\n");
        return 1;
    }
    std::printf("wrote %d coupons, 20000 orders, 500 open refund requests in %.1f s\n", coupons,
                seconds_since(began));

    Session session;
    session.payments_db = lend(db.get());
    session.shopid = shop;
    session.shopname = "压测门店";

    began = Clock::now();
    const MallFigure income = mall_income_figure(settings, wxid, start, end);
    const MallFigure refunds = mall_refund_figure(settings, wxid, start, end);
    const CouponStatsResult stats = read_coupon_stats(session, start, end);
    std::printf("statistics query with mall figures: %.3f s (takings %s, %s wechat coupons)\n",
                seconds_since(began), income.done() ? income.text.c_str() : "?",
                stats.row[3].c_str());

    began = Clock::now();
    const PendingRefunds pending = read_pending_refunds(settings, wxid, start, end);
    std::printf("pending refund list (task pool): %.3f s (%zu requests)\n", seconds_since(began),
                pending.rows.size());

    began = Clock::now();
    const ItemBreakdown breakdown = read_item_breakdown(session, CouponKind::wechat, start, end);
    std::printf("drill-down of the largest kind: %.3f s (%zu names)\n", seconds_since(began),
                breakdown.rows.size());
    return refunds.done() && breakdown.outcome == DbOutcome::done ? 0 : 1;
}
