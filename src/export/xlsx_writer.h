#pragma once

#include <string>
#include <vector>

#include "export/export_progress.h"
#include "export/table_cells.h"
#include "export/xls_writer.h"
#include "lists/list_column.h"

// A list as an Excel workbook (.xlsx) of one worksheet. The cells of number
// columns that hold a plain decimal become numbers (with as many decimals
// shown as the text had); every other cell is text, so order numbers, ids
// and codes keep every digit (a 19-digit order number never becomes
// 1.2E+18) and a text starting with = cannot run as a formula: text cells
// are never formulas. Row 0 is the header row.
class XlsxWriter {
public:
    // Rows of a worksheet, the header row included.
    static constexpr std::size_t kMaxRows = 1048576;

    // kinds gives the kind of each column (missing ones are text). Replaces
    // the file at path; false, and an existing file left as it was with no
    // partial file beside it, when the table does not fit a worksheet, the
    // file cannot be written, or progress asked to stop.
    bool save_table(const TextTable& table, const std::vector<CellKind>& kinds,
                    const std::string& path, const ExportProgress& progress = {}) const;
    bool save_table(const TableCells& cells, const std::vector<CellKind>& kinds,
                    const std::string& path, const ExportProgress& progress = {}) const;
};
