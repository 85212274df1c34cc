#include "export/csv_writer.h"

#include <array>
#include <cstring>

#include "core/replacing_file.h"
#include "lists/list_sort_key.h"

namespace {

// A file is encoded and written a piece at a time: its bytes are never all
// in memory at once, and each piece is written while it is still in cache.
constexpr size_t kChunkBytes = size_t{1} << 20;

// Bytes that make a field quoted.
constexpr std::array<bool, 256> kQuoted = [] {
    std::array<bool, 256> quoted{};
    for (unsigned char c : {',', '"', '\r', '\n'}) {
        quoted[c] = true;
    }
    return quoted;
}();

bool needs_quotes(std::string_view cell) {
    for (char c : cell) {
        if (kQuoted[static_cast<unsigned char>(c)]) {
            return true;
        }
    }
    return false;
}

// Encodes rows into a buffer that is handed on (to a file, or kept whole)
// whenever the next field might not fit.
template <class Full>
class CsvEncoder {
public:
    CsvEncoder(std::string& buffer, Full full) : buffer_(buffer), full_(full) {}

    // False once the buffer could not be handed on, or progress asked to
    // stop.
    bool encode(const TableCells& cells, const ExportProgress& progress = {}) {
        put("\xEF\xBB\xBF", 3);
        const size_t rows = cells.row_count();
        const size_t total = export_rows(rows);
        for (size_t r = 0; r < rows && ok_; ++r) {
            const size_t count = cells.cell_count(r);
            for (size_t c = 0; c < count && ok_; ++c) {
                if (c > 0) {
                    put(",", 1);
                }
                add_field(cells.cell(r, c));
            }
            put("\r\n", 2);
            if (progress && r > 0 && r % kExportProgressRows == 0 && r < total &&
                !progress(r, total)) {
                ok_ = false;
            }
        }
        return ok_;
    }

    size_t used() const { return used_; }

private:
    void add_field(std::string_view cell) {
        const bool formula = looks_like_formula(cell);
        if (!needs_quotes(cell)) {
            if (formula) {
                put("'", 1);
            }
            put(cell.data(), cell.size());
            return;
        }
        put("\"", 1);
        if (formula) {
            put("'", 1);
        }
        // Each quote is written twice: the span up to and with it, then it
        // again.
        while (!cell.empty()) {
            const void* quote = std::memchr(cell.data(), '"', cell.size());
            const size_t span =
                quote ? static_cast<const char*>(quote) - cell.data() + 1 : cell.size();
            put(cell.data(), span);
            if (quote) {
                put("\"", 1);
            }
            cell.remove_prefix(span);
        }
        put("\"", 1);
    }

    void put(const char* bytes, size_t length) {
        if (buffer_.size() - used_ < length) {
            make_room(length);
            if (!ok_) {
                return;
            }
        }
        std::memcpy(buffer_.data() + used_, bytes, length);
        used_ += length;
    }

    void make_room(size_t length) {
        ok_ = full_(std::string_view(buffer_.data(), used_), used_);
        if (ok_ && buffer_.size() - used_ < length) {
            buffer_.resize(std::max(buffer_.size() * 2, used_ + length));
        }
    }

    std::string& buffer_;
    Full full_;
    size_t used_ = 0;
    bool ok_ = true;
};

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
    // Kept whole: a full buffer just grows.
    std::string out(kChunkBytes, '\0');
    CsvEncoder encoder(out, [](std::string_view, size_t&) { return true; });
    encoder.encode(cells);
    out.resize(encoder.used());
    return out;
}

bool save_csv(const TextTable& table, const std::string& path, const ExportProgress& progress) {
    return save_csv(TextTableCells(table), path, progress);
}

bool save_csv(const TableCells& cells, const std::string& path, const ExportProgress& progress) {
    ReplacingFile file(path);
    if (!file.ok()) {
        return file.commit();
    }
    std::string buffer(kChunkBytes, '\0');
    auto write = [&file](std::string_view bytes, size_t& used) {
        used = 0;
        return file.write(bytes);
    };
    bool stopped = false;
    const ExportProgress watched = [&](size_t done, size_t total) {
        stopped = progress && !progress(done, total);
        return !stopped;
    };
    CsvEncoder encoder(buffer, write);
    if (encoder.encode(cells, watched)) {
        file.write(std::string_view(buffer.data(), encoder.used()));
        const size_t total = export_rows(cells.row_count());
        watched(total, total);
    }
    // Stopped on request: the temporary file goes, and nothing failed.
    return !stopped && file.commit();
}
