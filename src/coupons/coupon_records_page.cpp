/*
 * Builds the records page, with a start and end time box, a query button and a report list, and
 * fills the list from read_coupon_records. show_today and the query button each build a statement
 * narrowed to the session's shop and the chosen staff member, then pass it to list_records.
 * list_records runs the read as busy work that can be stopped through a cancel group. It replaces
 * the list and the staff label only when the read was not stopped. Any failure other than a stop
 * shows a message over the emptied list.
 */
#include "coupons/coupon_records_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "chrome/busy_work.h"
#include "chrome/form_controls.h"
#include "chrome/prompts.h"
#include "chrome/qt_text.h"
#include "chrome/window_growth.h"
#include "lists/report_view.h"
#include "core/session.h"
#include "coupons/coupon_columns.h"
#include "coupons/coupon_records.h"
#include "coupons/coupon_statements.h"
#include "db/db_cancel_group.h"
#include "staff/staff_choice.h"
#include "timeentry/time_box_view.h"
#include "timeentry/time_range.h"
#include "timeentry/time_text.h"

namespace {

// What the page says about a query that did not list its records; nothing
// when it did, or when the user stopped it (the list stays as it was).
std::optional<QString> records_message(DbOutcome outcome) {
    // Every named outcome is listed. refused and outcome_unknown leave the switch and share the
    // general read-failure text below, as does any value outside the enum's names.
    switch (outcome) {
        case DbOutcome::done:
        case DbOutcome::cancelled:
            return std::nullopt;
        case DbOutcome::unreachable:
            return QStringLiteral(
                "查询失败：无法连接服务器，列表中没有显示任何记录。请检查网络连接后再查询。");
        case DbOutcome::refused:
        case DbOutcome::outcome_unknown:
            break;
    }
    return QStringLiteral(
        "查询失败：未能从服务器读取验券记录，列表中没有显示任何记录。请检查网络连接后再查询。");
}

}  // namespace

CouponRecordsPage::CouponRecordsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("验券记录"));
    const TimeRangeBoxes range = form_time_range(this, {"透明标签24",
                                                        {39, 53, 74, 24},
                                                        "卡券开始框",
                                                        {111, 48, 186, 32},
                                                        "透明标签25",
                                                        {494, 53, 74, 24},
                                                        "卡券结束框",
                                                        {566, 48, 186, 32}});
    start_box_ = range.start;
    end_box_ = range.end;
    form_button(this, QStringLiteral("卡券当天查询"), QString(), {329, 20, 80, 32})->hide();
    query_button_ =
        form_button(this, QStringLiteral("卡券查询"), QStringLiteral("查询"), {803, 48, 96, 32});
    chosen_staff_ = form_transparent_label(this, QStringLiteral("透明标签1"),
                                           QStringLiteral("当前选中人："), {294, 122, 144, 16});
    form_transparent_label(this, QStringLiteral("透明标签26"),
                           QStringLiteral("提示：默认只显示当天数据。"), {131, 121, 157, 19});
    form_label(this, QStringLiteral("标签6"), QString(), {376, 85, 72, 16})->hide();
    records_ = new ReportView(kCouponRecordColumns, this);
    records_->setObjectName(QStringLiteral("超级列表框2"));
    records_->setGeometry(24, 163, 888, 250);
    // The list stretches with the window in both directions.
    follow_window_growth(records_, kGrowBoth);

    // Only the range query is wired to a button; today's query runs when show_today is called from
    // outside.
    connect(query_button_, &QPushButton::clicked, this, &CouponRecordsPage::run_range_query);
}

QString CouponRecordsPage::staff_text() const {
    // With no combo box set, the all-staff entry's text stands in, so both queries run as they
    // would with that entry chosen.
    return staff_choice_ ? staff_choice_->currentText() : qtext(kAllStaffEntry);
}

std::optional<std::string> CouponRecordsPage::staff_name() const {
    return staff_name_filter(staff_text().toStdString());
}

void CouponRecordsPage::show_chosen_staff() {
    // Called only after a query completes, so the label names the choice the shown rows were
    // filtered by.
    chosen_staff_->setText(QStringLiteral("当前选中人：") + staff_text());
}

void CouponRecordsPage::show_today() {
    const Session& shop = session();
    // Strictly after today's start: a record stamped at 00:00:00 is left out.
    list_records(today_records_statement(today_start_seconds(), shop.shopid, staff_name()));
    // The boxes belong to opening the page, not to the query: set even when
    // it was stopped.
    init_time_box(start_box_);
    init_time_box(end_box_);
}

void CouponRecordsPage::run_range_query() {
    // When check_time_range finds a problem, its text is shown and nothing is queried, so the list
    // keeps its rows.
    const TimeRangeCheck check =
        check_time_range(start_box_->text().toStdString(), end_box_->text().toStdString());
    if (!check.range) {
        show_message(this, QString::fromStdString(check.problem));
        return;
    }
    // Uses SQL between, so records stamped exactly at the start or end seconds are included.
    list_records(range_records_statement(check.range->start_seconds, check.range->end_seconds,
                                         session().shopid, staff_name()));
}

void CouponRecordsPage::list_records(const Statement& statement) {
    CouponRecordsResult result;
    // The worker gets its own copy of the session's values.
    const Session shop = session();
    DbCancelGroup cancel;
    // Returns false when the user stops the wait; the second callable then cancels the group,
    // which read_coupon_records registered the connection with.
    const bool finished = run_busy_work(
        this, QStringLiteral("正在查询..."),
        [&] { result = read_coupon_records(shop, statement, &cancel); },
        [&cancel] { cancel.cancel(); });
    // A stopped wait and a cancelled outcome are treated alike.
    if (!finished || result.outcome == DbOutcome::cancelled) {
        return;  // stopped: the list and its staff label stay as they were
    }
    show_chosen_staff();
    // Clearing before appending means a failed read, which has no rows, leaves the list empty
    // rather than stale.
    records_->rows()->clear_rows();
    records_->rows()->append_rows(result.rows);
    // An empty list would otherwise read as nothing verified.
    if (const std::optional<QString> message = records_message(result.outcome)) {
        // Shown after the list is updated, so the empty list is already in place behind the
        // message.
        show_message(this, *message);
    }
}
