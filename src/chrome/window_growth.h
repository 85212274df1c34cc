#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// Windows that may be made larger than their forms (resized, maximised): the
// form's size stays the default and the least size, the chosen widgets
// follow the growth past it, and every other control keeps its place.

// How a widget follows its window's growth: the parts of the growth in width
// and in height by which it moves and by which it grows.
struct Growth {
    double move_x = 0;
    double move_y = 0;
    double grow_width = 0;
    double grow_height = 0;
};
// Grows by all of the growth, both ways (the lists).
inline constexpr Growth kGrowBoth{0, 0, 1, 1};
// Grows in width only (a strip along the top).
inline constexpr Growth kGrowWidth{0, 0, 1, 0};
// Keeps its distance to the right edge (the window's own buttons).
inline constexpr Growth kKeepRight{1, 0, 0, 0};

// Marks widget to follow the growth of the window it is shown in, from its
// present geometry, which is its place in the form.
void follow_window_growth(QWidget* widget, Growth growth);

// The geometry of a widget placed at form in a window grown by growth.
QRect grown_geometry(const QRect& form, const Growth& growth, QSize window_growth);

// Makes window resizable from form_size up: form_size becomes its least size,
// and at every resize each marked widget inside it (also on pages added
// later) takes its form geometry plus its part of the growth.
class WindowGrowth : public QObject {
public:
    WindowGrowth(QWidget* window, QSize form_size);

    // The window's size past its form (never negative).
    QSize growth() const;
    // Places the marked widgets for the present size.
    void apply() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QSize form_size_;
};
