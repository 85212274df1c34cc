#include "orders/order_lookup_window.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <atomic>

#include "chrome/busy_progress.h"
#include "chrome/busy_work.h"
#include "chrome/form_controls.h"
#include "chrome/prompts.h"
#include "chrome/qt_text.h"
#include "lists/report_view.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "db/db_accounts.h"
#include "mall/mall_id_lookup.h"
#include "mall/order_columns.h"
#include "mall/order_lookup.h"

namespace {

// The window's words.
struct OrderWords {
    static constexpr char enter_order_number[] = "请输入订单号";
    static constexpr char no_such_order[] = "无此数据！";
    static constexpr char choose_order[] = "请选择订单再操作！";
    static constexpr char listing_failed[] =
        "查询失败：未能从商城数据库读取订单，列表中没有显示任何订单。请检查网络连接后再查询。";
    // The shop's mall account id or the mall database could not be reached:
    // without them no order can be looked up or closed.
    static constexpr char mall_account_unknown[] =
        "未能连接商城数据库或读取门店的商城账号，没有查询订单。请检查网络连接后再查询。";
    static constexpr char close_without_mall_account[] =
        "未能连接商城数据库或读取门店的商城账号，订单没有关闭。请检查网络连接后再查询。";
};

// Told once after a query in which some orders' remaining portions could
// not be worked out (goods total or usage unreadable).
QString unreadable_usage_text(int orders) {
    return QStringLiteral("有 %1 个订单的剩余份数未能算出（商城数据库或解码服务无法访问，或答复无法"
                          "识别），这些订单的剩余份数空着。请勿按这些订单发放份数，稍后再查询。")
        .arg(orders);
}

// Told once after a query cancelled while the orders' portions were read.
QString cancelled_usage_text(int orders) {
    return QStringLiteral("查询已取消：有 %1 个订单的使用情况没有读取，这些订单的剩余份数空着。"
                          "请勿按这些订单发放份数，需要时再查询。")
        .arg(orders);
}

// What the window says after a close.
QString close_order_text(DbOutcome outcome) {
    switch (outcome) {
        case DbOutcome::done:
            return QStringLiteral("设置成功");
        case DbOutcome::refused:
            return QStringLiteral("设置失败");
        case DbOutcome::unreachable:
            return QStringLiteral("无法连接商城数据库，订单没有关闭。请检查网络连接后再试。");
        case DbOutcome::outcome_unknown:
        case DbOutcome::cancelled:
            break;
    }
    // A stopped close may have been applied all the same.
    return QStringLiteral("与服务器的连接在关闭订单时中断，无法确定订单是否已关闭。请重新查询核对。");
}

}  // namespace

OrderLookupWindow::OrderLookupWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OrderLookupWindow"));
    setWindowTitle(QString());
    setFixedSize(803, 431);

    form_transparent_label(this, QStringLiteral("透明标签1"),
                           QStringLiteral("* 请输入订单号，支持模糊搜索"), {40, 13, 184, 16});
    order_box_ = form_edit(this, QStringLiteral("编辑框1"), {40, 32, 344, 32});
    query_button_ =
        form_button(this, QStringLiteral("按钮1"), QStringLiteral("查询"), {400, 32, 80, 32});
    // Enter in the box runs the query once: the dialog must not also press
    // a default button.
    query_button_->setAutoDefault(false);
    query_button_->setDefault(false);

    list_ = new ReportView(kOrderListColumns, this);
    list_->setObjectName(QStringLiteral("超级列表框1"));
    list_->setGeometry(40, 96, 720, 272);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("右击菜单"));
    close_action_ = menu_->addAction(QStringLiteral("关闭订单"));
    close_action_->setObjectName(QStringLiteral("关闭订单"));

    connect(order_box_, &QLineEdit::returnPressed, this, &OrderLookupWindow::run_query);
    connect(query_button_, &QPushButton::clicked, this, &OrderLookupWindow::run_query);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(list_->viewport()->mapToGlobal(at)); });
    connect(close_action_, &QAction::triggered, this, &OrderLookupWindow::close_selected_order);

    list_->rows()->clear_rows();
    // Connecting waits on the network: it runs once the window is up,
    // behind the wait dialog, or at the latest before the first lookup.
    QMetaObject::invokeMethod(this, &OrderLookupWindow::prepare, Qt::QueuedConnection);
}

void OrderLookupWindow::prepare() {
    if (prepared_) {
        return;
    }
    prepared_ = true;
    connect_mall();
}

