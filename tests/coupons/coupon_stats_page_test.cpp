/*
 * Tests the coupon statistics page, first on its own for its export, then inside a signed-in main
 * window against the test databases. The pending-refund list is filled by tasks on the shared task
 * pool, which post their results back to the page. Tests therefore wait for the pool to go idle
 * and deliver posted events before reading that list. Pausing the pool lets a test decide what
 * happens before a queued task runs: a second query, or the window being deleted. Failure cases
 * swap the payments connection or the deploy settings for one query and restore them before
 * checking.
 */
#include "coupons/coupon_stats_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/deploy_settings.h"
#include "core/program.h"
#include "core/session.h"
#include "core/task_pool.h"
#include "export/xls_writer.h"
#include "lists/report_view.h"
#include "mall_account.h"
#include "shell/main_window.h"
#include "support/scripted_prompts.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"
#include "support/test_run_directory.h"
#include "verified_coupon.h"

namespace {

TEST(CouponStatsPageTest, exports_its_list_with_a_blank_for_the_untitled_column) {
    TestRunDirectory run_dir;
    ScriptedPrompts prompts;
    // Built alone, without a main window or a database; rows are put into its list by hand.
    CouponStatsPage page;
    QPushButton* button = page.findChild<QPushButton*>("券码导出");
    ASSERT_NE(button, nullptr);
    // The export button starts disabled and is enabled by a statistics query.
    EXPECT_FALSE(button->isEnabled());

    // What a statistics query leaves: one row, the button enabled.
    page.stats()->rows()->append_row(
        {"1001", "星河一店", "0", "0", "0", "0", "0", "0", "", "", ""});
    button->setEnabled(true);
    // The path the scripted save dialog will return.
    prompts.save_paths.push_back(QString::fromStdString(run_dir.file("stats.xls")));
    QTest::mouseClick(button, Qt::LeftButton);

    // The header has an empty title at the ninth position, matching the always blank cell of each
    // row.
    TextTable expected = {{"商户ID", "商户名称", "微信金额", "微信个数", "口碑金额", "口碑个数",
                           "美大金额", "美大个数", "", "微团积分", "微信拼团"},
                          {"1001", "星河一店", "0", "0", "0", "0", "0", "0", "", "", ""}};
    EXPECT_EQ(run_dir.read("stats.xls"), XlsWriter::table_bytes(expected).value());
    // After a successful export the button is disabled again.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(prompts.messages.empty());
}

// 2025-12-09 00:00:00 at UTC+8.
constexpr long kDayStart = 1765209600;

class CouponStatsQueryTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        main_window()->show_page(3);
        control<QLineEdit>("开始时间框2")->setText("2025-12-09 00:00:00");
        control<QLineEdit>("结束时间框2")->setText("2025-12-09 23:59:59");
    }
    void TearDown() override {
        // Let the refund-list tasks of the test end before its rows go.
        EXPECT_TRUE(wait_for_pool_idle()) << "a refund-list task still runs";
        SignedInTest::TearDown();
    }
    void query() { QTest::mouseClick(control<QPushButton>("券码查询"), Qt::LeftButton); }
    QString text(const char* label) { return control<QLabel>(label)->text(); }
    TextTableModel* list(const char* name) { return control<ReportView>(name)->rows(); }
    // Processes events until the refund list holds rows rows (or time runs out).
    bool wait_for_refunds(int rows, int ms = 5000) {
        return QTest::qWaitFor([&] { return list("退款列表框")->row_count() == rows; }, ms);
    }
    // Waits until no refund-list task is queued or running, then hands the
    // page what they posted; false when one still runs at the deadline.
    static bool wait_for_pool_idle() {
        // Waits up to ten seconds for the pool to have nothing queued or running.
        if (!QTest::qWaitFor([] { return task_pool().is_idle(); }, 10000)) {
            return false;
        }
        QCoreApplication::sendPostedEvents();
        return true;
    }
    CouponStatsPage* page() { return main_window()->coupon_stats_page(); }
    // Double-clicks the statistics list inside the given column.
    void double_click_column(int column) {
        ReportView* view = control<ReportView>("超级列表框3");
        // Clicks 3 pixels into the column, 5 pixels down on the first row. A negative column
        // clicks 2 pixels from the viewport's right edge.
        const int x =
            column < 0 ? view->viewport()->width() - 2 : view->columnViewportPosition(column) + 3;
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    }
};

