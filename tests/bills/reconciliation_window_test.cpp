/*
 * Tests the reconciliation summary window and several bill-page features against a test database.
 * The fixture adds two cashiers, four payments (P3 with no fee written, P4 failed) and one refund,
 * all on 2026-03-07. It then opens the signed-in main window with that whole day as the range.
 * Most tests click 对账汇总 through open_summary and check the window's rows, bridge line, printout,
 * CSV export, suggested file name, the one-window rule, and the cancel and failure paths. Scripted
 * prompts_ supply save paths, filters and answers, and record dialogs and messages. The last tests
 * cover bill list sorting, copying and xlsx export, the time-box presets, and an over-long export.
 */
#include "bills/reconciliation_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <sstream>

#include "core/session.h"
#include "export/csv_writer.h"
#include "export/list_export_view.h"
#include "lists/report_view.h"
#include "support/pdf_text.h"
#include "support/signed_in_window.h"
#include "support/temp_folder.h"
#include "support/text_page.h"
#include "support/test_database.h"
#include "support/xlsx_read_back.h"
#include "timeentry/wall_clock.h"

namespace {

// 2026-03-07 09:00:00 at UTC+8.
constexpr long kMorning = 1772845200;

using Rows = std::vector<std::vector<std::string>>;

// Signed-in fixture whose data every summary test below reads. Its range boxes already hold
// 2026-03-07 00:00:00 to 23:59:59.
class BillExtrasTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        // Each test gets its own work ids from unique_id. with_ids later writes them into expected
        // text wherever {Z} or {L} stands.
        zhang_ = unique_id("Z");
        li_ = unique_id("L");
        for (const auto& [name, workid] : {std::pair{"张三", zhang_}, std::pair{"李四", li_}}) {
            run_sql(db(), "INSERT INTO qtx_shop_sub_member (workid, name, shopid) VALUES ('" +
                              workid + "', '" + name + "', '" + shop_->shopid + "')");
        }
        // P1 and P2 carry a recorded fee (sxf). P3 has NULL, so the summary must estimate its fee.
        // P4 failed, so it counts only under 交易失败.
        add_payment("P1", "支付宝", "100.00", "0.38", "张三");
        add_payment("P2", "支付宝", "20.00", "0.08", "李四");
        add_payment("P3", "微信支付", "3.50", "NULL", "张三");
        add_payment("P4", "微信支付", "8.00", "NULL", "李四", "支付失败");
        // The refund row has no cashier column, so it appears whichever staff is chosen.
        run_sql(db(), "INSERT INTO lanbo_refund_log (shopid, refund_time, refund_money) VALUES ('" +
                          shop_->shopid + "', '2026-03-07 10:00:00', 5.00)");
        // The window must exist before control<> can find the range boxes set next.
        main_window();
        control<QLineEdit>("开始时间框")->setText("2026-03-07 00:00:00");
        control<QLineEdit>("结束时间框")->setText("2026-03-07 23:59:59");
    }
    // money and sxf go into the statement unquoted, so passing "NULL" stores an SQL NULL. With
    // time 0, each payment takes the next second after kMorning. Work ids follow the name: 张三 gets
    // zhang_ and any other name gets li_.
    void add_payment(const std::string& order, const std::string& channel, const std::string& money,
                     const std::string& sxf, const std::string& name,
                     const std::string& status = "已支付", long time = 0) {
        run_sql(db(),
                "INSERT INTO qtx_shop_paylog (Shopid, Shoppayid, Payclass, Money, Time, "
                "status, Name, Workid, sxf) VALUES ('" +
                    shop_->shopid + "', '" + order + "', '" + channel + "', " + money + ", " +
                    std::to_string(time ? time : kMorning + next_second_++) + ", '" + status +
                    "', '" + name + "', '" + (name == "张三" ? zhang_ : li_) + "', " + sxf + ")");
    }
    // A failed ASSERT in this void helper returns only from the helper, so the calling test
    // carries on with the combo box unchanged.
    void choose_staff(const std::string& text) {
        auto* staff = control<QComboBox>("组合框1");
        const int index = staff->findText(QString::fromStdString(text));
        ASSERT_GE(index, 0) << text;
        staff->setCurrentIndex(index);
    }
    // Returns the first visible top-level ReconciliationWindow after the click, or nullptr when
    // none shows. The cancel and failure tests expect nullptr.
    ReconciliationWindow* open_summary() {
        QTest::mouseClick(control<QPushButton>("对账汇总按钮"), Qt::LeftButton);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<ReconciliationWindow*>(w);
                window && window->isVisible()) {
                return window;
            }
        }
        return nullptr;
    }
    // The cashiers' work ids put in for {Z} and {L}.
    std::string with_ids(std::string text) const {
        for (const auto& [mark, id] : {std::pair{"{Z}", zhang_}, std::pair{"{L}", li_}}) {
            for (size_t at; (at = text.find(mark)) != std::string::npos;) {
                // 3 is the length of both marks. The loop repeats until no mark is left, so every
                // occurrence is replaced.
                text.replace(at, 3, id);
            }
        }
        return text;
    }
    // Applies the string overload to every cell, so whole expected tables can hold {Z} and {L}.
    Rows with_ids(Rows rows) const {
        for (auto& row : rows) {
            for (std::string& cell : row) {
                cell = with_ids(cell);
            }
        }
        return rows;
    }

    TempFolder folder_;
    // P1, P2, … are paid a second apart from 09:00:00 on.
    int next_second_ = 0;
    std::string zhang_;
    std::string li_;
};

