/*
 * A separate window that shows one coupon kind as a list, with a title and an export button.
 * show_breakdown swaps in new rows, a new title and a new suggested export name. The export button
 * reads the rows and that name when it is clicked, so a click after a later show_breakdown exports
 * the newest breakdown.
 */
#include "coupons/coupon_stats_window.h"

#include <QLabel>
#include <QPushButton>

#include "chrome/form_controls.h"
#include "lists/report_view.h"
#include "coupons/coupon_columns.h"
#include "export/list_export_view.h"

// Qt::Window keeps it a top-level window of its own even though it has a parent.
CouponStatsWindow::CouponStatsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("CouponStatsWindow"));
    setWindowTitle(QStringLiteral("券码统计窗口"));
    setFixedSize(423, 434);
    items_ = new ReportView(kCouponItemColumns, this);
    items_->setObjectName(QStringLiteral("超级列表框1"));
    items_->setGeometry(15, 22, 385, 312);
    title_ = form_transparent_label(this, QStringLiteral("透明标签1"), QStringLiteral("微信团购券"),
                                    {18, 345, 110, 17});
    export_button_ = form_button(this, QStringLiteral("按钮1"), QStringLiteral("导出到Excel"),
                                 {320, 345, 80, 32});
    connect(export_button_, &QPushButton::clicked, this,
            [this] { export_list(this, *items_->rows(), export_name_); });
}

void CouponStatsWindow::show_breakdown(const QString& title,
                                       const std::vector<std::vector<std::string>>& rows,
                                       const QString& export_name) {
    export_name_ = export_name;
    // Clearing first makes each call replace the rows instead of adding to them.
    items_->rows()->clear_rows();
    items_->rows()->append_rows(rows);
    title_->setText(title);
}
