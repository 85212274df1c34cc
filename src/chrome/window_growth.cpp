/*
 * Stores each marked widget's form geometry and growth shares as a dynamic property on that
 * widget. On each resize of the window it recomputes every marked descendant from the stored
 * values and from how far the window exceeds its form size. Geometry is always derived from the
 * stored form place, never from the widget's current one, so repeated resizes do not drift.
 */
#include "chrome/window_growth.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// What a marked widget carries: its form place and how it follows.
struct GrowthMark {
    QRect form;
    Growth growth;
};

constexpr char kMarkProperty[] = "xinghe_window_growth";

int part(double share, int whole) {
    // lround rounds halves away from zero: a share of 0.5 of 101 pixels is 51.
    return static_cast<int>(std::lround(share * whole));
}

}  // namespace

// Needed so that QVariant can hold and return a GrowthMark.
Q_DECLARE_METATYPE(GrowthMark)

void follow_window_growth(QWidget* widget, Growth growth) {
    widget->setProperty(kMarkProperty, QVariant::fromValue(GrowthMark{widget->geometry(), growth}));
}

QRect grown_geometry(const QRect& form, const Growth& growth, QSize window_growth) {
    const int dw = window_growth.width();
    const int dh = window_growth.height();
    // kKeepRight at (700, 10, 80, 24), in a window grown by (200, 100), lands at (900, 10, 80,
    // 24).
    return {form.x() + part(growth.move_x, dw), form.y() + part(growth.move_y, dh),
            form.width() + part(growth.grow_width, dw),
            form.height() + part(growth.grow_height, dh)};
}

WindowGrowth::WindowGrowth(QWidget* window, QSize form_size)
    : QObject(window), window_(window), form_size_(form_size) {
    window_->setMinimumSize(form_size_);
    window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window_->installEventFilter(this);
}

QSize WindowGrowth::growth() const {
    return {std::max(0, window_->width() - form_size_.width()),
            std::max(0, window_->height() - form_size_.height())};
}

void WindowGrowth::apply() const {
    const QSize grown = growth();
    // findChildren searches all descendants, so widgets on pages added after construction are
    // placed at the next resize.
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
        const QVariant mark = widget->property(kMarkProperty);
        if (mark.isValid()) {
            const auto& [form, how] = mark.value<GrowthMark>();
            widget->setGeometry(grown_geometry(form, how, grown));
        }
    }
}

bool WindowGrowth::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) {
        apply();
    }
    return QObject::eventFilter(watched, event);
}
