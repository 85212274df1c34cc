#include "export/xlsx_writer.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <map>

#include "lists/list_sort_key.h"

namespace {

// A worksheet cell holds at most 32767 characters; longer texts are cut at
// a character boundary (counted in bytes, which is never fewer).
constexpr std::size_t kMaxCellBytes = 32767;

std::string_view cell_text(std::string_view text) {
    if (text.size() <= kMaxCellBytes) {
        return text;
    }
    std::size_t end = kMaxCellBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

int decimals_of(std::string_view text) {
    const std::size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

class Workbook {
public:
    explicit Workbook(const std::string& path) {
        lxw_workbook_options options{};
        // Rows go out one after the other, so the sheet need not stay in memory.
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        book_ = workbook_new_opt(path.c_str(), &options);
    }
    ~Workbook() {
        if (book_) {
            workbook_close(book_);
        }
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return book_; }
    bool close() {
        lxw_workbook* book = book_;
        book_ = nullptr;
        return book && workbook_close(book) == LXW_NO_ERROR;
    }

    // "0", "0.0", "0.00", ...: the decimals the text had.
    lxw_format* number_format(int decimals) {
        auto found = formats_.find(decimals);
        if (found != formats_.end()) {
            return found->second;
        }
        lxw_format* format = workbook_add_format(book_);
        const std::string pattern = decimals > 0 ? "0." + std::string(decimals, '0') : "0";
        format_set_num_format(format, pattern.c_str());
        formats_[decimals] = format;
        return format;
    }

private:
    lxw_workbook* book_ = nullptr;
    std::map<int, lxw_format*> formats_;
};

}  // namespace

bool XlsxWriter::save_table(const TextTable& table, const std::vector<CellKind>& kinds,
                            const std::string& path) const {
    return save_table(TextTableCells(table), kinds, path);
}

bool XlsxWriter::save_table(const TableCells& table, const std::vector<CellKind>& kinds,
                            const std::string& path) const {
    if (table.row_count() > kMaxRows) {
        return false;
    }
    const std::string temp_path = path + ".part" + std::to_string(getpid());
    bool written = false;
    {
        Workbook book(temp_path);
        lxw_worksheet* sheet = book.get() ? workbook_add_worksheet(book.get(), nullptr) : nullptr;
        written = sheet != nullptr;
        std::string bounded;
        for (std::size_t r = 0; written && r < table.row_count(); ++r) {
            const std::size_t count = table.cell_count(r);
            for (std::size_t c = 0; written && c < count && c < LXW_COL_MAX; ++c) {
                const std::string_view text = table.cell(r, c);
                if (text.empty()) {
                    continue;
                }
                const auto row_number = static_cast<lxw_row_t>(r);
                const auto column_number = static_cast<lxw_col_t>(c);
                const CellKind kind = c < kinds.size() ? kinds[c] : CellKind::text;
                double value = 0;
                lxw_error error;
                if (r > 0 && kind == CellKind::number && plain_decimal(text, value)) {
                    error = worksheet_write_number(sheet, row_number, column_number, value,
                                                   book.number_format(decimals_of(text)));
                } else {
                    // The library takes the text up to its terminating zero.
                    bounded.assign(cell_text(text));
                    error = worksheet_write_string(sheet, row_number, column_number,
                                                   bounded.c_str(), nullptr);
                }
                written = error == LXW_NO_ERROR;
            }
        }
        written = book.close() && written;
    }
    if (written && std::rename(temp_path.c_str(), path.c_str()) == 0) {
        return true;
    }
    std::remove(temp_path.c_str());
    return false;
}
