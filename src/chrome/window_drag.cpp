#include "chrome/window_drag.h"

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
            QWindow* handle = window_->windowHandle();
            following_ = !(handle && handle->startSystemMove());
            offset_ = mouse->globalPosition().toPoint() - window_->frameGeometry().topLeft();
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (following_ && (mouse->buttons() & Qt::LeftButton)) {
                window_->move(mouse->globalPosition().toPoint() - offset_);
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            following_ = false;
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
