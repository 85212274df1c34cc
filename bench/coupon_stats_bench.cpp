// Times the coupon statistics of large shops against the database of the
// deployment settings (scripts/bench starts the services):
//
// - the statistics query with the mall figures, as a click on 查询 reads them
//   (the mall id lookup, the takings and refunds, the counts and amounts of
//   the five kinds), for a shop with 1 000 000 coupons in one month and a
//   mall account with 100 000 orders, 10 000 points-shop purchases, group-buy
//   orders, refunds and 500 open refund requests; beside the mariadb client
//   sending the same statements one after another (one run per database),
//   in alternating rounds;
// - the pending refund list of that account;
// - the drill-down of the largest kind of a shop with 100 000 coupons over
//   200 names: 60 000 coupons under 120 names.
//
//   coupon_stats_bench [coupons] [mall orders]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_client.h"
#include "bench_databases.h"
#include "bench_timing.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "coupons/coupon_statements.h"
#include "coupons/coupon_stats.h"
#include "db/db_accounts.h"
#include "mall/mall_figures.h"
#include "mall/mall_id_lookup.h"
#include "mall/mall_statements.h"
#include "support/test_database.h"

namespace {

using Clock = BenchClock;

// December 2025 at UTC+8.
constexpr long kMonthStart = 1764518400;
constexpr long kMonthSeconds = 31L * 86400;
// Goods of the bench's own, by id, in tables every account shares.
constexpr long kFirstGoods = 990000;
constexpr int kGoods = 50;

bool run_all(DbConnection* db, const std::vector<std::string>& statements) {
    bool ok = true;
    for (const std::string& statement : statements) {
        if (!db_execute(db, statement)) {
            std::fprintf(stderr, "refused: %.200s\n", statement.c_str());
            ok = false;
        }
    }
    return ok;
}

// A shop's coupons of the month made by the server from a sequence: six in
// ten are '微团券', the rest spread over the other kinds; names cycle over 200.
std::string coupons_statement(const std::string& shop, int coupons) {
    const std::string month = std::to_string(kMonthSeconds);
    return "INSERT INTO qtx_shop_code (shopid, item_name, code_class, code_text, money, time, "
           "name, workid, shopname) SELECT '" +
           shop +
           "', CONCAT('券名', seq % 200), IF(seq % 10 < 6, '微团券', ELT(1 + seq % 5, '微团券', "
           "'口碑券', '点评团购券', '积分兑换', '拼团兑换')), CONCAT('C', seq), 5 + seq % 200 + "
           "0.5, " +
           std::to_string(kMonthStart) + " + (seq * 26) % " + month +
           ", '张三', 'W1', '压测门店' FROM seq_0_to_" + std::to_string(coupons - 1);
}

std::vector<std::string> mall_rows(const std::string& wxid, int orders) {
    const std::string start = std::to_string(kMonthStart);
    const std::string month = std::to_string(kMonthSeconds);
    const std::string goods_ids =
        std::to_string(kFirstGoods) + " AND " + std::to_string(kFirstGoods + kGoods - 1);
    std::vector<std::string> statements;
    statements.push_back(
        "DELETE g FROM ims_ewei_shop_order_goods g JOIN ims_ewei_shop_order o ON "
        "g.orderid = o.id WHERE o.uniacid = " +
        wxid);
    for (const char* table :
         {"ims_ewei_shop_order", "ims_ewei_shop_order_refund", "ims_ewei_shop_creditshop_log",
          "ims_ewei_shop_groups_order", "ims_ewei_shop_groups_order_refund"}) {
        statements.push_back(std::string("DELETE FROM ") + table + " WHERE uniacid = " + wxid);
    }
    statements.push_back("DELETE FROM ims_ewei_shop_creditshop_goods WHERE id BETWEEN " +
                         goods_ids);
    statements.push_back("DELETE FROM ims_ewei_shop_goods WHERE id BETWEEN " + goods_ids);
    statements.push_back("INSERT INTO ims_ewei_shop_creditshop_goods (id, money) SELECT " +
                         std::to_string(kFirstGoods) + " + seq, 1 + seq % 30 + 0.9 FROM seq_0_to_" +
                         std::to_string(kGoods - 1));
    statements.push_back("INSERT INTO ims_ewei_shop_goods (id, title) SELECT " +
                         std::to_string(kFirstGoods) +
                         " + seq, CONCAT('商品', seq) FROM seq_0_to_" + std::to_string(kGoods - 1));
    // One order in seven closed.
    statements.push_back(
        "INSERT INTO ims_ewei_shop_order (uniacid, ordersn, price, status, "
        "paytime) SELECT " +
        wxid + ", CONCAT('BS', seq), 10 + seq % 90, IF(seq % 7, 3, -1), " + start +
        " + (seq * 133) % " + month + " FROM seq_0_to_" + std::to_string(orders - 1));
    // Nine purchases in ten paid in cash.
    statements.push_back(
        "INSERT INTO ims_ewei_shop_creditshop_log (uniacid, goodsid, paytype, "
        "paystatus, createtime) SELECT " +
        wxid + ", " + std::to_string(kFirstGoods) + " + seq % " + std::to_string(kGoods) +
        ", IF(seq % 10, 1, 0), 1, " + start + " + (seq * 263) % " + month + " FROM seq_0_to_9999");
    statements.push_back(
        "INSERT INTO ims_ewei_shop_groups_order (uniacid, price, status, "
        "refundid, createtime) SELECT " +
        wxid + ", 20 + seq % 50, 1, IF(seq % 20, 0, seq), " + start + " + (seq * 151) % " + month +
        " FROM seq_0_to_19999");
    statements.push_back(
        "INSERT INTO ims_ewei_shop_order_refund (uniacid, orderid, orderprice, "
        "status, createtime, refundtime) SELECT " +
        wxid + ", seq, 10 + seq % 20, 1, " + start + " + seq * 500, " + start +
        " + seq * 500 + 60 FROM seq_1_to_5000");
    statements.push_back(
        "INSERT INTO ims_ewei_shop_groups_order_refund (uniacid, applyprice, "
        "refundstatus, refundtime) SELECT " +
        wxid + ", 5 + seq % 10, IF(seq % 4, 1, 0), " + start + " + seq * 1300 FROM seq_1_to_2000");
    // 500 open requests on the first 500 orders, each with two goods lines.
    statements.push_back(
        "INSERT INTO ims_ewei_shop_order_refund (uniacid, orderid, orderprice, "
        "status, createtime, refundtime) SELECT " +
        wxid + ", id, price, 0, paytime, 0 FROM ims_ewei_shop_order WHERE uniacid = " + wxid +
        " ORDER BY id LIMIT 500");
    for (int line = 0; line < 2; ++line) {
        statements.push_back(
            "INSERT INTO ims_ewei_shop_order_goods (orderid, goodsid, price, "
            "total) SELECT id, " +
            std::to_string(kFirstGoods) + " + (id + " + std::to_string(line) + ") % " +
            std::to_string(kGoods) +
            ", price, 1 + id % 3 FROM ims_ewei_shop_order WHERE uniacid = " + wxid +
            " ORDER BY id LIMIT 500");
    }
    return statements;
}

// What a click on 查询 reads on its worker (the pending refund list goes to
// the task pool afterwards).
struct StatsRead {
    MallFigures mall;
    CouponStatsResult stats;
};

StatsRead read_stats(Session& shop, const DeploySettings& settings, const std::string& start,
                     const std::string& end) {
    StatsRead read;
    lookup_mall_id(shop);
    read.mall = read_mall_figures(settings, shop.wxid, start, end);
    read.stats = read_coupon_stats(shop, start, end);
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    const int coupons = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int orders = argc > 2 ? std::atoi(argv[2]) : 100000;
    const DeploySettings settings = load_deploy_settings();
    DbConnectionOwner db = open_bench_db(open_payments_db, settings, "PaymentsDb");
    DbConnectionOwner mall = open_bench_db(open_mall_db, settings, "MallDb");
    if (!db || !mall) {
        return 1;
    }
    db_set_names_gbk(db.get());
    db_set_names_gbk(mall.get());
    const std::string stats_shop = "benchstats";
    const std::string items_shop = "benchcoupons";
    const std::string wxid = "990001";
    const std::string start = std::to_string(kMonthStart);
    const std::string end = std::to_string(kMonthStart + kMonthSeconds - 1);

    auto began = Clock::now();
    bool ok =
        run_all(db.get(), {
                              "DELETE FROM qtx_shop_code WHERE shopid IN ('" + stats_shop + "', '" +
                                  items_shop + "')",
                              "DELETE FROM qtx_shop_tools WHERE shopid = '" + stats_shop + "'",
                              "INSERT INTO qtx_shop_tools (shopid, wxid) VALUES ('" + stats_shop +
                                  "', '" + wxid + "')",
                              coupons_statement(stats_shop, coupons),
                              coupons_statement(items_shop, 100000),
                              "ANALYZE TABLE qtx_shop_code",
                          });
    ok = run_all(mall.get(), mall_rows(wxid, orders)) && ok;
    if (!ok) {
        std::fprintf(stderr, "the bench rows could not be written\n");
        return 1;
    }
    std::printf(
        "wrote %d + 100000 coupons, %d orders, 10000 points-shop purchases, 500 open refund "
        "requests in %.1f s\n",
        coupons, orders, seconds_since(began));

    Session shop;
    shop.payments_db = lend(db.get());
    shop.shopid = stats_shop;
    shop.shopname = "压测门店";

    // The client sends what a click sends: the mall id lookup and the
    // coupon statements on PaymentsDb, the figures' statements on MallDb.
    std::vector<Statement> payments_statements{mall_id_statement(stats_shop)};
    for (CouponKind kind : kCouponKinds) {
        payments_statements.push_back(coupon_count_statement(kind, stats_shop, start, end));
        if (kind_has_amount(kind)) {
            payments_statements.push_back(coupon_amount_statement(kind, stats_shop, start, end));
        }
    }
    const std::vector<Statement> mall_statements{
        mall_orders_income_statement(wxid, start, end),
        creditshop_purchases_statement(wxid, start, end),
        creditshop_purchased_goods_statement(wxid, start, end),
        group_orders_income_statement(wxid, start, end),
        order_refunds_statement(wxid, start, end),
        group_refunds_statement(wxid, start, end),
    };
    const std::string payments_file = "/tmp/xinghe-bench-stats-payments.sql";
    const std::string mall_file = "/tmp/xinghe-bench-stats-mall.sql";
    write_statement_file(payments_file, payments_statements);
    write_statement_file(mall_file, mall_statements);
    const BenchClient payments_client(settings, kPaymentsDbUser, settings.payments_db_password,
                                      kPaymentsDbName);
    const BenchClient mall_client(settings, kMallDbUser, settings.mall_db_password, kMallDbName);
    auto client_run = [&] {
        const double payments_s = payments_client.run(payments_file);
        const double mall_s = mall_client.run(mall_file);
        return payments_s < 0 || mall_s < 0 ? -1.0 : payments_s + mall_s;
    };

    // Untimed once each, so that both find the rows in the server's memory;
    // then rounds of the two, in turn first, each ratio within its round.
    StatsRead read = read_stats(shop, settings, start, end);
    if (!read.mall.net.done() || read.stats.outcome != DbOutcome::done || client_run() < 0) {
        std::fprintf(stderr, "the statistics query or the mariadb client failed\n");
        return 1;
    }
    const int rounds = 5;
    std::vector<double> ours;
    std::vector<double> client;
    for (int round = 0; round < rounds; ++round) {
        auto ours_run = [&] {
            const auto start_time = Clock::now();
            read = read_stats(shop, settings, start, end);
            ours.push_back(seconds_since(start_time));
        };
        if (round % 2 == 0) {
            ours_run();
            client.push_back(client_run());
        } else {
            client.push_back(client_run());
            ours_run();
        }
    }
    std::remove(payments_file.c_str());
    std::remove(mall_file.c_str());
    if (*std::min_element(client.begin(), client.end()) < 0) {
        std::fprintf(stderr, "the mariadb client failed\n");
        return 1;
    }
    const RatioSpread stats_ratio = ratio_spread(ours, client);
    std::printf(
        "statistics query with mall figures (%d coupons, %d orders): median %.3f s (takings %s, "
        "refunds %s, %s wechat coupons)\n",
        coupons, orders, median(ours), read.mall.income.text.c_str(),
        read.mall.refunds.text.c_str(), read.stats.row[3].c_str());
    std::printf("mariadb client sending the same statements: median %.3f s\n", median(client));
    std::printf("ratio statistics query / client: median %.2f of %d rounds (min %.2f, max %.2f)\n",
                stats_ratio.median, rounds, stats_ratio.min, stats_ratio.max);

    began = Clock::now();
    const PendingRefunds pending = read_pending_refunds(settings, wxid, start, end);
    std::printf("pending refund list (task pool): %.3f s (%zu requests)\n", seconds_since(began),
                pending.rows.size());

    Session items = shop;
    items.shopid = items_shop;
    std::vector<double> drill_downs;
    ItemBreakdown breakdown;
    for (int run = 0; run < 5; ++run) {
        began = Clock::now();
        breakdown = read_item_breakdown(items, CouponKind::wechat, start, end);
        drill_downs.push_back(seconds_since(began));
    }
    size_t drilled = 0;
    for (const auto& row : breakdown.rows) {
        drilled += static_cast<size_t>(std::atol(row[1].c_str()));
    }
    std::printf("drill-down of the largest kind (%zu coupons, %zu names): median %.3f s of 5\n",
                drilled, breakdown.rows.size(), median(drill_downs));
    std::printf(
        "figure stats_ratio=%.3f\nfigure drilldown_s=%.3f\nfigure drilldown_coupons=%zu\n"
        "figure drilldown_names=%zu\n",
        stats_ratio.median, median(drill_downs), drilled, breakdown.rows.size());
    return pending.outcome == DbOutcome::done && breakdown.outcome == DbOutcome::done ? 0 : 1;
}
