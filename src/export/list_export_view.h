#pragma once

#include <QString>

#include <vector>

#include "lists/list_column.h"
#include "export/xls_writer.h"

class QWidget;
class TextTableModel;

enum class ExportOutcome { Cancelled, Written, Failed, TooLarge };

// The save dialog's entries beside "Excel表格(*.xls)".
inline constexpr const char* kXlsxFilter = "Excel 工作簿(*.xlsx)";
inline constexpr const char* kCsvFilter = "CSV (*.csv)";

// Saves a list as a spreadsheet file: its column titles as the first row,
// then its rows as shown. Asks for the file with the save dialog, which
// offers .xls, .xlsx and .csv; shows progress while a long list is written
// (the window stays responsive), and tells the user when the file cannot be
// written. A list too long for .xls is offered as .xlsx. suggested_name,
// when given, stands in the dialog's name box (which list it is).
ExportOutcome export_list(QWidget* owner, const TextTableModel& list,
                          const QString& suggested_name = {});

// The same for a table already copied (row 0 the header row); kinds gives
// each column's kind for .xlsx.
ExportOutcome export_table(QWidget* owner, const TextTable& table,
                           const std::vector<CellKind>& kinds,
                           const QString& suggested_name = {});
