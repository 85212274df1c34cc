#pragma once

#include <QRect>
#include <QString>
#include <string>

#include "timeentry/time_box_access_view.h"

class QLineEdit;
class QWidget;

// A time box is an edit box holding a box text (2025-12-09 18:20:12).
// Releasing the left mouse button in it opens a picker right under it: the
// date picker while the caret stands in the date part (offset 10 or less),
// the time picker in the time part.

// Writes the current time of the service's clock (wall_clock.h) into the
// box, whatever the machine's zone: the box text is read back as UTC+8.
void init_time_box(QLineEdit* box);
// A time box as the forms place it: named, at its place, opening its picker
// on a left-button release.
QLineEdit* form_time_box(QWidget* parent, const QString& name, QRect place);
void open_time_picker(QLineEdit* box);

// A page's pair of time boxes with their captions "开始时间：" and
// "结束时间：", as its form names and places them.
struct TimeRangeForm {
    const char* start_label_name;
    QRect start_label;
    const char* start_box_name;
    QRect start_box;
    const char* end_label_name;
    QRect end_label;
    const char* end_box_name;
    QRect end_box;
};
struct TimeRangeBoxes {
    QLineEdit* start;
    QLineEdit* end;
};
TimeRangeBoxes form_time_range(QWidget* parent, const TimeRangeForm& form);
// The seconds text of the box's current text.
std::string box_unix_seconds(const QLineEdit* box);
