#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Rows of UTF-8 texts with a fixed number of cells a row, kept in one buffer
// with the end of every cell beside it. A listing of a million rows holds
// its texts once, without a string or a vector per cell or row, and moves
// from the worker that reads it to the list that shows it without a copy.
class TextRows {
public:
    explicit TextRows(int columns = 0) : columns_(columns < 0 ? 0 : columns) {}

    int column_count() const { return columns_; }
    size_t size() const { return columns_ == 0 ? 0 : ends_.size() / static_cast<size_t>(columns_); }
    bool empty() const { return size() == 0; }
    // Bytes of text held (without the cell ends).
    size_t text_bytes() const { return bytes_.size(); }

    // Empty text outside the table and in a row still being added.
    std::string_view cell(size_t row, int column) const;
    // The cells of a row (empty when there is no such row).
    std::vector<std::string> row(size_t row) const;
    std::vector<std::string> operator[](size_t index) const { return row(index); }

    // Adds a row; missing cells are empty, extra ones dropped.
    void add_row(const std::vector<std::string>& cells);
    // Adds a row cell by cell: the texts of one cell are appended (or
    // written at the end of open_cell_text()), then the cell is ended; a row
    // is complete after column_count() cells. end_cell is false when the
    // store cannot hold more text (4 GiB): the cell is then not added.
    void append_to_cell(std::string_view text) { bytes_.append(text); }
    std::string& open_cell_text() { return bytes_; }
    bool end_cell();
    bool add_cell(std::string_view text);
    // Drops the cells of a row that was not completed.
    void drop_open_row();

    // Replaces one cell's text; the cells after it move (rare: a whole copy
    // of the rest of the buffer).
    void set_cell(size_t row, int column, std::string_view text);

    void reserve(size_t rows, size_t text_bytes);
    // Gives back what reserve over-estimated.
    void shrink_to_fit();

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::vector<std::string>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;
        const_iterator(const TextRows* rows, size_t at) : rows_(rows), at_(at) {}
        value_type operator*() const { return rows_->row(at_); }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const TextRows* rows_;
        size_t at_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    using Offset = uint32_t;
    int columns_;
    std::string bytes_;
    // End of every cell, row after row; a cell starts where the one before
    // it ends.
    std::vector<Offset> ends_;
};
