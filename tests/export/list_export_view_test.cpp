/*
 * Drives export_list on a three-column TextTableModel, with ScriptedPrompts answering its save
 * dialogs, choices and questions from queues, inside a run directory and temporary folders per
 * test. The cases cover a cancel clicked while rows are being written, a complete write, and a
 * write that fails under a file size limit. They also cover the question that offers .xlsx when
 * GBK would lose characters, the question before an existing workbook is replaced, the remembered
 * folder with the suggested name, and a list too long for .xls. On cancel or failure, an existing
 * file must keep its old bytes and no other file may appear.
 */
#include "export/list_export_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "export/xls_writer.h"
#include "lists/text_table_model.h"
#include "support/file_size_limit.h"
#include "support/scripted_prompts.h"
#include "support/temp_folder.h"
#include "support/test_run_directory.h"
#include "support/xlsx_read_back.h"

namespace {

const ListColumn kColumns[] = {
    {"商户订单号", 120},
    {"金额", 80, true, CellKind::number},
    {"备注", 80},
};

// These are the type texts the scripted dialog hands back. Each test pairs a file name with the
// matching one, as a real save dialog would return them.
const char kXlsFilter[] = "Excel表格(*.xls)";
const char kXlsxFilter[] = "Excel 工作簿(*.xlsx)";
const char kCsvFilter[] = "CSV (*.csv)";

class ListExportTest : public testing::Test {
protected:
    // The owner is shown so that the export's wait dialog, a child of it, can become visible;
    // HeldExport only clicks a visible dialog.
    void SetUp() override {
        owner_.resize(400, 300);
        owner_.show();
    }
    // Clears any progress hook, so a hook set in one test cannot run during the next.
    void TearDown() override { set_export_progress_hook({}); }

    // Row i gets order number "P" followed by i, an amount of "1.50" and the given note; fill(3)
    // adds P0, P1 and P2.
    void fill(int rows, const std::string& note = "备注") {
        for (int i = 0; i < rows; ++i) {
            list_.append_row({"P" + std::to_string(i), "1.50", note});
        }
    }
    // Answers the next save dialog with name in the test's folder and the
    // given type.
    std::string answer_dialog(const std::string& name, const char* filter = kXlsFilter) {
        // The path and the filter go into separate queues. The next save dialog takes one entry
        // from each, so pushes must stay paired.
        prompts_.save_paths.push_back(QString::fromStdString(folder_.file(name)));
        prompts_.save_filters.push_back(QString::fromUtf8(filter));
        return folder_.file(name);
    }

