/*
 * Drives the bill page of a signed-in main window through its named controls. Each test checks a
 * query radio button, clicks 按钮19 and reads the ReportView rows, the total label 标签2 and the
 * prompts recorded in prompts_. SetUp seeds three payments, one cashier and one refund for the
 * test's own shop, sets both session fee rates and fixes the time boxes to one day, so every query
 * starts from the same rows. Export tests queue a save path, click 按钮1 or a list's menu action,
 * then parse the written .xls on their own with xls_cells and compare it with a golden table.
 * Print tests trigger the main window's first print action and read back the PDF it produced.
 */
#include "bills/bills_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bills/receipt_print_view.h"
#include "core/session.h"
#include "core/text_encoding.h"
#include "export/xls_writer.h"
#include "lists/report_view.h"
#include "shell/main_window.h"
#include "support/fixtures.h"
#include "support/pdf_text.h"
#include "support/signed_in_window.h"
#include "support/temp_folder.h"
#include "support/test_database.h"

namespace {

// 2026-03-07 09:00:00 and 15:30:05 at UTC+8.
constexpr long kMorning = 1772845200;
// P2 is stamped with this, 23405 seconds after kMorning, so both payments fall inside the day set
// in the time boxes.
constexpr long kAfternoon = 1772868605;

// ExportTest derives from this fixture, so the export tests start from the same seeded rows and
// controls.
class BillsPageTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        // workid_ goes into every seeded payment and the cashier row, so the staff combo offers
        // "张三 " plus it and column 9 of the listing can be matched against it.
        workid_ = unique_id("W");
        const std::string shop = "'" + shop_->shopid + "'";
        // P1 and P2 are paid Alipay payments whose 12.50 + 7.5 gives the total 20 several tests
        // expect; P3 is a failed WeChat payment two minutes after P1 and stays out of 超级列表框1.
        add_payment("P1", "支付宝", "12.50", kMorning, "已支付", "张三");
        add_payment("P2", "支付宝", "7.5", kAfternoon, "已支付", "李四");
        add_payment("P3", "微信支付", "3.00", kMorning + 120, "支付失败", "张三");
        // Ties 张三 to workid_ in this shop; the staff filter test selects the combo entry built
        // from these two values.
        run_sql(db(), "INSERT INTO qtx_shop_sub_member (workid, name, shopid) VALUES ('" + workid_ +
                          "', '张三', " + shop + ")");
        // One refund of 5.00 against P1, an hour after it was paid; it fills 超级列表框5 and the
        // tooltip checked in the refund test.
        run_sql(db(),
                "INSERT INTO lanbo_refund_log (shopid, out_trade_no, pay_class, pay_money, "
                "pay_time, refund_time, refund_no, refund_money) VALUES (" +
                    shop +
                    ", 'P1', '支付宝', 12.50, '2026-03-07 09:00:00', "
                    "'2026-03-07 10:00:00', 'R1', 5.00)");
        // The window has to exist before control<> can find the time boxes set below.
        main_window();
        // The shop has set its rates (without them every Alipay query says so).
        session().fee_rate_zhifubao = 0.006f;
        session().fee_rate_weixin = 0.006f;
        // Both bounds enclose the seeded day, so P1, P2 and P3 are all in range; one export test
        // moves the end box a day on.
        control<QLineEdit>("开始时间框")->setText("2026-03-07 00:00:00");
        control<QLineEdit>("结束时间框")->setText("2026-03-07 23:59:59");
    }
    // The INSERT is built by concatenation: money and time go in unquoted as numbers, the other
    // values quoted, so none of them may contain a quote. Every row gets fee 0.30 borne by the
    // shop (商户承担), so a fee stored by a query can be told apart from the seeded one.
    void add_payment(const std::string& order, const std::string& channel, const std::string& money,
                     long time, const std::string& status, const std::string& name) {
        run_sql(db(),
                "INSERT INTO qtx_shop_paylog (Shopid, Shoppayid, Payclass, Money, Time, "
                "status, Shopname, Workid, Name, shouxufei, shouxufeichengdan) VALUES ('" +
                    shop_->shopid + "', '" + order + "', '" + channel + "', " + money + ", " +
                    std::to_string(time) + ", '" + status + "', '测试门店', '" + workid_ + "', '" +
                    name + "', 0.30, '商户承担')");
    }
    // setChecked(true) on an auto-exclusive radio button unchecks its siblings, so one call
    // switches the query type.
    void choose(const char* radio) { control<QRadioButton>(radio)->setChecked(true); }
    void query() { QTest::mouseClick(control<QPushButton>("按钮19"), Qt::LeftButton); }
    // Tab 0 holds 超级列表框1, tab 1 超级列表框4 and tab 2 超级列表框5, as the export cases pair them.
    void show_inner_page(int page) { control<QTabWidget>("选择夹2")->setCurrentIndex(page); }
    TextTableModel* list(const char* name) { return control<ReportView>(name)->rows(); }
    std::string cell(const char* name, int row, int column) {
        return list(name)->cell(row, column);
    }

    std::string workid_;
};

