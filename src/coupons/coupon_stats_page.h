#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "coupons/coupon_stats_window.h"

class QLabel;
class QLineEdit;
class QPushButton;
class ReportView;
struct CouponStatsResult;
struct MallFigures;
struct PendingRefunds;

// Page "卡券统计" of the main window: coupon counts and amounts by kind, and
// the figures of the shop's WeChat mall.
class CouponStatsPage : public QWidget {
    Q_OBJECT
public:
    explicit CouponStatsPage(QWidget* parent = nullptr);
    // A refund-list task still running when the page goes delivers nowhere.
    ~CouponStatsPage() override;

    // 券码查询: the coupon statistics and the mall figures of the range;
    // the pending refund requests follow from the task pool.
    void run_query();
    // A double-click at a point of the statistics list's viewport: the
    // column under it (not the row) chooses the kind to break down.
    void drill_down_at(QPoint viewport_pos);
    // The open breakdown window, if any.
    CouponStatsWindow* stats_window() const { return stats_window_; }

    QLineEdit* start_box() const { return start_box_; }
    QLineEdit* end_box() const { return end_box_; }
    ReportView* stats() const { return stats_; }
    ReportView* mall_refunds() const { return mall_refunds_; }
    QPushButton* export_button() const { return export_button_; }

signals:
    // "美团点评金额：" pressed: the support link.
    void support_link_pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RefundDelivery;
    class NotShown;

    // The steps of a query once its figures are read: each shows its part
    // and adds what it could not show to the one message.
    void show_mall_figures(const MallFigures& mall, const std::string& start,
                           const std::string& end, const std::string& wxid, NotShown& not_shown);
    void show_coupon_stats(const CouponStatsResult& stats, NotShown& not_shown);

    // Hands the reading of the pending refund requests to the task pool with
    // copies of the range and of the mall account id.
    void fill_pending_refunds(const std::string& start, const std::string& end,
                              const std::string& wxid);
    // On the window thread, once no wait runs: the list of a refund-list
    // task, taken only from the latest query's task, or the message that it
    // could not be read.
    void take_pending_refunds(int generation, PendingRefunds refunds);
    QLabel* label(const char* name) const;

    QLineEdit* start_box_;
    QLineEdit* end_box_;
    QPushButton* export_button_;
    QLabel* support_label_;
    ReportView* stats_;
    ReportView* mall_refunds_;
    QPushButton* query_button_;
    QPointer<CouponStatsWindow> stats_window_;
    // What an export of the statistics suggests as its name: the range of
    // the query that filled them.
    QString export_name_;
    std::shared_ptr<RefundDelivery> delivery_;
    // The refund-list task of the latest query.
    int refund_generation_ = 0;
};
