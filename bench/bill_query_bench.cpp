// Times the bill query of a large shop against the database of the
// deployment settings (scripts/bench starts the services): one shop with
// 100 000 successful Alipay payments in one day, made by the demo
// generator; the Alipay query for all staff (listing, fee pass, total) and
// the listing alone beside the mariadb command-line client fetching the same
// rows and sending the same fee update to the same server; then the export
// of the listed rows to .xls beside preparing and writing the same bytes.
//
//   bill_query_bench [payments]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "bench_client.h"
#include "bench_databases.h"
#include "bench_timing.h"
#include "bills/bill_query.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "core/text_encoding.h"
#include "db/db_accounts.h"
#include "export/xls_writer.h"
#include "support/demo_data.h"
#include "support/test_database.h"
#include "timeentry/time_text.h"

namespace {

using Clock = BenchClock;

}  // namespace

int main(int argc, char** argv) {
    const int payments = argc > 1 ? std::atoi(argv[1]) : 100000;
    const DeploySettings settings = load_deploy_settings();
    DbConnectionOwner db = open_bench_db(open_payments_db, settings, "PaymentsDb");
    if (!db) {
        return 1;
    }

    // One day: 2026-03-07 at UTC+8, so the range of the query is known.
    const DateTime day_start{2026, 3, 7, 0, 0, 0};
    const DateTime day_end{2026, 3, 7, 23, 59, 59};
    DemoShopOptions options;
    options.shopid = "bench100k";
    options.user = "bench";
    options.workid_prefix = "B";
    options.payments = payments;
    options.end_time = std::stoll(unix_seconds_text(day_end));
    options.span_seconds = 86399;
    options.with_mall = false;
    // Every payment a successful Alipay one: the query lists them all.
    options.channels = {"支付宝"};
    options.paid_percent = 100;
    DemoShop made;
    auto start = Clock::now();
    if (!generate_demo_shop(db.get(), nullptr, options, made)) {
        std::fprintf(stderr, "the demo shop could not be written\n");
        return 1;
    }
    std::printf("generated %d payments in one day in %.1f s\n", made.payments,
                seconds_since(start));

    Session session;
    session.payments_db = lend(db.get());
    session.shopid = options.shopid;
    session.shopname = options.shopname;
    session.fee_rate_zhifubao = 0.006f;
    BillQuery query;
    query.page = BillPage::paid;
    query.start_seconds = unix_seconds_text(day_start);
    query.end_seconds = unix_seconds_text(day_end);
    query.channel = Channel::alipay;
    query.staff_name = std::nullopt;

    // The same rows without a fee pass: the listing alone.
    BillQuery listing_only = query;
    listing_only.channel = Channel::all_types;

    const BenchClient client(settings, kPaymentsDbUser, settings.payments_db_password,
                             kPaymentsDbName);
    const std::string select_file = "/tmp/xinghe-bench-select.sql";
    const std::string update_file = "/tmp/xinghe-bench-update.sql";
    write_statement_file(select_file,
                         {paid_payments_statement(query.start_seconds, query.end_seconds,
                                                  options.shopid, Channel::alipay, {})});
    write_statement_file(update_file, {listed_fee_update_statement(
                                          Channel::alipay, fee_rate_text(0.006f),
                                          query.start_seconds, query.end_seconds, options.shopid)});

    // Untimed, once each: the first fee pass writes the fees, and the server
    // settles after the rows were written. Then rounds of the four, the
    // listing and the client's fetch of the same rows side by side, in turn
    // first, so that whatever else the machine does falls on both alike; the
    // ratio of each round is taken, and the median of the rounds reported
    // with their spread.
    BillQueryResult result = run_bill_query(session, query);
    const size_t listed = run_bill_query(session, listing_only).rows.size();
    const long client_rows = client.number(select_file, " | tail -n +2 | wc -l");
    const long update_rows = client.number(update_file, " -vvv | sed -n 's/^Rows matched: //p'");
    if (client_rows != static_cast<long>(listed) || update_rows != static_cast<long>(listed) ||
        result.rows.size() != listed) {
        std::fprintf(stderr,
                     "the mariadb client fetched %ld rows and its update matched %ld, the query "
                     "listed %zu and the listing %zu\n",
                     client_rows, update_rows, result.rows.size(), listed);
        return 1;
    }
    const int runs = 5;
    std::vector<double> query_times;
    std::vector<double> listing_times;
    std::vector<double> client_times;
    std::vector<double> update_times;
    auto time_listing = [&] {
        // The rows of each run freed outside its time.
        result = BillQueryResult();
        start = Clock::now();
        result = run_bill_query(session, listing_only);
        listing_times.push_back(seconds_since(start));
        result = BillQueryResult();
    };
    for (int run = 0; run < runs; ++run) {
        result = BillQueryResult();
        start = Clock::now();
        result = run_bill_query(session, query);
        query_times.push_back(seconds_since(start));
        if (run % 2 == 0) {
            time_listing();
            client_times.push_back(client.run(select_file));
        } else {
            client_times.push_back(client.run(select_file));
            time_listing();
        }
        update_times.push_back(client.run(update_file));
    }
    std::remove(select_file.c_str());
    std::remove(update_file.c_str());
    if (*std::min_element(client_times.begin(), client_times.end()) < 0 ||
        *std::min_element(update_times.begin(), update_times.end()) < 0) {
        std::fprintf(stderr, "the mariadb client failed\n");
        return 1;
    }
    const double query_s = median(query_times);
    const double listing_s = median(listing_times);
    const double client_s = median(client_times);
    const double update_s = median(update_times);
    const RatioSpread listing_ratio = ratio_spread(listing_times, client_times);
    result = run_bill_query(session, query);
    std::printf(
        "bill query, Alipay, all staff (listing, fee pass, fill, total): %zu rows, "
        "total %s, median %.3f s\n",
        result.rows.size(), result.total.c_str(), query_s);
    std::printf(
        "bill query, all types (listing, fill, total; no fee pass): %zu rows, median %.3f s\n",
        listed, listing_s);
    std::printf("mariadb client fetching the same rows: median %.3f s\n", client_s);
    std::printf("mariadb client sending the same fee update: median %.3f s\n", update_s);
    std::printf("ratio listing / client: median %.2f of %d rounds (min %.2f, max %.2f)\n",
                listing_ratio.median, runs, listing_ratio.min, listing_ratio.max);
    std::printf("ratio query with fee pass / (listing + client's update): %.2f\n",
                query_s / (listing_s + update_s));
    std::printf(
        "figure listing_ratio=%.3f\nfigure listing_ratio_min=%.3f\n"
        "figure listing_ratio_max=%.3f\nfigure fee_ratio=%.3f\n",
        listing_ratio.median, listing_ratio.min, listing_ratio.max,
        query_s / (listing_s + update_s));

    // The export of what was listed, header row first. A sheet numbers at
    // most 65536 rows: a longer list is refused and its first rows timed.
    TextTable table;
    table.push_back({"门店编号", "支付类型", "商户订单号", "金额", "支付时间", "操作人", "手续费",
                     "手续费承担", "门店名称", "操作人ID"});
    table.insert(table.end(), result.rows.begin(), result.rows.end());
    result = BillQueryResult();
    start = Clock::now();
    const bool refused = !XlsWriter().save_table(table, "/tmp/xinghe-bench.xls");
    std::printf("export of %zu rows: %s in %.3f s\n", table.size() - 1,
                refused ? "refused (more rows than a sheet numbers)" : "written",
                seconds_since(start));
    if (table.size() > XlsWriter::kMaxRows) {
        table.resize(XlsWriter::kMaxRows);
    }
    start = Clock::now();
    XlsWriter().save_table(table, "/tmp/xinghe-bench.xls");
    const double writer_s = seconds_since(start);
    start = Clock::now();
    const std::string bytes = XlsWriter::table_bytes(table).value_or("");
    FILE* file = std::fopen("/tmp/xinghe-bench-once.xls", "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const double once_s = seconds_since(start);
    std::printf(
        "export of %zu rows to .xls: XlsWriter %.3f s, same bytes with one buffered "
        "write %.3f s\n",
        table.size() - 1, writer_s, once_s);
    std::remove("/tmp/xinghe-bench.xls");
    std::remove("/tmp/xinghe-bench-once.xls");
    return 0;
}
