/*
 * Lays out and drives the store bill page: time boxes, six channel radios, a staff choice, and
 * three tab lists for successful payments, failed payments and refunds, plus a total label that
 * follows the tab on show. run_query checks the range, gathers the form into a BillQuery, and runs
 * the query and its row ordering under a busy prompt that can cancel the database connection. It
 * then hands the rows and total to the list of the tab that was current. page_totals_,
 * export_names_ and the query's BillPage all use the tab position as index: paid 0, failed 1,
 * refunds 2. Export, receipt printing and refund details read the rows already in the lists.
 */
#include "bills/bills_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolTip>

#include "bills/bill_columns.h"
#include "bills/bill_query.h"
#include "bills/receipt_print_view.h"
#include "bills/receipt_text.h"
#include "bills/reconciliation_window.h"
#include "chrome/busy_work.h"
#include "chrome/form_controls.h"
#include "chrome/prompts.h"
#include "chrome/qt_text.h"
#include "chrome/window_growth.h"
#include "lists/list_order.h"
#include "lists/report_view.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "db/database.h"
#include "export/export_name.h"
#include "export/list_export_view.h"
#include "staff/staff_choice.h"
#include "timeentry/time_box_view.h"
#include "timeentry/time_range.h"

namespace {

// The page's words for what became of a query. Its texts, not the logic's:
// the logic says what happened.
struct BillWords {
    static constexpr char choose_channel[] = "请选择查询类型！";
    static constexpr char fee_rate_missing[] =
        "未设置本渠道的手续费率，本次查询没有写入手续费。请点击窗口上方的“手续费”设置费率后再查询。";
    static constexpr char listing_failed[] =
        "查询失败：未能从服务器读取账单，列表中没有显示任何记录。请检查网络连接后再查询。";
    static constexpr char server_unreachable[] =
        "查询失败：无法连接服务器，列表中没有显示任何记录。请检查网络连接后再查询。";
    // Each fee message tells the user that the list still shows the previous fees.
    // listed_query_text and cancelled_query_text choose among them by FeePassOutcome.
    static constexpr char fees_not_written[] =
        "手续费未能写入：与服务器的连接中断，列表中是原来的手续费。请稍后重新查询，手续费会再次写入。";
    static constexpr char fees_unknown[] =
        "与服务器的连接在写入手续费时中断，无法确定手续费是否已写入，列表中是原来的手续费。"
        "请重新查询，手续费会再次写入。";
    static constexpr char fees_cancelled[] = "查询已取消，本次的手续费没有写入，列表保持原样。";
    static constexpr char fees_locked[] =
        "手续费未能写入：有账单正被其他操作占用，本次查询的手续费都没有写入，列表中是原来的手续费。"
        "请稍后重新查询，手续费会再次写入。";
    static constexpr char choose_printer[] = "没有默认打印机：请选择打印机，或打印到 PDF 文件";
    static constexpr char printer_refused[] = "打印机未接受打印任务，收银单未打印。";
    static constexpr char pdf_unwritten[] = "未能写入文件 %1，收银单未打印。";
    static constexpr char staff_unread[] =
        "未能从服务器读取员工列表，员工选择中暂时只有“全部员工”。请检查网络连接。";
};

// "手续费未能写入：服务器拒绝写入订单 P1 等 3 笔账单的手续费（错误 1264）…"
QString refused_fees_text(const RefusedFees& refused) {
    // With first_order P1 and orders 3, which becomes "订单 P1 等 3 笔账单的". With orders 1 it is "订单
    // P1的". With an empty first_order it stays empty, and no order is named.
    QString which;
    if (!refused.first_order.empty()) {
        which = QStringLiteral("订单 ") + qtext(refused.first_order);
        if (refused.orders > 1) {
            which += QStringLiteral(" 等 %1 笔账单").arg(refused.orders);
        }
        which += QStringLiteral("的");
    }
    return QStringLiteral("手续费未能写入：服务器拒绝写入%1手续费（错误 %2），本次查询的手续费都没有"
                          "写入，列表中是原来的手续费。请把此信息告知服务商。")
        .arg(which)
        .arg(refused.server_error);
}

// What the user is told about a query that listed its rows; nothing when
// the list and the fees say it all.
std::optional<QString> listed_query_text(const BillQueryResult& result) {
    // A failed listing outranks a missing rate, which in turn outranks the fee pass. Only one
    // message is shown.
    if (result.listing_failed) {
        // An empty list would otherwise read as a period without bills.
        return QString::fromUtf8(result.server_unreachable ? BillWords::server_unreachable
                                                           : BillWords::listing_failed);
    }
    if (result.fee_rate_missing) {
        return QString::fromUtf8(BillWords::fee_rate_missing);
    }
    switch (result.fee_pass) {
        // When there was no pass or the fees were written, the list already shows them and nothing
        // is said.
        case FeePassOutcome::none:
        case FeePassOutcome::written:
            return std::nullopt;
        case FeePassOutcome::not_written:
            return QString::fromUtf8(BillWords::fees_not_written);
        case FeePassOutcome::unknown:
            return QString::fromUtf8(BillWords::fees_unknown);
        case FeePassOutcome::refused:
            return refused_fees_text(result.refused_fees);
        case FeePassOutcome::rows_locked:
            return QString::fromUtf8(BillWords::fees_locked);
    }
    return std::nullopt;
}

// What the user is told about a query stopped by the user: a pass stopped
// while its COMMIT was on the way may have been applied all the same.
std::optional<QString> cancelled_query_text(const BillQueryResult& result) {
    switch (result.fee_pass) {
        case FeePassOutcome::none:
        case FeePassOutcome::written:
            return std::nullopt;
        case FeePassOutcome::unknown:
            return QString::fromUtf8(BillWords::fees_unknown);
        // After a user stop, not_written, refused and rows_locked all read as cancelled. unknown
        // keeps its own words because its COMMIT may have landed.
        default:
            return QString::fromUtf8(BillWords::fees_cancelled);
    }
}

ReportView* list_page(QTabWidget* tabs, const QString& title, const QString& name,
                      std::span<const ListColumn> columns) {
    // addTab gives the page to the tab control, and the list is the page's child.
    auto* page = new QWidget;
    auto* list = new ReportView(columns, page);
    list->setObjectName(name);
    // The tab control places its pages below its strip.
    list->setGeometry(1, 0, 911, 266);
    follow_window_growth(list, kGrowBoth);
    tabs->addTab(page, title);
    return list;
}

}  // namespace