// Text with every run of spaces and line breaks made one space.
std::string single_spaced(const std::string& text) {
    // Extracting with >> skips any whitespace. So "收款\n  123.50" becomes "收款 123.50", and line
    // wrapping in the PDF text cannot defeat the find calls below.
    std::istringstream words(text);
    std::string out;
    for (std::string word; words >> word;) {
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

// Each case compares the summary's table cell by cell, then checks that the printed PDF holds the
// same text.
TEST_F(BillExtrasTest, the_summary_sums_up_the_range_for_the_chosen_staff) {
    // P3's fee was never written: estimated at the WeChat rate, 3.50 x 0.6 %.
    session().fee_rate_weixin = 0.006f;
    struct Case {
        const char* staff;
        Rows rows;
    };
    // Worked totals for all staff: 100.00 + 20.00 + 3.50 = 123.50 from 3 paid rows. Fees are 0.38
    // + 0.08 = 0.46, plus P3's estimate of 3.50 × 0.006 = 0.021, shown as 0.02, for 0.48. The net
    // is 123.50 − 5.00 − 0.48 = 118.02. For 张三 alone: 103.50 − 5.00 − 0.40 = 98.10. P4 was 李四's,
    // so 交易失败 drops to 0. The estimate appears only in its own row, not in the 微信支付 channel row.
    const Case cases[] = {
        {"全部员工",
         {
             {"支付渠道", "微信支付", "", "1", "3.50", "0.00", "3.50"},
             {"支付渠道", "支付宝", "", "2", "120.00", "0.46", "119.54"},
             {"收银员", "李四", "{L}", "1", "20.00", "0.08", "19.92"},
             {"收银员", "张三", "{Z}", "2", "103.50", "0.38", "103.12"},
             {"收款合计", "", "", "3", "123.50", "0.46", "123.04"},
             {"退款", "", "", "1", "5.00", "", ""},
             {"交易失败", "", "", "1", "", "", ""},
             {"未计手续费", "按当前费率估算", "", "1", "", "0.02", ""},
             {"对账", "收款 123.50 - 退款 5.00 - 手续费 0.48(含估算 0.02) = 实收 118.02", "", "",
              "", "", "118.02"},
         }},
        {"张三 {Z}",
         {
             {"支付渠道", "微信支付", "", "1", "3.50", "0.00", "3.50"},
             {"支付渠道", "支付宝", "", "1", "100.00", "0.38", "99.62"},
             {"收银员", "张三", "{Z}", "2", "103.50", "0.38", "103.12"},
             {"收款合计", "", "", "2", "103.50", "0.38", "103.12"},
             // Refunds carry no cashier: the range's refunds all the same.
             {"退款", "", "", "1", "5.00", "", ""},
             {"交易失败", "", "", "0", "", "", ""},
             {"未计手续费", "按当前费率估算", "", "1", "", "0.02", ""},
             {"对账", "收款 103.50 - 退款 5.00 - 手续费 0.40(含估算 0.02) = 实收 98.10", "", "", "",
              "", "98.10"},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.staff);
        // The combo box text is the name followed by the work id, hence "张三 {Z}".
        choose_staff(with_ids(c.staff));
        ReconciliationWindow* window = open_summary();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(prompts_.messages.empty());
        const Rows expected = with_ids(c.rows);
        const TextTableModel* rows = window->list()->rows();
        Rows shown;
        for (int r = 0; r < rows->row_count(); ++r) {
            shown.push_back(rows->row_cells(r));
        }
        EXPECT_EQ(shown, expected);
        // The bridge label must repeat the 对账 row's second cell word for word.
        EXPECT_EQ(window->bridge()->text().toStdString(), expected.back()[1]);

        // The printed page says the same: its heading, every row (the
        // 对账 row's long text too) and the bridge line, and the chart's
        // hour labels in full.
        const QString pdf = QString::fromStdString(folder_.file("summary.pdf"));
        // preview_pdf sends the print preview to this file, so its text can be read back.
        prompts_.preview_pdf = pdf;
        window->print();
        EXPECT_EQ(prompts_.previews.back(), "对账汇总");
        const std::string printed = single_spaced(pdf_text(pdf));
        // Each expected row becomes its non-empty cells joined by one space, matching the form
        // single_spaced gives the PDF text.
        std::vector<std::string> lines = {
            with_ids(std::string("对账汇总 2026-03-07 00:00:00 至 2026-03-07 23:59:59，") +
                     c.staff),
            expected.back()[1]};
        for (size_t r = 0; r < expected.size(); ++r) {
            std::string line;
            for (const std::string& cell : expected[r]) {
                if (!cell.empty()) {
                    line += (line.empty() ? "" : " ") + cell;
                }
            }
            lines.push_back(line);
        }
        // The leading space keeps " 2时" from matching inside "12时", so each even hour label 0 to
        // 22 must be printed whole.
        for (int hour = 0; hour < 24; hour += 2) {
            lines.push_back(" " + std::to_string(hour) + "时");
        }
        for (const std::string& line : lines) {
            EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
        }
        // Closed before the next case chooses another staff and opens a new summary.
        window->close();
    }
}

// Draws the summary onto a TextPage, which records every drawn text, and checks that none was cut.
TEST_F(BillExtrasTest, the_printed_summary_cuts_off_no_text) {
    // Many days of bars make narrow slots under the chart's date labels.
    add_payment("P5", "支付宝", "9.00", "0.03", "李四", "已支付", kMorning - 40 * 86400);
    control<QLineEdit>("开始时间框")->setText("2026-01-20 00:00:00");
    session().fee_rate_weixin = 0.006f;
    ReconciliationWindow* window = open_summary();
    ASSERT_NE(window, nullptr);
    // A4's printable part at a printer's 1200 dpi.
    TextPage page(QSize(9300, 13200), 1200);
    QPainter painter(&page);
    // paint_pages takes an empty callback here.
    window->paint_pages(painter, QSize(9300, 13200), [] {});
    painter.end();
    QStringList texts;
    for (const TextPage::Text& text : page.texts) {
        texts << text.text;
        EXPECT_FALSE(text.cut()) << text.text.toStdString();
    }
    const QString all = texts.join(QLatin1Char(' '));
    // The 对账 row and the first day's label are among them.
    EXPECT_TRUE(all.contains(QStringLiteral("对账"))) << all.toStdString();
    // 1-20 is the range's first day.
    EXPECT_TRUE(all.contains(QStringLiteral("1-20"))) << all.toStdString();
}

TEST_F(BillExtrasTest, the_summary_exports_its_rows) {
    session().fee_rate_weixin = 0.006f;
    ReconciliationWindow* window = open_summary();
    ASSERT_NE(window, nullptr);
    const std::string path = folder_.file("summary.csv");
    // The path is given without an extension. With the CSV filter chosen, the written file is
    // summary.csv.
    prompts_.save_paths.push_back(QString::fromStdString(folder_.file("summary")));
    prompts_.save_filters.push_back(QString::fromUtf8(kCsvFilter));
    window->export_summary();
    const std::string csv = read_whole_file(path);
    // rfind(…, 0) == 0 means the file starts with a UTF-8 byte order mark, then the header line
    // ending in CRLF.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF分组,名称,编号,笔数,金额,手续费,实收\r\n", 0), 0u);
    // Empty cells stay as bare commas, so each row keeps all seven columns.
    EXPECT_NE(csv.find("未计手续费,按当前费率估算,,1,,0.02,\r\n"), std::string::npos);
    EXPECT_NE(csv.find("对账,收款 123.50 - 退款 5.00 - 手续费 0.48(含估算 0.02) = 实收 118.02,,,,,"
                       "118.02\r\n"),
              std::string::npos);
    window->close();
}

// The suggested file name holds the chosen staff's name (without the work id) and the range's
// dates only, with no times.
TEST_F(BillExtrasTest, the_summary_suggests_a_name_of_its_staff_and_range) {
    const struct {
        const char* staff;  // "" for all staff
        const char* name;
    } cases[] = {
        {"", "对账汇总_2026-03-07_2026-03-07.xls"},
        {"张三", "对账汇总_张三_2026-03-07_2026-03-07.xls"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty staff means the 全部员工 entry. Otherwise the combo box text is the name plus
        // zhang_.
        choose_staff(*c.staff ? std::string(c.staff) + " " + zhang_ : "全部员工");
        ReconciliationWindow* window = open_summary();
        ASSERT_NE(window, nullptr);
        // An empty answer to the save dialog; only the name the dialog offered is checked.
        prompts_.save_paths.push_back(QString());
        window->export_summary();
        EXPECT_TRUE(prompts_.save_dialogs.back().directory.endsWith(QStringLiteral("/") +
                                                                    QString::fromUtf8(c.name)))
            << prompts_.save_dialogs.back().directory.toStdString();
        window->close();
    }
}

TEST_F(BillExtrasTest, one_summary_window_at_a_time) {
    // Counts the summary windows parented directly to the main window.
    auto open_windows = [this] {
        return control<QWidget>("门店账单")->window()->findChildren<ReconciliationWindow*>(
            QString(), Qt::FindDirectChildrenOnly);
    };
    ReconciliationWindow* first = open_summary();
    ASSERT_NE(first, nullptr);
    // Records statements from here on. The second click with the same range and staff must add
    // none.
    StatementLog log;
    // The same range and staff again: the window comes to the front, nothing is read.
    QTest::mouseClick(control<QPushButton>("对账汇总按钮"), Qt::LeftButton);
    EXPECT_EQ(open_windows(), QList<ReconciliationWindow*>{first});
    EXPECT_TRUE(log.copied().empty());
    // Another staff choice: a new summary takes its place.
    choose_staff("张三 " + zhang_);
    QTest::mouseClick(control<QPushButton>("对账汇总按钮"), Qt::LeftButton);
    // Runs pending deferred deletions, so a window removed with deleteLater is gone before the
    // windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<ReconciliationWindow*> now = open_windows();
    ASSERT_EQ(now.size(), 1);
    ReconciliationWindow* second = now.front();
    // period() ends with the chosen staff text, which shows that the new window belongs to the new
    // choice.
    EXPECT_TRUE(second->period().endsWith(QString::fromStdString("张三 " + zhang_)));
    second->close();
}

TEST_F(BillExtrasTest, a_summary_can_be_cancelled_and_then_says_nothing) {
    // The summary's statements wait for the lock held here.
    DbConnectionOwner locker = connect_payments_db();
    lock_tables(locker.get(), "qtx_shop_paylog WRITE");
    bool clicked = false;
    // After 700 ms, clicks the cancel button of any visible progress dialog. If none is found, it
    // unlocks the table instead so the test cannot hang.
    QTimer::singleShot(700, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(top);
            if (dialog && dialog->isVisible()) {
                if (auto* cancel = dialog->findChild<QPushButton*>()) {
                    QTest::mouseClick(cancel, Qt::LeftButton);
                    clicked = true;
                }
            }
        }
        if (!clicked) {
            run_sql(locker.get(), "UNLOCK TABLES");  // nothing to click: end the wait
        }
    });
    // Once cancelled, no summary window appears.
    EXPECT_EQ(open_summary(), nullptr);
    // Unlocked again in case the timer clicked cancel rather than unlocking.
    run_sql(locker.get(), "UNLOCK TABLES");
    EXPECT_TRUE(clicked) << "the wait offers 取消";
    EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(BillExtrasTest, a_summary_that_cannot_be_read_is_reported) {
    std::shared_ptr<DbConnection> connection = session().payments_db;
    // With no payments connection, reading fails. The connection is put back before the
    // assertions, so a failed ASSERT cannot leave it null for teardown.
    session().payments_db = nullptr;
    EXPECT_EQ(open_summary(), nullptr);
    session().payments_db = connection;
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_TRUE(prompts_.messages[0].text.startsWith("对账汇总失败"));
}

// The bill list after a query, sorted by 支付时间: by moment, although the
// month is not zero-padded ("2026-12-…" reads before "2026-3-…"), and neither
// the order the rows came in nor its reverse. Copied and exported as sorted,
// the 19-digit order numbers as they are.
TEST_F(BillExtrasTest, the_bill_list_sorts_copies_and_exports_by_moment) {
    // Both timestamps fall later in the year than March. Their months are 10 and 12, while March
    // shows as "3", so plain text order would put them first.
    add_payment("2026120500000000001", "支付宝", "9.90", "NULL", "李四", "已支付",
                1796472000);  // 2026-12-05 20:00:00 at UTC+8
    add_payment("2026100800000000002", "微信支付", "1234.50", "NULL", "张三", "已支付",
                1791423600);  // 2026-10-08 09:40:00 at UTC+8
    control<QLineEdit>("开始时间框")->setText("2026-03-01 00:00:00");
    control<QLineEdit>("结束时间框")->setText("2026-12-31 23:59:59");
    control<QRadioButton>("单选框3")->setChecked(true);
    QTest::mouseClick(control<QPushButton>("按钮19"), Qt::LeftButton);
    auto* list = control<ReportView>("超级列表框1");
    // Five rows: P1 to P3 plus the two added here. P4 is not among them.
    ASSERT_EQ(list->rows()->row_count(), 5);
    // Column 4 is 支付时间.
    list->horizontalHeader()->setSortIndicator(4, Qt::AscendingOrder);

    // Ctrl+C is a shortcut, and shortcuts reach only the active window: the
    // wait dialog of the query may have left none active.
    list->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list->window()));
    list->setFocus();
    list->selectAll();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    std::vector<std::string> copied;
    // The clipboard holds tab-separated lines with the header first. Columns 2 to 4 are 商户订单号, 金额
    // and 支付时间.
    std::istringstream lines(QApplication::clipboard()->text().toStdString());
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) {
            cells.push_back(field);
        }
        ASSERT_GE(cells.size(), 5u) << line;
        copied.push_back(cells[2] + " " + cells[3] + " " + cells[4]);
    }
    EXPECT_EQ(copied, (std::vector<std::string>{
                          "商户订单号 金额 支付时间",
                          "P1 100.00 2026-3-07 09:00:00",
                          "P2 20.00 2026-3-07 09:00:01",
                          "P3 3.50 2026-3-07 09:00:02",
                          "2026100800000000002 1234.50 2026-10-08 09:40:00",
                          "2026120500000000001 9.90 2026-12-05 20:00:00",
                      }));

    prompts_.save_paths.push_back(QString::fromStdString(folder_.file("bills")));
    prompts_.save_filters.push_back(QString::fromUtf8(kXlsxFilter));
    QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
    // Only the offered filters are checked here. The answer above picks the xlsx one, so the file
    // is bills.xlsx.
    EXPECT_TRUE(prompts_.save_dialogs.at(0).filters.contains("*.xlsx"));
    // Columns 3 to 5 of the workbook: 商户订单号, 金额, 支付时间.
    std::string exported;
    std::istringstream cells(xlsx_read_back(folder_.file("bills.xlsx")));
    for (std::string cell; std::getline(cells, cell);) {
        // Each read-back line is row|column|type|value. Requiring a '|' right after the column
        // digit keeps only one-digit columns, so column 13 cannot pass as 1.
        const size_t column_at = cell.find('|') + 1;
        const char column = cell[column_at];
        if (cell[column_at + 1] == '|' && column >= '3' && column <= '5') {
            exported += cell + "\n";
        }
    }
    // Amounts are numbers (n), but the 19-digit order numbers stay strings (s). A double holds
    // only about 16 significant digits and would round them.
    EXPECT_EQ(exported,
              "1|3|s|'商户订单号'\n1|4|s|'金额'\n1|5|s|'支付时间'\n"
              "2|3|s|'P1'\n2|4|n|100\n2|5|s|'2026-3-07 09:00:00'\n"
              "3|3|s|'P2'\n3|4|n|20\n3|5|s|'2026-3-07 09:00:01'\n"
              "4|3|s|'P3'\n4|4|n|3.5\n4|5|s|'2026-3-07 09:00:02'\n"
              "5|3|s|'2026100800000000002'\n5|4|n|1234.5\n5|5|s|'2026-10-08 09:40:00'\n"
              "6|3|s|'2026120500000000001'\n6|4|n|9.9\n6|5|s|'2026-12-05 20:00:00'\n");
}

