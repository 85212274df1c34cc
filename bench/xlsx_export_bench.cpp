// Times the .xlsx export of a large bill list as the clerk starts it: the
// list's own model (the rows handed over as a query hands them), export_list
// with the save dialog answered, the write behind the wait with its progress.
// Each round first runs xlsx_library_bench once (libxlsxwriter writing the
// same cells on its own), so that both share the machine's state of the
// moment; the figures are medians of the rounds. Also samples the resident
// memory while the export runs.
//
//   xlsx_export_bench <xlsx_library_bench> [folder] [rows] [rounds]
//
// Prints "figure xlsx_library_ratio=" (export / library, medians) and
// "figure xlsx_export_added_mb=" (the most resident memory any round's export
// added over what the program held before it).

#include <unistd.h>

#include <QApplication>
#include <QPrinter>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "bill_list_rows.h"
#include "bills/bill_columns.h"
#include "chrome/prompts.h"
#include "export/list_export_view.h"
#include "lists/text_table_model.h"

namespace {

// Answers the save dialog with the workbook's path and type; a message is a
// failure of the bench.
class BenchPrompts : public Prompts {
public:
    explicit BenchPrompts(QString path) : path_(std::move(path)) {}
    bool failed = false;

    void message(QWidget*, const QString& text, const QString&, QMessageBox::Icon) override {
        std::fprintf(stderr, "export said: %s\n", text.toUtf8().constData());
        failed = true;
    }
    // The one question a list too long for .xls asks: a workbook instead.
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return true; }
    QString ask_save_file(QWidget*, const QString&, const QString&, const QString&,
                          const QString&) override {
        return path_;
    }
    QString ask_save_file_as(QWidget*, const QString&, const QString&, const QString&,
                             const QString&, QString& chosen_filter) override {
        chosen_filter = QString::fromUtf8(kXlsxFilter);
        return path_;
    }
    std::unique_ptr<QPrinter> default_printer() override { return nullptr; }
    void print_preview(QWidget*, const QString&, const std::function<void(QPrinter&)>&) override {}

private:
    QString path_;
};

double resident_mb() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// The library's time for one round, as xlsx_library_bench prints it.
double library_round_ms(const std::string& program, const std::string& folder, int rows) {
    const std::string command = "'" + program + "' '" + folder + "' " + std::to_string(rows) + " 1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return -1;
    }
    double ms = -1;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::sscanf(line, "figure xlsx_library_ms=%lf", &ms);
    }
    return ::pclose(pipe) == 0 ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: xlsx_export_bench <xlsx_library_bench> [folder] [rows] "
                     "[rounds]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string library = argv[1];
    const std::string folder = argc > 2 ? argv[2] : ".";
    const int rows = argc > 3 ? std::atoi(argv[3]) : 1000000;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;

    // The list as a bill query leaves it.
    TextTableModel list(kPaymentListColumns);
    {
        auto store = std::make_shared<TextRows>(PaymentColumn::count);
        store->reserve(static_cast<size_t>(rows), static_cast<size_t>(rows) * 80);
        for (int i = 0; i < rows; ++i) {
            store->add_row(bill_list_row(i));
        }
        list.set_rows(std::move(store));
    }
    const std::string path = folder + "/bench_export.xlsx";
    BenchPrompts prompts(QString::fromStdString(path));
    set_prompts(&prompts);
    QWidget owner;

    std::vector<double> library_times;
    std::vector<double> export_times;
    double most_added_mb = 0;
    for (int round = 0; round < rounds; ++round) {
        const double library_ms = library_round_ms(library, folder, rows);
        if (library_ms < 0) {
            std::fprintf(stderr, "xlsx_library_bench did not run\n");
            return 1;
        }
        library_times.push_back(library_ms);

        const double before_mb = resident_mb();
        std::atomic<bool> running{true};
        double peak_mb = before_mb;
        std::thread sampler([&] {
            while (running) {
                peak_mb = std::max(peak_mb, resident_mb());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        const BenchClock::time_point start = BenchClock::now();
        const ExportOutcome outcome = export_list(&owner, list, QStringLiteral("bench"));
        export_times.push_back(seconds_since(start) * 1000);
        running = false;
        sampler.join();
        if (outcome != ExportOutcome::Written || prompts.failed) {
            std::fprintf(stderr, "the export was not written\n");
            return 1;
        }
        most_added_mb = std::max(most_added_mb, peak_mb - before_mb);
        std::printf(
            ".xlsx of %d rows: libxlsxwriter alone %.1f ms, export from the list %.1f ms "
            "(%.3f), resident +%.1f MB\n",
            rows, library_ms, export_times.back(), export_times.back() / library_ms,
            peak_mb - before_mb);
        std::remove(path.c_str());
    }
    set_prompts(nullptr);
    const double library_ms = median(library_times);
    const double export_ms = median(export_times);
    std::printf("medians of %d rounds: libxlsxwriter alone %.1f ms, export %.1f ms\n", rounds,
                library_ms, export_ms);
    std::printf("figure xlsx_library_ms=%.1f\nfigure xlsx_export_ms=%.1f\n", library_ms, export_ms);
    std::printf("figure xlsx_library_ratio=%.3f\nfigure xlsx_export_added_mb=%.1f\n",
                export_ms / library_ms, most_added_mb);
    std::printf("figure xlsx_rows=%d\n", rows);
    return 0;
}