BillsPage::BillsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("门店账单"));
    // Only the two time boxes are kept; the labels need no later access.
    const TimeRangeBoxes range = form_time_range(this, {"透明标签21",
                                                        {26, 27, 74, 24},
                                                        "开始时间框",
                                                        {98, 22, 186, 32},
                                                        "透明标签22",
                                                        {390, 26, 74, 24},
                                                        "结束时间框",
                                                        {460, 22, 186, 32}});
    start_box_ = range.start;
    end_box_ = range.end;
    query_button_ =
        form_button(this, QStringLiteral("按钮19"), QStringLiteral("查询"), {702, 21, 82, 29});
    export_button_ =
        form_button(this, QStringLiteral("按钮1"), QStringLiteral("导出"), {811, 21, 82, 29});

    struct Channel {
        const char* name;
        const char* caption;
        QRect place;
    };
    // Radios are added with id i + 1, so each button id equals its Channel value, e.g. 单选框6 (龙支付)
    // gets 6 = long_pay. The on-screen order differs from the numbering.
    const Channel channels[] = {
        {"单选框1", "支付宝付款", {25, 66, 82, 24}}, {"单选框2", "微信付款", {120, 66, 81, 24}},
        {"单选框3", "全部类型", {409, 66, 79, 24}},  {"单选框4", "分6期", {278, 66, 56, 24}},
        {"单选框5", "分12期", {338, 66, 64, 24}},    {"单选框6", "龙支付", {210, 66, 64, 24}},
    };
    channel_group_ = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        channels_[i] = form_radio(this, QString::fromUtf8(channels[i].name),
                                  QString::fromUtf8(channels[i].caption), channels[i].place);
        channel_group_->addButton(channels_[i], i + 1);
    }

    staff_choice_ = new QComboBox(this);
    staff_choice_->setObjectName(QStringLiteral("组合框1"));
    staff_choice_->setGeometry(512, 67, 136, 20);
    // Only 全部员工 is listed until show_staff_choice fills the combo.
    staff_choice_->addItem(QStringLiteral("全部员工"));

    auto* unused = form_button(this, QStringLiteral("按钮18"), QString(), {760, 57, 80, 32});
    unused->hide();

    form_label(this, QStringLiteral("标签1"), QStringLiteral("合计金额："), {17, 92, 53, 24});
    total_ = form_label(this, QStringLiteral("标签2"), QStringLiteral("..."), {77, 92, 162, 24});

    lists_ = new QTabWidget(this);
    lists_->setObjectName(QStringLiteral("选择夹2"));
    lists_->setGeometry(8, 133, 920, 288);
    follow_window_growth(lists_, kGrowBoth);
    paid_list_ = list_page(lists_, QStringLiteral("交易成功"), QStringLiteral("超级列表框1"),
                           kPaymentListColumns);
    failed_list_ = list_page(lists_, QStringLiteral("交易失败"), QStringLiteral("超级列表框4"),
                             kPaymentListColumns);
    refund_list_ = list_page(lists_, QStringLiteral("交易退款"), QStringLiteral("超级列表框5"),
                             kRefundListColumns);
    lists_->setCurrentIndex(0);
    // Every page starts with the label's placeholder, so a tab with no query yet shows it.
    page_totals_.fill(total_->text());
    connect(lists_, &QTabWidget::currentChanged, this, [this](int page) {
        // The bounds check skips -1, which QTabWidget reports when no page is current.
        if (page >= 0 && page < static_cast<int>(page_totals_.size())) {
            total_->setText(page_totals_[static_cast<size_t>(page)]);
        }
    });

    connect(query_button_, &QPushButton::clicked, this, &BillsPage::run_query);
    connect(export_button_, &QPushButton::clicked, this, &BillsPage::export_paid_list);
    // A left click anywhere in the list shows the selected refund's details:
    // on a row, and below the last one too.
    connect(refund_list_, &QAbstractItemView::clicked, this, &BillsPage::show_refund_details);
    // The filter catches releases on the empty area below the rows, which emit no clicked signal.
    refund_list_->viewport()->installEventFilter(this);
    add_reconciliation_button(this);
    // Each page gets a dateless export name, so exporting before any query still has a name.
    for (int page = 0; page < static_cast<int>(export_names_.size()); ++page) {
        name_export(page, {}, {});
    }
    // Pages 1 and 2 match the order in which the failed and refund tabs were added. The paid list
    // is exported by the 导出 button.
    add_export_menu(failed_list_, 1);
    add_export_menu(refund_list_, 2);
}

