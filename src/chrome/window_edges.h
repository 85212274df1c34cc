#pragma once

#include <QObject>

class QWidget;

// Lets the pointer resize a window without a system frame at its edges and
// corners, as a frame would: thin handles along the border, with the
// platform's resize cursors. The window system resizes where it can;
// elsewhere the window follows the pointer. The handles step aside while
// the window is maximised.
class WindowEdges : public QObject {
public:
    explicit WindowEdges(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place_handles();

    QWidget* window_;
    QWidget* handles_[8] = {};
};
