#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>
#include <span>
#include <string>
#include <vector>

#include "chrome/list_column.h"

// The rows of texts behind every list of the program. Queries fill it,
// exports and receipts read it; views only show it.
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
    int row_count() const { return static_cast<int>(rows_.size()); }
    int column_count() const { return static_cast<int>(columns_.size()); }

    void clear_rows();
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
    // Reorders the rows themselves, so that everything that reads a list's
    // rows (receipts, exports, copies) reads them as they are shown. A
    // column outside the table leaves the order as it is.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    std::vector<ListColumn> columns_;
    std::vector<QVector<QString>> rows_;
};
