/*
 * Exports a list or an already built table as .xls, .xlsx or .csv. export_list and export_table
 * hand their cells and column kinds to export_cells, which checks the row limits, asks for a path
 * and file type, settles the format from the chosen type and any typed ending, and for .xls offers
 * the workbook when cells would lose characters. write_file then runs the chosen writer inside
 * run_busy_work behind a wait that can be cancelled, feeding each report to a throttled progress
 * line and to the hook set_export_progress_hook installs, and says how it ended.
 */
#include "export/list_export_view.h"

#include <QFileInfo>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <optional>
#include <utility>

#include "chrome/busy_progress.h"
#include "chrome/busy_work.h"
#include "chrome/prompts.h"
#include "export/csv_writer.h"
#include "export/export_file_name.h"
#include "export/gbk_loss.h"
#include "export/save_dialog.h"
#include "export/xlsx_writer.h"
#include "lists/text_table_model.h"

namespace {

// What the export says.
namespace ExportWords {
constexpr char kTitle[] = "选择保存目录";
constexpr char kCaption[] = "信息：";
constexpr char kChecking[] = "正在检查...";
constexpr char kWriting[] = "正在导出...";
// While a workbook's rows are packed into its file.
constexpr char kPacking[] = "正在保存文件...";
constexpr char kTooLongForSheet[] =
    "列表共有 %1 行，超过 Excel 工作表最多 %2 行的限制，请缩短时间范围后分次导出。";
constexpr char kTooLongForXls[] =
    "列表共有 %1 行，超过 .xls 文件最多 %2 行的限制。是否改为导出 Excel 工作簿(*.xlsx)？";
constexpr char kGbkLacks[] =
    "列表中有 %1 个格子含有 .xls 文件无法保存的字，这些字在 .xls 文件里会变成“?”。"
    "改为保存 Excel 工作簿(*.xlsx) 可以原样保留。";
constexpr char kSaveXlsx[] = "改为保存 .xlsx";
constexpr char kSaveXlsAnyway[] = "仍然保存 .xls";
constexpr char kCancel[] = "取消";
constexpr char kCancelled[] = "已取消导出，没有写入文件。";
constexpr char kNotWritten[] = "文件无法写入：%1";
constexpr char kOldFileKept[] = "原有的文件保持不变。";
// The workbook taken instead of an .xls goes under a name the save dialog
// did not ask about.
constexpr char kReplaceWorkbook[] = "%1 已经存在，要替换它吗？";
}  // namespace ExportWords

QString words(const char* text) {
    return QString::fromUtf8(text);
}

enum class Format { xls, xlsx, csv };

// A function-local static, created on first use; empty until set_export_progress_hook gives it a
// function, and called from write_file's progress on the writing thread.
std::function<void(std::size_t, std::size_t)>& progress_hook() {
    static std::function<void(std::size_t, std::size_t)> hook;
    return hook;
}

// A list's header and rows read where they lie: an export of a million rows
// makes no string per cell first. The rows are the list's store as it was
// when the export began, which the writing thread may read while the list
// goes on.
class ListCells final : public TableCells {
public:
    explicit ListCells(const TextTableModel& list) : rows_(list.snapshot()) {
        for (const ListColumn& column : list.columns()) {
            header_.emplace_back(column.title);
        }
    }
    // One more than the snapshot's rows, for the header as row 0.
    size_t row_count() const override { return rows_.rows->size() + 1; }
    // Every row, the header included, has as many cells as there are column titles.
    size_t cell_count(size_t) const override { return header_.size(); }
    // Row r of the table is row r - 1 of the snapshot.
    std::string_view cell(size_t row, size_t column) const override {
        return row == 0 ? std::string_view(header_[column])
                        : rows_.cell(row - 1, static_cast<int>(column));
    }

private:
    std::vector<std::string> header_;
    TextTableModel::Snapshot rows_;
};

Format format_of(const QString& chosen_filter) {
    // Any filter text naming neither *.xlsx nor *.csv, an empty one included, gives .xls.
    if (chosen_filter.contains(QStringLiteral("*.xlsx"))) {
        return Format::xlsx;
    }
    if (chosen_filter.contains(QStringLiteral("*.csv"))) {
        return Format::csv;
    }
    return Format::xls;
}

// "d/bills.xls" as a workbook: "d/bills.xlsx".
std::string xlsx_instead_of_xls(const std::string& xls_path) {
    // Relies on the path ending in ".xls", which xls_file_name gives for any non-empty path: the
    // last four bytes are cut and ".xlsx" put on.
    return xls_path.substr(0, xls_path.size() - 4) + ".xlsx";
}

// Shows the rows done in the wait's dialog, from the writing thread, a few
// times a second at most.
class ProgressLine {
public:
    ProgressLine(QWidget* owner, Format format) : owner_(owner), format_(format) {}