    TestRunDirectory run_dir_;
    ScriptedPrompts prompts_;
    TempFolder folder_;
    QWidget owner_;
    TextTableModel list_{kColumns};
};

// Holds an export at its first report on the writing thread until the
// window thread has seen its progress in the wait and clicked 取消 there.
class HeldExport {
public:
    // The hook runs on the writing thread. Only the first report that is not the final one (done
    // == total) holds the writer, because exchange returns true from the second call on. The
    // writer is held until the window thread releases it, or for at most 20 seconds, so a missed
    // click cannot hang the test.
    explicit HeldExport(QWidget* owner) : owner_(owner) {
        set_export_progress_hook([this](size_t done, size_t total) {
            if (done == total || held_.exchange(true)) {
                return;
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!released_ && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        // The timer fires on the window thread while export_list's wait runs its event loop, so
        // try_cancel can reach the dialog there.
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] { try_cancel(); });
        poll_.start();
    }
    // Releasing before clearing the hook lets a writer still spinning in the hook leave it before
    // the hook is removed.
    ~HeldExport() {
        released_ = true;
        set_export_progress_hook({});
    }

    // The wait's text when 取消 was clicked.
    QString label;
    // Set only when the wait dialog had a button to click.
    bool clicked = false;

private:
    // Acts only once the writer is held and the label shows a "done / total" count, so the click
    // lands in the middle of writing. The writer is released after the click, so when it resumes
    // the cancel is already recorded.
    void try_cancel() {
        auto* dialog = owner_->findChild<QProgressDialog*>(QStringLiteral("BusyWorkDialog"));
        if (!held_ || !dialog || !dialog->isVisible() ||
            !dialog->labelText().contains(QStringLiteral(" / "))) {
            return;
        }
        label = dialog->labelText();
        if (auto* cancel = dialog->findChild<QPushButton*>()) {
            EXPECT_EQ(cancel->text(), "取消");
            QTest::mouseClick(cancel, Qt::LeftButton);
            clicked = true;
        }
        poll_.stop();
        released_ = true;
    }

    QWidget* owner_;
    QTimer poll_;
    std::atomic<bool> held_{false};
    std::atomic<bool> released_{false};
};

// Each type is tried with no file present and with an old file in place. Either way, one message
// must say the export was cancelled, and the folder must hold only what was there before.
TEST_F(ListExportTest, a_cancelled_export_leaves_the_old_file_or_none_and_says_so) {
    fill(5000);
    struct Case {
        const char* name;
        const char* filter;
        bool old_file;
        const char* message;
    };
    const Case cases[] = {
        {"a.xls", kXlsFilter, false, "已取消导出，没有写入文件。"},
        {"a.xls", kXlsFilter, true, "已取消导出，没有写入文件。原有的文件保持不变。"},
        {"a.xlsx", kXlsxFilter, false, "已取消导出，没有写入文件。"},
        {"a.xlsx", kXlsxFilter, true, "已取消导出，没有写入文件。原有的文件保持不变。"},
        {"a.csv", kCsvFilter, false, "已取消导出，没有写入文件。"},
        {"a.csv", kCsvFilter, true, "已取消导出，没有写入文件。原有的文件保持不变。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.old_file ? " over an old file" : ""));
        prompts_.messages.clear();
        TempFolder folder;
        const std::string path = folder.file(c.name);
        prompts_.save_paths.push_back(QString::fromStdString(path));
        prompts_.save_filters.push_back(QString::fromUtf8(c.filter));
        if (c.old_file) {
            // The old bytes are written before the export so that afterwards the test can see they
            // were left untouched.
            std::ofstream(path, std::ios::binary) << "old bytes\r\n";
        }
        // A new HeldExport for each case; its destructor at the end of the iteration clears the
        // hook.
        HeldExport held(&owner_);
        EXPECT_EQ(export_list(&owner_, list_), ExportOutcome::Cancelled);
        EXPECT_TRUE(held.clicked) << "no 取消 in a wait that showed its rows";
        // The held report came after 1024 of the 5000 rows.
        EXPECT_EQ(held.label, "正在导出...\n1024 / 5000");
        EXPECT_EQ(prompts_.message_texts(), QStringList{QString::fromUtf8(c.message)});
        if (c.old_file) {
            EXPECT_EQ(read_whole_file(path), "old bytes\r\n");
            EXPECT_EQ(folder.names(), std::vector<std::string>{c.name});
        } else {
            EXPECT_TRUE(folder.names().empty());
        }
    }
}

// The old file is replaced by exactly what XlsWriter makes of the header row and the 5000 rows. No
// message is shown, and no second file is left in the folder.
TEST_F(ListExportTest, an_export_left_alone_writes_the_whole_list_without_a_word) {
    fill(5000);
    const std::string path = answer_dialog("whole.xls");
    std::ofstream(path, std::ios::binary) << "old bytes";
    EXPECT_EQ(export_list(&owner_, list_), ExportOutcome::Written);
    TextTable table = {{"商户订单号", "金额", "备注"}};
    for (int i = 0; i < 5000; ++i) {
        table.push_back({"P" + std::to_string(i), "1.50", "备注"});
    }
    EXPECT_EQ(read_whole_file(path), XlsWriter::table_bytes(table).value());
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"whole.xls"});
}

TEST_F(ListExportTest, a_failed_write_keeps_the_old_file_and_says_so) {
    fill(30000);
    const std::string path = answer_dialog("full.xls");
    std::ofstream(path, std::ios::binary) << "old bytes";
    ExportOutcome outcome;
    {
        // The limit is scoped to the export call alone, so the reads that follow are not bound by
        // it. 30000 rows are expected to go past 100000 bytes.
        FileSizeLimit limit(100000);
        outcome = export_list(&owner_, list_);
    }
    // The message names the path. Both the old bytes and the single file name show that nothing
    // replaced the old file.
    EXPECT_EQ(outcome, ExportOutcome::Failed);
    EXPECT_EQ(prompts_.message_texts(),
              QStringList{QStringLiteral("文件无法写入：%1\n原有的文件保持不变。")
                              .arg(QString::fromStdString(path))});
    EXPECT_EQ(read_whole_file(path), "old bytes");
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"full.xls"});
}

