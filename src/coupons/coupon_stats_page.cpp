#include "coupons/coupon_stats_page.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

#include "chrome/busy_work.h"
#include "chrome/form_controls.h"
#include "chrome/prompts.h"
#include "chrome/qt_text.h"
#include "chrome/window_growth.h"
#include "core/deploy_settings.h"
#include "core/detached_thread.h"
#include "core/figure_text.h"
#include "core/program.h"
#include "core/session.h"
#include "core/task_pool.h"
#include "coupons/coupon_columns.h"
#include "coupons/coupon_stats.h"
#include "coupons/coupon_stats_window.h"
#include "db/db_cancel_group.h"
#include "db/outcome_rank.h"
#include "export/export_name.h"
#include "export/list_export_view.h"
#include "lists/report_view.h"
#include "mall/mall_figures.h"
#include "mall/mall_id_lookup.h"
#include "timeentry/time_box_view.h"
#include "timeentry/time_range.h"

// Where a refund-list task delivers its rows. The page clears the receiver
// as it goes, under the lock the task posts under, so a task that ends after
// the window closed touches nothing and nobody waits for it.
struct CouponStatsPage::RefundDelivery {
    std::mutex mutex;
    CouponStatsPage* receiver = nullptr;
    // The generation of the latest query's task; older tasks drop their rows.
    std::atomic<int> latest{0};
};

namespace {

// The six total labels, in the order of the columns they total.
const char* const kTotalLabels[] = {"微信商城标签", "微信商城标签1", "口碑核销标签1",
                                    "口碑核销标签", "美团点评标签1", "美团点评标签"};

// The parts of the page that can fail to be read.
enum class StatsPart { figures, breakdown };

// The page's words for a part it could not read, %1 naming what was not
// shown; by StatsPart. A refusal and a server that cannot be reached are told
// apart; a query the user stopped says nothing.
struct FailureWords {
    const char* refused;
    const char* unreachable;
};
constexpr FailureWords kFailureWords[] = {
    {"以下数字未能从服务器读取，没有显示：%1。请检查网络连接后再查询。",
     "无法连接服务器，以下数字没有显示：%1。请检查网络连接后再查询。"},
    {"未能从服务器读取%1，请检查网络连接后再查询。",
     "无法连接服务器，未能读取%1。请检查网络连接后再查询。"},
};

std::optional<QString> failure_message(StatsPart part, DbOutcome outcome, const QString& what) {
    const FailureWords& words = kFailureWords[static_cast<size_t>(part)];
    switch (outcome) {
        case DbOutcome::done:
        case DbOutcome::cancelled:
            return std::nullopt;
        case DbOutcome::unreachable:
            return QString::fromUtf8(words.unreachable).arg(what);
        case DbOutcome::refused:
        case DbOutcome::outcome_unknown:
            break;
    }
    return QString::fromUtf8(words.refused).arg(what);
}

constexpr char kPendingRefundsName[] = "待处理的退款申请";

}  // namespace

// What the page says it did not show, joined into one message.
class CouponStatsPage::NotShown {
public:
    void add(const QString& name, DbOutcome outcome) {
        names_ << name;
        outcome_ = graver_outcome(outcome_, outcome);
    }
    std::optional<QString> message() const {
        return failure_message(StatsPart::figures, outcome_, names_.join(QStringLiteral("、")));
    }

private:
    QStringList names_;
    DbOutcome outcome_ = DbOutcome::done;
};

