// libxlsxwriter on its own: the cells of a large bill list, made ready in
// memory first, written in constant_memory mode as an .xlsx export writes
// them (texts as strings, the amount and fee columns as numbers with their
// two decimals shown, empty cells left out), with nothing in between: no list
// model, no conversion, no progress. The yardstick of xlsx_export_bench.
//
//   xlsx_library_bench [folder] [rows] [rounds]
//
// Prints each round's time and "figure xlsx_library_ms=" (the median).

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "bill_list_rows.h"

namespace {

// One cell as the library is handed it.
struct Cell {
    const char* text = nullptr;  // nullptr: a number (or an empty cell when empty)
    double number = 0;
    bool empty = false;
};

double write_once(const std::string& path, const std::vector<const char*>& header,
                  const std::vector<Cell>& cells, size_t rows, size_t columns) {
    const BenchClock::time_point start = BenchClock::now();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* two_decimals = workbook_add_format(book);
    format_set_num_format(two_decimals, "0.00");
    for (size_t c = 0; c < columns; ++c) {
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), header[c], nullptr);
    }
    for (size_t r = 0; r < rows; ++r) {
        const auto row_number = static_cast<lxw_row_t>(r + 1);
        for (size_t c = 0; c < columns; ++c) {
            const Cell& cell = cells[r * columns + c];
            const auto column_number = static_cast<lxw_col_t>(c);
            if (cell.empty) {
                continue;
            }
            if (cell.text) {
                worksheet_write_string(sheet, row_number, column_number, cell.text, nullptr);
            } else {
                worksheet_write_number(sheet, row_number, column_number, cell.number, two_decimals);
            }
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR) {
        std::fprintf(stderr, "the workbook could not be written\n");
        std::exit(1);
    }
    return seconds_since(start) * 1000;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int rows = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    if (rows < 0 || rounds < 1) {
        std::fprintf(stderr, "usage: xlsx_library_bench [folder] [rows] [rounds]\n");
        return 2;
    }
    // Every text kept once, NUL-terminated, before the clock starts.
    const std::vector<std::string> header = bill_list_header();
    std::vector<const char*> header_texts;
    for (const std::string& title : header) {
        header_texts.push_back(title.c_str());
    }
    const size_t columns = header.size();
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(rows) * columns);
    std::vector<Cell> cells(static_cast<size_t>(rows) * columns);
    for (int r = 0; r < rows; ++r) {
        const std::vector<std::string> row = bill_list_row(r);
        for (size_t c = 0; c < columns; ++c) {
            Cell& cell = cells[static_cast<size_t>(r) * columns + c];
            if (row[c].empty()) {
                cell.empty = true;
            } else if (bill_list_number_column(c)) {
                cell.number = std::strtod(row[c].c_str(), nullptr);
            } else {
                texts.push_back(row[c]);
            }
        }
    }
    // Pointers taken once the texts no longer move.
    size_t next_text = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i].empty && !bill_list_number_column(i % columns)) {
            cells[i].text = texts[next_text++].c_str();
        }
    }

    const std::string path = folder + "/bench_library.xlsx";
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        times.push_back(write_once(path, header_texts, cells, static_cast<size_t>(rows), columns));
        std::printf("libxlsxwriter alone, %d rows: %.1f ms\n", rows, times.back());
    }
    std::remove(path.c_str());
    std::printf("figure xlsx_library_ms=%.1f\n", median(times));
    return 0;
}
