#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <memory>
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

    void clear_rows();
    // Shows these rows instead of the present ones, without copying them
    // (the store is copied only when it is changed while still shared).
    // Rows of another width are taken as append_rows takes them.
    void set_rows(std::shared_ptr<const TextRows> rows);
    // Appends rows of UTF-8 texts; missing cells are empty, extra ones dropped.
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
    // (receipts, exports, copies) reads them as shown. A column outside the
    // table leaves the order as it is.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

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

    std::vector<ListColumn> columns_;
    std::shared_ptr<const TextRows> rows_;
    // Shown row to stored row once sorted; empty while in stored order.
    std::vector<uint32_t> order_;
};
