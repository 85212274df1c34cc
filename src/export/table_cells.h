#pragma once

#include <cstddef>
#include <string_view>

#include "export/xls_writer.h"

// The cells an export reads, row 0 the header row: a copied table, or a
// list's own store read where it lies, so that a million rows are not copied
// into a string per cell before they are written.
class TableCells {
public:
    virtual ~TableCells() = default;
    virtual std::size_t row_count() const = 0;
    virtual std::size_t cell_count(std::size_t row) const = 0;
    virtual std::string_view cell(std::size_t row, std::size_t column) const = 0;
};

class TextTableCells final : public TableCells {
public:
    explicit TextTableCells(const TextTable& table) : table_(table) {}
    std::size_t row_count() const override { return table_.size(); }
    std::size_t cell_count(std::size_t row) const override { return table_[row].size(); }
    std::string_view cell(std::size_t row, std::size_t column) const override {
        return table_[row][column];
    }

private:
    const TextTable& table_;
};
