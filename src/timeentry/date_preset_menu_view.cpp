/*
 * Adds date preset entries under the standard edit menu of each box in a pair of time boxes. Each
 * action works out its preset's range from service_clock_now when it is triggered, not when the
 * menu opens. It writes the range's first and last moments into the start and end boxes through
 * format_time_text.
 */
#include "timeentry/date_preset_menu_view.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include "timeentry/date_presets.h"
#include "timeentry/time_text.h"
#include "timeentry/wall_clock.h"

namespace {

QString box_text(const DateTime& t) {
    return QString::fromStdString(format_time_text(t, true, 1));
}

void show_menu(QLineEdit* box, QLineEdit* start, QLineEdit* end, const QPoint& pos) {
    QMenu* menu = date_preset_menu(box, start, end);
    // Deleted when it closes, so each right click builds a new menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(box->mapToGlobal(pos));
}

}  // namespace

QMenu* date_preset_menu(QLineEdit* box, QLineEdit* start, QLineEdit* end) {
    QMenu* menu = box->createStandardContextMenu();
    menu->addSeparator();
    // The QPointers let an action that fires after either box is deleted do nothing instead of
    // writing to it.
    QPointer<QLineEdit> start_box(start);
    QPointer<QLineEdit> end_box(end);
    for (DatePreset preset : kDatePresets) {
        const std::string_view caption = date_preset_caption(preset);
        QAction* action = menu->addAction(
            QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
        // The menu is the connection context, so these handlers go away with the menu.
        QObject::connect(action, &QAction::triggered, menu, [start_box, end_box, preset] {
            if (!start_box || !end_box) {
                return;
            }
            const DatePresetRange range = date_preset_range(preset, service_clock_now());
            start_box->setText(box_text(range.first));
            end_box->setText(box_text(range.last));
        });
    }
    return menu;
}

void add_date_preset_menu(QLineEdit* start, QLineEdit* end) {
    for (QLineEdit* box : {start, end}) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        // Both boxes get the same kind of menu, so a preset chosen in either box fills both.
        QObject::connect(box, &QWidget::customContextMenuRequested, box,
                         [box, start, end](const QPoint& pos) { show_menu(box, start, end, pos); });
    }
}
