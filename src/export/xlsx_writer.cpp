#include "export/xlsx_writer.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>

#include "core/replacing_file.h"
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
    ~Workbook() { abandon(); }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return book_; }
    lxw_worksheet* add_sheet() {
        sheet_ = book_ ? workbook_add_worksheet(book_, nullptr) : nullptr;
        return sheet_;
    }
    // Packs the workbook into its file.
    bool close() {
        lxw_workbook* book = book_;
        book_ = nullptr;
        return book && workbook_close(book) == LXW_NO_ERROR;
    }
    // Lets the workbook go without packing what was written (which takes
    // as long as writing it): the file is never made. The library keeps the
    // rows of a constant-memory sheet in a temporary file of its own that
    // only packing closes.
    void abandon() {
        if (!book_) {
            return;
        }
        if (sheet_ && sheet_->optimize_tmpfile) {
            std::fclose(sheet_->optimize_tmpfile);
            sheet_->optimize_tmpfile = nullptr;
            sheet_->file = nullptr;
        }
        lxw_workbook_free(book_);
        book_ = nullptr;
    }

    // "0", "0.0", "0.00", ...: the decimals the text had.
    lxw_format* number_format(int decimals) {
        if (decimals < static_cast<int>(formats_.size()) && formats_[decimals]) {
            return formats_[decimals];
        }
        lxw_format* format = workbook_add_format(book_);
        const std::string pattern = decimals > 0 ? "0." + std::string(decimals, '0') : "0";
        format_set_num_format(format, pattern.c_str());
        if (decimals >= static_cast<int>(formats_.size())) {
            formats_.resize(decimals + 1);
        }
        formats_[decimals] = format;
        return format;
    }

private:
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    // By decimals.
    std::vector<lxw_format*> formats_;
};

}  // namespace

bool XlsxWriter::save_table(const TextTable& table, const std::vector<CellKind>& kinds,
                            const std::string& path, const ExportProgress& progress) const {
    return save_table(TextTableCells(table), kinds, path, progress);
}

bool XlsxWriter::save_table(const TableCells& table, const std::vector<CellKind>& kinds,
                            const std::string& path, const ExportProgress& progress) const {
    if (table.row_count() > kMaxRows) {
        return false;
    }
    // The library writes the file by its name: the temporary one beside the
    // target, which replaces the target only once it is complete.
    ReplacingFile file(path);
    if (!file.ok()) {
        return file.commit();
    }
    const std::size_t total = export_rows(table.row_count());
    Workbook book(file.temp_path());
    lxw_worksheet* sheet = book.add_sheet();
    bool written = sheet != nullptr;
    std::string bounded;
    for (std::size_t r = 0; written && r < table.row_count(); ++r) {
        const std::size_t count = std::min<std::size_t>(table.cell_count(r), LXW_COL_MAX);
        const auto row_number = static_cast<lxw_row_t>(r);
        for (std::size_t c = 0; written && c < count; ++c) {
            const std::string_view text = table.cell(r, c);
            if (text.empty()) {
                continue;
            }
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
                error = worksheet_write_string(sheet, row_number, column_number, bounded.c_str(),
                                               nullptr);
            }
            written = error == LXW_NO_ERROR;
        }
        if (progress && r > 0 && r % kExportProgressRows == 0 && r < total && !progress(r, total)) {
            // Stopped on request: nothing is packed, and nothing failed.
            return false;
        }
    }
    // Every row is in; packing them takes a while of its own, and a stop
    // asked for meanwhile is honoured once it is done.
    if (written && progress && !progress(total, total)) {
        return false;
    }
    // A temporary file the library could not complete is never put in place
    // (it is removed with file).
    if (!written || !book.close()) {
        return false;
    }
    if (progress && !progress(total, total)) {
        return false;
    }
    return file.commit();
}
