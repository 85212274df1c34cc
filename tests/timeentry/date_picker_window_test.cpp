/*
 * Drives DatePickerWindow the way a user would, against the fixture's box_ line edit. A test
 * places the caret, calls open_time_picker and takes DatePickerWindow::current() as the picker.
 * From there it clicks the buttons and days found by object name inside the calendar. A click on a
 * day starts the "左键时钟" timer, and the picker then closes having written that date with the box's
 * time. The tests check this by polling until current() is null. For actions that must not commit,
 * a test first waits for that timer's tick when it is running, and only then checks that the
 * picker is still open and the text unchanged.
 */
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <vector>

#include "picker_host.h"
#include "timeentry/time_box_view.h"

namespace {

class DatePickerWindowTest : public PickerHost {
protected:
    // Returns whatever picker is current after opening, which is null when the caret did not lead
    // to a date picker; callers assert on that.
    DatePickerWindow* open_at(int caret) {
        box_->setCursorPosition(caret);
        open_time_picker(box_);
        return DatePickerWindow::current();
    }

    static QCalendarWidget* calendar(DatePickerWindow* picker) {
        return picker->findChild<QCalendarWidget*>(QStringLiteral("月历"));
    }

    // Clicks the day of the shown month as a user would, on the calendar's days.
    static void click_day(DatePickerWindow* picker, int day) {
        // FindDirectChildrenOnly limits the search to the calendar's own item view, which holds
        // the grid of days.
        QAbstractItemView* days =
            calendar(picker)->findChild<QAbstractItemView*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(days, nullptr);
        QAbstractItemModel* model = days->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex cell = model->index(row, column);
                // Cells are matched by their shown text, scanning row by row, so a number that
                // appears twice in the grid resolves to the cell nearer the top.
                if (model->data(cell).toString() == QString::number(day)) {
                    QTest::mouseClick(days->viewport(), Qt::LeftButton, {},
                                      days->visualRect(cell).center());
                    return;
                }
            }
        }
        // FAIL returns from the function, which is why this helper and its ASSERT_NE return void.
        FAIL() << "no day " << day << " shown";
    }

    static void click_button(DatePickerWindow* picker, const char* name) {
        QTest::mouseClick(picker->findChild<QPushButton*>(name), Qt::LeftButton);
    }

    static bool closed() {
        flush();
        return DatePickerWindow::current() == nullptr;
    }

    // The commit timer fires 50 ms after a click: waits for the picker to go.
    static bool closes_soon() {
        // Polls until the picker is gone, returning false if the patience runs out first.
        return QTest::qWaitFor([] { return closed(); }, kPatienceMs);
    }

    // For what must not be committed: waits until the running commit timer
    // has ticked, so that a check after it cannot pass before the timer had
    // its chance; fails when the tick does not come. A timer nothing started
    // cannot commit.
    static void let_commit_timer_tick(DatePickerWindow* picker) {
        QTimer* timer = picker->findChild<QTimer*>(QStringLiteral("左键时钟"));
        ASSERT_NE(timer, nullptr);
        // A timer that is not running returns at once, since waiting for a tick that will never
        // come would only time out.
        if (!timer->isActive()) {
            return;
        }
        // The spy is attached before waiting, so a tick during the wait is counted; wait runs the
        // event loop until the tick or the timeout.
        QSignalSpy ticks(timer, &QTimer::timeout);
        ASSERT_TRUE(ticks.wait(kPatienceMs)) << "the commit timer did not tick";
    }

    // Generous: the tests wait for states, they never time them.
    static constexpr int kPatienceMs = 20000;
};

