#include "chrome/busy_work.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QWindow>
#include <atomic>
#include <thread>

namespace {

bool is_user_input(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

// Swallows input for every window but the wait dialog while the work runs.
class InputDropper : public QObject {
public:
    explicit InputDropper(QWidget* dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
    ~InputDropper() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!is_user_input(event->type())) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == dialog_ || dialog_->isAncestorOf(widget))) {
            return false;
        }
        if (auto* window = qobject_cast<QWindow*>(watched);
            window && dialog_->windowHandle() == window) {
            return false;
        }
        return true;
    }

private:
    QWidget* dialog_;
};

}  // namespace

bool run_busy_work(QWidget* owner, const QString& text, const std::function<void()>& work,
                   const std::function<void()>& cancel) {
    QProgressDialog dialog(text, cancel ? QStringLiteral("取消") : QString(), 0, 0, owner);
    dialog.setObjectName(QStringLiteral("BusyWorkDialog"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(400);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    if (!cancel) {
        dialog.setCancelButton(nullptr);
    }
    dialog.setValue(0);

    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread canceller;
    bool cancelled = false;
    if (cancel) {
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
            if (cancelled || done) {
                return;
            }
            cancelled = true;
            dialog.setLabelText(QStringLiteral("正在取消..."));
            if (QPushButton* button = dialog.findChild<QPushButton*>()) {
                button->setEnabled(false);
            }
            // Stopping may need a connection of its own: not on this thread.
            canceller = std::thread(cancel);
        });
    }
    std::thread worker([&] {
        work();
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    {
        InputDropper dropper(&dialog);
        if (!done) {
            loop.exec();
        }
    }
    worker.join();
    if (canceller.joinable()) {
        canceller.join();
    }
    dialog.reset();
    return !cancelled;
}

void run_busy_work(QWidget* owner, const QString& text, const std::function<void()>& work) {
    run_busy_work(owner, text, work, {});
}
