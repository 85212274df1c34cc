#pragma once

#include <QWidget>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportView;
class Statement;

// Page "验券记录" of the main window: the coupons the shop's staff verified,
// today's or a range's, narrowed by the staff choice of the bill page.
class CouponRecordsPage : public QWidget {
    Q_OBJECT
public:
    explicit CouponRecordsPage(QWidget* parent = nullptr);

    // The staff choice (组合框1) both queries are narrowed by; all staff
    // while none is given.
    void set_staff_choice(QComboBox* choice) { staff_choice_ = choice; }
    // What the page's tile does: lists today's records, then sets both time
    // boxes to now.
    void show_today();

    QLineEdit* start_box() const { return start_box_; }
    QLineEdit* end_box() const { return end_box_; }
    ReportView* records() const { return records_; }

private:
    void run_range_query();
    QString staff_text() const;
    // The staff member both queries are narrowed to; none for all staff.
    std::optional<std::string> staff_name() const;
    void show_chosen_staff();
    void list_records(const Statement& statement);

    QLineEdit* start_box_;
    QLineEdit* end_box_;
    QPushButton* query_button_;
    QLabel* chosen_staff_;
    ReportView* records_;
    QComboBox* staff_choice_ = nullptr;
};