// Which picker a caret opens, and where: time_box_window_test.cpp.
TEST_F(DatePickerWindowTest, opens_on_the_box_date_in_a_window_of_its_form) {
    DatePickerWindow* picker = open_at(10);
    ASSERT_NE(picker, nullptr);
    // With the box text the fixture supplies, caret 10 opens on 9 December 2025, as the later
    // checks show.
    EXPECT_EQ(picker->size(), QSize(281, 163));
    EXPECT_TRUE(picker->windowTitle().isEmpty());
    EXPECT_EQ(calendar(picker)->selectedDate(), QDate(2025, 12, 9));
    EXPECT_EQ(calendar(picker)->yearShown(), 2025);
    EXPECT_EQ(calendar(picker)->monthShown(), 12);
}

TEST_F(DatePickerWindowTest, keeps_the_controls_of_its_form) {
    DatePickerWindow* picker = open_at(10);
    EXPECT_EQ(calendar(picker)->geometry(), QRect(0, 0, 280, 168));
    struct Control {
        const char* name;
        QRect place;
    };
    const Control buttons[] = {
        {"左年按钮", {51, 0, 22, 16}},
        {"右年按钮", {203, 0, 22, 16}},
        {"左年按钮1", {51, 17, 22, 16}},
        {"右年按钮1", {203, 17, 22, 16}},
    };
    for (const Control& c : buttons) {
        QPushButton* button = picker->findChild<QPushButton*>(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->geometry(), c.place) << c.name;
        EXPECT_TRUE(button->isVisible()) << c.name;
    }
    // The buttons lie over the calendar's title, not over its days.
    QAbstractItemView* days =
        calendar(picker)->findChild<QAbstractItemView*>(QString(), Qt::FindDirectChildrenOnly);
    // The lower button row spans y 17 to 32 (17 + 16 high), so a days view starting at 34 or lower
    // lies clear of every button.
    EXPECT_GE(days->geometry().top(), 34);
    EXPECT_NE(picker->findChild<QTimer*>("左键时钟"), nullptr);
    EXPECT_NE(picker->findChild<QTimer*>("时钟1"), nullptr);
}