// Right-clicking either box of a page's pair offers the presets; 本月 sets
// both boxes to the month on the service's clock (UTC+8), which is already
// March while the machine's clock (UTC) still shows February.
TEST_F(BillExtrasTest, every_pair_of_time_boxes_has_the_presets) {
    // Pins the wall clock for the test and restores the default in the destructor, even when an
    // ASSERT returns early. 1772296200 is 2026-03-01 00:30 at UTC+8, so 本月 means March.
    struct FixedClock {
        FixedClock() {
            set_wall_clock([] { return std::time_t{1772296200}; });  // 2026-02-28 16:30:00 UTC
        }
        ~FixedClock() { set_wall_clock({}); }
    } clock;
    // Three pages' pairs. Each box of each pair is right-clicked in turn.
    const std::pair<const char*, const char*> pairs[] = {
        {"开始时间框", "结束时间框"}, {"卡券开始框", "卡券结束框"}, {"开始时间框2", "结束时间框2"}};
    for (const auto& [start_name, end_name] : pairs) {
        for (const char* clicked : {start_name, end_name}) {
            SCOPED_TRACE(clicked);
            auto* start = control<QLineEdit>(start_name);
            auto* end = control<QLineEdit>(end_name);
            // Both boxes start in 2025, so the preset's change is visible.
            start->setText("2025-01-01 00:00:00");
            end->setText("2025-01-01 23:59:59");
            QWidget* box = control<QLineEdit>(clicked);
            QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                          box->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(box, &right_click);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no menu on a right click";
            QAction* this_month = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text() == QStringLiteral("本月")) {
                    this_month = action;
                }
            }
            ASSERT_NE(this_month, nullptr);
            this_month->trigger();
            // The menu is closed so the next right click opens a fresh one as the active popup.
            menu->close();
            EXPECT_EQ(start->text(), "2026-03-01 00:00:00");
            EXPECT_EQ(end->text(), "2026-03-31 23:59:59");
        }
    }
}