TEST_F(CouponStatsQueryTest, figures_labels_and_formats_of_a_query) {
    add_coupon(db(), shop_->shopid, {"微团券", "双人餐", "12345.67", kDayStart});
    add_coupon(db(), shop_->shopid, {"点评团购券", "火锅", "12345.67", kDayStart});
    add_coupon(db(), shop_->shopid, {"积分兑换", "饮品", "0", kDayStart});
    MallAccount account(db(), shop_->shopid);
    // Mall income: 1200.00 + 2 × 9.90 + 14.70 = 1234.5, and refunds 30.00 + 4.50 = 34.5, so net
    // 1200.
    account.add_order("1200.00", kDayStart, 3);
    const int goods = account.add_creditshop_goods("9.90");
    account.add_creditshop_purchase(goods, kDayStart + 1);
    account.add_creditshop_purchase(goods, kDayStart + 2);
    account.add_group_order("14.70", kDayStart + 3);
    account.add_order_refund(1, "30.00", 1, kDayStart, kDayStart + 100);
    account.add_group_refund("4.50", 1, kDayStart + 200);

    StatementLog log;
    query();
    ASSERT_TRUE(wait_for_pool_idle());
    const std::vector<std::string> sent_statements = log.copied();
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.message_texts().join("|").toStdString();
    // The query looks up the shop's wxid and keeps it in the session.
    EXPECT_EQ(session().wxid, account.wxid);
    EXPECT_EQ(list("超级列表框3")->row_cells(0),
              (std::vector<std::string>{shop_->shopid, shop_->shopname, "12345.7", "1", "0", "0",
                                        "12345.67", "1", "", "1", "0"}));
    // The label suffixes do not follow one pattern: for wechat "标签" holds the amount and "标签1" the
    // count, for dianping "标签1" holds the amount.
    EXPECT_EQ(text("微信商城标签"), "12345.7");
    EXPECT_EQ(text("微信商城标签1"), "1");
    EXPECT_EQ(text("口碑核销标签1"), "0");
    EXPECT_EQ(text("口碑核销标签"), "0");
    EXPECT_EQ(text("美团点评标签1"), "12345.67");
    EXPECT_EQ(text("美团点评标签"), "1");
    // Labels 2, 3 and 4 hold the mall income, refunds and net.
    EXPECT_EQ(text("微信商城标签2"), "1234.5");
    EXPECT_EQ(text("微信商城标签3"), "34.5");
    EXPECT_EQ(text("微信商城标签4"), "1200");
    EXPECT_TRUE(control<QPushButton>("券码导出")->isEnabled());

    const std::string range = " AND time between 1765209600 AND 1765295999";
    const std::string shop = "WHERE Shopid = '" + shop_->shopid + "' AND code_class = '";
    auto sent = [&](const std::string& statement) {
        return std::find(sent_statements.begin(), sent_statements.end(), statement) !=
               sent_statements.end();
    };
    EXPECT_TRUE(sent("SELECT wxid FROM qtx_shop_tools WHERE shopid = '" + shop_->shopid + "'"));
    EXPECT_TRUE(sent("SELECT MAX(code_class),count(*) FROM qtx_shop_code WHERE Shopid = '" +
                     shop_->shopid +
                     "' AND code_class = '拼团兑换' AND time between 1765209600 "
                     "AND 1765295999"));
    // The income statement leaves out orders with status -1.
    EXPECT_TRUE(
        sent("SELECT SUM(price) FROM ims_ewei_shop_order WHERE `uniacid` = " + account.wxid +
             " AND `paytime` BETWEEN 1765209600 AND 1765295999 AND `status` <> -1"));
}

