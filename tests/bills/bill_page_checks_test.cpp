// The checks the bill page makes before and after a query: time boxes that
// are no usable bound, fee rates that were never set, typed fee rates that
// are no percentage, and the refund details tip.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

#include "bills/bill_query.h"
#include "bills/fee_rate_window.h"
#include "lists/report_view.h"
#include "core/session.h"
#include "core/settings_file.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"

namespace {

// 2026-03-07 09:00:00 at UTC+8.
constexpr long kMorning = 1772845200;

// Fixture for the bill page on a signed-in main window. add_bills gives the signed-in shop two
// paid bills and one refund of the first bill. The helpers drive the page's controls by object
// name and read back what the database stored.
class BillPageChecks : public SignedInTest {
protected:
    // Both bills are paid on the same channel at kMorning with a stored fee of 1.00. A later value
    // other than 1.00 therefore proves that a query's fee pass wrote it. The refund belongs to P1
    // and falls within the same day.
    void add_bills() {
        const std::string shop = "'" + shop_->shopid + "'";
        for (const auto& [order, money] : {std::pair{"P1", "12.50"}, std::pair{"P2", "7.5"}}) {
            run_sql(db(),
                    "INSERT INTO qtx_shop_paylog (Shopid, Shoppayid, Payclass, Money, Time, "
                    "status, Shopname, Workid, Name, sxf) VALUES (" +
                        shop + ", '" + order + "', '支付宝', " + money + ", " +
                        std::to_string(kMorning) + ", '已支付', '测试门店', 'W1', '张三', 1.00)");
        }
        // A fresh refund number for each run lets the tooltip test match the whole tip text
        // exactly.
        refund_no_ = unique_id("R");
        run_sql(db(),
                "INSERT INTO lanbo_refund_log (shopid, out_trade_no, pay_class, pay_money, "
                "pay_time, refund_time, refund_no, refund_money) VALUES (" +
                    shop + ", 'P1', '支付宝', 12.50, '2026-03-07 09:00:00', " +
                    "'2026-03-07 10:00:00', '" + refund_no_ + "', 5.00)");
    }
    // Sets both time boxes as typed text; nothing is checked until query() clicks.
    void set_range(const QString& start, const QString& end) {
        control<QLineEdit>("开始时间框")->setText(start);
        control<QLineEdit>("结束时间框")->setText(end);
    }
    // 按钮19 is clicked as a user would click it, and the tests assert straight after the click
    // returns.
    void query() { QTest::mouseClick(control<QPushButton>("按钮19"), Qt::LeftButton); }
    TextTableModel* list(const char* name) { return control<ReportView>(name)->rows(); }
    // Reads sxf back as the server formats it, e.g. "1.00" or "0.08", and not as the page's own
    // number formatting shows it.
    std::string stored_fee(const std::string& order) {
        return query_text(db(), "SELECT sxf FROM qtx_shop_paylog WHERE Shopid = '" + shop_->shopid +
                                    "' AND Shoppayid = '" + order + "'");
    }

