#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lists/list_column.h"
#include "lists/text_rows.h"

// The rows of texts behind every list of the program. Queries fill it,
// exports and receipts read it; views only show it. The texts stay UTF-8 in
// one TextRows store, which a query can hand over whole; a cell becomes a
// QString only when a view asks for it.
class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The raw value a cell sorts by (list_sort_key): a double for a number
    // or a shown time, else the text.
    static constexpr int SortRole = Qt::UserRole + 1;

    // The titles are read for as long as the model lives (the lists' columns
    // are tables of literals).
    explicit TextTableModel(std::span<const ListColumn> columns, QObject* parent = nullptr);

    const std::vector<ListColumn>& columns() const { return columns_; }
    int row_count() const { return static_cast<int>(rows_->size()); }
    int column_count() const { return static_cast<int>(columns_.size()); }

    // The rows as shown now, for a reader on another thread (an export):
    // the store is shared, not copied, and the model copies it before it
    // changes it while a snapshot still holds it.
    struct Snapshot {
        std::shared_ptr<const TextRows> rows;
        // Shown row to stored row; empty while in stored order.
        std::vector<uint32_t> order;
        std::string_view cell(size_t row, int column) const {
            return rows->cell(order.empty() ? row : order[row], column);
        }
    };
    Snapshot snapshot() const { return {rows_, order_}; }

    // Empties the list; the rows that come next show in its default order.
    void clear_rows();
    // Shows these rows instead of the present ones, without copying them
    // (the store is copied only when it is changed while still shared), in
    // the list's default order (list_column.h: by time for a list with a
    // time column). order is that order when the worker that read the rows
    // has worked it out already (default_row_order), so that a long listing
    // costs the window thread nothing; one that does not fit the rows is
    // worked out again. Rows of another width are taken as append_rows
    // takes them.
    void set_rows(std::shared_ptr<const TextRows> rows,
                  std::optional<std::vector<uint32_t>> order = std::nullopt);
    // Appends rows of UTF-8 texts; missing cells are empty, extra ones
    // dropped. While the list shows its default order the new rows take
    // their places in it; after a click on another title they go at the end
    // and the list no longer counts as sorted.
    void append_rows(const std::vector<std::vector<std::string>>& rows);
    void append_row(const std::vector<std::string>& row);
    // Empty text outside the table.
    std::string cell(int row, int column) const;
    // The cells of a row (empty when there is no such row).
    std::vector<std::string> row_cells(int row) const;
    void set_cell(int row, int column, const std::string& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Orders the rows as they are shown; the store stays as its query handed
    // it over. Everything that reads a list's rows through the model
    // (receipts, exports, copies) reads them as shown. Equal cells keep their
    // order, except by the default time column, where rows of the same
    // moment follow the order number. A column outside the table leaves the
    // order as it is and the list unsorted.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The column the rows are shown sorted by and its direction; -1 while
    // they show in the order they came in.
    int sort_column() const { return sort_column_; }
    Qt::SortOrder sort_order() const { return sort_order_; }

private:
    // The stored row shown as row.
    size_t stored_row(int row) const {
        return order_.empty() ? static_cast<size_t>(row) : order_[static_cast<size_t>(row)];
    }
    std::string_view text(int row, int column) const {
        return rows_->cell(stored_row(row), column);
    }
    // The store, made the model's own before it is changed.
    TextRows& own_rows();
    // The rows put in the list's default order, order when it fits (with no
    // signal sent).
    void show_default_order(std::optional<std::vector<uint32_t>> order = std::nullopt);

    std::vector<ListColumn> columns_;
    std::shared_ptr<const TextRows> rows_;
    // Shown row to stored row once sorted; empty while in stored order.
    std::vector<uint32_t> order_;
    // The column of the list's default order; -1 when it has none.
    const int default_column_;
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};