CouponStatsPage::CouponStatsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("卡券统计"));
    const TimeRangeBoxes range = form_time_range(this, {"透明标签14",
                                                        {18, 45, 74, 24},
                                                        "开始时间框2",
                                                        {90, 40, 186, 32},
                                                        "透明标签15",
                                                        {403, 44, 74, 24},
                                                        "结束时间框2",
                                                        {478, 40, 186, 32}});
    start_box_ = range.start;
    end_box_ = range.end;
    query_button_ =
        form_button(this, QStringLiteral("券码查询"), QStringLiteral("查询"), {698, 40, 96, 32});
    connect(query_button_, &QPushButton::clicked, this, &CouponStatsPage::run_query);
    export_button_ =
        form_button(this, QStringLiteral("券码导出"), QStringLiteral("导出"), {814, 40, 96, 32});
    export_button_->setEnabled(false);
    connect(export_button_, &QPushButton::clicked, this, [this] {
        // Disabled until the next statistics query fills the list again.
        if (export_list(this, *stats_->rows(), export_name_) == ExportOutcome::Written) {
            export_button_->setEnabled(false);
        }
    });

    struct Pair {
        const char* caption_name;
        const char* caption;
        QRect caption_place;
        const char* value_name;
        const char* value;
        QRect value_place;
    };
    const Pair pairs[] = {
        {"透明标签17",
         "微信总金额：",
         {47, 100, 72, 16},
         "微信商城标签",
         "loding...",
         {119, 100, 72, 16}},
        {"透明标签20",
         "微信总个数：",
         {48, 129, 72, 16},
         "微信商城标签1",
         "loding...",
         {118, 129, 72, 16}},
        {"透明标签23",
         "口碑金额：",
         {248, 100, 56, 16},
         "口碑核销标签1",
         "loding...",
         {318, 100, 72, 16}},
        {"透明标签16",
         "口碑个数：",
         {248, 129, 56, 16},
         "口碑核销标签",
         "loding...",
         {318, 129, 72, 16}},
        {"透明标签4",
         "美团点评金额：",
         {470, 100, 89, 16},
         "美团点评标签1",
         "Loading...",
         {556, 100, 72, 16}},
        {"透明标签18",
         "美团点评个数：",
         {470, 129, 89, 16},
         "美团点评标签",
         "Loading...",
         {557, 129, 65, 16}},
        {"透明标签8",
         "当前时段微信打款：",
         {720, 87, 104, 16},
         "微信商城标签2",
         "loding...",
         {829, 87, 72, 16}},
        {"透明标签10",
         "当前时段微信退款：",
         {720, 110, 104, 16},
         "微信商城标签3",
         "loding...",
         {829, 110, 72, 16}},
        {"透明标签11",
         "当前时段微信实收：",
         {720, 133, 104, 16},
         "微信商城标签4",
         "loding...",
         {829, 133, 72, 16}},
    };
    for (const Pair& pair : pairs) {
        QLabel* caption =
            form_transparent_label(this, QString::fromUtf8(pair.caption_name),
                                   QString::fromUtf8(pair.caption), pair.caption_place);
        form_transparent_label(this, QString::fromUtf8(pair.value_name),
                               QString::fromUtf8(pair.value), pair.value_place);
        if (caption->objectName() == QStringLiteral("透明标签4")) {
            support_label_ = caption;
            support_label_->installEventFilter(this);
        }
    }
    QStringList bars(9, QStringLiteral("|"));
    form_transparent_label(this, QStringLiteral("透明标签9"), bars.join(QStringLiteral("\n\n")),
                           {672, 87, 16, 64});

    stats_ = new ReportView(kCouponStatsColumns, this);
    stats_->setObjectName(QStringLiteral("超级列表框3"));
    stats_->setGeometry(12, 157, 912, 264);
    mall_refunds_ = new ReportView(kMallRefundColumns, this);
    mall_refunds_->setObjectName(QStringLiteral("退款列表框"));
    mall_refunds_->setGeometry(12, 227, 912, 194);
    // The refund requests cover the lower part of the statistics: of the
    // window's growth in height, half goes to the part of the statistics on
    // show and half to the requests.
    follow_window_growth(stats_, kGrowBoth);
    follow_window_growth(mall_refunds_, {0, 0.5, 1, 0.5});
    stats_->viewport()->installEventFilter(this);

    delivery_ = std::make_shared<RefundDelivery>();
    delivery_->receiver = this;
}

CouponStatsPage::~CouponStatsPage() {
    std::lock_guard lock(delivery_->mutex);
    delivery_->receiver = nullptr;
}

