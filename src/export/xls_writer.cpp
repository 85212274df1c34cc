/*
 * Encodes a table as a flat BIFF stream and writes it through a ReplacingFile. encode_table walks
 * the cells in row order, converting non-ASCII text to GBK through one cache per column, and hands
 * the growing buffer to a flush callback. save_table supplies a flush that writes to the file and
 * a progress wrapper that records a requested stop, while table_bytes runs the same encoder with
 * neither and keeps the whole stream in memory. fits_format must pass first, since row and column
 * numbers go out as 16-bit words.
 */
#include "export/xls_writer.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/converted_texts.h"
#include "core/replacing_file.h"
#include "core/text_encoding.h"
#include "export/table_cells.h"

namespace {

constexpr std::size_t kFlushSize = 256 * 1024;

constexpr std::array<char, 12> kBof = {0x09, 0x08, 0x08, 0x00, 0x00, 0x00,
                                       0x10, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr std::array<char, 4> kEof = {0x0A, 0x00, 0x00, 0x00};
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kBlank = 0x0201;
constexpr uint16_t kBlankFormat = 0x17;

// Rows may differ in length, so each is checked; one row wider than kMaxColumns rejects the whole
// table.
bool fits_format(const TableCells& table) {
    if (table.row_count() > XlsWriter::kMaxRows) {
        return false;
    }
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        if (table.cell_count(r) > XlsWriter::kMaxColumns) {
            return false;
        }
    }
    return true;
}

// The longest start of a GBK text that ends on a character boundary and
// holds at most limit bytes.
std::string_view gbk_prefix(std::string_view gbk, std::size_t limit) {
    if (gbk.size() <= limit) {
        return gbk;
    }
    std::size_t end = 0;
    // Bytes from 0x81 up start a two-byte character. With limit 5 and character sizes 1, 1, 2, 2,
    // end goes 0, 1, 2, 4 and stops, keeping 4 bytes.
    while (end < gbk.size()) {
        std::size_t length = static_cast<unsigned char>(gbk[end]) >= 0x81 ? 2 : 1;
        if (end + length > limit) {
            break;
        }
        end += length;
    }
    return gbk.substr(0, end);
}

char* put_word(char* out, uint16_t word) {
    out[0] = static_cast<char>(word & 0xFF);
    out[1] = static_cast<char>(word >> 8);
    return out + 2;
}

// Encodes the table into out, handing it to flush whenever it has grown past
// kFlushSize (never when flush is empty); false as soon as flush fails or
// progress asks to stop.
bool encode_table(const TableCells& table, std::string& out,
                  const std::function<bool(std::string&)>& flush, const ExportProgress& progress) {
    const std::size_t total = export_rows(table.row_count());
    out.append(kBof.data(), kBof.size());
    // Each column's texts converted once: a list repeats its channels, shop
    // and cashier names row after row.
    std::vector<ConvertedTexts> gbk_texts;
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        const std::size_t count = table.cell_count(r);
        while (gbk_texts.size() < count) {
            gbk_texts.emplace_back(to_gbk);
        }
        for (std::size_t c = 0; c < count; ++c) {
            std::string_view text = table.cell(r, c);
            char header[12];
            if (text.empty()) {
                char* p = put_word(header, kBlank);
                // A BLANK body is row, column and format, six bytes, so only 10 of the 12 header
                // bytes are used.
                p = put_word(p, 6);
                p = put_word(p, static_cast<uint16_t>(r));
                p = put_word(p, static_cast<uint16_t>(c));
                put_word(p, kBlankFormat);
                out.append(header, 10);
            } else {
                // ASCII bytes are the same in GBK, so only other texts go through the column's
                // cache.
                if (!is_ascii(text)) {
                    text = gbk_texts[c].of(text);
                }
                text = gbk_prefix(text, XlsWriter::kMaxCellBytes);
                auto length = static_cast<uint16_t>(text.size());
                char* p = put_word(header, kLabel);
                // The length word counts the row, column, format and text-length words (8 bytes)
                // plus the text; kMaxCellBytes keeps the sum at most 65535.
                p = put_word(p, static_cast<uint16_t>(length + 8));
                p = put_word(p, static_cast<uint16_t>(r));
                p = put_word(p, static_cast<uint16_t>(c));
                p = put_word(p, 0);
                put_word(p, length);
                out.append(header, 12);
                out.append(text);
            }
            if (flush && out.size() >= kFlushSize && !flush(out)) {
                return false;
            }
        }
        // Reports skip row 0 and stop short of total; save_table makes the closing report after a
        // successful last flush.
        if (progress && r > 0 && r % kExportProgressRows == 0 && r < total && !progress(r, total)) {
            return false;
        }
    }
    out.append(kEof.data(), kEof.size());
    return true;
}

}  // namespace

bool XlsWriter::save_table(const TextTable& table, const std::string& path,
                           const ExportProgress& progress) const {
    return save_table(TextTableCells(table), path, progress);
}

bool XlsWriter::save_table(const TableCells& table, const std::string& path,
                           const ExportProgress& progress) const {
    if (!fits_format(table)) {
        return false;
    }
    ReplacingFile file(path);
    if (!file.ok()) {
        return file.commit();
    }
    std::string buffer;
    // A flush happens once the buffer reaches kFlushSize after a cell, and one cell adds at most
    // 12 bytes plus kMaxCellBytes, so this reservation is never outgrown.
    buffer.reserve(kFlushSize + kMaxCellBytes + 12);
    auto flush = [&file](std::string& bytes) {
        bool written = file.write(bytes);
        bytes.clear();
        return written;
    };
    bool stopped = false;
    // Wrapping progress tells a requested stop apart from a failed write, though both make
    // encode_table return false.
    const ExportProgress watched = [&](std::size_t done, std::size_t total) {
        stopped = progress && !progress(done, total);
        return !stopped;
    };
    if (encode_table(table, buffer, flush, watched) && flush(buffer)) {
        const std::size_t total = export_rows(table.row_count());
        // The closing report; a stop asked for here still keeps the file from being committed.
        watched(total, total);
    }
    // Stopped on request: the temporary file goes, and nothing failed.
    return !stopped && file.commit();
}

std::optional<std::string> XlsWriter::table_bytes(const TextTable& table) {
    return table_bytes(TextTableCells(table));
}

std::optional<std::string> XlsWriter::table_bytes(const TableCells& table) {
    if (!fits_format(table)) {
        return std::nullopt;
    }
    std::string bytes;
    encode_table(table, bytes, {}, {});
    return bytes;
}