TEST_F(BillsPageTest, no_channel_asks_for_one_and_changes_nothing) {
    // Disabled first, so the last check shows that a query without a type does not enable it.
    control<QPushButton>("按钮1")->setEnabled(false);
    query();
    EXPECT_EQ(prompts_.message_texts(), QStringList{"请选择查询类型！"});
    EXPECT_EQ(prompts_.messages[0].caption, "信息：");
    EXPECT_EQ(control<QLabel>("标签2")->text(), "...");
    EXPECT_FALSE(control<QPushButton>("按钮1")->isEnabled());
}

TEST_F(BillsPageTest, lists_alipay_payments_with_their_total_and_the_fees_it_stored) {
    session().fee_rate_zhifubao = 0.006f;
    // Starts disabled so its enabling can be tied to this successful query.
    control<QPushButton>("按钮1")->setEnabled(false);
    choose("单选框1");
    query();
    TextTableModel* paid = list("超级列表框1");
    ASSERT_EQ(paid->row_count(), 2);
    EXPECT_EQ(cell("超级列表框1", 0, 0), shop_->shopid);
    EXPECT_EQ(cell("超级列表框1", 0, 1), "支付宝");
    EXPECT_EQ(cell("超级列表框1", 0, 2), "P1");
    EXPECT_EQ(cell("超级列表框1", 0, 3), "12.50");
    EXPECT_EQ(cell("超级列表框1", 0, 4), "2026-3-07 09:00:00");
    EXPECT_EQ(cell("超级列表框1", 0, 5), "张三");
    // The fees this query stored, not those before it.
    EXPECT_EQ(cell("超级列表框1", 0, 6), "0.08");
    // 0.08 and 0.05 agree with 12.50 × 0.006 = 0.075 and 7.5 × 0.006 = 0.045 rounded to two
    // places, not with the 0.30 the rows were inserted with.
    EXPECT_EQ(cell("超级列表框1", 1, 6), "0.05");
    EXPECT_EQ(cell("超级列表框1", 0, 9), workid_);
    // 12.50 + 7.5 is written as 20: the total drops trailing zeros, as the 12.5 of the cashier
    // test also shows.
    EXPECT_EQ(control<QLabel>("标签2")->text(), "20");
    EXPECT_TRUE(control<QPushButton>("按钮1")->isEnabled());

    // A second query at the same rate must give the same fees, so storing them can be repeated
    // without changing them.
    query();
    EXPECT_EQ(cell("超级列表框1", 0, 6), "0.08");
    EXPECT_EQ(cell("超级列表框1", 1, 6), "0.05");
}

TEST_F(BillsPageTest, a_listing_that_cannot_be_read_is_reported_not_shown_as_no_bills) {
    choose("单选框3");
    query();
    // The three seeded payments less the failed P3, which belongs to the failed list.
    ASSERT_EQ(list("超级列表框1")->row_count(), 3 - 1);
    // Dropping the session's connection makes the listing fail; it is put back at once so later
    // steps and TearDown still have it.
    std::shared_ptr<DbConnection> connection = session().payments_db;
    session().payments_db = nullptr;
    query();
    session().payments_db = connection;
    // The failed read clears the earlier two rows and empties the total instead of showing them as
    // no bills, with exactly one message.
    EXPECT_EQ(list("超级列表框1")->row_count(), 0);
    EXPECT_EQ(control<QLabel>("标签2")->text(), "");
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_TRUE(prompts_.messages[0].text.startsWith("查询失败"));
}