// A user's character that GBK lacks: the .xls would show "?" in its place.
TEST_F(ListExportTest, characters_an_xls_cannot_hold_are_named_once_with_xlsx_offered) {
    struct Case {
        const char* what;
        const char* note;  // the 备注 of two of the three rows
        const char* name;
        const char* filter;
        // Otherwise an index into the three answers checked below: 0 saves a workbook, 1 saves the
        // .xls anyway, 2 cancels.
        int answer;  // -1: no question expected
        ExportOutcome outcome;
        std::vector<std::string> files;
    };
    // 👍 (U+1F44D) and 한 lie outside GBK; é does not.
    const Case cases[] = {
        {"nothing lost", "Café", "a.xls", kXlsFilter, -1, ExportOutcome::Written, {"a.xls"}},
        {"workbook instead", "好评👍", "a.xls", kXlsFilter, 0, ExportOutcome::Written, {"a.xlsx"}},
        {"workbook instead, no name typed",
         "한",
         "a",
         kXlsFilter,
         0,
         ExportOutcome::Written,
         {"a.xlsx"}},
        {".xls anyway", "好评👍", "a.xls", kXlsFilter, 1, ExportOutcome::Written, {"a.xls"}},
        {"cancel", "好评👍", "a.xls", kXlsFilter, 2, ExportOutcome::Cancelled, {}},
        {"a workbook chosen loses nothing",
         "好评👍",
         "a.xlsx",
         kXlsxFilter,
         -1,
         ExportOutcome::Written,
         {"a.xlsx"}},
        {"a .csv loses nothing",
         "好评👍",
         "a.csv",
         kCsvFilter,
         -1,
         ExportOutcome::Written,
         {"a.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        prompts_.choices.clear();
        prompts_.messages.clear();
        list_.clear_rows();
        // Two rows carry the note, which is why the expected question speaks of 2 cells.
        list_.append_rows({{"P1", "1.50", c.note}, {"P2", "2.00", "plain"}, {"P3", "3", c.note}});
        prompts_.save_paths.push_back(QString::fromStdString(folder.file(c.name)));
        prompts_.save_filters.push_back(QString::fromUtf8(c.filter));
        // An answer is queued only when the question is expected.
        if (c.answer >= 0) {
            prompts_.choice_answers.push_back(c.answer);
        }
        EXPECT_EQ(export_list(&owner_, list_), c.outcome);
        EXPECT_EQ(folder.names(), c.files);
        EXPECT_TRUE(prompts_.messages.empty());
        if (c.answer < 0) {
            EXPECT_TRUE(prompts_.choices.empty());
            continue;
        }
        ASSERT_EQ(prompts_.choices.size(), 1u);
        EXPECT_EQ(prompts_.choices[0].caption, "信息：");
        EXPECT_EQ(prompts_.choices[0].text,
                  "列表中有 2 个格子含有 .xls 文件无法保存的字，这些字在 .xls 文件里会变成“?”。"
                  "改为保存 Excel 工作簿(*.xlsx) 可以原样保留。");
        EXPECT_EQ(prompts_.choices[0].answers,
                  (QStringList{"改为保存 .xlsx", "仍然保存 .xls", "取消"}));
        if (c.answer == 0) {
            // The workbook keeps the characters.
            EXPECT_NE(xlsx_read_back(folder.file("a.xlsx")).find("2|3|s|'" + std::string(c.note)),
                      std::string::npos);
        } else if (c.answer == 1) {
            EXPECT_NE(read_whole_file(folder.file("a.xls")).find("\xBA\xC3\xC6\xC0?"),
                      std::string::npos)
                << "好评 in GBK, then the question mark the .xls has to make of 👍";
        }
    }
}

// The workbook taken instead of the .xls has a name the save dialog did not
// ask about: an existing one is replaced only when the clerk says so.
TEST_F(ListExportTest, a_workbook_taken_instead_asks_before_it_replaces_one) {
    // Declining the replace question cancels the whole export. The .xls is not written in its
    // place either, so the folder holds only the old workbook.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "kept");
        TempFolder folder;
        std::ofstream(folder.file("a.xlsx"), std::ios::binary) << "old bytes";
        prompts_.questions.clear();
        list_.clear_rows();
        list_.append_rows({{"P1", "1.50", "好评👍"}});
        prompts_.save_paths.push_back(QString::fromStdString(folder.file("a.xls")));
        prompts_.save_filters.push_back(QString::fromUtf8(kXlsFilter));
        // Choice 0 takes the workbook; the queued answer then replies to the replace question
        // about a.xlsx.
        prompts_.choice_answers.push_back(0);
        prompts_.answers.push_back(replace);
        EXPECT_EQ(export_list(&owner_, list_),
                  replace ? ExportOutcome::Written : ExportOutcome::Cancelled);
        ASSERT_EQ(prompts_.questions.size(), 1u);
        EXPECT_EQ(prompts_.questions[0].text,
                  QString::fromStdString(folder.file("a.xlsx")) + " 已经存在，要替换它吗？");
        EXPECT_EQ(read_whole_file(folder.file("a.xlsx")) == "old bytes", !replace);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"a.xlsx"});
    }
}

