#pragma once

#include <QString>
#include <QWidget>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class ReportView;

// CouponStatsWindow (券码统计窗口): one coupon kind broken down by coupon
// name, opened by a double-click on the statistics list without blocking the
// main window; its list can be saved as an .xls file.
class CouponStatsWindow : public QWidget {
    Q_OBJECT
public:
    explicit CouponStatsWindow(QWidget* parent = nullptr);

    // Replaces the breakdown and its title; export_name is what an export
    // of it suggests as the file's name.
    void show_breakdown(const QString& title, const std::vector<std::vector<std::string>>& rows,
                        const QString& export_name = {});

    ReportView* items() const { return items_; }
    QLabel* title_label() const { return title_; }
    QPushButton* export_button() const { return export_button_; }

private:
    ReportView* items_;
    QLabel* title_;
    QPushButton* export_button_;
    QString export_name_;
};