TEST_F(CouponStatsQueryTest, a_period_without_anything_shows_zero_everywhere) {
    MallAccount account(db(), shop_->shopid);
    // The account exists but has no rows, so every figure must read "0", not blank.
    query();
    EXPECT_TRUE(prompts_.messages.empty());
    for (const char* label :
         {"微信商城标签", "微信商城标签1", "口碑核销标签1", "口碑核销标签", "美团点评标签1",
          "美团点评标签", "微信商城标签2", "微信商城标签3", "微信商城标签4"}) {
        EXPECT_EQ(text(label), "0") << label;
    }
    EXPECT_EQ(list("退款列表框")->row_count(), 0);
}

TEST_F(CouponStatsQueryTest, a_shop_without_mall_account_sends_no_mall_statement) {
    const DeploySettings kept = deploy_settings();
    StatementLog log;
    query();
    ASSERT_TRUE(wait_for_pool_idle());
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(text("微信商城标签2"), "0");
    EXPECT_EQ(text("微信商城标签3"), "0");
    EXPECT_EQ(text("微信商城标签4"), "0");
    EXPECT_EQ(list("退款列表框")->row_count(), 0);
    // Without a mall account no wxid is found, and no statement touches the mall tables.
    for (const std::string& statement : log.copied()) {
        EXPECT_EQ(statement.find("ims_ewei_shop"), std::string::npos) << statement;
    }
}

TEST_F(CouponStatsQueryTest, figures_that_cannot_be_read_show_nothing_and_are_named) {
    MallAccount account(db(), shop_->shopid);
    const DeploySettings kept = deploy_settings();
    const std::shared_ptr<DbConnection> connection = session().payments_db;
    // MallDb has none of the shop's tables: the server refuses the statements.
    DbConnectionOwner other_database = connect_mall_db();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
        // The six coupon totals: read, or not shown.
        QString coupon_totals;
    };
    // Unreachable mall: only the three mall figures are blank, and the coupon totals still read
    // "0". Refused payments: the mall figures and the eight coupon figures are blank and named,
    // and the totals are blank.
    const Case cases[] = {
        {"mall unreachable",
         [&] {
             DeploySettings wrong = kept;
             wrong.mall_db_password = "not-the-password";
             use_deploy_settings(wrong);
         },
         "无法连接服务器，以下数字没有显示：当前时段微信打款、当前时段微信退款、待处理的退款申请。"
         "请检查网络连接后再查询。",
         "0"},
        {"payments refused", [&] { session().payments_db = lend(other_database.get()); },
         "以下数字未能从服务器读取，没有显示：当前时段微信打款、当前时段微信退款、待处理的退款申请"
         "、微信金额、微信个数、口碑金额、口碑个数、美大金额、美大个数、微团积分、微信拼团。"
         "请检查网络连接后再查询。",
         ""},
    };
    for (const Case& c : cases) {
        prompts_.messages.clear();
        c.arrange();
        query();
        use_deploy_settings(kept);
        session().payments_db = connection;
        // The prompts are joined with "|", so the comparison also proves that exactly one prompt
        // was shown.
        EXPECT_EQ(prompts_.message_texts().join("|").toStdString(), c.message.toStdString())
            << c.name;
        for (const char* label : {"微信商城标签2", "微信商城标签3", "微信商城标签4"}) {
            EXPECT_EQ(text(label), "") << c.name << " " << label;
        }
        for (const char* label : {"微信商城标签", "微信商城标签1", "口碑核销标签1", "口碑核销标签",
                                  "美团点评标签1", "美团点评标签"}) {
            EXPECT_EQ(text(label), c.coupon_totals) << c.name << " " << label;
        }
    }
}

