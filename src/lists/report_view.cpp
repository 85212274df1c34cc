#include "lists/report_view.h"

#include <QHeaderView>
#include <QSignalBlocker>

#include "lists/list_actions_view.h"

ReportView::ReportView(std::span<const ListColumn> columns, QWidget* parent)
    : QTableView(parent), model_(new TextTableModel(columns, this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    // Fixed row heights keep a list of a hundred thousand rows quick.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // Columns of width 1 keep their texts out of sight.
    horizontalHeader()->setMinimumSectionSize(1);
    for (int c = 0; c < model_->column_count(); ++c) {
        setColumnWidth(c, model_->columns()[static_cast<size_t>(c)].width);
    }
    // A click on a column title sorts the rows as shown (TextTableModel::
    // sort). New rows take the list's default order (by time where it has a
    // time column), or none: the title shows the order the model keeps. The
    // model is sorted already then; the header must not sort it again.
    horizontalHeader()->setSortIndicator(model_->sort_column(), model_->sort_order());
    setSortingEnabled(true);
    auto show_sort = [this] {
        const QSignalBlocker quiet(horizontalHeader());
        horizontalHeader()->setSortIndicator(model_->sort_column(), model_->sort_order());
    };
    connect(model_, &QAbstractItemModel::modelReset, this, show_sort);
    connect(model_, &QAbstractItemModel::rowsInserted, this, show_sort);
    connect(model_, &QAbstractItemModel::layoutChanged, this, show_sort);
    install_list_actions(this);
}

int ReportView::selected_row() const {
    // With several rows selected, the one the user last clicked.
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), {})) {
        return current.row();
    }
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}