TEST_F(BillsPageTest, one_cashier_narrows_the_list) {
    choose("单选框3");
    auto* staff = control<QComboBox>("组合框1");
    staff->setCurrentIndex(staff->findText(QString::fromStdString("张三 " + workid_)));
    query();
    ASSERT_EQ(list("超级列表框1")->row_count(), 1);
    EXPECT_EQ(cell("超级列表框1", 0, 2), "P1");
    // P3 is 张三's as well but failed, so only P1 counts and the total is 12.5, not 15.5.
    EXPECT_EQ(control<QLabel>("标签2")->text(), "12.5");
}

TEST_F(BillsPageTest, the_total_on_show_is_that_of_the_list_on_show) {
    choose("单选框3");
    query();
    EXPECT_EQ(control<QLabel>("标签2")->text(), "20");
    // Each tab keeps its own total: switching shows the total of that tab's last query, or "..."
    // for a tab never queried.
    show_inner_page(1);
    EXPECT_EQ(control<QLabel>("标签2")->text(), "...") << "the failed list has not been queried";
    query();
    EXPECT_EQ(control<QLabel>("标签2")->text(), "3");
    show_inner_page(0);
    EXPECT_EQ(control<QLabel>("标签2")->text(), "20");
    // Tab 2 has not been queried yet.
    show_inner_page(2);
    EXPECT_EQ(control<QLabel>("标签2")->text(), "...");
    show_inner_page(1);
    EXPECT_EQ(control<QLabel>("标签2")->text(), "3");
}

TEST_F(BillsPageTest, failed_and_refunded_payments_fill_their_own_lists) {
    choose("单选框2");
    show_inner_page(1);
    query();
    ASSERT_EQ(list("超级列表框4")->row_count(), 1);
    EXPECT_EQ(cell("超级列表框4", 0, 2), "P3");
    // At the session rate 3.00 × 0.006 would give 0.02, so the query leaves the stored fee of a
    // failed payment as it was.
    EXPECT_EQ(cell("超级列表框4", 0, 6), "0.30");
    EXPECT_EQ(control<QLabel>("标签2")->text(), "3");

    // Qt ignores setChecked(false) on the checked button of an auto-exclusive group, so
    // exclusivity is turned off first; with no type checked the refund query still fills its list.
    control<QRadioButton>("单选框2")->setAutoExclusive(false);
    control<QRadioButton>("单选框2")->setChecked(false);
    show_inner_page(2);
    query();
    TextTableModel* refunds = list("超级列表框5");
    ASSERT_EQ(refunds->row_count(), 1);
    EXPECT_EQ(cell("超级列表框5", 0, 2), "P1");
    // The shop name comes from the payment row, not the refund log, so the refund row carries data
    // from its payment P1.
    EXPECT_EQ(cell("超级列表框5", 0, 8), "测试门店");
    EXPECT_EQ(cell("超级列表框5", 0, 12), "R1");
    // The other lists keep their rows.
    EXPECT_EQ(list("超级列表框4")->row_count(), 1);

    // The test selects the row and emits clicked itself, as a real click would, and the page
    // answers with a tooltip of the refund's time, amount and number.
    auto* view = control<ReportView>("超级列表框5");
    view->selectRow(0);
    emit view->clicked(view->model()->index(0, 0));
    EXPECT_EQ(QToolTip::text(), "退款时间：2026-03-07 10:00:00，退款金额：5.00，退款单号：R1");
}