TEST_F(DatePickerWindowTest, a_click_on_a_day_writes_that_date_with_the_box_time_and_closes) {
    struct Case {
        const char* what;
        QString box_text;
        int caret;
        QDate opens_on;
        std::vector<const char*> steps;  // buttons clicked before the day
        int day;
        QString written;
    };
    // Each case runs in turn on the one box, so every case sets its own text before opening. Text
    // that is no time opens on 1000-01-01 and writes a 00:00:00 time. "右年按钮" moves 2025-12 to
    // 2026-12, and "右年按钮1" moves 2025-12 to 2026-01.
    const Case cases[] = {
        {"another day", "2025-12-09 18:20:12", 10, {2025, 12, 9}, {}, 15, "2025-12-15 18:20:12"},
        {"the selected day",
         "2025-12-09 18:20:12",
         10,
         {2025, 12, 9},
         {},
         9,
         "2025-12-09 18:20:12"},
        {"a box text that is no time", "abc", 0, {1000, 1, 1}, {}, 15, "1000-01-15 00:00:00"},
        {"a day after a year step",
         "2025-12-09 18:20:12",
         10,
         {2025, 12, 9},
         {"右年按钮"},
         15,
         "2026-12-15 18:20:12"},
        {"a day after a month step",
         "2025-12-09 18:20:12",
         5,
         {2025, 12, 9},
         {"右年按钮1"},
         15,
         "2026-01-15 18:20:12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box_->setText(c.box_text);
        DatePickerWindow* picker = open_at(c.caret);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(calendar(picker)->selectedDate(), c.opens_on);
        for (const char* button : c.steps) {
            click_button(picker, button);
        }
        click_day(picker, c.day);
        EXPECT_TRUE(closes_soon());
        EXPECT_EQ(box_->text(), c.written);
    }
}

TEST_F(DatePickerWindowTest, year_and_month_buttons_move_the_calendar_without_commit) {
    struct Case {
        const char* button;
        QString box_text;
        QDate shown;
    };
    // The day is clamped to the target month's length: 31 January moved forward a month gives 28
    // February, and 29 February 2024 moved forward a year gives 28 February 2025.
    const Case cases[] = {
        {"右年按钮", "2025-12-09 18:20:12", {2026, 12, 9}},
        {"左年按钮", "2025-12-09 18:20:12", {2024, 12, 9}},
        {"右年按钮1", "2025-01-31 18:20:12", {2025, 2, 28}},
        {"左年按钮1", "2025-01-09 18:20:12", {2024, 12, 9}},
        {"右年按钮", "2024-02-29 18:20:12", {2025, 2, 28}},
    };
    for (const Case& c : cases) {
        box_->setText(c.box_text);
        DatePickerWindow* picker = open_at(10);
        ASSERT_NE(picker, nullptr);
        click_button(picker, c.button);
        EXPECT_EQ(calendar(picker)->selectedDate(), c.shown) << c.button;
        EXPECT_EQ(calendar(picker)->yearShown(), c.shown.year()) << c.button;
        EXPECT_EQ(calendar(picker)->monthShown(), c.shown.month()) << c.button;
        // Gives a commit that a button might have started its chance to fire before the picker and
        // the text are checked.
        let_commit_timer_tick(picker);
        EXPECT_FALSE(closed()) << c.button;
        EXPECT_EQ(box_->text(), c.box_text) << c.button;
        // Closing and flushing lets the next case open a fresh picker on its own box text.
        picker->close();
        flush();
    }
}

TEST_F(DatePickerWindowTest, keyboard_moves_in_the_calendar_do_not_commit) {
    DatePickerWindow* picker = open_at(10);
    QAbstractItemView* days =
        calendar(picker)->findChild<QAbstractItemView*>(QString(), Qt::FindDirectChildrenOnly);
    // The Right arrow moves the selection one day, from the 9th to the 10th, which is a move but
    // not a commit.
    QTest::keyClick(days, Qt::Key_Right);
    EXPECT_EQ(calendar(picker)->selectedDate(), QDate(2025, 12, 10));
    let_commit_timer_tick(picker);
    EXPECT_FALSE(closed());
    EXPECT_EQ(box_->text(), "2025-12-09 18:20:12");
}

TEST_F(DatePickerWindowTest, another_active_window_closes_it_without_change) {
    DatePickerWindow* picker = open_at(10);
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
    host_.activateWindow();
    EXPECT_TRUE(closes_soon());
    EXPECT_EQ(box_->text(), "2025-12-09 18:20:12");
}

// box_ is cleared after deletion so that nothing later uses the freed box.
TEST_F(DatePickerWindowTest, deleting_the_box_closes_it) {
    open_at(10);
    delete box_;
    box_ = nullptr;
    EXPECT_TRUE(closes_soon());
}

TEST_F(DatePickerWindowTest, a_second_opening_reuses_the_window_for_the_new_box) {
    DatePickerWindow* picker = open_at(10);
    auto* other = new QLineEdit(&host_);
    other->setGeometry(98, 100, 186, 32);
    other->setText(QStringLiteral("2024-03-05 07:08:09"));
    other->setCursorPosition(3);
    open_time_picker(other);
    EXPECT_EQ(DatePickerWindow::current(), picker);
    EXPECT_EQ(picker->target(), other);
    // The reused window moves to the new box's bottom-left corner in global coordinates, and takes
    // its date from that box's text.
    EXPECT_EQ(picker->pos(), other->mapToGlobal(QPoint(0, other->height())));
    EXPECT_EQ(calendar(picker)->selectedDate(), QDate(2024, 3, 5));
    click_day(picker, 20);
    EXPECT_TRUE(closes_soon());
    EXPECT_EQ(other->text(), "2024-03-20 07:08:09");
    // The first box keeps its text, so the commit went only to the box the picker was last opened
    // on.
    EXPECT_EQ(box_->text(), "2025-12-09 18:20:12");
}

}  // namespace
