#include "export/list_export_view.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include "chrome/busy_work.h"
#include "chrome/prompts.h"
#include "lists/text_table_model.h"
#include "export/csv_writer.h"
#include "export/export_file_name.h"
#include "export/save_dialog.h"
#include "export/xlsx_writer.h"

namespace {

enum class Format { xls, xlsx, csv };

// A list's header and rows read where they lie: an export of a million rows
// makes no string per cell first.
class ListCells final : public TableCells {
public:
    explicit ListCells(const TextTableModel& list) : rows_(list.snapshot()) {
        for (const ListColumn& column : list.columns()) {
            header_.emplace_back(column.title);
        }
    }
    size_t row_count() const override { return rows_.rows->size() + 1; }
    size_t cell_count(size_t) const override { return header_.size(); }
    std::string_view cell(size_t row, size_t column) const override {
        return row == 0 ? std::string_view(header_[column])
                        : rows_.cell(row - 1, static_cast<int>(column));
    }

private:
    std::vector<std::string> header_;
    TextTableModel::Snapshot rows_;
};

Format format_of(const QString& chosen_filter) {
    if (chosen_filter.contains(QStringLiteral("*.xlsx"))) {
        return Format::xlsx;
    }
    if (chosen_filter.contains(QStringLiteral("*.csv"))) {
        return Format::csv;
    }
    return Format::xls;
}

bool write_xls(QWidget* owner, const TableCells& table, const std::string& path) {
    QProgressDialog progress(QStringLiteral("正在导出..."), QString(), 0, 1000, owner);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    auto report = [&progress](size_t done, size_t total) {
        progress.setValue(total ? static_cast<int>(done * 1000 / total) : 1000);
        QCoreApplication::processEvents();
    };
    const bool written = XlsWriter().save_table(table, path, report);
    progress.reset();
    return written;
}

ExportOutcome export_cells(QWidget* owner, const TableCells& table,
                           const std::vector<CellKind>& kinds, const QString& suggested_name) {
    const size_t rows = table.row_count() == 0 ? 0 : table.row_count() - 1;
    // The first entry stays the one the dialog always had.
    QString filter = QStringLiteral("Excel表格(*.xls)||") + QString::fromUtf8(kXlsxFilter) +
                     QStringLiteral("||") + QString::fromUtf8(kCsvFilter) + QStringLiteral("|");
    if (table.row_count() > XlsWriter::kMaxRows) {
        if (table.row_count() > XlsxWriter::kMaxRows) {
            show_message(owner, QStringLiteral("列表共有 %1 行，超过 Excel 工作表最多 %2 行的限制，"
                                               "请缩短时间范围后分次导出。")
                                    .arg(rows)
                                    .arg(XlsxWriter::kMaxRows - 1));
            return ExportOutcome::TooLarge;
        }
        if (!prompts().ask_yes_no(owner,
                                  QStringLiteral("列表共有 %1 行，超过 .xls 文件最多 %2 行的限制。"
                                                 "是否改为导出 Excel 工作簿(*.xlsx)？")
                                      .arg(rows)
                                      .arg(XlsWriter::kMaxRows - 1),
                                  QStringLiteral("信息："))) {
            return ExportOutcome::TooLarge;
        }
        filter = QString::fromUtf8(kXlsxFilter) + QStringLiteral("||") +
                 QString::fromUtf8(kCsvFilter) + QStringLiteral("|");
    }
    QString chosen_filter;
    const QString chosen =
        ask_save_path_and_filter(owner, QStringLiteral("选择保存目录"), filter, chosen_filter,
                                 suggested_name);
    if (chosen.isEmpty()) {
        return ExportOutcome::Cancelled;
    }
    Format format = format_of(chosen_filter);
    // A name typed with its own ending ("对账.csv") is written in that format
    // under exactly that name, rather than as "对账.csv.xls"; a list too long
    // for .xls is never written as one.
    if (const std::optional<ExportFormat> typed = format_of_typed_name(chosen.toStdString())) {
        if (*typed == ExportFormat::xlsx) {
            format = Format::xlsx;
        } else if (*typed == ExportFormat::csv) {
            format = Format::csv;
        } else if (table.row_count() <= XlsWriter::kMaxRows) {
            format = Format::xls;
        }
    }
    bool written = false;
    std::string path;
    if (format == Format::xls) {
        path = xls_file_name(chosen.toStdString());
        written = write_xls(owner, table, path);
    } else {
        path = file_name_with_extension(chosen.toStdString(),
                                        format == Format::xlsx ? ".xlsx" : ".csv");
        // Qt-free writers: off the window thread, behind the wait dialog.
        run_busy_work(owner, QStringLiteral("正在导出..."), [&] {
            written = format == Format::xlsx ? XlsxWriter().save_table(table, kinds, path)
                                             : save_csv(table, path);
        });
    }
    if (!written) {
        show_message(owner, QStringLiteral("文件无法写入：%1").arg(QString::fromStdString(path)));
        return ExportOutcome::Failed;
    }
    return ExportOutcome::Written;
}

}  // namespace

ExportOutcome export_list(QWidget* owner, const TextTableModel& list,
                          const QString& suggested_name) {
    std::vector<CellKind> kinds;
    for (const ListColumn& column : list.columns()) {
        kinds.push_back(column.kind);
    }
    return export_cells(owner, ListCells(list), kinds, suggested_name);
}

ExportOutcome export_table(QWidget* owner, const TextTable& table,
                           const std::vector<CellKind>& kinds, const QString& suggested_name) {
    return export_cells(owner, TextTableCells(table), kinds, suggested_name);
}
