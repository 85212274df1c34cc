#pragma once

#include <QWidget>

#include "staff/staff_accounts.h"
#include "staff/staff_list.h"

class QLineEdit;
class StaffListView;

// Page "员工管理" of the main window: the shop's staff members listed, add,
// delete and reset staff members by work id, and a new refund password for
// the shop.
class StaffPage : public QWidget {
    Q_OBJECT
public:
    explicit StaffPage(QWidget* parent = nullptr);

    // Reads the shop's staff behind the wait dialog and lists them. A read
    // that fails empties the list and says so in it, and in a message when
    // the page is on show (at sign-in the staff choice tells it already).
    void fill_staff_list();
    StaffListView* staff_list() const { return staff_list_; }

signals:
    // The shop's staff as just read (at sign-in, after a change, on 刷新):
    // the staff choice is filled from the same read.
    void staff_listed(const StaffListRead& read);

private:
    void add_member();
    void delete_member();
    void reset_password();
    void refresh_after(StaffOutcome outcome);
    void open_refund_password();

    QLineEdit* workid_;
    QLineEdit* name_;
    QLineEdit* password_;
    StaffListView* staff_list_;
};
