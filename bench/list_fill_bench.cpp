// Times how long the window thread is held when a bill list receives
// 100 000 rows: the rows appended to the list's model (and put in time
// order there), then the list painted once (offscreen); the rows handed
// over as one store in the order the worker gave them; then the rows
// sorted by amount by a click on the column title (target: under 300 ms).
//
//   list_fill_bench [rows]

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

#include "bills/bill_columns.h"
#include "lists/list_order.h"
#include "lists/report_view.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;

    std::vector<std::vector<std::string>> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        rows.push_back({"10086", "支付宝", "P10086T1772812800N" + std::to_string(i),
                        std::to_string((i * 7919) % 100000) + ".45", "2026-3-07 09:05:00", "张三",
                        "0.47", "商户承担", "星河演示门店", "D0001"});
    }
    ReportView list(kPaymentListColumns);
    list.resize(911, 266);
    list.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    list.rows()->clear_rows();
    list.rows()->append_rows(rows);
    const qint64 filled = timer.elapsed();
    list.repaint();
    QApplication::processEvents();
    const qint64 painted = timer.elapsed();
    std::printf("list of %d rows: filled in %lld ms, filled and painted in %lld ms\n", count,
                static_cast<long long>(filled), static_cast<long long>(painted));

    // A query's rows come as one store, handed over whole.
    auto store = std::make_shared<TextRows>(PaymentColumn::count);
    for (const auto& row : rows) {
        store->add_row(row);
    }
    rows.clear();
    rows.shrink_to_fit();
    // The bill page's worker puts the rows in the list's order (by time,
    // then order number) before it hands them over.
    timer.restart();
    std::vector<uint32_t> order = default_row_order(*store, kPaymentListColumns);
    std::printf("list of %d rows: put in time order (on the worker) in %lld ms\n", count,
                static_cast<long long>(timer.elapsed()));
    timer.restart();
    list.rows()->set_rows(std::move(store), std::move(order));
    const qint64 handed = timer.elapsed();
    list.repaint();
    QApplication::processEvents();
    std::printf(
        "list of %d rows: store handed over in %lld ms, handed over and painted in %lld "
        "ms\n",
        count, static_cast<long long>(handed), static_cast<long long>(timer.elapsed()));

    timer.restart();
    list.scrollToBottom();
    list.repaint();
    QApplication::processEvents();
    std::printf("scrolled to the last row and painted in %lld ms\n",
                static_cast<long long>(timer.elapsed()));

    timer.restart();
    list.sortByColumn(PaymentColumn::amount, Qt::AscendingOrder);
    list.repaint();
    QApplication::processEvents();
    const long long sort_ms = timer.elapsed();
    std::printf("sorted by amount and painted in %lld ms\n", sort_ms);
    std::printf("figure sort_ms=%lld\n", sort_ms);
    return 0;
}