    void show(std::size_t done, std::size_t total) {
        const auto now = std::chrono::steady_clock::now();
        // Reports closer together than 100 ms are skipped, except the final one (done equal to
        // total), which is always shown; with no owner nothing is shown.
        if (!owner_ || (done < total && now - shown_ < std::chrono::milliseconds(100))) {
            return;
        }
        shown_ = now;
        // A workbook's final report comes while its rows are still being packed into the file, so
        // it gets its own words instead of the writing text.
        const bool packing = format_ == Format::xlsx && done == total;
        show_busy_progress(owner_, words(packing ? ExportWords::kPacking : ExportWords::kWriting),
                           static_cast<int>(done), static_cast<int>(total));
    }

private:
    QWidget* owner_;
    Format format_;
    std::chrono::steady_clock::time_point shown_{};
};

ExportOutcome write_file(QWidget* owner, const TableCells& table,
                         const std::vector<CellKind>& kinds, Format format,
                         const std::string& path) {
    const QString shown_path = QString::fromStdString(path);
    // Looked up before writing, so a later message can say whether an old file was left as it was.
    const bool existed = QFileInfo::exists(shown_path);
    // Set by the wait's cancel action and read at the writer's next report, which then answers
    // false.
    std::atomic<bool> stop{false};
    bool stopped = false;
    bool written = false;
    ProgressLine line(owner, format);
    const ExportProgress progress = [&](std::size_t done, std::size_t total) {
        line.show(done, total);
        if (const auto& hook = progress_hook()) {
            hook(done, total);
        }
        // stopped records only a stop the writer was actually told of: a cancel after the last
        // report leaves it false, and the outcome then rests on written.
        stopped = stop.load();
        return !stopped;
    };
    // The writers are Qt-free: off the window thread, behind the wait.
    run_busy_work(
        owner, words(ExportWords::kWriting),
        [&] {
            switch (format) {
                case Format::xls:
                    written = XlsWriter().save_table(table, path, progress);
                    break;
                case Format::xlsx:
                    written = XlsxWriter().save_table(table, kinds, path, progress);
                    break;
                case Format::csv:
                    written = save_csv(table, path, progress);
                    break;
            }
        },
        [&stop] { stop = true; });
    // Checked before written, since a writer that was stopped also returns false and this is no
    // failure.
    if (stopped) {
        show_message(owner, words(ExportWords::kCancelled) +
                                (existed ? words(ExportWords::kOldFileKept) : QString()));
        return ExportOutcome::Cancelled;
    }
    if (!written) {
        show_message(owner, words(ExportWords::kNotWritten).arg(shown_path) +
                                (existed ? QStringLiteral("\n") + words(ExportWords::kOldFileKept)
                                         : QString()));
        return ExportOutcome::Failed;
    }
    return ExportOutcome::Written;
}

ExportOutcome export_cells(QWidget* owner, const TableCells& table,
                           const std::vector<CellKind>& kinds, const QString& name) {
    // rows counts data rows only; the limits compared below count the header too, hence kMaxRows -
    // 1 in the messages.
    const size_t rows = export_rows(table.row_count());
    // The first entry stays the one the dialog always had.
    QString filter = QStringLiteral("Excel表格(*.xls)||") + QString::fromUtf8(kXlsxFilter) +
                     QStringLiteral("||") + QString::fromUtf8(kCsvFilter) + QStringLiteral("|");
    const bool too_long_for_xls = table.row_count() > XlsWriter::kMaxRows;
    if (too_long_for_xls) {
        if (table.row_count() > XlsxWriter::kMaxRows) {
            show_message(
                owner,
                words(ExportWords::kTooLongForSheet).arg(rows).arg(XlsxWriter::kMaxRows - 1));
            return ExportOutcome::TooLarge;
        }
        // Too long for .xls but within the workbook limit, the user may take .xlsx instead;
        // refusing ends as TooLarge.
        if (!prompts().ask_yes_no(
                owner, words(ExportWords::kTooLongForXls).arg(rows).arg(XlsWriter::kMaxRows - 1),
                words(ExportWords::kCaption))) {
            return ExportOutcome::TooLarge;
        }
        // Once .xlsx was accepted, the .xls entry is left out of the file types.
        filter = QString::fromUtf8(kXlsxFilter) + QStringLiteral("||") +
                 QString::fromUtf8(kCsvFilter) + QStringLiteral("|");
    }
    QString chosen_filter;
    // The suggested name's ending matches the first file type offered.
    const QString suggested = name.isEmpty() ? QString()
                                             : name + (too_long_for_xls ? QStringLiteral(".xlsx")
                                                                        : QStringLiteral(".xls"));
    const QString chosen = ask_save_path_and_filter(owner, words(ExportWords::kTitle), filter,
                                                    chosen_filter, suggested);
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
        } else if (!too_long_for_xls) {
            format = Format::xls;
        }
    }
    std::string path;
    if (format == Format::xls) {
        path = xls_file_name(chosen.toStdString());
        // The user's own characters that GBK lacks would come out as "?":
        // said once, with the workbook, which keeps them, offered instead.
        size_t lacking = 0;
        // The check reads every cell, so it runs behind a wait like the write.
        run_busy_work(owner, words(ExportWords::kChecking),
                      [&] { lacking = cells_gbk_lacks(table); });
        if (lacking > 0) {
            const int answer = prompts().ask_choice(
                owner, words(ExportWords::kGbkLacks).arg(lacking), words(ExportWords::kCaption),
                {words(ExportWords::kSaveXlsx), words(ExportWords::kSaveXlsAnyway),
                 words(ExportWords::kCancel)});
            // Answer 0 takes the workbook, 1 keeps .xls, and anything else, the third button
            // included, cancels.
            if (answer == 0) {
                format = Format::xlsx;
                path = xlsx_instead_of_xls(path);
                const QString workbook = QString::fromStdString(path);
                // Refusing the replacement cancels the whole export, with nothing written.
                if (QFileInfo::exists(workbook) &&
                    !prompts().ask_yes_no(owner, words(ExportWords::kReplaceWorkbook).arg(workbook),
                                          words(ExportWords::kCaption))) {
                    return ExportOutcome::Cancelled;
                }
            } else if (answer != 1) {
                return ExportOutcome::Cancelled;
            }
        }
    } else {
        // Here a typed ending is kept as it is: "对账.csv" chosen as CSV gives "对账.csv", and "对账"
        // gives "对账.csv".
        path = file_name_with_extension(chosen.toStdString(),
                                        format == Format::xlsx ? ".xlsx" : ".csv");
    }
    return write_file(owner, table, kinds, format, path);
}

}  // namespace

ExportOutcome export_list(QWidget* owner, const TextTableModel& list, const QString& name) {
    // One kind per column, in column order, for the workbook writer.
    std::vector<CellKind> kinds;
    for (const ListColumn& column : list.columns()) {
        kinds.push_back(column.kind);
    }
    // The ListCells temporary holds the snapshot for the whole export, since export_cells returns
    // only after the write.
    return export_cells(owner, ListCells(list), kinds, name);
}

ExportOutcome export_table(QWidget* owner, const TextTable& table,
                           const std::vector<CellKind>& kinds, const QString& name) {
    // For a table already held as strings; its first row counts as the header in the limits and
    // the reports.
    return export_cells(owner, TextTableCells(table), kinds, name);
}

void set_export_progress_hook(std::function<void(std::size_t done, std::size_t total)> hook) {
    // An empty function turns the hook off, since progress calls it only when it is set.
    progress_hook() = std::move(hook);
}
