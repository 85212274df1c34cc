// Any table (rows by line breaks, cells by tabs) into the .xls writer: it
// never crashes, and what it writes starts with BOF and ends with EOF.
#include <cstddef>
#include <cstdint>
#include <string>

#include "export/xls_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TextTable table(1);
    std::string cell;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n' || c == '\t') {
            table.back().push_back(cell);
            cell.clear();
            if (c == '\n') {
                table.emplace_back();
            }
        } else {
            cell += c;
        }
    }
    table.back().push_back(cell);
    const std::optional<std::string> bytes = XlsWriter::table_bytes(table);
    if (bytes && (bytes->size() < 8 || (*bytes)[0] != '\x09' ||
                  bytes->substr(bytes->size() - 4) != std::string("\x0a\x00\x00\x00", 4))) {
        __builtin_trap();
    }
    return 0;
}
