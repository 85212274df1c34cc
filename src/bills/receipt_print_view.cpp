/*
 * Prints a receipt text line by line onto a printer with a fixed 10-point font, starting a new
 * page when the next line would pass the bottom of the page.
 */
#include "bills/receipt_print_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "bills/receipt_text.h"

bool print_receipt(QPrinter& printer, const std::string& text) {
    printer.setDocName(QString::fromUtf8(kReceiptDocumentName));
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(10);
    painter.setFont(font);
    // Metrics are measured against the printer device, so line height and ascent are in the
    // printer's pixels, which match the viewport height.
    const QFontMetrics metrics(painter.font(), painter.device());
    const int line_height = metrics.lineSpacing();
    const int page_height = painter.viewport().height();
    int top = 0;
    for (const std::string& line : receipt_lines(text)) {
        // top > 0 puts at least one line on each page, so a line taller than the page cannot make
        // an endless run of empty pages.
        if (top > 0 && top + line_height > page_height) {
            if (!printer.newPage()) {
                painter.end();
                return false;
            }
            top = 0;
        }
        // drawText takes the baseline, so the ascent is added to place the line's top at top.
        painter.drawText(0, top + metrics.ascent(), QString::fromStdString(line));
        top += line_height;
    }
    return painter.end();
}