TEST_F(CouponStatsQueryTest, a_breakdown_that_cannot_be_read_opens_no_window) {
    query();
    DbConnectionOwner other_database = connect_mall_db();
    const std::shared_ptr<DbConnection> connection = session().payments_db;
    session().payments_db = lend(other_database.get());
    // Column 3 is the wechat count; the breakdown statement is sent on the refused connection.
    double_click_column(3);
    session().payments_db = connection;
    // No window is opened, and the message names the kind by its drill-down title.
    EXPECT_EQ(page()->stats_window(), nullptr);
    EXPECT_EQ(prompts_.message_texts(),
              QStringList{"未能从服务器读取微信团购券统计，请检查网络连接后再查询。"});
}

TEST_F(CouponStatsQueryTest, two_queries_in_a_row_list_each_pending_request_once) {
    MallAccount account(db(), shop_->shopid);
    const int goods = account.add_goods("招牌牛肉面");
    for (int i = 0; i < 3; ++i) {
        const int order = account.add_order("30.00", kDayStart, 1);
        account.add_order_line(order, goods, "30.00", 2);
        account.add_order_refund(order, "30.00", 0, kDayStart + 60, 0);
    }
    query();
    // The second query starts while the first one's refund task may still be pending; each request
    // must still appear once.
    query();
    EXPECT_TRUE(wait_for_pool_idle());
    TextTableModel* refunds = list("退款列表框");
    ASSERT_EQ(refunds->row_count(), 3);
    std::set<std::string> orders;
    for (int r = 0; r < 3; ++r) {
        orders.insert(refunds->cell(r, 0));
        EXPECT_EQ(refunds->cell(r, 1), "招牌牛肉面");
        EXPECT_EQ(refunds->cell(r, 2), "2");
        EXPECT_EQ(refunds->cell(r, 3), "30.00");
    }
    EXPECT_EQ(orders.size(), 3u);

    // The refund menu's items change nothing.
    auto* menu = main_window()->refund_menu();
    const std::string before = query_text(account.mall(),
                                          "SELECT GROUP_CONCAT(status ORDER BY id) FROM "
                                          "ims_ewei_shop_order_refund WHERE uniacid = " +
                                              account.wxid);
    for (QAction* action : menu->actions()) {
        action->trigger();
    }
    EXPECT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(refunds->row_count(), 3);
    EXPECT_EQ(query_text(account.mall(),
                         "SELECT GROUP_CONCAT(status ORDER BY id) FROM "
                         "ims_ewei_shop_order_refund WHERE uniacid = " +
                             account.wxid),
              before);
    EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(CouponStatsQueryTest, a_refund_task_ending_after_the_window_closed_touches_nothing) {
    MallAccount account(db(), shop_->shopid);
    const int order = account.add_order("30.00", kDayStart, 1);
    account.add_order_refund(order, "30.00", 0, kDayStart + 60, 0);
    // The task waits at the pool's gate until the window is gone.
    task_pool().pause();
    query();
    delete window_;
    window_ = nullptr;
    task_pool().resume();
    // A delivery posted to the gone page would run here.
    EXPECT_TRUE(wait_for_pool_idle());
}

// Range A's three requests are queued behind the paused pool, then range B's
// one: only B's row may ever reach the list, whichever task ends last.
TEST_F(CouponStatsQueryTest, only_the_latest_querys_refund_list_is_shown) {
    MallAccount account(db(), shop_->shopid);
    const int goods = account.add_goods("招牌牛肉面");
    const long day_b = kDayStart + 86400;
    for (int i = 0; i < 3; ++i) {
        const int order = account.add_order("30.00", kDayStart, 1);
        account.add_order_line(order, goods, "30.00", 1);
        account.add_order_refund(order, "30.00", 0, kDayStart + 60, 0);
    }
    const int order_b = account.add_order("45.00", day_b, 1);
    account.add_order_line(order_b, goods, "45.00", 3);
    account.add_order_refund(order_b, "45.00", 0, day_b + 60, 0);

    TextTableModel* refunds = list("退款列表框");
    std::set<std::string> ever_listed;
    // Records every order id ever inserted into the list, so even a short showing of range A's
    // rows fails the test.
    QObject::connect(refunds, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) {
                         for (int r = first; r <= last; ++r) {
                             ever_listed.insert(refunds->cell(r, 0));
                         }
                     });
    task_pool().pause();
    query();
    control<QLineEdit>("开始时间框2")->setText("2025-12-10 00:00:00");
    control<QLineEdit>("结束时间框2")->setText("2025-12-10 23:59:59");
    // The second query covers only day_b, which holds order_b's refund request.
    query();
    task_pool().resume();
    ASSERT_TRUE(wait_for_pool_idle());
    EXPECT_EQ(ever_listed, std::set<std::string>{std::to_string(order_b)});
    ASSERT_EQ(refunds->row_count(), 1);
    EXPECT_EQ(refunds->row_cells(0),
              (std::vector<std::string>{std::to_string(order_b), "招牌牛肉面", "3", "45.00"}));
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.message_texts().join("|").toStdString();
}

