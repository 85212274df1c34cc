/*
 * Checks the time box through the PickerHost fixture. Opening a picker at a caret shows the date
 * picker for the carets 0 to 10 and the time picker for 11 to 19, each aimed at the box and placed
 * right under it. init_time_box fills the box with the service's time, eight hours ahead of UTC,
 * read either from a clock set with set_wall_clock or from the machine clock.
 */
#include <QLineEdit>
#include <ctime>
#include <string>

#include "picker_host.h"
#include "timeentry/time_box_view.h"
#include "timeentry/wall_clock.h"

namespace {

using TimeBoxTest = PickerHost;

TEST_F(TimeBoxTest, opens_the_picker_of_the_part_under_the_caret_right_under_the_box) {
    struct Case {
        int caret;
        bool date_picker;
    };
    // The switch lies between carets 10 and 11: 10 sits right after the date's last character and
    // still opens the date picker, while 11 starts the hour.
    const Case cases[] = {
        {0, true}, {5, true}, {10, true}, {11, false}, {15, false}, {19, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        box_->setCursorPosition(c.caret);
        open_time_picker(box_);
        QWidget* opened = nullptr;
        if (c.date_picker) {
            // Each branch also requires the other picker to be absent, so one opening never shows
            // both pickers.
            EXPECT_EQ(TimePickerWindow::current(), nullptr);
            ASSERT_NE(DatePickerWindow::current(), nullptr);
            EXPECT_EQ(DatePickerWindow::current()->target(), box_);
            opened = DatePickerWindow::current();
        } else {
            EXPECT_EQ(DatePickerWindow::current(), nullptr);
            ASSERT_NE(TimePickerWindow::current(), nullptr);
            EXPECT_EQ(TimePickerWindow::current()->target(), box_);
            opened = TimePickerWindow::current();
        }
        EXPECT_TRUE(opened->isVisible());
        EXPECT_EQ(opened->pos(), under_box());
        EXPECT_TRUE(box_->isEnabled());
        // Closing and flushing before the next case lets the next caret start with neither picker
        // current.
        opened->close();
        flush();
    }
}

TEST_F(TimeBoxTest, is_filled_from_the_wall_clock_on_the_service_clock) {
    set_wall_clock([] { return std::time_t{1772868605}; });  // 2026-03-07 07:30:05 UTC
    init_time_box(box_);
    // An empty function goes back to the default clock, which the machine-clock test below
    // expects.
    set_wall_clock({});
    // 1772868605 plus 8 × 3600 is 1772897405, and 07:30:05 plus eight hours is the 15:30:05 shown.
    EXPECT_EQ(box_->text(), "2026-03-07 15:30:05");
}

// The service's time (UTC+8) as the C library writes it, apart from the code
// under test.
std::string service_text(std::time_t t) {
    // Shifting by eight hours and then reading the parts as UTC gives the service's wall time
    // whatever TZ is set; t = 0, for example, reads as 08:00:00.
    const std::time_t shifted = t + 8 * 3600;
    std::tm parts{};
    gmtime_r(&shifted, &parts);
    char text[32];
    // The 32-byte buffer holds the 19 characters of this picture and the terminating null.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

TEST_F(TimeBoxTest, is_filled_from_the_machine_clock_by_default) {
    const std::time_t before = std::time(nullptr);
    init_time_box(box_);
    const std::time_t after = std::time(nullptr);
    // Whatever the machine's load, the text is a second between the two reads.
    bool within = false;
    // Every whole second from the first read to the second read, both included, is tried. The box
    // must match one of them, so a slow call that crosses a second boundary still passes.
    for (std::time_t t = before; t <= after; ++t) {
        within = within || box_->text().toStdString() == service_text(t);
    }
    EXPECT_TRUE(within) << box_->text().toStdString() << " is not between " << service_text(before)
                        << " and " << service_text(after);
}

}  // namespace
