#pragma once

#include <cstddef>

class TableCells;

// How many cells of the table hold a character that GBK lacks: an .xls
// file, whose texts are GBK, would show each such character as "?".
std::size_t cells_gbk_lacks(const TableCells& cells);