void OrderLookupWindow::connect_mall() {
    // The worker gets its own copies of the session's and the deployment's
    // values.
    Session shop = session();
    const DeploySettings settings = deploy_settings();
    const bool open_connection = !mall_db_;
    const bool read_account = !mall_account_known_;
    DbConnectionOwner opened;
    DbOutcome account = DbOutcome::done;
    run_busy_work(this, QStringLiteral("正在连接..."), [&] {
        if (open_connection) {
            opened = open_mall_db(settings);
        }
        if (read_account) {
            account = lookup_mall_id(shop);
        }
    });
    if (opened) {
        mall_db_ = std::move(opened);
    }
    if (read_account) {
        session().wxid = shop.wxid;
        // Done with an empty id is an answer too: the shop has no mall account.
        mall_account_known_ = account == DbOutcome::done;
    }
}

OrderLookupWindow::~OrderLookupWindow() = default;

void OrderLookupWindow::run_query() {
    const std::string typed = order_box_->text().toStdString();
    if (typed.empty()) {
        show_message(this, QString::fromUtf8(OrderWords::enter_order_number));
        return;
    }
    if (!prepared_) {
        prepare();
    } else if (!mall_ready() && mall_failure_told_) {
        connect_mall();
    }
    if (!mall_ready()) {
        // Searching without the account would answer "无此数据！" for
        // orders that exist.
        mall_failure_told_ = true;
        show_message(this, QString::fromUtf8(OrderWords::mall_account_unknown));
        return;
    }

    const std::string wxid = session().wxid;
    const std::string url = decoding_url(deploy_settings().decode_host);
    DbConnection* mall = mall_db_.get();
    const QString busy_text = QStringLiteral("正在查询订单...");
    std::atomic<bool> stop{false};
    OrderLookupResult result;
    run_busy_work(
        this, busy_text,
        [&] {
            result = run_order_lookup(
                mall, wxid, typed, url,
                [this, &busy_text](int done, int total) {
                    show_busy_progress(this, busy_text, done, total);
                },
                &stop);
        },
        [&stop, mall] {
            stop = true;
            db_cancel(mall);
        });
    // The connection serves the next lookup and the close.
    db_clear_cancel(mall);

    switch (result.outcome) {
        case OrderLookupResult::Outcome::cancelled:
            // Stopped before any order was read: the list stays as it was.
            return;
        case OrderLookupResult::Outcome::none_found:
            list_->rows()->clear_rows();
            show_message(this, QString::fromUtf8(OrderWords::no_such_order));
            return;
        case OrderLookupResult::Outcome::failed:
            list_->rows()->clear_rows();
            show_message(this, QString::fromUtf8(OrderWords::listing_failed));
            return;
        case OrderLookupResult::Outcome::listed:
            break;
    }
    list_->rows()->clear_rows();
    list_->rows()->append_rows(result.rows);
    if (result.unreadable > 0) {
        show_message(this, result.cut_short ? cancelled_usage_text(result.unreadable)
                                            : unreadable_usage_text(result.unreadable));
    }
}

void OrderLookupWindow::close_selected_order() {
    const int row = list_->selected_row();
    if (row < 0) {
        show_message(this, QString::fromUtf8(OrderWords::choose_order));
        return;
    }
    prepare();
    if (!mall_ready()) {
        show_message(this, QString::fromUtf8(OrderWords::close_without_mall_account));
        return;
    }
    const std::string ordersn = list_->rows()->cell(row, OrderColumn::ordersn);
    // A completed order has been used up and a closed one is closed already:
    // closing either would only rewrite a customer's order.
    const std::string state = list_->rows()->cell(row, OrderColumn::state);
    if (state == order_state_text("3")) {
        show_message(this, QStringLiteral("订单 %1 已完成，不能关闭。").arg(qtext(ordersn)));
        return;
    }
    if (state == order_state_text("-1")) {
        show_message(this, QStringLiteral("订单 %1 已经关闭。").arg(qtext(ordersn)));
        return;
    }
    // Closing cannot be taken back in the client: ask first.
    if (!prompts().ask_yes_no(
            this,
            QStringLiteral("确定关闭订单 %1（金额 %2）吗？关闭后顾客不能再使用此订单。")
                .arg(qtext(ordersn), qtext(list_->rows()->cell(row, OrderColumn::price))),
            QStringLiteral("信息："))) {
        return;
    }
    const std::string wxid = session().wxid;
    DbConnection* mall = mall_db_.get();
    DbOutcome outcome = DbOutcome::unreachable;
    run_busy_work(this, QStringLiteral("正在关闭订单..."),
                  [&] { outcome = close_order(mall, wxid, ordersn); });
    show_message(this, close_order_text(outcome));
    if (outcome == DbOutcome::done) {
        run_query();
    }
}
