#pragma once

#include <string>
#include <vector>

// Rows of a list as tab-separated text, the form spreadsheets and editors
// paste as a table: the header row first, one line per row, each line ended
// by "\n". A tab or line break inside a cell would split the table, so it
// becomes a blank.
std::string tab_separated_text(const std::vector<std::string>& header,
                               const std::vector<std::vector<std::string>>& rows);
