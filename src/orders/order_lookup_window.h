#pragma once

#include <QDialog>

#include "db/database.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class ReportView;

// Mall order lookup, opened with Ctrl+1 from the main window: the shop's
// orders by number with the portions left, and the closing of an order. It
// keeps a MallDb connection of its own for as long as it exists; the
// lookups use it on a worker while the window waits behind the wait dialog.
class OrderLookupWindow : public QDialog {
    Q_OBJECT
public:
    explicit OrderLookupWindow(QWidget* parent = nullptr);
    ~OrderLookupWindow() override;

    void run_query();
    void close_selected_order();
    // Opens the window's MallDb connection and reads the shop's mall
    // account id, the first time it is called.
    void prepare();

private:
    // Opens what is still missing of the connection and the account id.
    void connect_mall();
    // Both at hand: orders can be looked up and closed.
    bool mall_ready() const { return mall_db_ && mall_account_known_; }

    QLineEdit* order_box_;
    QPushButton* query_button_;
    ReportView* list_;
    QMenu* menu_;
    QAction* close_action_;
    bool prepared_ = false;
    bool mall_account_known_ = false;
    // A failure to connect is told at the next query; the queries after
    // that try again.
    bool mall_failure_told_ = false;
    DbConnectionOwner mall_db_;
};
