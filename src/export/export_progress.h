#pragma once

#include <cstddef>
#include <functional>

// Told now and then while a list is written: (rows written, rows in all),
// the header row counted in neither; at the latest once more, (all, all),
// before the file is put in place. Runs on the writing thread. Answering
// false stops the write: no file is left behind and an existing one stays
// as it was.
using ExportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Rows between two reports: often enough for a progress line and a prompt
// cancel, rarely enough to cost nothing.
inline constexpr std::size_t kExportProgressRows = 1024;

// Rows of a table (header row first) the reports count.
inline std::size_t export_rows(std::size_t table_rows) {
    return table_rows == 0 ? 0 : table_rows - 1;
}