TEST_F(CouponStatsQueryTest, drill_down_by_column_into_one_refilled_window_and_its_export) {
    add_coupon(db(), shop_->shopid, {"微团券", "Tom's 套餐", "10.50", kDayStart});
    add_coupon(db(), shop_->shopid, {"微团券", "Tom's 套餐", "2.25", kDayStart + 1});
    add_coupon(db(), shop_->shopid, {"积分兑换", "饮品", "0", kDayStart + 2});
    query();
    // The statistics suggest a name of their own range.
    prompts_.save_paths.push_back(QString());
    QTest::mouseClick(control<QPushButton>("券码导出"), Qt::LeftButton);
    EXPECT_TRUE(
        prompts_.save_dialogs.back().directory.endsWith("/卡券统计_2025-12-09_2025-12-09.xls"));
    // The shop columns 0 and 1, the blank column 8 and a point past the columns open no window.
    for (int column : {0, 1, 8, -1}) {
        double_click_column(column);
        EXPECT_EQ(page()->stats_window(), nullptr) << column;
    }

    double_click_column(3);
    CouponStatsWindow* window = page()->stats_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "券码统计窗口");
    EXPECT_EQ(window->size(), QSize(423, 434));
    EXPECT_EQ(window->title_label()->text(), "微信团购券统计");
    // The two coupons of 10.50 and 2.25 sum to 12.75; the points coupon is not part of the wechat
    // breakdown.
    EXPECT_EQ(window->items()->rows()->row_cells(0),
              (std::vector<std::string>{"Tom's 套餐", "2", "12.75"}));

    // The path is given without an extension, and the file is read back as items.xls.
    prompts_.save_paths.push_back(QString::fromStdString(run_dir_.file("items")));
    QTest::mouseClick(window->export_button(), Qt::LeftButton);
    EXPECT_TRUE(prompts_.save_dialogs.back().directory.endsWith(
        "/卡券统计_微信团购券统计_2025-12-09_2025-12-09.xls"));
    const TextTable expected = {{"券码名称", "券码个数", "券码金额"}, {"Tom's 套餐", "2", "12.75"}};
    EXPECT_EQ(run_dir_.read("items.xls"), XlsWriter::table_bytes(expected).value());
    // Unlike the page's button, the window's export button stays enabled after an export.
    EXPECT_TRUE(window->export_button()->isEnabled());

    double_click_column(9);
    // The same window object is reused and refilled for the new kind.
    EXPECT_EQ(page()->stats_window(), window);
    EXPECT_EQ(window->title_label()->text(), "微信积分券统计");
    ASSERT_EQ(window->items()->rows()->row_count(), 1);
    // The points breakdown leaves the amount cell blank.
    EXPECT_EQ(window->items()->rows()->row_cells(0), (std::vector<std::string>{"饮品", "1", ""}));
    EXPECT_TRUE(prompts_.messages.empty());
}

}  // namespace
