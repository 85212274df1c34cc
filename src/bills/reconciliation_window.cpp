/*
 * Builds the reconciliation summary dialog and the bill page's button that opens it.
 * open_reconciliation checks the page's time range, brings forward a dialog already open for the
 * same period text, and otherwise runs the server query under run_busy_work. Only when that query
 * finished and did not fail does it close the earlier dialogs and open a new one. The dialog keeps
 * its own copy of the summary, and the list, bridge label and chart are all filled from it.
 * Printing and export read the list's rows in their current order, and paint_pages lays out the
 * title, that list, the bridge line and the chart on pages.
 */
#include "bills/reconciliation_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "bills/bill_query.h"
#include "bills/bills_page.h"
#include "bills/reconciliation_chart_view.h"
#include "chrome/busy_work.h"
#include "chrome/form_controls.h"
#include "chrome/prompts.h"
#include "chrome/qt_text.h"
#include "core/session.h"
#include "db/database.h"
#include "export/export_name.h"
#include "export/list_export_view.h"
#include "lists/report_view.h"
#include "staff/staff_choice.h"
#include "timeentry/time_range.h"

namespace {

const QString kTitle = QStringLiteral("对账汇总");

}  // namespace

ReconciliationWindow::ReconciliationWindow(const ReconciliationSummary& summary,
                                           const QString& period, QWidget* parent,
                                           const QString& export_name)
    : QDialog(parent), summary_(summary), period_(period), export_name_(export_name) {
    setObjectName(QStringLiteral("ReconciliationWindow"));
    setWindowTitle(kTitle);
    // Closing deletes the dialog, so open_reconciliation, which searches the owner's children,
    // stops finding and reusing it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 620);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(period_, this);
    heading->setObjectName(QStringLiteral("对账范围"));
    layout->addWidget(heading);

    list_ = new ReportView(kReconciliationColumns, this);
    list_->setObjectName(QStringLiteral("对账列表"));
    list_->rows()->append_rows(reconciliation_rows(summary_));
    layout->addWidget(list_, 1);

    bridge_ = new QLabel(QString::fromStdString(bridge_line(summary_)), this);
    bridge_->setObjectName(QStringLiteral("对账等式"));
    bridge_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(bridge_);

    // The chart keeps its own copy of the summary; it and the list both have stretch 1, so they
    // split the spare height equally.
    layout->addWidget(new ReconciliationChart(summary_, this), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* print_button = new QPushButton(QStringLiteral("打印"), this);
    print_button->setObjectName(QStringLiteral("对账打印"));
    auto* export_button = new QPushButton(QStringLiteral("导出"), this);
    export_button->setObjectName(QStringLiteral("对账导出"));
    buttons->addWidget(print_button);
    buttons->addWidget(export_button);
    layout->addLayout(buttons);

    connect(print_button, &QPushButton::clicked, this, &ReconciliationWindow::print);
    connect(export_button, &QPushButton::clicked, this, &ReconciliationWindow::export_summary);
}

void ReconciliationWindow::print() {
    prompts().print_preview(this, kTitle, [this](QPrinter& printer) { paint_document(printer); });
}

// The first row holds the column titles, and kinds holds one CellKind per column, in the same
// order, for export_table.
void ReconciliationWindow::export_summary() {
    TextTable table;
    std::vector<std::string> header;
    std::vector<CellKind> kinds;
    for (const ListColumn& column : list_->rows()->columns()) {
        header.emplace_back(column.title);
        kinds.push_back(column.kind);
    }
    table.push_back(std::move(header));
    // The rows as shown, in the order the user sorted them.
    for (int r = 0; r < list_->rows()->row_count(); ++r) {
        table.push_back(list_->rows()->row_cells(r));
    }
    export_table(this, table, kinds, export_name_);
}

void ReconciliationWindow::paint_document(QPrinter& printer) const {
    QPainter painter;
    if (!painter.begin(&printer)) {
        return;
    }
    // This is the printable area in device pixels at the printer's resolution; only its size is
    // used, and drawing starts at the painter's origin.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    paint_pages(painter, page.size(), [&printer] { printer.newPage(); });
    painter.end();
}

void ReconciliationWindow::paint_pages(QPainter& painter, QSize page,
                                       const std::function<void()>& new_page) const {
    const QRect area(QPoint(0, 0), page);
    QFont font = painter.font();
    font.setPointSize(10);
    painter.setFont(font);
    // One text line is the font height plus 4 px; y is the running baseline and starts one line
    // down, so the first text stays on the page.
    const int line = painter.fontMetrics().height() + 4;
    int y = line;
    painter.drawText(0, y, kTitle + QStringLiteral("  ") + period_);
    y += line * 2;

    // The list as shown: its columns spread over the page's width.
    const TextTableModel* rows = list_->rows();
    int total_width = 0;
    for (const ListColumn& column : rows->columns()) {
        total_width += column.width;
    }
    // Widths are shared out in proportion; for example, a 1000 px page with column widths 100 and
    // 300 gives 250 and 750. Integer division can leave the sum a few pixels short.
    const auto column_width = [&](size_t c) {
        return area.width() * rows->columns()[c].width / total_width;
    };
    // A text longer than its column (the 对账 row's bridge line) runs on
    // over the empty cells after it, and wraps where even they are too
    // narrow: the row grows rather than cutting it off.
    auto draw_row = [&](const std::vector<QString>& cells) {
        struct Cell {
            QRect room;
            int flags;
            const QString* text;
        };
        std::vector<Cell> placed;
        int height = line;
        int x = 0;
        // For example, with cells "long text", "", "5", each 100 px wide, and a text 150 px wide:
        // 150 > 92 absorbs the empty cell (width 200), then "5" stops the merge, and c jumps past
        // the absorbed cell.
        for (size_t c = 0; c < cells.size();) {
            int width = column_width(c);
            size_t next = c + 1;
            while (next < cells.size() && cells[next].isEmpty() &&
                   painter.fontMetrics().horizontalAdvance(cells[c]) > width - 8) {
                width += column_width(next);
                ++next;
            }
            const int flags = (rows->columns()[c].right_aligned ? Qt::AlignRight : Qt::AlignLeft) |
                              Qt::AlignTop | Qt::TextWordWrap;
            // The room's height is only a seed; with TextWordWrap, boundingRect reports the height
            // the text really needs within the room's width.
            const QRect room(x, y - line + 6, width - 8, line);
            height = std::max(height, painter.boundingRect(room, flags, cells[c]).height() + 4);
            placed.push_back({room, flags, &cells[c]});
            x += width;
            c = next;
        }
        // Drawing waits until every cell is measured, so each cell uses the row's common height,
        // the tallest wrapped cell plus 4 and at least one line.
        for (const Cell& cell : placed) {
            painter.drawText(QRect(cell.room.topLeft(), QSize(cell.room.width(), height)),
                             cell.flags, *cell.text);
        }
        y += height;
    };
    std::vector<QString> header;
    for (const ListColumn& column : rows->columns()) {
        header.push_back(qtext(column.title));
    }
    draw_row(header);
    for (int r = 0; r < rows->row_count(); ++r) {
        // Before each data row, a row that would start within twelve lines of the bottom goes to a
        // new page instead; the header row is not repeated there.
        if (y > area.height() - line * 12) {
            new_page();
            y = line;
        }
        std::vector<QString> cells;
        for (const std::string& cell : rows->row_cells(r)) {
            cells.push_back(QString::fromStdString(cell));
        }
        draw_row(cells);
    }
    y += line;
    painter.drawText(0, y, bridge_->text());
    y += line;
    // The chart takes whatever height is left from y down to the bottom of the last page.
    ReconciliationChart::paint_chart(painter, QRect(0, y, area.width(), area.height() - y),
                                     summary_);
}

ReconciliationWindow* open_reconciliation(BillsPage* page) {
    // If the range is invalid, the check's problem text is shown and nothing opens.
    const TimeRangeCheck check = check_time_range(page->start_box()->text().toStdString(),
                                                  page->end_box()->text().toStdString());
    if (!check.range) {
        show_message(page, QString::fromStdString(check.problem));
        return nullptr;
    }
    ReconciliationQuery query;
    query.start_seconds = check.range->start_seconds;
    query.end_seconds = check.range->end_seconds;
    // The raw box texts are kept as well, for the dates in the export file name.
    query.start_text = page->start_box()->text().toStdString();
    query.end_text = page->end_box()->text().toStdString();
    query.staff_name = staff_name_filter(page->staff_choice()->currentText().toStdString());
    // A fee rate is passed on only when the session has one, converted to its statement text.
    if (const std::optional<float> rate = session().fee_rate_zhifubao) {
        query.alipay_rate = fee_rate_statement_text(*rate);
    }
    if (const std::optional<float> rate = session().fee_rate_weixin) {
        query.wechat_rate = fee_rate_statement_text(*rate);
    }

    // This text is both the dialog's heading and the key used to decide whether an open dialog can
    // be reused.
    const QString period = page->start_box()->text() + QStringLiteral(" 至 ") +
                           page->end_box()->text() + QStringLiteral("，") +
                           page->staff_choice()->currentText();
    // One summary window at a time: a click for the same range and staff
    // brings it to the front, one for another replaces it.
    QWidget* owner = page->window();
    // These are only the direct children of the page's top window; they are collected before the
    // query so that they can be closed after a successful one.
    const QList<ReconciliationWindow*> open_windows =
        owner->findChildren<ReconciliationWindow*>(QString(), Qt::FindDirectChildrenOnly);
    for (ReconciliationWindow* open : open_windows) {
        if (open->period() == period) {
            open->show();
            open->raise();
            open->activateWindow();
            return open;
        }
    }

    ReconciliationSummary summary;
    // The worker gets its own copy of the session's values.
    const Session shop = session();
    DbConnection* db = shop.payments_db.get();
    // The cancel mark is cleared both before and after the wait, so a cancel requested during this
    // run does not reach later statements on the same connection.
    db_clear_cancel(db);
    // summary is written on the worker thread and read only after run_busy_work has joined it; the
    // result is false when the user pressed 取消.
    const bool finished = run_busy_work(
        page, QStringLiteral("正在汇总..."), [&] { summary = run_reconciliation(shop, query); },
        [db] { db_cancel(db); });
    db_clear_cancel(db);
    if (!finished) {
        return nullptr;  // stopped: nothing to show, nothing to say
    }
    // A failed query shows this message and leaves any earlier dialog on screen.
    if (summary.failed) {
        show_message(page, QStringLiteral("对账汇总失败：未能从服务器读取汇总数据，"
                                          "没有显示任何数字。请检查网络连接后再试。"));
        return nullptr;
    }
    // Old dialogs close only here, so a cancelled or failed query never removes the summary
    // already shown.
    for (ReconciliationWindow* open : open_windows) {
        open->close();
        open->deleteLater();
    }
    // The name is built from the title, the staff name (empty when unfiltered) and the dates from
    // the raw start and end texts.
    const QString name = QString::fromStdString(
        export_name({"对账汇总", query.staff_name.value_or(std::string()),
                     export_name_date(query.start_text), export_name_date(query.end_text)}));
    // The parent is owner, so the next call's findChildren sees this dialog.
    auto* window = new ReconciliationWindow(summary, period, owner, name);
    window->show();
    return window;
}

void add_reconciliation_button(BillsPage* page) {
    // In the free space between the total and the lists, under 导出.
    QPushButton* button = form_button(page, QStringLiteral("对账汇总按钮"),
                                      QStringLiteral("对账汇总"), {811, 97, 82, 29});
    // page is the context, so the connection is dropped together with the page.
    QObject::connect(button, &QPushButton::clicked, page, [page] { open_reconciliation(page); });
}
