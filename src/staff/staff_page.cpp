/*
 * Lays out the staff management page at fixed positions: edit boxes for work id, name and
 * password, buttons to reset a password, delete and add, a generate button that opens the refund
 * password window, and the staff list at the top left. Each change reads the boxes and asks first
 * before a delete or reset. It then runs the server call behind a busy dialog on a copy of the
 * session and reports the outcome in a message. The list is read again when the change was done or
 * its outcome is unknown, and every list read is passed on through staff_listed.
 */
#include "staff/staff_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "chrome/busy_work.h"
#include "chrome/form_controls.h"
#include "chrome/prompts.h"
#include "chrome/qt_text.h"
#include "core/session.h"
#include "staff/refund_password_window.h"
#include "staff/staff_accounts.h"
#include "staff/staff_list.h"
#include "staff/staff_list_view.h"

namespace {

const QString kSavingText = QStringLiteral("正在保存...");
const QString kReadingText = QStringLiteral("正在读取员工...");

// The staff list's words.
struct StaffListWords {
    // no_staff is the notice for a read that worked but found nobody. unread is the notice after a
    // failed read, and unread_message is the popup shown for that failure when the page is
    // visible.
    static constexpr char no_staff[] = "本店还没有员工。";
    static constexpr char unread[] = "未能从服务器读取员工列表，请检查网络连接后点击“刷新”。";
    static constexpr char unread_message[] =
        "未能从服务器读取员工列表，列表中没有显示任何员工。请检查网络连接后点击“刷新”。";
};

enum class StaffChange { add, remove, reset_password };

// The page's words: for what became of a change, one table for the three
// buttons, and the questions asked before a change.
QString delete_question(const std::string& workid) {
    return QStringLiteral("确定删除编号：%1的员工吗？").arg(qtext(workid));
}

QString reset_question(const std::string& workid) {
    return QStringLiteral("确定把编号：%1的员工密码重置为：%2 吗？")
        .arg(qtext(workid), qtext(kDefaultStaffPassword));
}

// A done outcome gets a text for each kind of change; the add text echoes the work id, name and
// password. For example, add with workid "007", name "x" and password "p" gives three lines with
// those values. Every other outcome except refused has one text whatever the change was.
QString staff_message(StaffChange change, StaffOutcome outcome, const std::string& workid,
                      const std::string& name = {}, const std::string& password = {}) {
    switch (outcome) {
        case StaffOutcome::done:
            switch (change) {
                case StaffChange::add:
                    return QStringLiteral(
                               "新增成功！\r\n员工编号：%1\r\n员工姓名：%2\r\n员工密码：%3")
                        .arg(qtext(workid), qtext(name), qtext(password));
                case StaffChange::remove:
                    return QStringLiteral("当前员工删除成功！");
                case StaffChange::reset_password:
                    return QStringLiteral("当前编号：%1密码已重置为：%2")
                        .arg(qtext(workid), qtext(kDefaultStaffPassword));
            }
            // Reached only when change holds none of the three values; control then goes on to the
            // failure texts below.
            break;
        case StaffOutcome::duplicate:
            return QStringLiteral("当前商户已存在此员工编号，请换一个");
        case StaffOutcome::no_such_member:
            return QStringLiteral("本门店没有编号为%1的员工").arg(qtext(workid));
        case StaffOutcome::unreachable:
            return QStringLiteral("无法连接服务器，操作没有完成。请检查网络连接后再试。");
        case StaffOutcome::unknown:
            return QStringLiteral(
                "与服务器的连接在操作时中断，无法确定操作是否已完成。请核对后再试。");
        case StaffOutcome::missing_workid:
            return QStringLiteral("请填写员工编号。");
        case StaffOutcome::missing_name:
            return QStringLiteral("请填写员工姓名。");
        case StaffOutcome::missing_password:
            return QStringLiteral("请填写登录密码。");
        case StaffOutcome::workid_too_long:
            return QStringLiteral("员工编号太长，数据库未接受。请缩短后再试。");
        case StaffOutcome::name_too_long:
            return QStringLiteral("员工姓名太长，数据库未接受。请缩短后再试。");
        // refused leaves the first switch, so its text depends on which change was refused.
        case StaffOutcome::refused:
            break;
    }
    switch (change) {
        case StaffChange::add:
            return QStringLiteral("新增失败：数据库未接受此员工，请稍后再试。");
        case StaffChange::remove:
            return QStringLiteral("删除失败：数据库未接受此操作，请稍后再试。");
        case StaffChange::reset_password:
            return QStringLiteral("重置失败：数据库未接受此操作，请稍后再试。");
    }
    // Reached only when change holds none of the three enumerators.
    return {};
}

}  // namespace

