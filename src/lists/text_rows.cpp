/*
 * Stores TextRows cells in one byte buffer and finds each cell through ends_, the running end
 * offsets: the cell at row r, column c is entry r * columns + c and starts where the entry before
 * it ends. Rows are added cell by cell. A cell that would push the buffer past the 32-bit offsets
 * is refused, and add_row then rolls back the row it had started.
 */
#include "lists/text_rows.h"

#include <limits>

std::string_view TextRows::cell(size_t row, int column) const {
    if (column < 0 || column >= columns_ || row >= size()) {
        return {};
    }
    const size_t at = row * static_cast<size_t>(columns_) + static_cast<size_t>(column);
    // Example: with 3 columns, row 1 column 2 is entry 5, spanning ends_[4] to ends_[5]; entry 0
    // starts at byte 0.
    const size_t begin = at == 0 ? 0 : ends_[at - 1];
    return std::string_view(bytes_).substr(begin, ends_[at] - begin);
}

std::vector<std::string> TextRows::row(size_t index) const {
    std::vector<std::string> cells;
    if (index >= size()) {
        return cells;
    }
    cells.reserve(static_cast<size_t>(columns_));
    for (int c = 0; c < columns_; ++c) {
        cells.emplace_back(cell(index, c));
    }
    return cells;
}

void TextRows::add_row(const std::vector<std::string>& cells) {
    for (int c = 0; c < columns_; ++c) {
        const bool given = static_cast<size_t>(c) < cells.size();
        // On a refused cell, the cells already added for this row are dropped, so add_row never
        // leaves a partial row behind.
        if (!add_cell(given ? std::string_view(cells[static_cast<size_t>(c)])
                            : std::string_view())) {
            drop_open_row();
            return;
        }
    }
}

bool TextRows::end_cell() {
    // The text was appended before this check, so an overflow cuts bytes_ back to the end of the
    // last ended cell and drops the open cell's text.
    if (bytes_.size() > std::numeric_limits<Offset>::max()) {
        bytes_.resize(ends_.empty() ? 0 : ends_.back());
        return false;
    }
    ends_.push_back(static_cast<Offset>(bytes_.size()));
    return true;
}

bool TextRows::add_cell(std::string_view text) {
    append_to_cell(text);
    return end_cell();
}

void TextRows::drop_open_row() {
    if (columns_ == 0) {
        return;
    }
    // size() rounds down to whole rows, so this drops the ends of a partial row and every byte
    // after the last whole row.
    ends_.resize(size() * static_cast<size_t>(columns_));
    bytes_.resize(ends_.empty() ? 0 : ends_.back());
}

void TextRows::set_cell(size_t row, int column, std::string_view text) {
    if (column < 0 || column >= columns_ || row >= size()) {
        return;
    }
    const size_t at = row * static_cast<size_t>(columns_) + static_cast<size_t>(column);
    const size_t begin = at == 0 ? 0 : ends_[at - 1];
    const size_t old_length = ends_[at] - begin;
    // Too long for the 32-bit offsets: the cell keeps its old text.
    if (bytes_.size() - old_length + text.size() > std::numeric_limits<Offset>::max()) {
        return;
    }
    bytes_.replace(begin, old_length, text);
    const auto grown = static_cast<int64_t>(text.size()) - static_cast<int64_t>(old_length);
    // Every end from this cell on shifts by the change in length, which may be negative; e.g. 3
    // bytes replaced by 5 move each later end by 2.
    for (size_t i = at; i < ends_.size(); ++i) {
        ends_[i] = static_cast<Offset>(static_cast<int64_t>(ends_[i]) + grown);
    }
}

void TextRows::reserve(size_t rows, size_t text_bytes) {
    ends_.reserve(rows * static_cast<size_t>(columns_));
    bytes_.reserve(text_bytes);
}

void TextRows::shrink_to_fit() {
    ends_.shrink_to_fit();
    bytes_.shrink_to_fit();
}