class ExportTest : public BillsPageTest {
protected:
    // Queues path as the next save dialog's answer, clicks 按钮1 and returns the written bytes; a
    // path without .xls is read with .xls appended, where the page writes it. A missing file reads
    // as an empty string, so xls_cells then yields an empty table.
    std::string export_to(const QString& path) {
        prompts_.save_paths.push_back(path);
        QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
        std::ifstream in((path.endsWith(".xls") ? path : path + ".xls").toStdString(),
                         std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
};

// The cells of an .xls record stream, row by row: LABELs as UTF-8 text,
// BLANKs as empty text. Read on its own, so the export is not checked
// against the writer that made it.
TextTable xls_cells(const std::string& stream) {
    // A little-endian 16-bit value at byte offset at; every record header and cell field read
    // below is one.
    auto word = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(stream[at]) |
                                   static_cast<unsigned char>(stream[at + 1]) << 8);
    };
    TextTable cells;
    // Each record is a type word and a length word followed by that many bytes; the loop ends when
    // fewer than four bytes remain.
    for (size_t at = 0; at + 4 <= stream.size();) {
        const size_t type = word(at);
        const size_t length = word(at + 2);
        // A length running past the end fails the test and stops the scan instead of reading out
        // of range.
        if (at + 4 + length > stream.size()) {
            ADD_FAILURE() << "record cut off at " << at;
            break;
        }
        // Both cell records start with row and column words. 0x0201 only widens the table, leaving
        // its cell empty; 0x0204 holds its text length at offset 10 and GBK bytes from offset 12.
        if (type == 0x0204 || type == 0x0201) {
            const size_t row = word(at + 4);
            const size_t column = word(at + 6);
            // Rows and columns grow to fit, so cells absent from the stream come out as empty
            // strings, and each row is padded only up to its last cell.
            cells.resize(std::max(cells.size(), row + 1));
            cells[row].resize(std::max(cells[row].size(), column + 1));
            if (type == 0x0204) {
                cells[row][column] = from_gbk(stream.substr(at + 12, word(at + 10)));
            }
        }
        at += 4 + length;
    }
    return cells;
}

// The golden table with the test's own shop and cashier put in.
TextTable expected_export(const std::string& golden, const std::string& shop,
                          const std::string& workid) {
    TextTable table;
    std::istringstream lines(golden);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> row;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) {
            // Only whole fields equal to {SHOP} or {WORKID} are replaced. A final newline adds no
            // row, since getline then fails.
            row.push_back(field == "{SHOP}" ? shop : field == "{WORKID}" ? workid : field);
        }
        table.push_back(row);
    }
    return table;
}

