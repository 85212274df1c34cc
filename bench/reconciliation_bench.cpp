// Times the reconciliation summary of a month of a busy shop against the
// database of the deployment settings (scripts/bench starts the services):
// the whole summary (its five grouped statements, their reading and the
// sums in cents) beside the same five statements sent and fetched alone,
// which is what the server needs for them. Each figure is the median of
// five runs.
//
//   reconciliation_bench [payments]      (default 1000000, over 30 days)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_databases.h"
#include "bench_timing.h"
#include "bills/bill_statements.h"
#include "bills/reconciliation.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "db/db_accounts.h"
#include "support/demo_data.h"
#include "support/test_database.h"
#include "timeentry/time_text.h"

namespace {

using Clock = BenchClock;

}  // namespace

int main(int argc, char** argv) {
    const int payments = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const DeploySettings settings = load_deploy_settings();
    DbConnectionOwner db = open_bench_db(open_payments_db, settings, "PaymentsDb");
    if (!db) {
        return 1;
    }

    // March 2026 at UTC+8.
    const DateTime month_start{2026, 3, 1, 0, 0, 0};
    const DateTime month_end{2026, 3, 31, 23, 59, 59};
    DemoShopOptions options;
    options.shopid = "benchmonth";
    options.user = "benchmonth";
    options.workid_prefix = "M";
    options.payments = payments;
    options.end_time = std::stoll(unix_seconds_text(month_end));
    options.span_seconds = 31 * 86400 - 1;
    options.with_mall = false;
    DemoShop made;
    auto start = Clock::now();
    if (!generate_demo_shop(db.get(), nullptr, options, made)) {
        std::fprintf(stderr, "the demo shop could not be written\n");
        return 1;
    }
    std::printf("generated %d payments and %d refunds in one month in %.1f s\n", made.payments,
                made.refunds, seconds_since(start));

    Session session;
    session.payments_db = lend(db.get());
    session.shopid = options.shopid;
    session.shopname = options.shopname;
    ReconciliationQuery query;
    query.start_seconds = unix_seconds_text(month_start);
    query.end_seconds = unix_seconds_text(month_end);
    query.start_text = "2026-03-01 00:00:00";
    query.end_text = "2026-03-31 23:59:59";
    query.staff_name = std::nullopt;

    const int runs = 5;
    std::vector<double> times;
    ReconciliationSummary summary;
    for (int run = 0; run < runs; ++run) {
        start = Clock::now();
        summary = run_reconciliation(session, query);
        times.push_back(seconds_since(start));
    }
    if (summary.failed) {
        std::fprintf(stderr, "the summary failed\n");
        return 1;
    }
    const double summary_s = median(times);
    std::printf(
        "summary: %lld successful payments, %zu channels, %zu cashiers, %zu bars, "
        "median %.3f s\n",
        static_cast<long long>(summary.takings.count), summary.channels.size(),
        summary.cashiers.size(), summary.buckets.size(), summary_s);
    std::printf("%s\n", bridge_line(summary).c_str());

    // The same statements sent and their results fetched, nothing read or
    // summed: the server's own work.
    const std::optional<std::string> all_staff;
    const std::vector<Statement> statements = {
        takings_by_channel_statement(query.start_seconds, query.end_seconds, options.shopid,
                                     all_staff),
        takings_by_cashier_statement(query.start_seconds, query.end_seconds, options.shopid,
                                     all_staff),
        refund_totals_statement(query.start_text, query.end_text, options.shopid),
        failed_count_statement(query.start_seconds, query.end_seconds, options.shopid, all_staff),
        takings_by_period_statement(query.start_seconds, query.end_seconds, options.shopid,
                                    all_staff, 86400),
    };
    times.clear();
    for (int run = 0; run < runs; ++run) {
        start = Clock::now();
        for (const Statement& statement : statements) {
            if (!db_execute(db.get(), statement)) {
                std::fprintf(stderr, "a grouped statement was refused\n");
                return 1;
            }
            db_free_result(db_store_result(db.get()));
        }
        times.push_back(seconds_since(start));
    }
    const double server_s = median(times);
    std::printf("the five grouped statements alone: median %.3f s\n", server_s);
    std::printf("ratio summary / server: %.2f\n", summary_s / server_s);
    std::printf("figure summary_ratio=%.3f\n", summary_s / server_s);
    return 0;
}