StaffPage::StaffPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("员工管理"));
    form_label(this, QStringLiteral("标签5"), QStringLiteral("员工编号："), {337, 76, 80, 24});
    workid_ = form_edit(this, QStringLiteral("编辑框1"), {405, 76, 176, 24});
    form_label(this, QStringLiteral("标签4"), QStringLiteral("员工姓名："), {337, 126, 80, 24});
    name_ = form_edit(this, QStringLiteral("编辑框2"), {405, 126, 176, 24});
    form_label(this, QStringLiteral("标签3"), QStringLiteral("登录密码："), {337, 176, 80, 24});
    password_ = form_edit(this, QStringLiteral("编辑框3"), {405, 176, 176, 24});
    connect(
        form_button(this, QStringLiteral("按钮3"), QStringLiteral("重置密码"), {320, 214, 80, 32}),
        &QPushButton::clicked, this, &StaffPage::reset_password);
    connect(form_button(this, QStringLiteral("按钮2"), QStringLiteral("删除"), {416, 214, 80, 32}),
            &QPushButton::clicked, this, &StaffPage::delete_member);
    connect(form_button(this, QStringLiteral("按钮4"), QStringLiteral("新增"), {512, 214, 80, 32}),
            &QPushButton::clicked, this, &StaffPage::add_member);
    // A line of 136 dashes separates the staff form from the refund password row.
    form_transparent_label(this, QStringLiteral("透明标签5"), QString(136, QLatin1Char('-')),
                           {72, 288, 816, 24});
    form_transparent_label(this, QStringLiteral("透明标签6"), QStringLiteral("随机生成退款密码"),
                           {320, 341, 216, 24});
    connect(form_button(this, QStringLiteral("按钮5"), QStringLiteral("生成"), {512, 337, 80, 32}),
            &QPushButton::clicked, this, &StaffPage::open_refund_password);

    // The free space left of the form's boxes, above the divider.
    staff_list_ = new StaffListView(this);
    staff_list_->setGeometry(24, 16, 280, 264);
    // Refresh reads from the server again through fill_staff_list, so the list view itself holds
    // no reading code.
    connect(staff_list_, &StaffListView::refresh_clicked, this, &StaffPage::fill_staff_list);
}

void StaffPage::fill_staff_list() {
    // Read on a worker, with its own copy of the session; listed here.
    const Session shop = session();
    // read starts with read set to false. If the work never assigns it, the page treats the list
    // as unread.
    StaffListRead read;
    run_busy_work(this, kReadingText, [&] { read = read_staff_list(shop); });
    if (!read.read) {
        staff_list_->show_members({}, QString::fromUtf8(StaffListWords::unread));
        // The notice in the list is set either way; visibility decides only whether a popup is
        // added.
        if (isVisible()) {
            show_message(this, QString::fromUtf8(StaffListWords::unread_message));
        }
    } else {
        // An empty but successful read shows the no-staff notice. Any members clear the notice,
        // which also hides it.
        staff_list_->show_members(read.members, read.members.empty()
                                                    ? QString::fromUtf8(StaffListWords::no_staff)
                                                    : QString());
    }
    // Emitted for failed reads too, so listeners get read false and no members instead of keeping
    // an older list.
    emit staff_listed(read);
}

void StaffPage::add_member() {
    const std::string workid = workid_->text().toStdString();
    const std::string name = name_->text().toStdString();
    const std::string password = password_->text().toStdString();
    const Session shop = session();
    // outcome starts as refused, so if the work leaves it untouched the message falls back to the
    // add failure text.
    StaffOutcome outcome = StaffOutcome::refused;
    run_busy_work(this, kSavingText,
                  [&] { outcome = add_staff_member(shop, workid, name, password); });
    // The success text repeats the typed password, which was copied out before the boxes are
    // cleared.
    show_message(this, staff_message(StaffChange::add, outcome, workid, name, password));
    // The boxes are cleared only on done; after any other outcome the typed values stay for
    // correction or a retry.
    if (outcome == StaffOutcome::done) {
        workid_->clear();
        name_->clear();
        password_->clear();
    }
    refresh_after(outcome);
}

void StaffPage::delete_member() {
    const std::string workid = workid_->text().toStdString();
    // Declining the question returns before any server call, leaving the boxes and the list as
    // they were.
    if (!prompts().ask_yes_no(this, delete_question(workid), QStringLiteral("信息："))) {
        return;
    }
    const Session shop = session();
    StaffOutcome outcome = StaffOutcome::refused;
    run_busy_work(this, kSavingText, [&] { outcome = delete_staff_member(shop, workid); });
    show_message(this, staff_message(StaffChange::remove, outcome, workid));
    if (outcome == StaffOutcome::done) {
        // Only the work id box is cleared, because delete does not use the name and password
        // boxes.
        workid_->clear();
    }
    refresh_after(outcome);
}

void StaffPage::reset_password() {
    const std::string workid = workid_->text().toStdString();
    // A reset cannot be taken back: the member's own password is gone.
    if (!prompts().ask_yes_no(this, reset_question(workid), QStringLiteral("信息："))) {
        return;
    }
    const Session shop = session();
    StaffOutcome outcome = StaffOutcome::refused;
    run_busy_work(this, kSavingText, [&] { outcome = reset_staff_password(shop, workid); });
    show_message(this, staff_message(StaffChange::reset_password, outcome, workid));
    if (outcome == StaffOutcome::done) {
        workid_->clear();
    }
    refresh_after(outcome);
}

void StaffPage::refresh_after(StaffOutcome outcome) {
    // A change of unknown outcome may have been made: the list shows which.
    if (outcome == StaffOutcome::done || outcome == StaffOutcome::unknown) {
        fill_staff_list();
    }
}

void StaffPage::open_refund_password() {
    // exec blocks until the refund password window closes. The window lives on the stack, so it is
    // destroyed when this method returns.
    RefundPasswordWindow window(this);
    window.exec();
}
