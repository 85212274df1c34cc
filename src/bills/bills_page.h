#pragma once

#include <array>
#include <string>

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ReportView;
struct StaffChoiceRead;

// Page "门店账单" of the main window: the bill range, the channel and
// cashier filters, the three bill lists and their total.
class BillsPage : public QWidget {
    Q_OBJECT
public:
    explicit BillsPage(QWidget* parent = nullptr);

    QLineEdit* start_box() const { return start_box_; }
    QLineEdit* end_box() const { return end_box_; }
    QComboBox* staff_choice() const { return staff_choice_; }
    ReportView* paid_list() const { return paid_list_; }
    ReportView* failed_list() const { return failed_list_; }
    ReportView* refund_list() const { return refund_list_; }
    QPushButton* export_button() const { return export_button_; }
    QLabel* total_label() const { return total_; }

    // Rebuilds the staff choice from the shop's staff as read, "全部员工"
    // selected (unless the same staff are listed already); a failed read
    // says so when tell_unread (not when the staff page told it already).
    void show_staff_choice(const StaffChoiceRead& choice, bool tell_unread);

public slots:
    // Prints the receipt of the selected successful payment.
    void print_selected_receipt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run_query();
    void export_paid_list();
    void show_refund_details();
    // A right-click menu on the list of inner page page with "导出此列表…".
    void add_export_menu(ReportView* list, int page);
    // What an export of the inner page's list suggests as its name: the page
    // and the range of the query that filled the list.
    void name_export(int page, const std::string& start_text, const std::string& end_text);

    QLineEdit* start_box_;
    QLineEdit* end_box_;
    QPushButton* query_button_;
    QPushButton* export_button_;
    QRadioButton* channels_[6];
    QButtonGroup* channel_group_;
    QComboBox* staff_choice_;
    QLabel* total_;
    // The "合计金额：" text of each inner page's own list: the label shows the
    // one on show, never another list's total under it.
    std::array<QString, 3> page_totals_;
    // The name each inner page's list suggests when exported.
    std::array<QString, 3> export_names_;
    QTabWidget* lists_;
    ReportView* paid_list_;
    ReportView* failed_list_;
    ReportView* refund_list_;
};
