#pragma once

#include <QDialog>
#include <functional>

#include "bills/reconciliation.h"

class BillsPage;
class QLabel;
class QPainter;
class QPrinter;
class ReportView;

// The window "对账汇总": the summary of a range as a list (per channel, per
// cashier, totals, refunds, failed payments, the bridge line), the takings
// chart, and buttons to print it (through a print preview) and export it.
class ReconciliationWindow : public QDialog {
    Q_OBJECT
public:
    // period describes the range and staff choice the summary covers;
    // export_name is what an export of it suggests as the file's name.
    ReconciliationWindow(const ReconciliationSummary& summary, const QString& period,
                         QWidget* parent = nullptr, const QString& export_name = {});

    ReportView* list() const { return list_; }
    const QString& period() const { return period_; }
    QLabel* bridge() const { return bridge_; }

    void print();
    void export_summary();
    // The document the print preview shows.
    void paint_document(QPrinter& printer) const;
    // The same onto pages of the given size (in the painter's pixels),
    // calling new_page before each page after the first.
    void paint_pages(QPainter& painter, QSize page, const std::function<void()>& new_page) const;

private:
    const ReconciliationSummary summary_;
    const QString period_;
    const QString export_name_;
    ReportView* list_;
    QLabel* bridge_;
};

// Puts the button "对账汇总" into the bill page's free space: it sums up the
// page's range for its staff choice on the server and opens the window.
void add_reconciliation_button(BillsPage* page);
// What the button does; the window opened (nullptr after a message).
ReconciliationWindow* open_reconciliation(BillsPage* page);
