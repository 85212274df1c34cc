#pragma once

#include <QWidget>

#include "bills/reconciliation.h"

class QPainter;

// The takings chart of the reconciliation summary, drawn with QPainter:
// one bar a day of the range (an hour when the range lies within one day),
// stacked by channel, with a legend of the channels.
class ReconciliationChart : public QWidget {
    Q_OBJECT
public:
    explicit ReconciliationChart(const ReconciliationSummary& summary, QWidget* parent = nullptr);

    // Draws the chart into area (also onto a printer's page).
    static void paint_chart(QPainter& painter, const QRect& area,
                            const ReconciliationSummary& summary);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ReconciliationSummary summary_;
};
