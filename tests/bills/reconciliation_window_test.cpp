#include "bills/reconciliation_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "lists/report_view.h"
#include "core/session.h"
#include "export/csv_writer.h"
#include "export/list_export_view.h"
#include "support/signed_in_window.h"
#include "support/temp_folder.h"
#include "support/test_database.h"
#include "timeentry/date_preset_menu_view.h"
#include "timeentry/date_presets.h"
#include "timeentry/time_text.h"

namespace {

// 2026-03-07 09:00:00 at UTC+8.
constexpr long kMorning = 1772845200;

class BillExtrasTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        add_payment("P1", "支付宝", "100.00", "0.38", "张三");
        add_payment("P2", "支付宝", "20.00", "0.08", "李四");
        add_payment("P3", "微信支付", "3.50", "NULL", "张三");
        run_sql(db(), "INSERT INTO lanbo_refund_log (shopid, refund_time, refund_money) VALUES ('" +
                          shop_->shopid + "', '2026-03-07 10:00:00', 5.00)");
        main_window();
        control<QLineEdit>("开始时间框")->setText("2026-03-07 00:00:00");
        control<QLineEdit>("结束时间框")->setText("2026-03-07 23:59:59");
    }
    void add_payment(const std::string& order, const std::string& channel, const std::string& money,
                     const std::string& sxf, const std::string& name) {
        static int n = 0;
        run_sql(db(),
                "INSERT INTO qtx_shop_paylog (Shopid, Shoppayid, Payclass, Money, Time, "
                "status, Name, sxf) VALUES ('" +
                    shop_->shopid + "', '" + order + "', '" + channel + "', " + money + ", " +
                    std::to_string(kMorning + n++) + ", '已支付', '" + name + "', " + sxf + ")");
    }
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
    TempFolder folder_;
};

TEST_F(BillExtrasTest, the_summary_window_shows_prints_and_exports_the_figures) {
    // P3's fee was never written: estimated at the WeChat rate, 3.50 x 0.6 %.
    session().fee_rate_weixin = 0.006f;
    ReconciliationWindow* window = open_summary();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(window->bridge()->text(),
              QStringLiteral("收款 123.50 - 退款 5.00 - 手续费 0.48(含估算 0.02) = 实收 118.02"));
    const TextTableModel* rows = window->list()->rows();
    ASSERT_GE(rows->row_count(), 2);
    EXPECT_EQ(rows->row_cells(0),
              (std::vector<std::string>{"支付渠道", "微信支付", "", "1", "3.50", "0.00", "3.50"}));
    EXPECT_EQ(rows->row_cells(1), (std::vector<std::string>{"支付渠道", "支付宝", "", "2", "120.00",
                                                            "0.46", "119.54"}));

    window->print();
    EXPECT_EQ(prompts_.previews, QStringList{"对账汇总"});

    const std::string path = folder_.file("summary.csv");
    prompts_.save_paths.push_back(QString::fromStdString(folder_.file("summary")));
    prompts_.save_filters.push_back(QString::fromUtf8(kCsvFilter));
    window->export_summary();
    const std::string csv = read_whole_file(path);
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF分组,名称,编号,笔数,金额,手续费,实收\r\n", 0), 0u);
    EXPECT_NE(csv.find("未计手续费,按当前费率估算,,1,,0.02,\r\n"), std::string::npos);
    EXPECT_NE(csv.find("对账,收款 123.50 - 退款 5.00 - 手续费 0.48(含估算 0.02) = 实收 118.02,,,,,"
                       "118.02\r\n"),
              std::string::npos);
    window->close();
}

TEST_F(BillExtrasTest, a_summary_that_cannot_be_read_is_reported) {
    std::shared_ptr<DbConnection> connection = session().payments_db;
    session().payments_db = nullptr;
    EXPECT_EQ(open_summary(), nullptr);
    session().payments_db = connection;
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_TRUE(prompts_.messages[0].text.startsWith("对账汇总失败"));
}

TEST_F(BillExtrasTest, the_export_writes_the_rows_as_sorted_on_screen) {
    control<QRadioButton>("单选框3")->setChecked(true);
    QTest::mouseClick(control<QPushButton>("按钮19"), Qt::LeftButton);
    auto* list = control<ReportView>("超级列表框1");
    list->horizontalHeader()->setSortIndicator(3, Qt::AscendingOrder);
    prompts_.save_paths.push_back(QString::fromStdString(folder_.file("bills.csv")));
    prompts_.save_filters.push_back(QString::fromUtf8(kCsvFilter));
    QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
    const std::string csv = read_whole_file(folder_.file("bills.csv"));
    const size_t p3 = csv.find(",P3,");
    const size_t p2 = csv.find(",P2,");
    const size_t p1 = csv.find(",P1,");
    ASSERT_NE(p1, std::string::npos);
    EXPECT_LT(p3, p2);
    EXPECT_LT(p2, p1);
    EXPECT_TRUE(prompts_.save_dialogs.at(0).filters.contains("*.xlsx"));
}

TEST_F(BillExtrasTest, every_pair_of_time_boxes_has_the_presets) {
    for (auto [start_name, end_name] :
         {std::pair{"开始时间框", "结束时间框"}, std::pair{"卡券开始框", "卡券结束框"},
          std::pair{"开始时间框2", "结束时间框2"}}) {
        auto* start = control<QLineEdit>(start_name);
        auto* end = control<QLineEdit>(end_name);
        EXPECT_EQ(end->contextMenuPolicy(), Qt::CustomContextMenu) << end_name;
        std::unique_ptr<QMenu> menu(date_preset_menu(end, start, end));
        QAction* this_month = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("本月")) {
                this_month = action;
            }
        }
        ASSERT_NE(this_month, nullptr) << start_name;
        this_month->trigger();
        const DatePresetRange month =
            date_preset_range(DatePreset::this_month, service_clock_now());
        EXPECT_EQ(start->text().toStdString(), format_time_text(month.first, true, 1));
        EXPECT_EQ(end->text().toStdString(), format_time_text(month.last, true, 1));
    }
}

// A list too long for .xls is offered as .xlsx instead of only refused.
TEST(LongListExport, offers_xlsx_beyond_the_xls_rows) {
    ScriptedPrompts prompts;
    TempFolder folder;
    TextTable table(XlsWriter::kMaxRows + 1, std::vector<std::string>{"P1", "1.00"});
    const std::vector<CellKind> kinds = {CellKind::text, CellKind::number};

    prompts.answers.push_back(false);
    EXPECT_EQ(export_table(nullptr, table, kinds), ExportOutcome::TooLarge);
    EXPECT_TRUE(prompts.save_dialogs.empty());

    prompts.answers.push_back(true);
    prompts.save_paths.push_back(QString::fromStdString(folder.file("long")));
    EXPECT_EQ(export_table(nullptr, table, kinds), ExportOutcome::Written);
    ASSERT_EQ(prompts.save_dialogs.size(), 1u);
    EXPECT_FALSE(prompts.save_dialogs[0].filters.contains("*.xls)"));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"long.xlsx"});
    ASSERT_EQ(prompts.questions.size(), 2u);
    EXPECT_TRUE(prompts.questions[0].text.contains("65535"));
}

}  // namespace
