#include "timeentry/time_box_view.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>

#include "chrome/form_controls.h"
#include "timeentry/date_picker_window.h"
#include "timeentry/date_preset_menu_view.h"
#include "timeentry/time_box_access_view.h"
#include "timeentry/time_picker_window.h"
#include "timeentry/time_text.h"
#include "timeentry/wall_clock.h"

namespace {

// Opens a box's picker when the left mouse button is released in it.
class PickerOpener : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (auto* box = qobject_cast<QLineEdit*>(watched)) {
                open_time_picker(box);
            }
        }
        return false;
    }
};

}  // namespace

TimeRangeBoxes form_time_range(QWidget* parent, const TimeRangeForm& form) {
    form_transparent_label(parent, QString::fromUtf8(form.start_label_name),
                           QStringLiteral("开始时间："), form.start_label);
    QLineEdit* start =
        form_time_box(parent, QString::fromUtf8(form.start_box_name), form.start_box);
    form_transparent_label(parent, QString::fromUtf8(form.end_label_name),
                           QStringLiteral("结束时间："), form.end_label);
    QLineEdit* end = form_time_box(parent, QString::fromUtf8(form.end_box_name), form.end_box);
    add_date_preset_menu(start, end);
    return {start, end};
}

void init_time_box(QLineEdit* box) {
    box->setText(QString::fromStdString(format_time_text(service_clock_now(), true, 1)));
}

QLineEdit* form_time_box(QWidget* parent, const QString& name, QRect place) {
    QLineEdit* box = form_edit(parent, name, place);
    box->installEventFilter(new PickerOpener(box));
    return box;
}

void open_time_picker(QLineEdit* box) {
    // Read before the box loses the focus below: the picker works on the
    // field at the selection's start.
    keep_selection_start(box);
    const int caret = time_box_caret(box);
    // The box is disabled while its picker opens, so the release that opened
    // it cannot reach it twice.
    box->setEnabled(false);
    if (caret <= 10) {
        open_date_picker(box);
    } else {
        open_time_grid(box);
    }
    box->setEnabled(true);
}

std::string box_unix_seconds(const QLineEdit* box) {
    return box_text_seconds(box->text().toStdString());
}
