// A picker opened on a selection works on the field where the selection
// starts, and the box has the focus again once the picker closes.
#include <QApplication>
#include <QLabel>
#include <QTableWidget>

#include "picker_host.h"
#include "timeentry/time_box_view.h"

namespace {

class PickerFocus : public PickerHost {
protected:
    void select_and_open(int start, int length) {
        box_->setFocus();
        QCoreApplication::processEvents();
        box_->setSelection(start, length);
        open_time_picker(box_);
    }
};

TEST_F(PickerFocus, time_picker_edits_the_field_where_the_selection_starts) {
    // From the hour into the minute: the hour is edited.
    select_and_open(11, 4);
    TimePickerWindow* picker = TimePickerWindow::current();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->findChild<QLabel*>(QStringLiteral("透明标签1"))->text(), "小时");
    QTableWidget* grid = picker->findChild<QTableWidget*>(QStringLiteral("时间高级表格"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualItemRect(grid->item(0, 5)).center());
    flush();
    EXPECT_EQ(TimePickerWindow::current(), nullptr);
    EXPECT_EQ(box_->text(), "2025-12-09 05:20:12");
    EXPECT_EQ(box_->cursorPosition(), 11);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host_));
    EXPECT_EQ(QApplication::focusWidget(), box_);
}

TEST_F(PickerFocus, date_picker_gives_the_focus_back_when_it_closes) {
    // From the day into the time: the date picker opens.
    select_and_open(8, 6);
    DatePickerWindow* picker = DatePickerWindow::current();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(TimePickerWindow::current(), nullptr);
    picker->close();
    flush();
    EXPECT_EQ(box_->text(), "2025-12-09 18:20:12");
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host_));
    EXPECT_EQ(QApplication::focusWidget(), box_);
}

}  // namespace