QLabel* CouponStatsPage::label(const char* name) const {
    return findChild<QLabel*>(QString::fromUtf8(name));
}

namespace {

// What one query reads, on a worker.
struct StatsRead {
    MallFigures mall;
    CouponStatsResult stats;
};

// The shop's mall account, the mall figures on it, and the coupon counts;
// every connection it opens in cancel's reach.
StatsRead read_stats(Session& shop, const DeploySettings& settings, const std::string& start,
                     const std::string& end, DbCancelGroup& cancel) {
    StatsRead read;
    DbOutcome account = DbOutcome::unreachable;
    {
        const DbCancelMember member(&cancel, shop.payments_db.get());
        account = lookup_mall_id(shop);
    }
    if (account == DbOutcome::done) {
        read.mall = read_mall_figures(settings, shop.wxid, start, end, &cancel);
    } else {
        // Without the account nothing of the mall can be read.
        read.mall.income.outcome = read.mall.refunds.outcome = read.mall.net.outcome = account;
    }
    read.stats = read_coupon_stats(shop, start, end, &cancel);
    return read;
}

}  // namespace

void CouponStatsPage::run_query() {
    const TimeRangeCheck check =
        check_time_range(start_box_->text().toStdString(), end_box_->text().toStdString());
    if (!check.range) {
        show_message(this, QString::fromStdString(check.problem));
        return;
    }
    const std::string start = check.range->start_seconds;
    const std::string end = check.range->end_seconds;
    // The worker gets its own copy of the session's values.
    Session shop = session();
    const DeploySettings settings = deploy_settings();
    StatsRead read;
    DbCancelGroup cancel;
    const bool finished = run_busy_work(
        this, QStringLiteral("正在查询..."),
        [&] { read = read_stats(shop, settings, start, end, cancel); },
        [&cancel] { cancel.cancel(); });
    if (!finished) {
        return;  // stopped: the page stays as it was
    }
    session().wxid = shop.wxid;
    NotShown not_shown;
    show_mall_figures(read.mall, start, end, shop.wxid, not_shown);
    show_coupon_stats(read.stats, not_shown);
    export_name_ = QString::fromStdString(
        export_name({"卡券统计", export_name_date(start_box_->text().toStdString()),
                     export_name_date(end_box_->text().toStdString())}));
    export_button_->setEnabled(true);
    if (const std::optional<QString> message = not_shown.message()) {
        show_message(this, *message);
    }
}

void CouponStatsPage::show_mall_figures(const MallFigures& mall, const std::string& start,
                                        const std::string& end, const std::string& wxid,
                                        NotShown& not_shown) {
    // A figure that could not be read shows nothing, and neither does a
    // difference built on it.
    const std::pair<const char*, const MallFigure*> figures[] = {{"微信商城标签2", &mall.income},
                                                                 {"微信商城标签3", &mall.refunds},
                                                                 {"微信商城标签4", &mall.net}};
    for (const auto& [name, figure] : figures) {
        label(name)->setText(figure->done() ? QString::fromStdString(figure->text) : QString());
    }
    if (!mall.income.done()) {
        not_shown.add(QStringLiteral("当前时段微信打款"), mall.income.outcome);
    }
    if (!mall.refunds.done()) {
        not_shown.add(QStringLiteral("当前时段微信退款"), mall.refunds.outcome);
    }
    if (mall.net.done()) {
        fill_pending_refunds(start, end, wxid);
    } else {
        // The list comes from the same mall: not tried while its figures
        // could not be read, so that one message tells both. An older task's
        // rows must not stand for this range either.
        delivery_->latest = ++refund_generation_;
        mall_refunds_->rows()->clear_rows();
        not_shown.add(qtext(kPendingRefundsName), mall.net.outcome);
    }
}

void CouponStatsPage::show_coupon_stats(const CouponStatsResult& stats, NotShown& not_shown) {
    stats_->rows()->clear_rows();
    stats_->rows()->append_row(stats.row);
    for (size_t i = 0; i < stats.totals.size(); ++i) {
        label(kTotalLabels[i])->setText(QString::fromStdString(stats.totals[i]));
    }
    for (int column : stats.failed_columns) {
        not_shown.add(qtext(kCouponStatsColumns[static_cast<size_t>(column)].title), stats.outcome);
    }
}

