#pragma once

#include <QString>

class QWidget;

// Shows how far the work of run_busy_work has come ("n / N" below its
// text) in the wait dialog over owner. May be called from the work's
// threads: the dialog is changed on the window thread. Does nothing once
// the dialog is gone.
void show_busy_progress(QWidget* owner, const QString& text, int done, int total);