TEST_F(ExportTest, exports_the_successful_payments_whichever_list_is_on_show) {
    choose("单选框1");
    query();
    // The refund tab is on show, yet 按钮1 still exports 超级列表框1.
    show_inner_page(2);
    const std::string bytes = export_to(QString::fromStdString(run_dir_.file("bills")));
    const TextTable exported = xls_cells(bytes);
    ASSERT_EQ(exported.size(), 1u + 2u) << "the titles and the two successful payments";
    EXPECT_EQ(exported, expected_export(read_fixture("xls/bills_page_export/expected.tsv"),
                                        shop_->shopid, workid_));
    EXPECT_EQ(prompts_.save_dialogs.at(0).title, "选择保存目录");
    EXPECT_TRUE(prompts_.save_dialogs.at(0).filters.contains("*.xls"));
    // A good export disables 按钮1; the failed and cancelled exports below leave it enabled.
    EXPECT_FALSE(control<QPushButton>("按钮1")->isEnabled());
    EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(ExportTest, a_name_typed_with_its_own_ending_is_written_in_that_format) {
    choose("单选框1");
    query();
    // The first type (.xls) stays selected in the dialog.
    const struct {
        const char* typed;
        const char* starts;  // the file's first bytes
    } cases[] = {
        {"对账.csv", "\xEF\xBB\xBF"},  // UTF-8 text with its byte-order mark
        {"list.xlsx", "PK"},           // a zip archive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts_.save_paths.push_back(QString::fromStdString(run_dir_.file(c.typed)));
        QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
        EXPECT_TRUE(run_dir_.read(c.typed).starts_with(c.starts));
        // No second copy with .xls appended is written beside the typed name.
        EXPECT_FALSE(std::filesystem::exists(run_dir_.path() / (std::string(c.typed) + ".xls")));
        // A good export disabled 按钮1, so it is enabled again for the next case.
        control<QPushButton>("按钮1")->setEnabled(true);
    }
}

TEST_F(ExportTest, each_list_exports_under_a_name_of_its_page_and_range) {
    struct Case {
        int page;
        const char* list;
        const char* name;  // suggested in the dialog
        const char* order;
    };
    // 导出 exports the successful payments; the other two lists export from
    // their own menu.
    const Case cases[] = {
        {0, "超级列表框1", "门店账单_交易成功_2026-03-07_2026-03-08.xls", "P1"},
        {1, "超级列表框4", "门店账单_交易失败_2026-03-07_2026-03-08.xls", "P3"},
        {2, "超级列表框5", "门店账单_交易退款_2026-03-07_2026-03-08.xls", "P1"},
    };
    choose("单选框3");
    // The end box is a day later than in SetUp, so every suggested name carries its end day from
    // this box.
    control<QLineEdit>("结束时间框")->setText("2026-03-08 23:59:59");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        show_inner_page(c.page);
        query();
        prompts_.save_paths.push_back(QString::fromStdString(run_dir_.file(c.name)));
        // Page 0 exports through 按钮1; pages 1 and 2 only through a menu named after the list plus
        // 菜单, found among the window's children and holding a single action.
        if (c.page == 0) {
            QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
        } else {
            auto* menu = control<QWidget>(c.list)->window()->findChild<QMenu*>(
                QString::fromUtf8(c.list) + QStringLiteral("菜单"));
            ASSERT_NE(menu, nullptr);
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_EQ(menu->actions()[0]->text(), "导出此列表…");
            menu->actions()[0]->trigger();
        }
        // The dialog's starting path is checked by its ending only, since the folder in front of
        // the name varies.
        EXPECT_TRUE(prompts_.save_dialogs.back().directory.endsWith(QStringLiteral("/") +
                                                                    QString::fromUtf8(c.name)))
            << prompts_.save_dialogs.back().directory.toStdString();
        const TextTable exported = xls_cells(run_dir_.read(c.name));
        ASSERT_GE(exported.size(), 2u) << "the titles and the rows of the list";
        // Row 0 holds the titles, so row 1 column 2 is the first listed order.
        EXPECT_EQ(exported[1][2], c.order);
    }
    // The range is the one of the query that filled the list, not the boxes'.
    control<QLineEdit>("开始时间框")->setText("2026-01-01 00:00:00");
    // An empty answer closes the dialog without writing, so only the suggested name is checked
    // here.
    prompts_.save_paths.push_back(QString());
    // The page 0 export may have disabled 按钮1, so it is enabled before the click.
    control<QPushButton>("按钮1")->setEnabled(true);
    QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
    EXPECT_TRUE(prompts_.save_dialogs.back().directory.endsWith(
        "/门店账单_交易成功_2026-03-07_2026-03-08.xls"));
}

TEST_F(ExportTest, a_file_that_cannot_be_written_is_reported_and_the_button_stays) {
    // The folder does not exist, so the write fails; the message must name the file and 按钮1 stays
    // enabled for another try.
    export_to(QString::fromStdString(run_dir_.file("no/such/folder/bills.xls")));
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_TRUE(prompts_.messages[0].text.contains("bills.xls"));
    EXPECT_TRUE(control<QPushButton>("按钮1")->isEnabled());
}

TEST_F(ExportTest, a_cancelled_dialog_writes_nothing) {
    // With the dialog cancelled nothing is written, no message is shown and 按钮1 stays enabled.
    export_to(QString());
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_TRUE(control<QPushButton>("按钮1")->isEnabled());
}

