// Runs the bill page's own query path offscreen, as a clerk's click does,
// against the bench shop that bill_query_bench wrote (scripts/bench runs it
// first): the listing of every payment of the day (no fee pass) from the
// click on "查询" to the painted list. Prints the median time of the runs,
// the longest the window thread went without its 5 ms timer (the wait
// dialog must keep painting), and the memory of the whole program: resident
// before the query with the list empty, after the list shows its rows, the
// peak until then, and the peak over all runs (each later run reads its rows
// while the list still shows the last run's).
//
//   bill_page_bench [shopid] [runs]

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_databases.h"
#include "bills/bills_page.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "db/db_accounts.h"
#include "lists/report_view.h"

namespace {

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM").
double status_mb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::atof(line.c_str() + key.size() + 1) / 1024.0;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string shopid = argc > 1 ? argv[1] : "bench100k";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    DbConnectionOwner db = open_bench_db(open_payments_db, load_deploy_settings(), "PaymentsDb");
    if (!db) {
        return 1;
    }
    session().payments_db = std::shared_ptr<DbConnection>(db.release(), DbConnectionCloser());
    session().shopid = shopid;
    session().shopname = "星河演示门店";

    BillsPage page;
    page.resize(940, 430);
    page.show();
    QApplication::processEvents();
    // The day bill_query_bench fills.
    page.start_box()->setText(QStringLiteral("2026-03-07 00:00:00"));
    page.end_box()->setText(QStringLiteral("2026-03-07 23:59:59"));
    page.findChild<QRadioButton*>(QStringLiteral("单选框3"))->setChecked(true);
    auto* query = page.findChild<QPushButton*>(QStringLiteral("按钮19"));
    ReportView* list = page.paid_list();
    QApplication::processEvents();
    const double empty_mb = status_mb("VmRSS");

    // The window thread's heartbeat: the longest pause between two ticks is
    // the longest time it was held.
    QElapsedTimer beat;
    qint64 last_tick = 0;
    qint64 longest_gap = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = beat.elapsed();
        longest_gap = std::max(longest_gap, now - last_tick);
        last_tick = now;
    });

    std::vector<double> times;
    double shown_mb = 0;
    double first_peak_mb = 0;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        beat.start();
        last_tick = 0;
        ticker.start();
        timer.start();
        query->click();
        list->repaint();
        QApplication::processEvents();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        // One more beat, so that a hold at the very end counts too.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 20) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ticker.stop();
        rows = list->rows()->row_count();
        if (run == 0) {
            shown_mb = status_mb("VmRSS");
            first_peak_mb = status_mb("VmHWM");
        }
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "bill page listing (click to painted list, real page offscreen): %d rows, median "
        "%.3f s of %d runs\n",
        rows, times[times.size() / 2], runs);
    std::printf("window thread longest hold while listing: %lld ms\n",
                static_cast<long long>(longest_gap));
    // The peak on the way from the empty list to the rows shown; a query
    // over a list that already shows as many rows holds both lists for a
    // while (the shown one stays should the new one fail or be cancelled).
    std::printf(
        "resident: %.1f MB with the list empty, %.1f MB showing %d rows (+%.1f MB), "
        "peak %.1f MB up to the first list shown, %.1f MB over all %d runs\n",
        empty_mb, shown_mb, rows, shown_mb - empty_mb, first_peak_mb, status_mb("VmHWM"), runs);
    std::printf(
        "figure page_rows=%d\nfigure page_listing_s=%.3f\nfigure longest_hold_ms=%lld\n"
        "figure added_mb=%.1f\nfigure peak_mb=%.1f\nfigure requery_peak_mb=%.1f\n",
        rows, times[times.size() / 2], static_cast<long long>(longest_gap), shown_mb - empty_mb,
        first_peak_mb, status_mb("VmHWM"));
    return 0;
}
