// Times the mall order lookup of 50 matching orders against a decoding
// service that answers each request after 200 ms. The requests of a lookup
// run side by side, at most 8 at once, so the lookup cannot take less than
// ceil(50 / 8) = 7 request times (one after the other it would take 50);
// the lookup is reported against that floor, with a request alone timed in
// the same round. The service is a stand-in of the bench's own that answers
// every request on a thread of its own (slow_decoder.h); the same lookup
// against the local web server's /test/slow endpoint (scripts/bench starts
// the services) is reported beside it.
//
//   order_lookup_bench [orders]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_databases.h"
#include "bench_timing.h"
#include "core/deploy_settings.h"
#include "db/db_accounts.h"
#include "mall/order_lookup.h"
#include "mall/web_request.h"
#include "slow_decoder.h"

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

    // One request alone and the whole lookup, in rounds; each round's lookup
    // against the floor that round's request time gives.
    const int floor_requests = (orders + kConcurrentDecodings - 1) / kConcurrentDecodings;
    struct Timing {
        std::vector<double> one;
        std::vector<double> lookup;
        bool complete = true;
    };
    auto time_lookups = [&](const std::string& url, int rounds) {
        Timing timing;
        for (int round = 0; round < rounds && timing.complete; ++round) {
            auto start = Clock::now();
            std::string headers;
            const std::string reply = web_request(url, 1, std::string("data=") + kUsed, nullptr,
                                                  nullptr, nullptr, &headers);
            timing.one.push_back(seconds_since(start));
            if (used_portions(reply, headers) != 1) {
                std::fprintf(stderr, "the decoding service at %s did not answer as expected\n",
                             url.c_str());
                timing.complete = false;
                break;
            }
            start = Clock::now();
            const OrderLookupResult result = run_order_lookup(mall.get(), kAccount, "BENCH", url);
            timing.lookup.push_back(seconds_since(start));
            timing.complete = result.rows.size() == static_cast<size_t>(orders) &&
                              result.unreadable == 0 && result.rows.back()[5] == "2";
        }
        return timing;
    };
    auto floor_ratio = [&](const Timing& timing) {
        std::vector<double> floors;
        for (double one : timing.one) {
            floors.push_back(one * floor_requests);
        }
        return ratio_spread(timing.lookup, floors);
    };

    const SlowDecoder decoder(std::chrono::milliseconds(200), "[{\"verifytime\":\"1700000000\"}]");
    const int rounds = 5;
    const Timing own = time_lookups(decoding_url(decoder.host()), rounds);
    const Timing php = time_lookups(decoding_url(settings.decode_host + "/test/slow"), rounds);
    remove_orders(mall.get());
    if (!own.complete || !php.complete) {
        std::fprintf(stderr, "order lookup: [INCOMPLETE RESULT]\n");
        return 1;
    }
    const RatioSpread own_ratio = floor_ratio(own);
    const RatioSpread php_ratio = floor_ratio(php);
    std::printf("order lookup: one decoding request %.3f s (median of %d)\n", median(own.one),
                rounds);
    std::printf(
        "order lookup: %d orders, whole lookup median %.3f s = %.1f x one request, %.2f x the "
        "floor of %d request times (min %.2f, max %.2f of %d rounds); at most %d requests at "
        "once\n",
        orders, median(own.lookup), median(own.lookup) / median(own.one), own_ratio.median,
        floor_requests, own_ratio.min, own_ratio.max, rounds, decoder.most_at_once());
    std::printf(
        "order lookup against the PHP built-in server: one request %.3f s, lookup %.3f s = %.1f "
        "x one request, %.2f x the floor (min %.2f, max %.2f)\n",
        median(php.one), median(php.lookup), median(php.lookup) / median(php.one), php_ratio.median,
        php_ratio.min, php_ratio.max);
    std::printf(
        "figure lookup_floor_ratio=%.3f\nfigure lookup_at_once=%d\n"
        "figure lookup_floor_ratio_php=%.3f\n",
        own_ratio.median, decoder.most_at_once(), php_ratio.median);
    return decoder.most_at_once() <= kConcurrentDecodings ? 0 : 1;
}
