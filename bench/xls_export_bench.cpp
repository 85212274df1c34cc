// Times the export of a large bill list: the .csv of the list as its model
// holds it (one TextRows store, read where it lies) against writing the same
// bytes with one call, and XlsWriter::save_table against the same bytes
// prepared in memory and written with one call. The .xlsx export has a bench
// of its own (xlsx_export_bench).
//
//   xls_export_bench [folder] [rows]

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_timing.h"
#include "bill_list_rows.h"
#include "export/csv_writer.h"
#include "export/xls_writer.h"
#include "lists/text_rows.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TextTable payment_table(int rows) {
    TextTable table;
    table.reserve(static_cast<size_t>(rows) + 1);
    table.push_back(bill_list_header());
    for (int i = 0; i < rows; ++i) {
        table.push_back(bill_list_row(i));
    }
    return table;
}

// The list as its model holds it, with its header row first.
class RowsCells final : public TableCells {
public:
    RowsCells(const TextTable& table) : header_(table.front()), rows_(10) {
        rows_.reserve(table.size(), 0);
        for (size_t r = 1; r < table.size(); ++r) {
            rows_.add_row(table[r]);
        }
    }
    size_t row_count() const override { return rows_.size() + 1; }
    size_t cell_count(size_t) const override { return header_.size(); }
    std::string_view cell(size_t row, size_t column) const override {
        return row == 0 ? std::string_view(header_[column])
                        : rows_.cell(row - 1, static_cast<int>(column));
    }

private:
    std::vector<std::string> header_;
    TextRows rows_;
};

bool write_once(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
              ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : ".";
    int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    if (rows < 0) {
        std::fprintf(stderr, "usage: xls_export_bench [folder] [rows]\n");
        return 2;
    }
    std::string writer_path = folder + "/bench_writer.xls";
    std::string once_path = folder + "/bench_once.xls";
    TextTable table = payment_table(rows);
    std::printf("table: header + %d rows x 10 columns\n", rows);

    // .csv takes the whole list, read from the list's own store, beside its
    // bytes written with one call.
    {
        const RowsCells cells(table);
        const std::string csv_path = folder + "/bench_writer.csv";
        const std::string csv_once_path = folder + "/bench_once.csv";
        auto csv_start = Clock::now();
        const bool csv_saved = save_csv(cells, csv_path);
        const double csv_ms = milliseconds_since(csv_start);
        csv_start = Clock::now();
        const std::string csv = csv_bytes(cells);
        const double csv_encode_ms = milliseconds_since(csv_start);
        csv_start = Clock::now();
        const bool csv_once = write_once(csv_once_path, csv);
        const double csv_once_ms = milliseconds_since(csv_start);
        if (!csv_saved || !csv_once || read_all(csv_path) != csv || csv != csv_bytes(table)) {
            std::fprintf(stderr, "the .csv files differ or could not be written\n");
            return 1;
        }
        std::printf(
            ".csv of %d rows (%zu bytes) from the list's store: save_csv %.1f ms; the same "
            "bytes encoded %.1f ms, written with one call %.1f ms\n",
            rows, csv.size(), csv_ms, csv_encode_ms, csv_once_ms);
        std::printf("figure csv_ratio=%.3f\nfigure csv_rows=%d\n", csv_ms / csv_once_ms, rows);
        std::remove(csv_path.c_str());
        std::remove(csv_once_path.c_str());
    }

    // Row numbers are 16-bit words: a longer list is refused, without
    // writing, and the largest list a sheet can number is timed instead.
    if (table.size() > XlsWriter::kMaxRows) {
        auto start = Clock::now();
        bool saved = XlsWriter().save_table(table, writer_path);
        std::printf("save_table: %s in %.3f ms\n", saved ? "WRITTEN" : "refused",
                    milliseconds_since(start));
        table.resize(XlsWriter::kMaxRows);
        std::printf("table cut to the largest writable: header + %zu rows\n", table.size() - 1);
    }
    size_t cells = table.size() * 10;
    // Read from the list's own store, as the export of a list does.
    const RowsCells list(table);

    // Five rounds, each figure the median of its five.
    std::vector<double> writer_times;
    std::vector<double> encode_times;
    std::vector<double> once_times;
    size_t progress_calls = 0;
    std::optional<std::string> bytes;
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        progress_calls = 0;
        const bool saved = XlsWriter().save_table(list, writer_path, [&](size_t, size_t) {
            ++progress_calls;
            return true;
        });
        writer_times.push_back(milliseconds_since(start));
        start = Clock::now();
        bytes = XlsWriter::table_bytes(list);
        encode_times.push_back(milliseconds_since(start));
        start = Clock::now();
        const bool once = bytes && write_once(once_path, *bytes);
        once_times.push_back(milliseconds_since(start));
        if (!saved || !once || read_all(writer_path) != *bytes ||
            *bytes != XlsWriter::table_bytes(table)) {
            std::fprintf(stderr, "the two files differ or could not be written\n");
            return 1;
        }
    }
    const double writer_ms = median(writer_times);
    const double encode_ms = median(encode_times);
    const double once_ms = median(once_times);
    std::printf("file: %zu bytes, %zu cells\n", bytes->size(), cells);
    std::printf(
        "XlsWriter::save_table (buffered writes, fsync, rename): %.1f ms "
        "(%.1f ms per million cells), %zu progress calls\n",
        writer_ms, writer_ms * 1e6 / static_cast<double>(cells), progress_calls);
    std::printf("same bytes: encoded in memory %.1f ms, then one write + fsync %.1f ms\n",
                encode_ms, once_ms);
    // Against its bytes made in memory and written with one write; and
    // against the write alone, which leaves out the encoding every way of
    // writing the file has to do.
    std::printf("figure xls_ratio=%.3f\nfigure xls_write_only_ratio=%.3f\n",
                writer_ms / (encode_ms + once_ms), writer_ms / once_ms);
    std::remove(writer_path.c_str());
    std::remove(once_path.c_str());
    return 0;
}
