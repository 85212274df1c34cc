#include "chrome/busy_work.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QWindow>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Waits running on the window thread (one inside another when a wait's
// results open a window that waits again).
int running_waits = 0;

struct Deferred {
    QPointer<QObject> context;
    std::function<void()> action;
};
std::vector<Deferred>& deferred_actions() {
    static std::vector<Deferred> actions;
    return actions;
}

// Hands what waited for the end of the waits to the event loop, so that it
// runs after the caller of the last wait has finished with its results.
void release_deferred() {
    std::vector<Deferred> actions = std::move(deferred_actions());
    deferred_actions().clear();
    for (Deferred& deferred : actions) {
        if (deferred.context) {
            QMetaObject::invokeMethod(deferred.context, std::move(deferred.action),
                                      Qt::QueuedConnection);
        }
    }
}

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

// Swallows input for every window but the wait dialog while the work runs,
// and holds back the closing of any other window until it has ended: a
// window deleted on close would be gone when the wait returns into it.
class InputDropper : public QObject {
public:
    explicit InputDropper(QWidget* dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
    ~InputDropper() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool close = event->type() == QEvent::Close;
        if (!close && !is_user_input(event->type())) {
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
        if (close) {
            if (!widget || !widget->isWindow()) {
                return false;
            }
            // Refused now (an accepted close event goes on to close), done
            // once the wait is over.
            event->ignore();
            QPointer<QWidget> target(widget);
            when_not_busy(widget, [target] {
                if (target) {
                    target->close();
                }
            });
        }
        return true;
    }

private:
    QWidget* dialog_;
};

}  // namespace

bool busy_work_running() {
    return running_waits > 0;
}

void when_not_busy(QObject* context, std::function<void()> action) {
    if (running_waits == 0) {
        action();
        return;
    }
    deferred_actions().push_back({QPointer<QObject>(context), std::move(action)});
}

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
            cancel();
        });
    }
    ++running_waits;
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
    dialog.reset();
    if (--running_waits == 0) {
        release_deferred();
    }
    return !cancelled;
}

void run_busy_work(QWidget* owner, const QString& text, const std::function<void()>& work) {
    run_busy_work(owner, text, work, {});
}
