/*
 * Exports a list as an .xls file on the window thread: it checks the row limit, asks for a path,
 * copies every cell into a table of strings, and writes it while a window-modal progress dialog is
 * kept up to date.
 */
#include "export/list_export.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include "chrome/prompts.h"
#include "chrome/text_table_model.h"
#include "export/export_file_name.h"
#include "export/save_dialog.h"
#include "export/xls_writer.h"

namespace {

TextTable copy_table(const TextTableModel& list) {
    TextTable table;
    table.reserve(static_cast<size_t>(list.row_count()) + 1);
    std::vector<std::string> header;
    for (const ListColumn& column : list.columns()) {
        header.emplace_back(column.title);
    }
    table.push_back(std::move(header));
    for (int r = 0; r < list.row_count(); ++r) {
        std::vector<std::string> row;
        row.reserve(static_cast<size_t>(list.column_count()));
        for (int c = 0; c < list.column_count(); ++c) {
            row.push_back(list.cell(r, c));
        }
        table.push_back(std::move(row));
    }
    return table;
}

}  // namespace

ExportOutcome export_list(QWidget* owner, const TextTableModel& list) {
    // The header row counts against kMaxRows too, which is why the message gives one row fewer as
    // the limit.
    if (static_cast<size_t>(list.row_count()) + 1 > XlsWriter::kMaxRows) {
        show_message(owner, QStringLiteral("列表共有 %1 行，超过 .xls 文件最多 %2 行的限制，"
                                           "请缩短时间范围后分次导出。")
                                .arg(list.row_count())
                                .arg(XlsWriter::kMaxRows - 1));
        return ExportOutcome::TooLarge;
    }
    const QString chosen =
        ask_save_path(owner, QStringLiteral("选择保存目录"), QStringLiteral("Excel表格(*.xls)"));
    if (chosen.isEmpty()) {
        return ExportOutcome::Cancelled;
    }
    const std::string path = xls_file_name(chosen.toStdString());
    const TextTable table = copy_table(list);

    // The dialog runs from 0 to 1000; with no cancel text it has no cancel button, and it is shown
    // only when the write looks set to take longer than 500 ms.
    QProgressDialog progress(QStringLiteral("正在导出..."), QString(), 0, 1000, owner);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    auto report = [&progress](size_t done, size_t total) {
        // Scaled to thousandths: 512 of 2048 rows sets 250; an empty list shows the dialog full.
        progress.setValue(total ? static_cast<int>(done * 1000 / total) : 1000);
        // The write runs on this thread, so events are handled here or the dialog would not
        // repaint.
        QCoreApplication::processEvents();
    };
    const bool written = XlsWriter().save_table(table, path, report);
    progress.reset();
    if (!written) {
        show_message(owner, QStringLiteral("文件无法写入：%1").arg(QString::fromStdString(path)));
        return ExportOutcome::Failed;
    }
    return ExportOutcome::Written;
}
