#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Moves a window without a system frame when the left mouse button drags one
// of its widgets (its own title area) past the drag distance. The window
// system moves it where it can (Wayland allows nothing else); elsewhere the
// window follows the pointer.
class WindowDrag : public QObject {
public:
    // Drags window by handle (the window itself or a widget on it).
    WindowDrag(QWidget* window, QWidget* handle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QPoint pressed_at_;
    QPoint offset_;
    bool pressed_ = false;
    bool following_ = false;
};
