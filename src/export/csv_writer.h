#pragma once

#include <string>
#include <string_view>

#include "export/export_progress.h"
#include "export/table_cells.h"
#include "export/xls_writer.h"

// A list as a CSV file spreadsheet programs open without asking for the
// encoding: UTF-8 with a byte-order mark, fields separated by commas, lines
// ended by CR LF, a field quoted (its quotes doubled) when it holds a comma,
// a quote or a line break (RFC 4180). A text that starts with =, +, - or @
// would be taken for a formula when opened, so it gets a leading
// apostrophe; a plain number such as -3.50 stays as it is.
std::string csv_bytes(const TextTable& table);
std::string csv_bytes(const TableCells& cells);

// Replaces the file at path with csv_bytes of the table; false, and an
// existing file left as it was, when it cannot be written completely or
// progress asked to stop.
bool save_csv(const TextTable& table, const std::string& path, const ExportProgress& progress = {});
bool save_csv(const TableCells& cells, const std::string& path,
              const ExportProgress& progress = {});

// Whether a spreadsheet would take the cell for a formula: it starts with
// =, +, - or @ and is not a plain decimal number.
bool looks_like_formula(std::string_view cell);
