#include "lists/report_view.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <algorithm>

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
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { sized_by_hand_ = sized_by_hand_ || !widening_; });
}

void ReportView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    widen_order_number();
}

void ReportView::widen_order_number() {
    const std::span<const ListColumn> columns = model_->columns();
    const int column = order_number_column(columns);
    if (column < 0 || sized_by_hand_) {
        return;
    }
    int form_widths = 0;
    for (const ListColumn& c : columns) {
        form_widths += c.width;
    }
    const int form_width = columns[static_cast<size_t>(column)].width;
    // A 22-digit order number with a letter or two of prefix, and the cell's margins.
    const int wanted = fontMetrics().horizontalAdvance(QString(24, QLatin1Char('0'))) + 12;
    const int room = std::max(0, viewport()->width() - form_widths);
    const int width = form_width + std::clamp(wanted - form_width, 0, room);
    if (columnWidth(column) != width) {
        widening_ = true;
        setColumnWidth(column, width);
        widening_ = false;
    }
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
