// The bill page over a day at the counter: the server restarts, stops, or a
// query is stopped by the user. Restarts the test server: run alone.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "bills/bill_query.h"
#include "lists/report_view.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"

namespace {

// 2026-03-07 09:00:00 at UTC+8.
constexpr long kMorning = 1772845200;

// Each test seeds one paid Alipay payment P1 for the signed-in shop and bounds the query to its
// day, so a good query lists exactly one row.
class ConnectionLossTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        run_sql(db(),
                "INSERT INTO qtx_shop_paylog (Shopid, Shoppayid, Payclass, Money, Time, status, "
                "Shopname, Workid, Name) VALUES ('" +
                    shop_->shopid + "', 'P1', '支付宝', 12.50, " + std::to_string(kMorning) +
                    ", '已支付', '测试门店', 'W1', '张三')");
        main_window();
        control<QLineEdit>("开始时间框")->setText("2026-03-07 00:00:00");
        control<QLineEdit>("结束时间框")->setText("2026-03-07 23:59:59");
        control<QRadioButton>("单选框3")->setChecked(true);
    }
    void query() { QTest::mouseClick(control<QPushButton>("按钮19"), Qt::LeftButton); }
    // Clicks 取消 in the wait dialog on show; false (and the test failed)
    // when there is none to click: the caller then lets the query go, so
    // that the test ends instead of waiting for its time-out.
    static bool click_cancel() {
        QProgressDialog* dialog = nullptr;
        // Keeps the first top-level widget that is a QProgressDialog or holds one named
        // BusyWorkDialog; once one is found, later widgets are not searched.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!dialog) {
                dialog = qobject_cast<QProgressDialog*>(top);
            }
            if (!dialog) {
                dialog = top->findChild<QProgressDialog*>("BusyWorkDialog");
            }
        }
        // The dialog's first QPushButton child must read 取消; a button labelled otherwise counts as
        // no button.
        auto* cancel = dialog ? dialog->findChild<QPushButton*>() : nullptr;
        if (!cancel || cancel->text() != QStringLiteral("取消")) {
            ADD_FAILURE() << "no 取消 in a wait dialog";
            return false;
        }
        QTest::mouseClick(cancel, Qt::LeftButton);
        return true;
    }
    int listed() { return control<ReportView>("超级列表框1")->rows()->rowCount(); }
};

TEST_F(ConnectionLossTest, a_query_after_a_server_restart_works_without_a_client_restart) {
    query();
    ASSERT_EQ(listed(), 1);
    // The server process is restarted between queries; the next query must reconnect by itself and
    // show no message.
    services_db("restart");
    query();
    EXPECT_EQ(listed(), 1);
    EXPECT_TRUE(prompts_.message_texts().isEmpty());
}

TEST_F(ConnectionLossTest, a_stopped_server_gives_a_clear_message_within_the_time_outs) {
    query();
    ASSERT_EQ(listed(), 1);
    services_db("stop");
    // Only the query is timed: with the server down it must give up within the connect time-out
    // plus two seconds.
    const auto started = std::chrono::steady_clock::now();
    query();
    const auto waited = std::chrono::steady_clock::now() - started;
    services_db("start");
    EXPECT_LT(waited, std::chrono::seconds(kDbConnectTimeoutSeconds + 2));
    EXPECT_EQ(prompts_.message_texts(),
              QStringList{QStringLiteral(
                  "查询失败：无法连接服务器，列表中没有显示任何记录。请检查网络连接后再查询。")});
    // Once the server is back, the same window queries normally again.
    query();
    EXPECT_EQ(listed(), 1);
}

TEST_F(ConnectionLossTest, cancel_stops_a_slow_query_within_a_second_and_keeps_the_list) {
    query();
    ASSERT_EQ(listed(), 1);
    // Kept to show that cancelling leaves the earlier total on show.
    const QString total = control<QLabel>("标签2")->text();
    // The listing waits for the table lock held here.
    DbConnectionOwner locker(connect_payments_db());
    lock_tables(locker.get(), "qtx_shop_paylog WRITE");
    std::chrono::steady_clock::time_point cancelled_at;
    // This timer can only fire while query() is still inside the click, so the wait keeps the
    // event loop running.
    QTimer::singleShot(1500, [&] {
        cancelled_at = std::chrono::steady_clock::now();
        if (!click_cancel()) {
            run_sql(locker.get(), "UNLOCK TABLES");
        }
    });
    query();
    // Measured from the cancel click; if the timer never fired, cancelled_at stays at the clock's
    // epoch and took is far over a second.
    const auto took = std::chrono::steady_clock::now() - cancelled_at;
    run_sql(locker.get(), "UNLOCK TABLES");
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(listed(), 1);
    EXPECT_EQ(control<QLabel>("标签2")->text(), total);
    EXPECT_TRUE(prompts_.message_texts().isEmpty());
    query();
    EXPECT_EQ(listed(), 1);
}

// Stops the test server's process as a hung host would, and lets it go on
// when it goes out of scope.
class StoppedServer {
public:
    StoppedServer() {
        const char* state = std::getenv("XINGHE_TEST_SERVICES");
        EXPECT_NE(state, nullptr);
        std::ifstream pid_file(std::string(state ? state : "") + "/db/mariadbd.pid");
        pid_file >> pid_;
        EXPECT_GT(pid_, 0);
    }
    // Resumes the server on scope exit, so a failing check cannot leave it frozen for the tests
    // after it.
    ~StoppedServer() { go_on(); }
    void stop() {
        // SIGSTOP freezes the process with its connections still open, so nothing answers;
        // stopped_ is set only if the signal was sent.
        if (pid_ > 0 && ::kill(pid_, SIGSTOP) == 0) {
            stopped_ = true;
        }
    }
    void go_on() {
        // Sends SIGCONT only after a successful stop, so the explicit call and the destructor's
        // call resume the server at most once.
        if (stopped_) {
            ::kill(pid_, SIGCONT);
            stopped_ = false;
        }
    }

private:
    pid_t pid_ = 0;
    bool stopped_ = false;
};

TEST_F(ConnectionLossTest, cancel_returns_at_once_from_a_server_that_stopped_answering) {
    query();
    ASSERT_EQ(listed(), 1);
    DbConnectionOwner locker(connect_payments_db());
    lock_tables(locker.get(), "qtx_shop_paylog WRITE");
    StoppedServer server;
    // How long the window thread went without running its timers.
    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
    std::chrono::steady_clock::time_point cancelled_at;
    // The server is frozen at 600 ms while the listing waits on the lock, and cancel is clicked
    // 300 ms later.
    QTimer::singleShot(600, [&] { server.stop(); });
    QTimer::singleShot(900, [&] {
        cancelled_at = std::chrono::steady_clock::now();
        if (!click_cancel()) {
            server.go_on();
            run_sql(locker.get(), "UNLOCK TABLES");
        }
    });
    since_tick.start();
    ticker.start(10);
    query();
    const auto took = std::chrono::steady_clock::now() - cancelled_at;
    ticker.stop();
    server.go_on();
    run_sql(locker.get(), "UNLOCK TABLES");
    EXPECT_LT(took, std::chrono::seconds(2));
    // No gap reaches 100 ms, so the window thread never waited on the frozen server.
    EXPECT_LT(longest_gap, 100);
    EXPECT_EQ(listed(), 1);
    EXPECT_TRUE(prompts_.message_texts().isEmpty());
    query();
    EXPECT_EQ(listed(), 1);
}

}  // namespace
