#include "export/csv_writer.h"

#include "chrome/list_sort_key.h"
#include "core/replacing_file.h"

namespace {

void add_field(std::string& out, std::string_view cell) {
    const bool formula = looks_like_formula(cell);
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        if (formula) {
            out += '\'';
        }
        out += cell;
        return;
    }
    out += '"';
    if (formula) {
        out += '\'';
    }
    for (char c : cell) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

}  // namespace

bool looks_like_formula(std::string_view cell) {
    if (cell.empty()) {
        return false;
    }
    const char first = cell.front();
    if (first != '=' && first != '+' && first != '-' && first != '@') {
        return false;
    }
    double value = 0;
    return !plain_decimal(cell, value);
}

std::string csv_bytes(const TextTable& table) {
    return csv_bytes(TextTableCells(table));
}

std::string csv_bytes(const TableCells& cells) {
    std::string out = "\xEF\xBB\xBF";
    const size_t rows = cells.row_count();
    size_t header_end = 0;
    for (size_t r = 0; r < rows; ++r) {
        const size_t count = cells.cell_count(r);
        if (r == 1) {
            header_end = out.size();
        } else if (r == 2 && rows > 3) {
            // Rows of one list are about as long as the first: one buffer for
            // all of them, not copied again as it grows.
            out.reserve(out.size() + (out.size() - header_end) * (rows - 2) * 9 / 8);
        }
        for (size_t c = 0; c < count; ++c) {
            if (c > 0) {
                out += ',';
            }
            add_field(out, cells.cell(r, c));
        }
        out += "\r\n";
    }
    return out;
}

bool save_csv(const TextTable& table, const std::string& path) {
    return save_csv(TextTableCells(table), path);
}

bool save_csv(const TableCells& cells, const std::string& path) {
    return replace_file_contents(path, csv_bytes(cells));
}