    std::string refund_no_;
};

// The page itself must refuse each bad range, on both the payment tab and the refund tab: one
// message, no statement in the log, and the list and total left as the last good query put them.
TEST_F(BillPageChecks, a_box_that_is_no_bound_is_refused_before_any_statement) {
    add_bills();
    const QString good_start = "2026-03-07 00:00:00";
    const QString good_end = "2026-03-07 23:59:59";
    struct Case {
        QString start, end, message;
    };
    const QString bad_start = "开始时间格式不正确，应为 2026-03-07 09:05:00";
    const QString bad_end = "结束时间格式不正确，应为 2026-03-07 09:05:00";
    // The cases cover an hour of 24, a day the month lacks, an empty box, an instant just before
    // the seconds count starts at UTC+8, a word instead of a time and an end far in the future. A
    // start after the end has a message of its own.
    const Case cases[] = {
        {"2026-03-07 24:00:00", good_end, bad_start},
        {"2026-02-30 10:00:00", good_end, bad_start},
        {"", good_end, bad_start},
        {"1970-01-01 07:59:59", good_end, bad_start},
        {"昨天", good_end, bad_start},
        {good_start, "2026-03-07 24:00:00", bad_end},
        {good_start, "", bad_end},
        {good_start, "2286-11-22 00:00:00", bad_end},
        {"2026-03-08 00:00:00", good_end, "开始时间不能晚于结束时间，请重新选择"},
    };
    main_window();
    control<QRadioButton>("单选框1")->setChecked(true);
    // With this rate the good query writes P1's fee: 12.50 × 0.006 = 0.075, which the server
    // rounds to the 0.08 checked at the end.
    session().fee_rate_zhifubao = 0.006f;
    // Tab 0 lists paid bills in 超级列表框1. Tab 2 lists refunds in 超级列表框5, as the refund tooltip test
    // below also uses it.
    for (int page : {0, 2}) {
        control<QTabWidget>("选择夹2")->setCurrentIndex(page);
        const char* name = page == 0 ? "超级列表框1" : "超级列表框5";
        // A good query first fills the list and the total label, so each refused case can be shown
        // to leave them unchanged.
        set_range(good_start, good_end);
        query();
        const int rows = list(name)->row_count();
        ASSERT_GT(rows, 0);
        const QString total = control<QLabel>("标签2")->text();
        // Any prompt of the good query is dropped, so each case sees only its own message.
        prompts_.messages.clear();
        for (const Case& c : cases) {
            SCOPED_TRACE(page);
            SCOPED_TRACE(c.start.toStdString() + " | " + c.end.toStdString());
            set_range(c.start, c.end);
            // A log made for each case holds only the statements of this one click.
            StatementLog log;
            query();
            // The streamed front() is evaluated only when the check fails, that is, only when the
            // log is not empty.
            EXPECT_TRUE(log.sent.empty()) << log.sent.front();
            EXPECT_EQ(prompts_.message_texts(), QStringList{c.message});
            EXPECT_EQ(list(name)->row_count(), rows);
            EXPECT_EQ(control<QLabel>("标签2")->text(), total);
            prompts_.messages.clear();
        }
    }
    EXPECT_EQ(stored_fee("P1"), "0.08");  // only the good query wrote fees
}

// Without sxf.ini the channel's rate stays unset. The page still lists the bills, sends no fee
// statements, keeps the stored fees and tells the user once where to set the rate.
TEST_F(BillPageChecks, an_unset_fee_rate_writes_no_fee_and_says_so) {
    add_bills();
    main_window();  // no sxf.ini: the rates are not set
    set_range("2026-03-07 00:00:00", "2026-03-07 23:59:59");
    control<QRadioButton>("单选框1")->setChecked(true);
    StatementLog log;
    query();
    EXPECT_EQ(list("超级列表框1")->row_count(), 2);
    // Only the listing goes out; no transaction is opened when there is nothing to write.
    ASSERT_EQ(log.sent.size(), 1u) << "the listing only";
    EXPECT_TRUE(log.sent[0].starts_with("SELECT")) << log.sent[0];
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_TRUE(prompts_.messages[0].text.contains("手续费"))
        << prompts_.messages[0].text.toStdString();
    EXPECT_EQ(prompts_.messages[0].text,
              QStringLiteral(
                  "未设置本渠道的手续费率，本次查询没有写入手续费。请点击窗口上方的“手续费”设置费率后再查询。"));
    EXPECT_EQ(stored_fee("P1"), "1.00");
    EXPECT_EQ(stored_fee("P2"), "1.00");

    // Other channels charge no fee: nothing to say.
    prompts_.messages.clear();
    // 单选框3 picks a channel that takes no fee, so an unset rate there gives no reason for a
    // message.
    control<QRadioButton>("单选框3")->setChecked(true);
    query();
    EXPECT_TRUE(prompts_.messages.empty());
}

// Both ways a fee pass can fail to apply are told to the user with the old fees still in the list,
// and the next good query writes the fees.
TEST_F(BillPageChecks, a_fee_pass_that_was_not_applied_is_told_with_the_fees_as_listed) {
    add_bills();
    main_window();
    set_range("2026-03-07 00:00:00", "2026-03-07 23:59:59");
    control<QRadioButton>("单选框1")->setChecked(true);
    // Refused: a fee too large for its column (P1's amount at 500 times).
    run_sql(db(), "UPDATE qtx_shop_paylog SET Money = 9999999999.99 WHERE Shopid = '" +
                      shop_->shopid + "' AND Shoppayid = 'P1'");
    // At rate 500, P1's fee overflows sxf, so the server refuses the update. The message names the
    // first order of the batch, the two bills of that batch and error 1264.
    session().fee_rate_zhifubao = 500.0f;
    query();
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_TRUE(prompts_.messages[0].text.startsWith(QStringLiteral("手续费未能写入：服务器拒绝写入订单 P")))
        << prompts_.messages[0].text.toStdString();
    EXPECT_TRUE(prompts_.messages[0].text.contains(
        QStringLiteral("等 2 笔账单的手续费（错误 1264），本次查询的手续费都没有写入，列表中是原来的手续费。")));
    // The fee cell (index 6) shows the stored 1.00 as "1". P2 keeps 1.00 because the whole pass
    // was rolled back.
    EXPECT_EQ(list("超级列表框1")->cell(0, 6), "1");
    EXPECT_EQ(stored_fee("P2"), "1.00");

    // Rows held by another transaction, also on the second try.
    run_sql(db(), "UPDATE qtx_shop_paylog SET Money = 7.5 WHERE Shopid = '" + shop_->shopid +
                      "' AND Shoppayid = 'P1'");
    session().fee_rate_zhifubao = 0.006f;
    // A second connection locks P2 in an open transaction. Lowering the lock wait on the page's
    // connection to one second makes the update give up quickly instead of holding up the test.
    DbConnectionOwner holder = connect_payments_db();
    run_sql(holder.get(), "START TRANSACTION");
    run_sql(holder.get(), "SELECT * FROM qtx_shop_paylog WHERE Shopid = '" + shop_->shopid +
                              "' AND Shoppayid = 'P2' FOR UPDATE");
    run_sql(session().payments_db.get(), "SET SESSION innodb_lock_wait_timeout = 1");
    prompts_.messages.clear();
    query();
    // The rollback comes only after the query returned, so the lock was held through the whole
    // query.
    run_sql(holder.get(), "ROLLBACK");
    EXPECT_EQ(prompts_.message_texts(),
              QStringList{QStringLiteral(
                  "手续费未能写入：有账单正被其他操作占用，本次查询的手续费都没有写入，列表中是原来的"
                  "手续费。请稍后重新查询，手续费会再次写入。")});
    EXPECT_EQ(list("超级列表框1")->cell(1, 6), "1");
    prompts_.messages.clear();
    // With the lock gone, both bills get 7.5 × 0.006 = 0.045, stored rounded as 0.05.
    query();
    EXPECT_TRUE(prompts_.messages.empty()) << "the next query writes every fee";
    EXPECT_EQ(stored_fee("P1"), "0.05");
    EXPECT_EQ(stored_fee("P2"), "0.05");
}

TEST_F(BillPageChecks, a_rate_of_zero_in_sxf_ini_still_writes_zero) {
    add_bills();
    // zhifubao=0 is a set rate of zero; weixin with no value stays unset.
    run_dir_.write("sxf.ini", "[sxf]\r\nzhifubao=0\r\nweixin=\r\n");
    main_window();
    EXPECT_EQ(session().fee_rate_zhifubao, 0.0f);
    EXPECT_EQ(session().fee_rate_weixin, std::nullopt);
    set_range("2026-03-07 00:00:00", "2026-03-07 23:59:59");
    control<QRadioButton>("单选框1")->setChecked(true);
    StatementLog log;
    query();
    // A zero rate still runs a full pass: listing, START TRANSACTION, the UPDATE with Money*0,
    // then COMMIT. P1's 1.00 becomes 0.00.
    ASSERT_EQ(log.sent.size(), 4u);
    EXPECT_EQ(log.sent[1], "START TRANSACTION");
    EXPECT_TRUE(log.sent[2].starts_with("UPDATE qtx_shop_paylog SET sxf = ROUND(Money*0,2)"))
        << log.sent[2];
    EXPECT_EQ(log.sent[3], "COMMIT");
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(stored_fee("P1"), "0.00");
}

// A left click under the only row, while that row is selected, still shows the selected row's
// refund details as a tooltip.
TEST_F(BillPageChecks, refund_details_show_on_a_left_click_while_a_row_is_selected) {
    add_bills();
    main_window();
    set_range("2026-03-07 00:00:00", "2026-03-07 23:59:59");
    control<QTabWidget>("选择夹2")->setCurrentIndex(2);
    query();
    auto* view = control<ReportView>("超级列表框5");
    ASSERT_EQ(view->rows()->row_count(), 1);
    view->selectRow(0);
    // Below the only row: no row is hit, one is selected.
    const QPoint below(40, view->viewport()->height() - 4);
    ASSERT_FALSE(view->indexAt(below).isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(QToolTip::text(),
              QString::fromStdString("退款时间：2026-03-07 10:00:00，退款金额：5.00，"
                                     "退款单号：" +
                                     refund_no_));
}

// FeeRateWindow keeps only percentages it can use.
class FeeRateChecks : public testing::Test {
protected:
    // Session is reset before and after each test, so rates set by one test never reach another.
    void SetUp() override { session() = Session{}; }
    void TearDown() override { session() = Session{}; }

    // Directory where sxf.ini is written and read back.
    TestRunDirectory run_dir_;
    // Records the messages the fee rate window shows.
    ScriptedPrompts prompts_;
};

// Each bad text is tried in either box, with 0.5 in the other. It must give exactly one message
// naming that box's channel, keep the window open, and leave sxf.ini byte for byte and both
// session rates as they were.
TEST_F(FeeRateChecks, refuses_what_is_no_percentage_and_saves_nothing) {
    run_dir_.write("sxf.ini", "[sxf]\r\nzhifubao=0.6\r\nweixin=0.38\r\n");
    const std::string before = run_dir_.read("sxf.ini");
    // The texts are full-width digits, letters, a negative, a rate over 100, digits followed by
    // letters, and an exponent form.
    for (const QString& typed : {QString("０.６"), QString("abc"), QString("-1"), QString("150"),
                                 QString("0.6abc"), QString("1e2")}) {
        for (bool alipay : {true, false}) {
            SCOPED_TRACE(typed.toStdString());
            session().fee_rate_zhifubao = 0.006f;
            session().fee_rate_weixin = 0.0038f;
            prompts_.messages.clear();
            FeeRateWindow window;
            window.show();
            window.findChild<QLineEdit*>("支付宝费率框")->setText(alipay ? typed : "0.5");
            window.findChild<QLineEdit*>("微信费率框")->setText(alipay ? "0.5" : typed);
            QTest::mouseClick(window.findChild<QPushButton*>("按钮1"), Qt::LeftButton);
            ASSERT_EQ(prompts_.messages.size(), 1u);
            EXPECT_NE(prompts_.messages[0].text, "设置成功");
            EXPECT_TRUE(prompts_.messages[0].text.contains(alipay ? "支付宝" : "微信"));
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(run_dir_.read("sxf.ini"), before);
            EXPECT_EQ(session().fee_rate_zhifubao, 0.006f);
            EXPECT_EQ(session().fee_rate_weixin, 0.0038f);
        }
    }
}

// A typed rate with spaces and a percent sign is trimmed and saved as "0.38%". The session keeps
// it as a fraction: 0.38 / 100 = 0.0038. "0" sets a rate of zero, not an unset one.
TEST_F(FeeRateChecks, keeps_a_valid_percentage_as_typed) {
    FeeRateWindow window;
    window.findChild<QLineEdit*>("支付宝费率框")->setText(" 0.38% ");
    window.findChild<QLineEdit*>("微信费率框")->setText("0");
    QTest::mouseClick(window.findChild<QPushButton*>("按钮1"), Qt::LeftButton);
    EXPECT_EQ(prompts_.message_texts(), QStringList{"设置成功"});
    EXPECT_EQ(read_setting(run_dir_.file("sxf.ini"), "sxf", "zhifubao"), "0.38%");
    // EXPECT_FLOAT_EQ allows for the division not hitting 0.0038f exactly, and value_or(-1) makes
    // an unset rate fail.
    EXPECT_FLOAT_EQ(session().fee_rate_zhifubao.value_or(-1.0f), 0.0038f);
    EXPECT_EQ(session().fee_rate_weixin, 0.0f);
}

}  // namespace