void BillsPage::name_export(int page, const std::string& start_text, const std::string& end_text) {
    export_names_[static_cast<size_t>(page)] = QString::fromStdString(
        export_name({"门店账单", lists_->tabText(page).toStdString(), export_name_date(start_text),
                     export_name_date(end_text)}));
}

void BillsPage::add_export_menu(ReportView* list, int page) {
    // 导出 always exports the successful payments; the other two lists are
    // exported from their own menu.
    auto* menu = new QMenu(this);
    menu->setObjectName(list->objectName() + QStringLiteral("菜单"));
    QAction* export_action = menu->addAction(QStringLiteral("导出此列表…"));
    connect(export_action, &QAction::triggered, this, [this, list, page] {
        // The lambda reads export_names_ when the action fires, so it uses the name set by the
        // latest query on that page.
        export_list(this, *list->rows(), export_names_[static_cast<size_t>(page)]);
    });
    connect(list, &QWidget::customContextMenuRequested, menu,
            [menu](const QPoint&) { menu->popup(QCursor::pos()); });
}

bool BillsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == refund_list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release on a row is already handled by the clicked connection, so only releases
        // outside every row call show_refund_details here.
        if (mouse->button() == Qt::LeftButton &&
            !refund_list_->indexAt(mouse->position().toPoint()).isValid()) {
            show_refund_details();
        }
    }
    // The event is passed on, so the view still handles the release as usual.
    return QWidget::eventFilter(watched, event);
}

void BillsPage::show_staff_choice(const StaffChoiceRead& choice, bool tell_unread) {
    // The same staff read again (a password reset, 刷新): the choice made
    // stays.
    bool same = choice.read && static_cast<size_t>(staff_choice_->count()) == choice.entries.size();
    for (int i = 0; same && i < staff_choice_->count(); ++i) {
        same = staff_choice_->itemText(i).toStdString() == choice.entries[static_cast<size_t>(i)];
    }
    if (same) {
        return;
    }
    staff_choice_->clear();
    for (const std::string& entry : choice.entries) {
        staff_choice_->addItem(QString::fromStdString(entry));
    }
    staff_choice_->setCurrentIndex(0);
    // A failed read always rebuilds the combo. tell_unread lets the caller keep the message back.
    if (!choice.read && tell_unread) {
        show_message(this, QString::fromUtf8(BillWords::staff_unread));
    }
}

