#pragma once

#include <optional>

#include <string>
#include <string_view>

// The name a chosen save path is written under: a path whose file name ends
// in exactly extension (letter case counts) has every occurrence of the
// extension taken out of its file name; then the extension is appended. So
// "d/bills" and "d/bills.xls" give "d/bills.xls", "d/bills.XLS" gives
// "d/bills.XLS.xls" and "a.xls.xls" gives "a.xls". The folder part is never
// changed. An empty path (a cancelled dialog) stays empty.
std::string file_name_with_extension(std::string_view path, std::string_view extension);

// The rule with ".xls" (list exports) and with ".txt" (the refund password).
std::string xls_file_name(std::string_view path);
std::string txt_file_name(std::string_view path);

// The spreadsheet formats a list is exported in.
enum class ExportFormat { xls, xlsx, csv };

// The format a typed name asks for by its ending (".xls", ".xlsx" or ".csv"
// exactly, letter case counting as in the rule above); none when it ends in
// none of them, and the chosen type then decides.
std::optional<ExportFormat> format_of_typed_name(std::string_view path);