// A list too long for .xls is offered as .xlsx instead of only refused.
TEST(LongListExport, offers_xlsx_beyond_the_xls_rows) {
    ScriptedPrompts prompts;
    TempFolder folder;
    // One row more than XlsWriter::kMaxRows, with a text cell and a number cell in each row.
    TextTable table(XlsWriter::kMaxRows + 1, std::vector<std::string>{"P1", "1.00"});
    const std::vector<CellKind> kinds = {CellKind::text, CellKind::number};

    // Answering no to the offer ends the export as TooLarge, without any save dialog.
    prompts.answers.push_back(false);
    EXPECT_EQ(export_table(nullptr, table, kinds), ExportOutcome::TooLarge);
    EXPECT_TRUE(prompts.save_dialogs.empty());

    // Answering yes opens one save dialog. Its filters lack "*.xls)" (the parenthesis keeps
    // "*.xlsx" from matching), and the file is written as long.xlsx.
    prompts.answers.push_back(true);
    prompts.save_paths.push_back(QString::fromStdString(folder.file("long")));
    EXPECT_EQ(export_table(nullptr, table, kinds), ExportOutcome::Written);
    ASSERT_EQ(prompts.save_dialogs.size(), 1u);
    EXPECT_FALSE(prompts.save_dialogs[0].filters.contains("*.xls)"));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"long.xlsx"});
    // One question per export call. The first names the 65535 limit.
    ASSERT_EQ(prompts.questions.size(), 2u);
    EXPECT_TRUE(prompts.questions[0].text.contains("65535"));
}

}  // namespace
