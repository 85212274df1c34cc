// The coupon pages over a day at the counter: the server restarts between
// two queries, a statement waits for a table another session holds and the
// user stops it, or a statement is interrupted under a list being read.
// Restarts the test server and locks shared tables: run alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "chrome/busy_work.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "coupons/coupon_stats_page.h"
#include "lists/report_view.h"
#include "mall/mall_figures.h"
#include "mall_account.h"
#include "shell/main_window.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"
#include "support/test_shop.h"
#include "verified_coupon.h"

namespace {

using namespace std::chrono_literals;

// 2025-12-09 00:00:00 and 10:00:00 at UTC+8.
constexpr long kDayStart = 1765209600;
constexpr long kMorning = 1765245600;
// kStart and kEnd bound the same day as text: kEnd is kDayStart plus 86399, the day's last second.
const std::string kStart = "1765209600";
const std::string kEnd = "1765295999";

// Holds a table with LOCK TABLES ... WRITE while it lives: every statement
// of another session on it waits.
class TableLock {
public:
    // The lock is taken on the connection this object owns and lasts as long as that connection is
    // held here.
    TableLock(DbConnectionOwner db, const std::string& table) : db_(std::move(db)) {
        lock_tables(db_.get(), table + " WRITE");
    }
    // Released on destruction, so resetting the optional that holds it, or leaving its scope, lets
    // waiting statements go on.
    ~TableLock() { run_sql(db_.get(), "UNLOCK TABLES"); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    DbConnectionOwner db_;
};

// Interrupts with KILL QUERY the statement of another session of db's account
// that starts with prefix, once it is there (waiting on a lock); the server
// answers it with an error. False when none came within five seconds.
bool interrupt_statement(DbConnection* db, const std::string& prefix) {
    // 250 tries 20 ms apart make the five seconds.
    for (int i = 0; i < 250; ++i) {
        // Leaves out this connection's own session and matches the waiting statement by the start
        // of its text.
        const std::string id = query_text(db,
                                          "SELECT ID FROM information_schema.PROCESSLIST WHERE ID "
                                          "<> CONNECTION_ID() AND INFO LIKE '" +
                                              prefix + "%'");
        // An empty id means the statement has not reached the server yet, so the loop tries again.
        if (!id.empty()) {
            run_sql(db, "KILL QUERY " + id);
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

class CouponConnectionTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        // One coupon inside the queried day; both pages get the whole day as their range, so each
        // query finds it.
        add_coupon(db(), shop_->shopid, {.money = "88.50", .time = kMorning});
        main_window()->show_page(2);
        control<QLineEdit>("卡券开始框")->setText("2025-12-09 00:00:00");
        control<QLineEdit>("卡券结束框")->setText("2025-12-09 23:59:59");
        main_window()->show_page(3);
        control<QLineEdit>("开始时间框2")->setText("2025-12-09 00:00:00");
        control<QLineEdit>("结束时间框2")->setText("2025-12-09 23:59:59");
    }
    void query() { control<QPushButton>("券码查询")->click(); }
    void query_records() { control<QPushButton>("卡券查询")->click(); }
    // Double-clicks just inside column 3 of the first row, which the tests expect to open the
    // breakdown window.
    void drill_down() {
        ReportView* view = control<ReportView>("超级列表框3");
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                           QPoint(view->columnViewportPosition(3) + 3, 5));
    }
    QString text(const char* label) { return control<QLabel>(label)->text(); }
    CouponStatsPage* page() { return main_window()->coupon_stats_page(); }

    // What the coupon pages show: every label's text, every list's cells and
    // whether the breakdown window is open.
    QStringList shown() {
        // Object name and text for each label, first and last cell of each row, so a
        // before-and-after comparison covers the pages without knowing their layout.
        QStringList texts;
        for (QLabel* label : main_window()->findChildren<QLabel*>()) {
            texts << label->objectName() + "=" + label->text();
        }
        for (ReportView* list : main_window()->findChildren<ReportView*>()) {
            TextTableModel* rows = list->rows();
            for (int r = 0; r < rows->row_count(); ++r) {
                texts << list->objectName() + "=" +
                             QString::fromStdString(rows->row_cells(r).front() + "|" +
                                                    rows->row_cells(r).back());
            }
        }
        texts << QString("breakdown window: %1").arg(page()->stats_window() != nullptr);
        return texts;
    }
};

TEST_F(CouponConnectionTest, a_query_after_a_server_restart_works_without_a_client_restart) {
    query();
    ASSERT_EQ(text("微信商城标签1"), "1");
    ASSERT_EQ(text("微信商城标签"), "88.5");
    services_db("restart");
    // Cleared, so the next check sees the result of the new query and not the text from before the
    // restart.
    control<QLabel>("微信商城标签1")->setText(QString());
    query();
    EXPECT_EQ(text("微信商城标签1"), "1");
    EXPECT_EQ(text("微信商城标签"), "88.5");
    EXPECT_EQ(control<ReportView>("超级列表框3")->rows()->row_count(), 1);
    // No message may appear: the query after the restart succeeds without telling the user
    // anything.
    EXPECT_TRUE(prompts_.message_texts().isEmpty())
        << prompts_.message_texts().join("|").toStdString();
}

TEST_F(CouponConnectionTest, cancel_stops_a_waiting_query_at_once_and_leaves_the_page_as_it_was) {
    MallAccount account(db(), shop_->shopid);
    // An order for the mall figure, so a cancelled query has a shown value it must leave
    // untouched.
    account.add_order("1200.00", kDayStart, 3);
    struct Case {
        const char* name;
        std::function<DbConnectionOwner()> connect;
        const char* table;
        std::function<void()> act;
    };
    // Each case locks a table its action reads, on the database that table lives in, so the action
    // waits until it is cancelled.
    const Case cases[] = {
        {"coupon counts", connect_payments_db, "qtx_shop_code", [this] { query(); }},
        {"mall figures", connect_mall_db, "ims_ewei_shop_order", [this] { query(); }},
        {"breakdown", connect_payments_db, "qtx_shop_code", [this] { drill_down(); }},
        {"records", connect_payments_db, "qtx_shop_code", [this] { query_records(); }},
    };
    // Both queries run first, so every page holds results that a cancel must leave as they are.
    query_records();
    query();
    ASSERT_EQ(text("微信商城标签2"), "1200");
    ASSERT_TRUE(prompts_.messages.empty());
    for (const Case& c : cases) {
        const QStringList before = shown();
        std::chrono::steady_clock::time_point clicked;
        // Kept in an optional so the later timer or the end of the case can release it early;
        // emplaced in place because TableLock cannot be copied.
        std::optional<TableLock> lock(std::in_place, c.connect(), c.table);
        // Ends with the case: a query that the cancel did not stop is let go
        // after a while, so that it fails the case instead of hanging it.
        QObject case_timers;
        // 1.5 s into the action, finds the busy dialog among the top-level windows, notes the time
        // and clicks its cancel button.
        QTimer::singleShot(1500, &case_timers, [&] {
            QProgressDialog* dialog = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() == "BusyWorkDialog") {
                    dialog = qobject_cast<QProgressDialog*>(top);
                }
            }
            // An ASSERT here returns from the timer callback only, and the case then fails its
            // later checks.
            ASSERT_NE(dialog, nullptr) << c.name;
            auto* cancel = dialog->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr) << c.name;
            EXPECT_EQ(cancel->text(), "取消");
            clicked = std::chrono::steady_clock::now();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        QTimer::singleShot(4500, &case_timers, [&] { lock.reset(); });
        c.act();
        // The action must return within a second of the click.
        EXPECT_LT(std::chrono::steady_clock::now() - clicked, 1s) << c.name;
        lock.reset();
        // A cancelled action leaves the pages showing exactly what they showed before it.
        EXPECT_EQ(shown(), before) << c.name;
        EXPECT_TRUE(prompts_.messages.empty())
            << c.name << ": " << prompts_.message_texts().join("|").toStdString();
    }
    // Nothing stays stopped.
    drill_down();
    ASSERT_NE(page()->stats_window(), nullptr);
    control<QLabel>("微信商城标签2")->setText(QString());
    query();
    EXPECT_EQ(text("微信商城标签2"), "1200");
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.message_texts().join("|").toStdString();
}

TEST_F(CouponConnectionTest, a_refund_list_failure_during_another_wait_is_told_after_it) {
    MallAccount account(db(), shop_->shopid);
    const int goods = account.add_goods("招牌牛肉面");
    const int order = account.add_order("30.00", kDayStart, 1);
    account.add_order_line(order, goods, "30.00", 2);
    account.add_order_refund(order, "30.00", 0, kDayStart + 60, 0);
    DbConnectionOwner mall = connect_mall_db();
    {
        // The figures are read; the refund list waits for the goods lines.
        const TableLock lock(connect_mall_db(), "ims_ewei_shop_order_goods");
        // The figures read tables that are not locked, so the figure shows while the refund list
        // still waits.
        query();
        ASSERT_EQ(text("微信商城标签2"), "30");
        // A second busy wait runs while the refund list waits; the interrupt makes that list fail
        // during this wait.
        run_busy_work(main_window(), QStringLiteral("正在导出..."), [&] {
            EXPECT_TRUE(interrupt_statement(mall.get(), "SELECT l.orderid,l.goodsid"));
            // Time for the failure to reach the window thread inside this wait.
            std::this_thread::sleep_for(500ms);
        });
        // The failure is not reported while the other wait is open.
        EXPECT_TRUE(prompts_.messages.empty()) << prompts_.message_texts().join("|").toStdString();
    }
    // It is reported within two seconds after that wait ends, naming only the list that failed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts_.messages.empty(); }, 2000));
    EXPECT_EQ(prompts_.message_texts(),
              QStringList{"以下数字未能从服务器读取，没有显示：待处理的退款申请。"
                          "请检查网络连接后再查询。"});
    // The failed list shows no rows.
    EXPECT_EQ(control<ReportView>("退款列表框")->rows()->row_count(), 0);
}

class MallRowStatementTest : public testing::Test {
protected:
    // Works on the databases directly, without the window.
    void SetUp() override {
        db_ = connect_payments_db();
        ASSERT_NE(db_, nullptr);
        shop_ = std::make_unique<TestShop>(db_.get());
        account_ = std::make_unique<MallAccount>(db_.get(), shop_->shopid);
    }
    void TearDown() override {
        account_.reset();
        shop_.reset();
    }