// The dialog's recorded directory holds the full suggested path: the folder, then the list's name
// with ".xls". Only a successful export moves the remembered folder. Never exporting, or a
// remembered folder that is gone, falls back to the current directory.
TEST_F(ListExportTest, the_dialog_opens_in_the_last_folder_with_the_lists_own_name) {
    fill(3);
    const QString program_folder = QDir::currentPath();
    const std::string first = folder_.file("一月");
    const std::string second = folder_.file("二月");
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    const QString name = QStringLiteral("门店账单_交易成功_2026-12-01_2026-12-13");
    auto export_to = [&](const std::string& path, const char* filter) {
        prompts_.save_paths.push_back(QString::fromStdString(path));
        prompts_.save_filters.push_back(QString::fromUtf8(filter));
        export_list(&owner_, list_, name);
        // The directory of the dialog just shown, which reflects the exports before this one.
        return prompts_.save_dialogs.back().directory;
    };

    struct Step {
        const char* what;
        std::string path;  // empty: the dialog cancelled
        const char* filter;
        QString opened_in;
    };
    const Step steps[] = {
        {"never exported: the program's folder", first + "/bills.xls", kXlsFilter,
         program_folder + "/" + name + ".xls"},
        {"the folder of the export before", second + "/bills.xlsx", kXlsxFilter,
         QString::fromStdString(first) + "/" + name + ".xls"},
        {"a cancelled dialog forgets nothing", "", kXlsFilter,
         QString::fromStdString(second) + "/" + name + ".xls"},
        {"still the last folder", second + "/again.csv", kCsvFilter,
         QString::fromStdString(second) + "/" + name + ".xls"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(export_to(step.path, step.filter), step.opened_in);
    }
    EXPECT_TRUE(std::filesystem::exists(first + "/bills.xls"));
    EXPECT_TRUE(std::filesystem::exists(second + "/bills.xlsx"));

    // A restart: the next program finds the folder in the run directory's
    // settings file.
    const std::string settings = run_dir_.read("export.ini");
    {
        // The copied settings text in a fresh run directory plays the part of the next start; the
        // remembered folder must be read back from it.
        TestRunDirectory next_start;
        next_start.write("export.ini", settings);
        EXPECT_EQ(export_to("", kXlsFilter), QString::fromStdString(second) + "/" + name + ".xls");
    }
    // A folder gone since: the program's folder again.
    std::filesystem::remove_all(second);
    EXPECT_EQ(export_to("", kXlsFilter), program_folder + "/" + name + ".xls");
    // Without a name of its own, the folder alone.
    prompts_.save_paths.push_back(QString());
    export_list(&owner_, list_);
    EXPECT_EQ(prompts_.save_dialogs.back().directory, program_folder);
}

TEST_F(ListExportTest, a_list_too_long_for_xls_suggests_a_workbook) {
    // kMaxRows data rows are enough to raise the question. Answering yes leads to a save dialog
    // whose suggested name ends in .xlsx, and the empty path then cancels it.
    fill(static_cast<int>(XlsWriter::kMaxRows));
    prompts_.answers.push_back(true);
    prompts_.save_paths.push_back(QString());
    EXPECT_EQ(export_list(&owner_, list_, QStringLiteral("门店账单_交易成功")),
              ExportOutcome::Cancelled);
    ASSERT_EQ(prompts_.save_dialogs.size(), 1u);
    EXPECT_TRUE(prompts_.save_dialogs[0].directory.endsWith("/门店账单_交易成功.xlsx"));
}

}  // namespace
