#pragma once

#include <QTableView>
#include <span>

#include "lists/text_table_model.h"

// A report-style list view: one header row, whole rows selected one at a
// time, the columns of its form. It owns the model it shows.
class ReportView : public QTableView {
    Q_OBJECT
public:
    ReportView(std::span<const ListColumn> columns, QWidget* parent = nullptr);

    TextTableModel* rows() const { return model_; }
    // The selected row, or -1.
    int selected_row() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Gives the order number column the width the list has past its form's
    // columns, as far as a long order number needs, until the user sizes a
    // column by hand.
    void widen_order_number();

    TextTableModel* model_;
    bool sized_by_hand_ = false;
    bool widening_ = false;
};
