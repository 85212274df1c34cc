/*
 * Builds the staff list area as one widget: a header row with a caption and a refresh button, a
 * red notice line that stays hidden while its text is empty, and the ReportView list under them.
 * The refresh button only re-emits refresh_clicked, so the code that reads staff lives with
 * whoever connects to that signal. show_members replaces the rows and the notice together.
 */
#include "staff/staff_list_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "lists/report_view.h"

StaffListView::StaffListView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("员工列表区"));
    auto* caption = new QLabel(QStringLiteral("本店员工："), this);
    caption->setObjectName(QStringLiteral("员工列表标签"));
    auto* refresh = new QPushButton(QStringLiteral("刷新"), this);
    refresh->setObjectName(QStringLiteral("员工刷新按钮"));
    connect(refresh, &QPushButton::clicked, this, &StaffListView::refresh_clicked);
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("员工列表提示"));
    notice_->setWordWrap(true);
    notice_->setStyleSheet(QStringLiteral("color: #c00000;"));
    notice_->hide();
    list_ = new ReportView(kStaffListColumns, this);
    list_->setObjectName(QStringLiteral("员工列表框"));

    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(caption);
    head->addStretch();
    head->addWidget(refresh);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(head);
    layout->addWidget(notice_);
    // Stretch factor 1 gives the list all the extra height, so the header and the notice keep
    // their natural sizes.
    layout->addWidget(list_, 1);
}

void StaffListView::show_members(const std::vector<StaffMember>& members, const QString& notice) {
    // The rows are cleared before appending, so each call replaces the list rather than adding to
    // it.
    list_->rows()->clear_rows();
    list_->rows()->append_rows(staff_list_rows(members));
    notice_->setText(notice);
    notice_->setVisible(!notice.isEmpty());
}

QString StaffListView::notice() const {
    return notice_->text();
}
