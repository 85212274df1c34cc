/*
 * Provides a helper that polls for the wait dialog over a window and clicks its cancel button once
 * the dialog's label ends with a given text. It then records the moment of the click.
 */
#pragma once

#include <QObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>

// Presses "取消" in the wait dialog over window once its text ends with
// shown; pressed_at tells when.
inline void press_cancel_when(QWidget* window, const QString& shown,
                              std::chrono::steady_clock::time_point& pressed_at) {
    // The timer is a child of window, so it is deleted with the window even if the dialog never
    // appears.
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [=, &pressed_at] {
        auto* dialog = window->findChild<QProgressDialog*>(QStringLiteral("BusyWorkDialog"));
        // The helper keeps polling until the dialog exists, is visible and its label ends with
        // shown, so an earlier label does not trigger the press.
        if (!dialog || !dialog->isVisible() || !dialog->labelText().endsWith(shown)) {
            return;
        }
        auto* cancel = dialog->findChild<QPushButton*>();
        if (!cancel || cancel->text() != QStringLiteral("取消")) {
            return;
        }
        // The timer is stopped before the click so the button is pressed only once, even if the
        // dialog stays up a while.
        timer->stop();
        pressed_at = std::chrono::steady_clock::now();
        cancel->click();
    });
    // The timer polls every 50 ms. pressed_at is captured by reference, so the caller's variable
    // must outlive the click.
    timer->start(50);
}
