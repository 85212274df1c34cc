#include "chrome/busy_progress.h"

#include <QMetaObject>
#include <QProgressDialog>
#include <QWidget>

void show_busy_progress(QWidget* owner, const QString& text, int done, int total) {
    const QString label = QStringLiteral("%1\n%2 / %3").arg(text).arg(done).arg(total);
    // Queued on the owner: dropped when the owner is gone, run on its thread.
    QMetaObject::invokeMethod(
        owner,
        [owner, label] {
            // The wait dialog of run_busy_work is the owner's progress dialog
            // while the work runs.
            for (QProgressDialog* dialog :
                 owner->findChildren<QProgressDialog*>(Qt::FindDirectChildrenOnly)) {
                dialog->setLabelText(label);
            }
        },
        Qt::QueuedConnection);
}
