#pragma once

#include <QString>
#include <functional>

class QWidget;

// Runs long database work on a thread of its own while the window thread
// keeps painting behind a modal "please wait" dialog, so that the window
// does not freeze. The dialog shows only when the work takes longer than a
// moment. Clicks and keys meant for the windows meanwhile are dropped, not
// replayed afterwards (an impatient second click must not run the work
// again). Returns when the work is done. The work must not touch widgets.
void run_busy_work(QWidget* owner, const QString& text, const std::function<void()>& work);

// The same with a "取消" button: a click runs cancel on a thread of its own
// (it must make the work end soon, e.g. by stopping its statement) and then
// waits for the work to end. False when the user cancelled: the caller
// leaves its windows as they were.
bool run_busy_work(QWidget* owner, const QString& text, const std::function<void()>& work,
                   const std::function<void()>& cancel);