TEST_F(BillsPageTest, prints_the_receipt_of_the_selected_row) {
    choose("单选框1");
    query();
    const QString pdf = QString::fromStdString(run_dir_.file("receipt.pdf"));
    // printer_pdf gives the page a default printer writing this file, so no printer dialog is
    // shown, unlike the test without one.
    prompts_.printer_pdf = pdf;
    auto* view = control<ReportView>("超级列表框1");
    // Row 1 is P2, so the receipt must carry its amount 7.5 and its cashier 李四.
    view->selectRow(1);
    main_window()->print_menu()->actions().at(0)->trigger();
    ASSERT_EQ(pdf_pages(pdf), 1);
    const std::string text = pdf_text(pdf);
    for (const char* line :
         {"配置的商户名称", "门店名称：测试门店", "支付金额：7.5", "支付单号：P2", "收银员：李四",
          "贵宾签名：______________", "青杉提供技术支持"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

// With no row selected the print action returns without a prompt, a dialog or a file.
TEST_F(BillsPageTest, printing_without_a_selection_prints_nothing) {
    choose("单选框1");
    query();
    prompts_.printer_pdf = QString::fromStdString(run_dir_.file("receipt.pdf"));
    main_window()->print_menu()->actions().at(0)->trigger();
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_TRUE(prompts_.printer_dialogs.empty());
    EXPECT_FALSE(std::filesystem::exists(run_dir_.file("receipt.pdf")));
}

TEST_F(BillsPageTest, without_a_default_printer_the_print_dialog_chooses_where_it_goes) {
    choose("单选框1");
    query();
    control<ReportView>("超级列表框1")->selectRow(0);
    const QString pdf = QString::fromStdString(run_dir_.file("chosen.pdf"));
    // No printer_pdf is set, so the page asks through the printer dialog; the queued choice
    // answers it with a PDF path.
    prompts_.printer_choices.push_back(pdf);
    main_window()->print_menu()->actions().at(0)->trigger();
    ASSERT_EQ(prompts_.printer_dialogs.size(), 1u);
    EXPECT_EQ(prompts_.printer_dialogs[0].title, "没有默认打印机：请选择打印机，或打印到 PDF 文件");
    EXPECT_EQ(prompts_.printer_dialogs[0].document_name, "青杉收银单");
    EXPECT_TRUE(prompts_.messages.empty());
    ASSERT_EQ(pdf_pages(pdf), 1);
    const std::string text = pdf_text(pdf);
    // The expected lines come from row 0's cells, so they match whichever payment is listed first.
    for (const std::string& line :
         {std::string("配置的商户名称"), "支付单号：" + cell("超级列表框1", 0, 2),
          "收银员：" + cell("超级列表框1", 0, 5), std::string("青杉提供技术支持")}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

TEST_F(BillsPageTest, a_cancelled_print_dialog_prints_nothing_and_says_nothing) {
    choose("单选框1");
    query();
    control<ReportView>("超级列表框1")->selectRow(0);
    // The queued empty choice leaves the dialog without a printer, and the page then stays silent.
    prompts_.printer_choices.push_back(QString());
    main_window()->print_menu()->actions().at(0)->trigger();
    EXPECT_EQ(prompts_.printer_dialogs.size(), 1u);
    EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(BillsPageTest, a_chosen_file_that_cannot_be_written_is_reported) {
    choose("单选框1");
    query();
    control<ReportView>("超级列表框1")->selectRow(0);
    const QString pdf = QString::fromStdString(run_dir_.file("no/such/folder/receipt.pdf"));
    prompts_.printer_choices.push_back(pdf);
    main_window()->print_menu()->actions().at(0)->trigger();
    ASSERT_EQ(prompts_.messages.size(), 1u);
    // The message names the full chosen path.
    EXPECT_EQ(prompts_.messages[0].text, "未能写入文件 " + pdf + "，收银单未打印。");
}

TEST(ReceiptPrinting, a_long_text_goes_on_to_a_new_page) {
    // A folder of its own: the sanitizer's run of this test may run beside it.
    TempFolder folder;
    const QString pdf = QString::fromStdString(folder.file("long-receipt.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    std::string text;
    // 150 CRLF-ended lines are more than one page holds, so the text must flow on and both its
    // first and last lines must reach the PDF.
    for (int i = 0; i < 150; ++i) {
        text += "第" + std::to_string(i) + "行\r\n";
    }
    ASSERT_TRUE(print_receipt(printer, text));
    EXPECT_GT(pdf_pages(pdf), 1);
    const std::string printed = pdf_text(pdf);
    EXPECT_NE(printed.find("第0行"), std::string::npos);
    EXPECT_NE(printed.find("第149行"), std::string::npos);
}

}  // namespace
