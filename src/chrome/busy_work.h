#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;

// Runs long database work on a thread of its own while the window thread
// keeps painting behind a modal "please wait" dialog, so that the window
// does not freeze. The dialog shows only when the work takes longer than a
// moment. Clicks and keys meant for the windows meanwhile are dropped, not
// replayed afterwards (an impatient second click must not run the work
// again); a window asked to close meanwhile closes once the wait is over,
// never inside it. Returns when the work is done. The work must not touch
// widgets.
void run_busy_work(QWidget* owner, const QString& text, const std::function<void()>& work);

// The same with a "取消" button: a click runs cancel on the window thread,
// which must return at once and make the work end soon (e.g. by stopping
// its statement, see db_cancel); the dialog then waits for the work to end.
// False when the user cancelled: the caller leaves its windows as they were.
bool run_busy_work(QWidget* owner, const QString& text, const std::function<void()>& work,
                   const std::function<void()>& cancel);

// Whether a wait of run_busy_work is running on the window thread.
bool busy_work_running();

// Runs action on the window thread now when no wait is running, else right
// after the last running wait has ended and its caller has shown the
// results: a hot key, or a message delivered from another thread, must not
// open a window inside a wait (its handler would run beside the work, and
// the wait's input filter would swallow every click on it). Dropped when
// context is gone by then.
void when_not_busy(QObject* context, std::function<void()> action);
