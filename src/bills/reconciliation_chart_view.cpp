/*
 * Draws the summary's takings as one stacked bar per hour or day bucket, with a channel legend
 * above, bucket labels below and the highest stack as the only scale value. The widget paints
 * through paint_chart, which takes any painter and area and sizes everything from that painter's
 * font metrics. A channel's colour is set by its position in one list that is built once per
 * paint, so legend and bars always match.
 */
#include "bills/reconciliation_chart_view.h"

#include <QPainter>
#include <algorithm>
#include <map>

#include "timeentry/date_time.h"

namespace {

// A chart of more bars than this would be unreadable.
constexpr int64_t kMaxBars = 400;

QColor channel_color(size_t index) {
    static const QColor kColors[] = {QColor(0x1f, 0x77, 0xb4), QColor(0x2c, 0xa0, 0x2c),
                                     QColor(0xff, 0x7f, 0x0e), QColor(0xd6, 0x27, 0x28),
                                     QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                     QColor(0x7f, 0x7f, 0x7f)};
    // Colours repeat after the seventh channel.
    return kColors[index % (sizeof kColors / sizeof kColors[0])];
}

QString bucket_label(const ReconciliationSummary& summary, int64_t bucket) {
    // bucket * bucket_seconds gives seconds on the service's clock, since the buckets were counted
    // from shifted times; hour buckets read like "14时" and day buckets like "3-7".
    const DateTime t = date_time_from_1970(bucket * summary.bucket_seconds);
    if (summary.bucket_seconds == 3600) {
        return QString::number(t.hour) + QStringLiteral("时");
    }
    return QStringLiteral("%1-%2").arg(t.month).arg(t.day);
}

}  // namespace

ReconciliationChart::ReconciliationChart(const ReconciliationSummary& summary, QWidget* parent)
    : QWidget(parent), summary_(summary) {
    setObjectName(QStringLiteral("收款图表"));
    setMinimumHeight(220);
}

void ReconciliationChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The 4-pixel inset keeps the chart off the widget's edge.
    paint_chart(painter, rect().adjusted(4, 4, -4, -4), summary_);
}

void ReconciliationChart::paint_chart(QPainter& painter, const QRect& area,
                                      const ReconciliationSummary& summary) {
    painter.save();
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height();
    // A range from bucket 25 to 27 gives 3 bars; no bars or more than kMaxBars shows a message
    // instead.
    const int64_t bars = summary.last_bucket - summary.first_bucket + 1;
    if (bars <= 0 || bars > kMaxBars) {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("时间范围过长，不绘制收款图表。"));
        painter.restore();
        return;
    }
    // Channels of the summary come first in their own order, then any channel seen only in the
    // buckets is appended.
    std::vector<std::string> channels;
    for (const TakingsGroup& g : summary.channels) {
        channels.push_back(g.name);
    }
    std::map<int64_t, std::map<std::string, int64_t>> cents;
    int64_t highest = 0;
    for (const TakingsBucket& b : summary.buckets) {
        cents[b.bucket][b.channel] += b.amount_cents;
        if (std::find(channels.begin(), channels.end(), b.channel) == channels.end()) {
            channels.push_back(b.channel);
        }
    }
    // The tallest stack counts only positive amounts, since negative amounts are not drawn and
    // bars only grow upward.
    for (const auto& [bucket, by_channel] : cents) {
        int64_t total = 0;
        for (const auto& [channel, amount] : by_channel) {
            total += std::max<int64_t>(amount, 0);
        }
        highest = std::max(highest, total);
    }

    // Legend on top, labels below, the amount scale at the left.
    const QString top_text = QString::number(static_cast<double>(highest) / 100.0, 'f', 2);
    // The left margin is as wide as the top scale text plus 8 pixels.
    const int left = area.left() + metrics.horizontalAdvance(top_text) + 8;
    // Room at the right for half of the last date label.
    const int label_width = metrics.horizontalAdvance(QStringLiteral("12-31"));
    // The plot's height leaves room for the legend line above and a label line below, each with an
    // 8-pixel gap.
    const QRect plot(left, area.top() + line + 8, area.right() - left - label_width / 2,
                     area.height() - 2 * line - 16);
    int x = left;
    for (size_t i = 0; i < channels.size(); ++i) {
        painter.fillRect(QRect(x, area.top() + 2, line - 4, line - 4), channel_color(i));
        const QString name = QString::fromStdString(channels[i]);
        painter.setPen(Qt::black);
        painter.drawText(x + line, area.top() + metrics.ascent(), name);
        x += line + metrics.horizontalAdvance(name) + 12;
    }
    painter.setPen(Qt::gray);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.setPen(Qt::black);
    painter.drawText(area.left(), plot.top() + metrics.ascent(), top_text);
    painter.drawText(area.left(), plot.bottom(), QStringLiteral("0"));

    // Each bar takes 70% of its slot and starts 15% in, leaving gaps between neighbours.
    const double slot = static_cast<double>(plot.width()) / static_cast<double>(bars);
    // If "12-31 " is 40 pixels wide and a slot is 10, 40 / 10 + 1 = 5, so every fifth bar is
    // labelled; slots under 1 pixel count as 1.
    const int label_every =
        std::max(1, static_cast<int>(metrics.horizontalAdvance(QStringLiteral("12-31 ")) /
                                     std::max(slot, 1.0)) +
                        1);
    for (int64_t i = 0; i < bars; ++i) {
        const int64_t bucket = summary.first_bucket + i;
        const int bar_left =
            plot.left() + static_cast<int>(slot * static_cast<double>(i) + slot * 0.15);
        const int bar_width = std::max(1, static_cast<int>(slot * 0.7));
        int bottom = plot.bottom();
        const auto found = cents.find(bucket);
        if (found != cents.end() && highest > 0) {
            for (size_t c = 0; c < channels.size(); ++c) {
                const auto amount = found->second.find(channels[c]);
                if (amount == found->second.end() || amount->second <= 0) {
                    continue;
                }
                // Heights scale against the tallest stack, and each channel stacks on the one
                // before in legend order.
                const int height = static_cast<int>(static_cast<double>(amount->second) /
                                                    static_cast<double>(highest) * plot.height());
                painter.fillRect(QRect(bar_left, bottom - height, bar_width, height),
                                 channel_color(c));
                bottom -= height;
            }
        }
        if (i % label_every == 0) {
            // Centred under the bar, as wide as the label at this
            // device's resolution (a printer's pixels are many times
            // smaller than the screen's).
            const int centre = bar_left + bar_width / 2;
            painter.drawText(QRect(centre - label_width, plot.bottom() + 2, 2 * label_width, line),
                             Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                             bucket_label(summary, bucket));
        }
    }
    painter.restore();
}
