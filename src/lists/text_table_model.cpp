/*
 * Presents a shared TextRows store to Qt views and maps each shown row to a stored row through
 * order_, where an empty order_ means stored order, so sorting rewrites only order_ and never the
 * store. The store can be shared with snapshots and with the query that handed it over, and
 * own_rows copies it before any change while others still hold it. set_rows and clear_rows reset
 * the model to the list's default order. append_rows inserts rows and sorts again while that order
 * is in force. sort rebuilds order_ and moves the persistent indexes so that selections follow
 * their rows.
 */
#include "lists/text_table_model.h"

#include "lists/list_order.h"
#include "lists/list_sort_key.h"

namespace {

QString utf8_text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QVariant alignment_of(const ListColumn& column) {
    return QVariant::fromValue((column.right_aligned ? Qt::AlignRight : Qt::AlignLeft) |
                               Qt::AlignVCenter);
}

}  // namespace

TextTableModel::TextTableModel(std::span<const ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent),
      columns_(columns.begin(), columns.end()),
      rows_(std::make_shared<TextRows>(static_cast<int>(columns_.size()))),
      default_column_(default_sort_column(columns)),
      sort_column_(default_column_) {}

TextRows& TextTableModel::own_rows() {
    // A use count above 1 means a snapshot or the giver still reads this store, so it is copied
    // instead of being changed under them.
    if (rows_.use_count() > 1) {
        rows_ = std::make_shared<TextRows>(*rows_);
    }
    // Made by the model or copied above: nobody else holds it.
    return const_cast<TextRows&>(*rows_);
}

void TextTableModel::show_default_order(std::optional<std::vector<uint32_t>> order) {
    sort_column_ = default_column_;
    sort_order_ = Qt::AscendingOrder;
    // An empty order fits only when no sort is needed: no default column, or fewer than two rows.
    // A non-empty order must have one entry per row. Any other order, or none, is worked out again
    // with default_row_order.
    const bool fits = order && (order->empty() ? default_column_ < 0 || rows_->size() < 2
                                               : order->size() == rows_->size());
    order_ = fits ? std::move(*order) : default_row_order(*rows_, columns_);
}

void TextTableModel::clear_rows() {
    // There is nothing to reset; only the sort state returns to the default, without a signal.
    if (rows_->empty()) {
        show_default_order();
        return;
    }
    beginResetModel();
    rows_ = std::make_shared<TextRows>(column_count());
    show_default_order();
    endResetModel();
}

void TextTableModel::set_rows(std::shared_ptr<const TextRows> rows,
                              std::optional<std::vector<uint32_t>> order) {
    // A null store, or one of another width, is not taken over: its rows are copied out and
    // appended, which pads or cuts each one to this model's width, and any given order is ignored.
    if (!rows || rows->column_count() != column_count()) {
        clear_rows();
        if (rows) {
            append_rows(std::vector<std::vector<std::string>>(rows->begin(), rows->end()));
        }
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    show_default_order(std::move(order));
    endResetModel();
}

void TextTableModel::append_rows(const std::vector<std::vector<std::string>>& rows) {
    if (rows.empty()) {
        return;
    }
    // This is read before the rows go in. Rows appended to another order leave the list unsorted,
    // while under the default order a fresh sort afterwards puts them in place.
    const bool default_order = sort_column_ == default_column_ && sort_order_ == Qt::AscendingOrder;
    const int first = row_count();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    TextRows& store = own_rows();
    for (const auto& row : rows) {
        store.add_row(row);
        // While order_ is in use, each new stored row is shown at the end: its index equals
        // order_'s size before the push. For example, with 5 rows shown, the sixth stored row maps
        // to shown row 5.
        if (!order_.empty()) {
            order_.push_back(static_cast<uint32_t>(order_.size()));
        }
    }
    if (!default_order) {
        sort_column_ = -1;
    }
    endInsertRows();
    if (default_order && default_column_ >= 0) {
        // Sorting only after endInsertRows moves the new rows from the end into their places
        // through layoutChanged.
        sort(default_column_, Qt::AscendingOrder);
    }
}

void TextTableModel::append_row(const std::vector<std::string>& row) {
    append_rows({row});
}

std::string TextTableModel::cell(int row, int column) const {
    if (row < 0 || row >= row_count() || column < 0 || column >= column_count()) {
        return {};
    }
    return std::string(text(row, column));
}

std::vector<std::string> TextTableModel::row_cells(int row) const {
    std::vector<std::string> cells;
    if (row < 0 || row >= row_count()) {
        return cells;
    }
    cells.reserve(static_cast<size_t>(column_count()));
    for (int c = 0; c < column_count(); ++c) {
        cells.push_back(cell(row, c));
    }
    return cells;
}

void TextTableModel::set_cell(int row, int column, const std::string& text) {
    if (row < 0 || row >= row_count() || column < 0 || column >= column_count()) {
        return;
    }
    // The shown row is mapped to its stored row, and the store is made this model's own first.
    own_rows().set_cell(stored_row(row), column, text);
    emit dataChanged(index(row, column), index(row, column));
}

int TextTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : row_count();
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : column_count();
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= row_count() || index.column() >= column_count()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return utf8_text(text(index.row(), index.column()));
        case Qt::TextAlignmentRole:
            return alignment_of(columns_[static_cast<size_t>(index.column())]);
        case SortRole: {
            const ListSortKey key =
                list_sort_key(text(index.row(), index.column()),
                              columns_[static_cast<size_t>(index.column())].kind);
            // Numbers and texts come back as different QVariant types (double and QString).
            return key.is_number ? QVariant(key.number)
                                 : QVariant(QString::fromStdString(key.text));
        }
        default:
            return {};
    }
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= column_count()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return utf8_text(columns_[static_cast<size_t>(section)].title);
    }
    if (role == Qt::TextAlignmentRole) {
        return alignment_of(columns_[static_cast<size_t>(section)]);
    }
    return {};
}

void TextTableModel::sort(int column, Qt::SortOrder order) {
    // order_ stays as it is; only the sort column is cleared.
    if (column < 0 || column >= column_count()) {
        sort_column_ = -1;
        return;
    }
    sort_column_ = column;
    sort_order_ = order;
    // With fewer than two rows, the column and direction are recorded but nothing moves.
    if (row_count() < 2) {
        return;
    }
    std::vector<uint32_t> sorted =
        sorted_rows(*rows_, columns_, column, order == Qt::DescendingOrder, order_);
    // Where each shown row goes.
    std::vector<int> new_row_of(sorted.size());
    {
        // shown_row_of inverts the present order. Example: order_ {2,0,1} gives shown_row_of
        // {1,2,0}, and a sorted {0,1,2} then gives new_row_of {2,0,1}, so shown row 0 (stored row
        // 2) moves to row 2.
        std::vector<int> shown_row_of(sorted.size());
        for (int row = 0; row < row_count(); ++row) {
            shown_row_of[stored_row(row)] = row;
        }
        for (size_t i = 0; i < sorted.size(); ++i) {
            new_row_of[static_cast<size_t>(shown_row_of[sorted[i]])] = static_cast<int>(i);
        }
    }

    // The maps were built before this point because they need the old order_.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The shown order changes, not the stored rows: a store handed over by a
    // query stays as it came.
    order_ = std::move(sorted);
    // The selection and the current row follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // Each persistent index keeps its column and moves to its row's new place.
    for (const QModelIndex& index : before) {
        after.push_back(this->index(new_row_of[static_cast<size_t>(index.row())], index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
