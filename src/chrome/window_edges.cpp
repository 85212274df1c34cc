/*
 * Puts eight transparent child widgets along a frameless window's border: four strips and four
 * corner squares, each of which resizes the window from its edges. WindowEdges places them from
 * the window's size, and places them again when the window is resized, shown or changes state.
 * They are hidden while the window is maximised or full screen. Each handle first asks the window
 * system to resize; where that fails, it computes the geometry from the press and the pointer's
 * movement.
 */
#include "chrome/window_edges.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// Wide enough to catch, narrow enough to leave the controls along the
// border alone.
constexpr int kBorder = 4;
// Corners are kCorner squares. The side strips start and end kCorner in from the window's ends, so
// no two handles overlap.
constexpr int kCorner = 8;

// The order, four sides then four corners, must match the rectangles in place_handles.
const Qt::Edges kEdges[8] = {
    Qt::TopEdge,
    Qt::BottomEdge,
    Qt::LeftEdge,
    Qt::RightEdge,
    Qt::TopEdge | Qt::LeftEdge,
    Qt::TopEdge | Qt::RightEdge,
    Qt::BottomEdge | Qt::LeftEdge,
    Qt::BottomEdge | Qt::RightEdge,
};

Qt::CursorShape edge_cursor(Qt::Edges edges) {
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge)) {
        return Qt::SizeFDiagCursor;
    }
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge)) {
        return Qt::SizeBDiagCursor;
    }
    // A single left or right edge gives the horizontal cursor; a top or bottom edge gives the
    // vertical one.
    return edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// One edge or corner: a transparent strip that resizes its window.
class EdgeHandle : public QWidget {
public:
    EdgeHandle(QWidget* window, Qt::Edges edges) : QWidget(window), edges_(edges) {
        setObjectName(QStringLiteral("窗口边框"));
        setCursor(edge_cursor(edges));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        QWindow* handle = window()->windowHandle();
        // following_ is set only when the system resize is unavailable or refused.
        following_ = !(handle && handle->startSystemResize(edges_));
        pressed_at_ = event->globalPosition().toPoint();
        start_ = window()->geometry();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!following_ || !(event->buttons() & Qt::LeftButton)) {
            return;
        }
        const QPoint moved = event->globalPosition().toPoint() - pressed_at_;
        const QSize least = window()->minimumSize();
        QRect target = start_;
        if (edges_ & Qt::LeftEdge) {
            // The left edge stops where the width would fall below the minimum, so the right edge
            // stays fixed. With left 100, right 899 and a least width of 640, left goes no further
            // than 260.
            target.setLeft(std::min(start_.left() + moved.x(), start_.right() - least.width() + 1));
        }
        if (edges_ & Qt::RightEdge) {
            target.setRight(start_.right() + moved.x());
        }
        if (edges_ & Qt::TopEdge) {
            target.setTop(std::min(start_.top() + moved.y(), start_.bottom() - least.height() + 1));
        }
        if (edges_ & Qt::BottomEdge) {
            target.setBottom(start_.bottom() + moved.y());
        }
        window()->setGeometry(target);
    }

    void mouseReleaseEvent(QMouseEvent*) override { following_ = false; }

private:
    Qt::Edges edges_;
    bool following_ = false;
    QPoint pressed_at_;
    QRect start_;
};

}  // namespace

WindowEdges::WindowEdges(QWidget* window) : QObject(window), window_(window) {
    for (int i = 0; i < 8; ++i) {
        handles_[i] = new EdgeHandle(window, kEdges[i]);
    }
    window_->installEventFilter(this);
    place_handles();
}

void WindowEdges::place_handles() {
    const int w = window_->width();
    const int h = window_->height();
    // For an 800 by 600 window, the top strip is (8, 0, 784, 4) and the bottom-right corner is
    // (792, 592, 8, 8).
    const QRect places[8] = {
        {kCorner, 0, w - 2 * kCorner, kBorder},
        {kCorner, h - kBorder, w - 2 * kCorner, kBorder},
        {0, kCorner, kBorder, h - 2 * kCorner},
        {w - kBorder, kCorner, kBorder, h - 2 * kCorner},
        {0, 0, kCorner, kCorner},
        {w - kCorner, 0, kCorner, kCorner},
        {0, h - kCorner, kCorner, kCorner},
        {w - kCorner, h - kCorner, kCorner, kCorner},
    };
    const bool resizable = !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    for (int i = 0; i < 8; ++i) {
        handles_[i]->setGeometry(places[i]);
        handles_[i]->setVisible(resizable);
        // Raised each time, so that children added after the handles do not cover them.
        handles_[i]->raise();
    }
}

bool WindowEdges::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange ||
         event->type() == QEvent::Show)) {
        place_handles();
    }
    return QObject::eventFilter(watched, event);
}