    DbConnectionOwner db_;
    std::unique_ptr<TestShop> shop_;
    std::unique_ptr<MallAccount> account_;
    DeploySettings settings_ = load_deploy_settings();
};

TEST_F(MallRowStatementTest, a_failed_statement_of_one_row_fails_the_whole_figure_or_list) {
    account_->add_order("1000.00", kDayStart, 3);
    const int points_goods = account_->add_creditshop_goods("9.90");
    account_->add_creditshop_purchase(points_goods, kDayStart + 1);
    const int goods = account_->add_goods("招牌牛肉面");
    const int order = account_->add_order("30.00", kDayStart, 1);
    account_->add_order_line(order, goods, "30.00", 2);
    account_->add_order_refund(order, "30.00", 0, kDayStart + 60, 0);

    struct Read {
        DbOutcome outcome;
        // The figure's text, or the number of rows listed.
        std::string shown;
    };
    const std::function<Read()> income = [&] {
        const MallFigure figure = mall_income_figure(settings_, account_->wxid, kStart, kEnd);
        return Read{figure.outcome, figure.text};
    };
    const std::function<Read()> pending = [&] {
        const PendingRefunds refunds =
            read_pending_refunds(settings_, account_->wxid, kStart, kEnd);
        return Read{refunds.outcome, std::to_string(refunds.rows.size())};
    };
    struct Case {
        const char* table;
        const char* statement;
        const std::function<Read()>& read;
        // read_in_full is what the read shows with nothing interrupted; it is checked first, so an
        // empty result later is down to the interrupt.
        std::string read_in_full;
    };
    // The last two cases lock different tables under the same statement, which waits on either of
    // them.
    const Case cases[] = {
        {"ims_ewei_shop_creditshop_goods", "SELECT id,money FROM", income, "1039.9"},
        {"ims_ewei_shop_order_goods", "SELECT l.orderid,l.goodsid", pending, "1"},
        {"ims_ewei_shop_goods", "SELECT l.orderid,l.goodsid", pending, "1"},
    };
    DbConnectionOwner mall = connect_mall_db();
    for (const Case& c : cases) {
        ASSERT_EQ(c.read().shown, c.read_in_full) << c.table;
        Read read;
        {
            const TableLock lock(connect_mall_db(), c.table);
            // The interrupter needs its own thread, because the read blocks this one on the lock
            // until its statement is killed.
            std::thread interrupter(
                [&] { EXPECT_TRUE(interrupt_statement(mall.get(), c.statement)) << c.table; });
            read = c.read();
            interrupter.join();
        }
        // One killed statement fails the whole read: the outcome is refused, and nothing or zero
        // rows are shown instead of a partial result.
        EXPECT_EQ(read.outcome, DbOutcome::refused) << c.table;
        EXPECT_TRUE(read.shown.empty() || read.shown == "0") << c.table << ": " << read.shown;
    }
}

}  // namespace