void BillsPage::run_query() {
    // A box that is no usable bound would list the whole history or nothing,
    // and the fee pass would rewrite every past fee: refuse before anything
    // runs. The refunds take the texts as they stand, but the same boxes.
    const TimeRangeCheck range =
        check_time_range(start_box_->text().toStdString(), end_box_->text().toStdString());
    if (!range.range) {
        show_message(this, QString::fromStdString(range.problem));
        return;
    }
    BillQuery query;
    // The current tab's position becomes the BillPage, so the query fills the list on show.
    query.page = static_cast<BillPage>(lists_->currentIndex());
    query.start_seconds = range.range->start_seconds;
    query.end_seconds = range.range->end_seconds;
    // The raw box texts are kept for the refund statements and for the export name.
    query.start_text = start_box_->text().toStdString();
    query.end_text = end_box_->text().toStdString();
    std::array<bool, 6> radio_on{};
    for (int i = 0; i < 6; ++i) {
        radio_on[static_cast<size_t>(i)] = channels_[i]->isChecked();
    }
    query.channel = channel_of_radios(radio_on);
    // A missing channel is reported after the worker returns, through result.channel_missing.
    query.staff_name = staff_name_filter(staff_choice_->currentText().toStdString());

    BillQueryResult result;
    std::vector<uint32_t> shown_order;
    const std::span<const ListColumn> columns =
        query.page == BillPage::refunds ? std::span<const ListColumn>(kRefundListColumns)
                                        : std::span<const ListColumn>(kPaymentListColumns);
    // The worker gets its own copy of the session's values. It also puts the
    // rows in the list's order: sorting a long listing would hold the window.
    const Session shop = session();
    DbConnection* db = shop.payments_db.get();
    // Clearing before keeps a cancel left from an earlier run from stopping this one. Clearing
    // after keeps this run's cancel from reaching the connection's next use.
    db_clear_cancel(db);
    const bool finished = run_busy_work(
        this, QStringLiteral("正在查询..."),
        [&] {
            result = run_bill_query(shop, query);
            shown_order = default_row_order(result.rows, columns);
        },
        [db] { db_cancel(db); });
    db_clear_cancel(db);
    // A stopped run changes neither the list, the total nor the export name.
    if (!finished || result.cancelled) {
        // Stopped by the user: the list stays as it was.
        if (const std::optional<QString> text = cancelled_query_text(result)) {
            show_message(this, *text);
        }
        return;
    }
    if (result.channel_missing) {
        show_message(this, QString::fromUtf8(BillWords::choose_channel));
        return;
    }
    ReportView* list = query.page == BillPage::paid     ? paid_list_
                       : query.page == BillPage::failed ? failed_list_
                                                        : refund_list_;
    // The rows come as the worker stored them: handed over, not copied, so
    // that a long listing does not hold the window.
    list->rows()->set_rows(std::make_shared<const TextRows>(std::move(result.rows)),
                           std::move(shown_order));
    // The page's total is saved for later tab switches and shown at once.
    page_totals_[static_cast<size_t>(query.page)] = QString::fromStdString(result.total);
    name_export(static_cast<int>(query.page), query.start_text, query.end_text);
    total_->setText(page_totals_[static_cast<size_t>(query.page)]);
    // Every listed query re-enables 导出, even one for the failed or refund page. export_paid_list
    // disables it after a written export.
    export_button_->setEnabled(true);
    if (const std::optional<QString> text = listed_query_text(result)) {
        show_message(this, *text);
    }
}

void BillsPage::export_paid_list() {
    // Always the successful payments, whichever list is on show.
    if (export_list(this, *paid_list_->rows(), export_names_[0]) == ExportOutcome::Written) {
        export_button_->setEnabled(false);
    }
}

void BillsPage::print_selected_receipt() {
    const int row = paid_list_->selected_row();
    // A negative row means nothing is selected, so nothing is printed.
    if (row < 0) {
        return;
    }
    const std::vector<std::string> cells = paid_list_->rows()->row_cells(row);
    std::unique_ptr<QPrinter> printer = prompts().default_printer();
    if (!printer) {
        // Without a default printer the user picks one, or a PDF file; a
        // cancelled dialog prints nothing and needs no word.
        printer = prompts().choose_printer(this, QString::fromUtf8(BillWords::choose_printer),
                                           QString::fromUtf8(kReceiptDocumentName));
        if (!printer) {
            return;
        }
    }
    if (!print_receipt(*printer, receipt_text(cells, deploy_settings().support_phone))) {
        // PDF output with a file name is reported as an unwritten file. Any other failure is
        // reported as refused by the printer.
        const bool to_file =
            printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty();
        show_message(this, to_file ? QString::fromUtf8(BillWords::pdf_unwritten)
                                         .arg(QDir::toNativeSeparators(printer->outputFileName()))
                                   : QString::fromUtf8(BillWords::printer_refused));
    }
}

void BillsPage::show_refund_details() {
    const int row = refund_list_->selected_row();
    if (row < 0) {
        return;
    }
    const TextTableModel* rows = refund_list_->rows();
    const QString tip =
        QStringLiteral("退款时间：%1，退款金额：%2，退款单号：%3")
            .arg(QString::fromStdString(rows->cell(row, RefundColumn::refunded_at)),
                 QString::fromStdString(rows->cell(row, RefundColumn::refund_amount)),
                 QString::fromStdString(rows->cell(row, RefundColumn::refund_number)));
    // The details appear as a tooltip at the cursor, over the refund list.
    QToolTip::showText(QCursor::pos(), tip, refund_list_);
}
