// Times the mall order lookup of 50 matching orders against a decoding
// service that answers each request after 200 ms (the local web server's
// /test/slow endpoint; scripts/bench starts the services), beside one such
// request alone. The requests of a lookup run side by side, at most 8 at
// once, so the lookup takes about ceil(50 / 8) request times; one after the
// other they would take 50.
//
//   order_lookup_bench [orders]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_databases.h"
#include "bench_timing.h"
#include "core/deploy_settings.h"
#include "db/db_accounts.h"
#include "mall/order_lookup.h"
#include "mall/web_request.h"

namespace {

using Clock = BenchClock;

constexpr char kAccount[] = "990000001";
constexpr char kUsed[] = "a:1:{i:0;a:1:{s:10:\"verifytime\";s:10:\"1700000000\";}}";

void remove_orders(DbConnection* mall) {
    db_execute(mall,
               std::string("DELETE g FROM ims_ewei_shop_order_goods g JOIN ims_ewei_shop_order o "
                           "ON g.orderid = o.id WHERE o.uniacid = ") +
                   kAccount);
    db_execute(mall, std::string("DELETE FROM ims_ewei_shop_order WHERE uniacid = ") + kAccount);
}

}  // namespace

int main(int argc, char** argv) {
    const int orders = argc > 1 ? std::atoi(argv[1]) : 50;
    const DeploySettings settings = load_deploy_settings();
    DbConnectionOwner mall = open_bench_db(open_mall_db, settings, "MallDb");
    if (!mall) {
        return 1;
    }
    db_set_names_gbk(mall.get());
    remove_orders(mall.get());
    for (int i = 0; i < orders; ++i) {
        const std::string ordersn = "BENCH" + std::to_string(100000 + i);
        db_execute(mall.get(),
                   std::string("INSERT INTO ims_ewei_shop_order (uniacid, ordersn, price, status, "
                               "verifycode, verifyinfo) VALUES (") +
                       kAccount + ", '" + ordersn + "', 10.00, 1, 'V', '" +
                       db_quote(mall.get(), kUsed) + "')");
        db_execute(mall.get(),
                   "INSERT INTO ims_ewei_shop_order_goods (orderid, goodsid, price, total) VALUES "
                   "(LAST_INSERT_ID(), 1, 10.00, 3)");
    }

    const std::string url = decoding_url(settings.decode_host + "/test/slow");
    auto start = Clock::now();
    std::string headers;
    const std::string reply =
        web_request(url, 1, std::string("data=") + kUsed, nullptr, nullptr, nullptr, &headers);
    const double one = seconds_since(start);
    if (used_portions(reply, headers) != 1) {
        std::fprintf(stderr, "the slow decoding endpoint did not answer as expected\n");
        remove_orders(mall.get());
        return 1;
    }

    start = Clock::now();
    const OrderLookupResult result = run_order_lookup(mall.get(), kAccount, "BENCH", url);
    const double lookup = seconds_since(start);
    remove_orders(mall.get());

    const bool complete = result.rows.size() == static_cast<size_t>(orders) &&
                          result.unreadable == 0 && result.rows.back()[5] == "2";
    std::printf("order lookup: one decoding request %.3f s\n", one);
    std::printf(
        "order lookup: %d orders, whole lookup %.3f s = %.1f x one request "
        "(one after the other: %d x)%s\n",
        orders, lookup, lookup / one, orders, complete ? "" : "  [INCOMPLETE RESULT]");
    return complete ? 0 : 1;
}