void CouponStatsPage::fill_pending_refunds(const std::string& start, const std::string& end,
                                           const std::string& wxid) {
    const int generation = ++refund_generation_;
    delivery_->latest = generation;
    mall_refunds_->rows()->clear_rows();
    std::shared_ptr<RefundDelivery> delivery = delivery_;
    const DeploySettings settings = deploy_settings();
    auto task = [delivery, generation, settings, start, end, wxid] {
        if (delivery->latest != generation) {
            return;  // a later query has its own task
        }
        PendingRefunds refunds = read_pending_refunds(settings, wxid, start, end);
        std::lock_guard lock(delivery->mutex);
        if (!delivery->receiver || delivery->latest != generation) {
            return;
        }
        CouponStatsPage* page = delivery->receiver;
        // Rows reach the list only on the window thread.
        QMetaObject::invokeMethod(
            page,
            [page, generation, refunds = std::move(refunds)]() mutable {
                page->take_pending_refunds(generation, std::move(refunds));
            },
            Qt::QueuedConnection);
    };
    if (!task_pool().submit(task)) {
        // The pool is not running (it starts with the main window).
        start_detached_thread(0, task);
    }
}

void CouponStatsPage::take_pending_refunds(int generation, PendingRefunds refunds) {
    // Never inside a wait: its input filter would swallow every click on a
    // message box opened there, and the program would look hung.
    when_not_busy(this, [this, generation, refunds = std::move(refunds)] {
        if (generation != refund_generation_) {
            return;  // a later query's list is on its way
        }
        mall_refunds_->rows()->clear_rows();
        if (refunds.outcome == DbOutcome::done) {
            mall_refunds_->rows()->append_rows(refunds.rows);
        } else if (const std::optional<QString> message = failure_message(
                       StatsPart::figures, refunds.outcome, qtext(kPendingRefundsName))) {
            show_message(this, *message);
        }
    });
}

void CouponStatsPage::drill_down_at(QPoint viewport_pos) {
    const std::optional<CouponKind> kind = drill_down_kind(stats_->columnAt(viewport_pos.x()));
    if (!kind) {
        return;
    }
    // The boxes as they are now, which may differ from the last query's.
    const TimeRangeCheck check =
        check_time_range(start_box_->text().toStdString(), end_box_->text().toStdString());
    if (!check.range) {
        show_message(this, QString::fromStdString(check.problem));
        return;
    }
    ItemBreakdown breakdown;
    const Session shop = session();
    DbCancelGroup cancel;
    const bool finished = run_busy_work(
        this, QStringLiteral("正在统计..."),
        [&] {
            breakdown = read_item_breakdown(shop, *kind, check.range->start_seconds,
                                            check.range->end_seconds, &cancel);
        },
        [&cancel] { cancel.cancel(); });
    if (!finished) {
        return;  // stopped: no window opens, an open one keeps its breakdown
    }
    const QString title = qtext(drill_down_title(*kind));
    if (breakdown.outcome != DbOutcome::done) {
        if (const std::optional<QString> message =
                failure_message(StatsPart::breakdown, breakdown.outcome, title)) {
            show_message(this, *message);
        }
        return;
    }
    if (!stats_window_) {
        stats_window_ = new CouponStatsWindow(window());
        stats_window_->setAttribute(Qt::WA_DeleteOnClose);
    }
    stats_window_->show_breakdown(
        title, breakdown.rows,
        QString::fromStdString(export_name({"卡券统计", title.toStdString(),
                                            export_name_date(start_box_->text().toStdString()),
                                            export_name_date(end_box_->text().toStdString())})));
    stats_window_->show();
    stats_window_->raise();
}

bool CouponStatsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stats_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        drill_down_at(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    }
    if (watched == support_label_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit support_link_pressed();
    }
    return QWidget::eventFilter(watched, event);
}
