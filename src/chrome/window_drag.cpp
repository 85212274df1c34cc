/*
 * Moves a window when its handle is dragged with the left button, by filtering the handle's mouse
 * events. A press records where it happened. A move past the drag distance hands the move to the
 * window system, or else moves the window directly. A release ends the drag. The filter is a child
 * of the handle and lets every event through.
 */
#include "chrome/window_drag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

WindowDrag::WindowDrag(QWidget* window, QWidget* handle) : QObject(handle), window_(window) {
    handle->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) {
                break;
            }
            pressed_ = true;
            following_ = false;
            pressed_at_ = mouse->globalPosition().toPoint();
            // With a press at (300, 200) and the frame's corner at (100, 50), offset is (200,
            // 150). A later pointer at (320, 210) puts the frame at (120, 60).
            offset_ = pressed_at_ - window_->frameGeometry().topLeft();
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressed_ || !(mouse->buttons() & Qt::LeftButton)) {
                break;
            }
            const QPoint at = mouse->globalPosition().toPoint();
            // The move starts once the pointer has gone a little way, so a
            // click or a double click on the handle stays one.
            if (!following_) {
                if ((at - pressed_at_).manhattanLength() < QApplication::startDragDistance()) {
                    break;
                }
                QWindow* handle = window_->windowHandle();
                if (handle && handle->startSystemMove()) {
                    // The window system now owns the move. Clearing pressed_ stops this filter
                    // from moving the window as well.
                    pressed_ = false;
                    break;
                }
                following_ = true;
            }
            // A maximised window stays where it is.
            if (!window_->isMaximized()) {
                window_->move(at - offset_);
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            pressed_ = false;
            following_ = false;
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
