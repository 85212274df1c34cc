#pragma once

#include <QWidget>
#include <vector>

#include "staff/staff_list.h"

class QLabel;
class QPushButton;
class ReportView;

// The staff page's list of the shop's cashiers (员工列表区): a caption and a
// "刷新" button over a notice line and the list (员工列表框) of work id and
// name. One plain widget that lays out its own parts, so that the page
// places it with a single rectangle.
class StaffListView : public QWidget {
    Q_OBJECT
public:
    explicit StaffListView(QWidget* parent = nullptr);

    // Shows the members; the notice says what the list holds where it could
    // be mistaken (empty text hides it).
    void show_members(const std::vector<StaffMember>& members, const QString& notice);
    ReportView* list() const { return list_; }
    QString notice() const;

signals:
    void refresh_clicked();

private:
    ReportView* list_;
    QLabel* notice_;
};
