#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "export/xls_writer.h"
#include "lists/list_column.h"

class QWidget;
class TextTableModel;

enum class ExportOutcome { Cancelled, Written, Failed, TooLarge };

// The save dialog's entries beside "Excel表格(*.xls)".
inline constexpr const char* kXlsxFilter = "Excel 工作簿(*.xlsx)";
inline constexpr const char* kCsvFilter = "CSV (*.csv)";

// Saves a list as a spreadsheet file: its column titles as the first row,
// then its rows as shown. Asks for the file with the save dialog, which
// offers .xls, .xlsx and .csv, opens in the folder of the last export and
// suggests name (what and when, without extension; see export_name) with the
// extension of the type offered first. The file is written off the window
// thread behind a wait that shows the rows done and offers 取消; a cancelled
// or failed write leaves no file behind and an existing one as it was, and
// says so. A list too long for .xls is offered as .xlsx, and so is one with
// characters an .xls file would turn into "?".
ExportOutcome export_list(QWidget* owner, const TextTableModel& list, const QString& name = {});

// The same for a table already copied (row 0 the header row); kinds gives
// each column's kind for .xlsx.
ExportOutcome export_table(QWidget* owner, const TextTable& table,
                           const std::vector<CellKind>& kinds, const QString& name = {});

// Tests: runs on the writing thread at each progress report of an export
// (rows done, rows in all) before the export goes on, so that a test can
// hold an export half-way. Empty to remove.
void set_export_progress_hook(std::function<void(std::size_t done, std::size_t total)> hook);
