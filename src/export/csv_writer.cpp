#include "export/csv_writer.h"

#include "chrome/list_sort_key.h"
#include "core/replacing_file.h"

namespace {

void add_field(std::string& out, const std::string& cell) {
    const std::string text = looks_like_formula(cell) ? "'" + cell : cell;
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

}  // namespace

bool looks_like_formula(const std::string& cell) {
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
    std::string out = "\xEF\xBB\xBF";
    for (const auto& row : table) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) {
                out += ',';
            }
            add_field(out, row[c]);
        }
        out += "\r\n";
    }
    return out;
}

bool save_csv(const TextTable& table, const std::string& path) {
    return replace_file_contents(path, csv_bytes(table));
}
