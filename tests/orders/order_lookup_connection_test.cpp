// The order lookup window and its server: a restart between two lookups, a
// server that was down when the window opened, statements the server
// refuses. Restarts the test server, locks and renames a table: run alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <mutex>
#include <thread>

#include "chrome/qt_text.h"
#include "lists/report_view.h"
#include "core/session.h"
#include "mall/order_columns.h"
#include "mall/order_lookup.h"
#include "orders/order_lookup_window.h"
#include "order_words.h"
#include "press_cancel.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"

namespace {

class OrderLookupConnectionTest : public SignedInTest {
protected:
    // SetUp links the signed-in shop to a per-process mall account in the application database and
    // adds one order with status 1 for that account in the mall database, so each search finds
    // exactly one row. Example: pid 4321 gives wxid_ 1900004321 and order number R1900004321.
    void SetUp() override {
        SignedInTest::SetUp();
        mall_ = connect_mall_db();
        ASSERT_NE(mall_, nullptr);
        wxid_ = std::to_string(1900000000 + ::getpid() % 1000000);
        // Without this row in db() the window has no mall account for the shop, and every lookup
        // would report kMallAccountUnknown instead of listing the order.
        run_sql(db(), "INSERT INTO qtx_shop_tools (shopid, wxid) VALUES ('" + shop_->shopid +
                          "', '" + wxid_ + "')");
        // No verification data: nothing used, no decoding request.
        run_sql(mall_.get(),
                "INSERT INTO ims_ewei_shop_order (uniacid, ordersn, price, status, verifycode, "
                "verifyinfo) VALUES (" +
                    wxid_ + ", 'R" + wxid_ + "', 12.50, 1, 'V1', '')");
    }
    // The rename back must come first: both deletes below name ims_ewei_shop_order_goods and would
    // not reach the renamed table.
    void TearDown() override {
        if (goods_away_) {
            run_sql(mall_.get(),
                    "RENAME TABLE ims_ewei_shop_order_goods_away TO "
                    "ims_ewei_shop_order_goods");
        }
        // Goods rows are found only through their order's uniacid, so they have to go before the
        // orders they join to.
        db_execute(mall_.get(),
                   "DELETE g FROM ims_ewei_shop_order_goods g JOIN ims_ewei_shop_order o ON "
                   "g.orderid = o.id WHERE o.uniacid = " +
                       wxid_);
        db_execute(mall_.get(), "DELETE FROM ims_ewei_shop_order WHERE uniacid = " + wxid_);
        SignedInTest::TearDown();
    }

    // Types "R" plus wxid_ into 编辑框1 and runs the query synchronously; with the fixture's data
    // this matches the single order added in SetUp.
    void search(OrderLookupWindow& window) {
        window.findChild<QLineEdit*>("编辑框1")->setText(QString::fromStdString("R" + wxid_));
        window.run_query();
    }
    // Copies the cells of 超级列表框1's model row by row, so a result taken before a later search stays
    // as it was.
    static std::vector<std::vector<std::string>> rows(OrderLookupWindow& window) {
        std::vector<std::vector<std::string>> out;
        const TextTableModel* model = window.findChild<ReportView*>("超级列表框1")->rows();
        for (int r = 0; r < model->row_count(); ++r) {
            out.push_back(model->row_cells(r));
        }
        return out;
    }

    DbConnectionOwner mall_;
    std::string wxid_;
    // Set as soon as the goods table is renamed, so TearDown restores it even when an assertion
    // ends the test early.
    bool goods_away_ = false;
};

TEST_F(OrderLookupConnectionTest, a_lookup_after_a_server_restart_works_in_the_open_window) {
    OrderLookupWindow window;
    // The window reads the shop's mall account without blocking, so the event loop is spun until
    // session().wxid holds the account.
    QTRY_COMPARE(session().wxid, wxid_);
    search(window);
    ASSERT_EQ(rows(window).size(), 1u);
    services_db("restart");
    // Emptying the list makes the count below come from the lookup after the restart, not from the
    // row left by the first one.
    window.findChild<ReportView*>("超级列表框1")->rows()->clear_rows();
    search(window);
    EXPECT_EQ(rows(window).size(), 1u);
    // The restart must not surface as any prompt; the joined texts show what was said if one does.
    EXPECT_TRUE(prompts_.message_texts().isEmpty())
        << prompts_.message_texts().join("|").toStdString();
}

TEST_F(OrderLookupConnectionTest, opened_with_the_server_down_it_says_so_then_tries_again) {
    // The server is down while the window is built and prepared, and back up before the first
    // search, yet that search still reports kMallAccountUnknown and lists nothing.
    services_db("stop");
    OrderLookupWindow window;
    window.prepare();
    services_db("start");

    search(window);
    EXPECT_EQ(prompts_.message_texts(), QStringList{kMallAccountUnknown});
    EXPECT_TRUE(rows(window).empty());

    // Cleared so the check below sees only what the second search says.
    prompts_.messages.clear();
    std::mutex mutex;
    std::vector<std::thread::id> lookup_threads;
    // Records the thread of every statement that reads qtx_shop_tools; the mutex is needed because
    // the observer can be called from worker threads.
    db_set_statement_observer([&](std::string_view statement) {
        if (statement.find("qtx_shop_tools") != std::string_view::npos) {
            std::lock_guard lock(mutex);
            lookup_threads.push_back(std::this_thread::get_id());
        }
    });
    search(window);
    // Removed before the captured mutex and vector go out of scope.
    db_set_statement_observer({});
    EXPECT_TRUE(prompts_.message_texts().isEmpty())
        << prompts_.message_texts().join("|").toStdString();
    ASSERT_EQ(rows(window).size(), 1u);
    EXPECT_EQ(rows(window)[0][OrderColumn::ordersn], "R" + wxid_);
    EXPECT_EQ(session().wxid, wxid_);
    // Read again on a worker, not on the window thread.
    ASSERT_EQ(lookup_threads.size(), 1u);
    // The test body runs on the window thread, so a different id shows the account was read on a
    // worker.
    EXPECT_NE(lookup_threads[0], std::this_thread::get_id());
}

TEST_F(OrderLookupConnectionTest, an_unreadable_goods_total_leaves_the_cells_empty_and_says_so) {
    // Gives the order a goods row with total 3, so an empty total below can come only from the
    // refused read.
    run_sql(mall_.get(),
            "INSERT INTO ims_ewei_shop_order_goods (orderid, goodsid, price, total) SELECT id, 1, "
            "12.50, 3 FROM ims_ewei_shop_order WHERE uniacid = " +
                wxid_);
    OrderLookupWindow window;
    // Prepared before the rename, so only the search's own statements meet the missing table.
    window.prepare();
    // Every goods statement is refused while the table is away.
    run_sql(mall_.get(),
            "RENAME TABLE ims_ewei_shop_order_goods TO ims_ewei_shop_order_goods_away");
    goods_away_ = true;
    search(window);
    ASSERT_EQ(rows(window).size(), 1u);
    EXPECT_EQ(rows(window)[0][OrderColumn::total], "");
    EXPECT_EQ(rows(window)[0][OrderColumn::remaining], "");
    // One message covers the one order whose goods could not be read.
    EXPECT_EQ(prompts_.message_texts(), QStringList{unreadable_usage(1)});
}

TEST_F(OrderLookupConnectionTest, with_the_server_down_no_failure_passes_for_an_answer) {
    OrderLookupWindow window;
    search(window);
    ASSERT_EQ(rows(window).size(), 1u);
    window.findChild<ReportView*>("超级列表框1")->selectRow(0);
    services_db("stop");
    // The close asks a question first; this queued answer accepts it.
    prompts_.answers = {true};
    window.findChild<QAction*>("关闭订单")->trigger();
    // With the server stopped the row keeps its earlier state rather than showing the order as
    // closed.
    EXPECT_EQ(rows(window)[0][OrderColumn::state], "未完全使用");
    search(window);
    // Started again before the checks so query_text can read the stored status, which stays 1.
    services_db("start");
    EXPECT_EQ(prompts_.message_texts(),
              (QStringList{kCloseUnreachable, kListingFailed}));
    EXPECT_TRUE(rows(window).empty());
    EXPECT_EQ(
        query_text(mall_.get(), "SELECT status FROM ims_ewei_shop_order WHERE uniacid = " + wxid_),
        "1");
}

TEST_F(OrderLookupConnectionTest, cancel_while_the_orders_are_read_keeps_the_list_as_it_was) {
    OrderLookupWindow window;
    search(window);
    const auto before = rows(window);
    ASSERT_EQ(before.size(), 1u);
    // The search waits for the table lock held here (given up after a while,
    // so that a cancel that does not reach the statement fails the test
    // rather than hanging it).
    DbConnectionOwner locker = connect_mall_db();
    // A write lock taken on a second connection makes the order statement of the next search wait.
    lock_tables(locker.get(), "ims_ewei_shop_order WRITE");
    QTimer unlock;
    unlock.setSingleShot(true);
    QObject::connect(&unlock, &QTimer::timeout, [&] { run_sql(locker.get(), "UNLOCK TABLES"); });
    // After 10 s the timer unlocks, ending a search that the cancel did not stop.
    unlock.start(10000);
    std::chrono::steady_clock::time_point pressed_at;
    // Presses 取消 once the busy dialog shows this text and stores the time of the press in
    // pressed_at.
    press_cancel_when(&window, QStringLiteral("正在查询订单..."), pressed_at);
    search(window);
    const auto ended_at = std::chrono::steady_clock::now();
    // A still-running timer means the search ended before the fallback unlock; the lock is
    // released now so the next lookup does not wait on it.
    if (unlock.isActive()) {
        unlock.stop();
        run_sql(locker.get(), "UNLOCK TABLES");
    }
    // A default time point means the busy text never appeared and nothing was pressed.
    ASSERT_NE(pressed_at, std::chrono::steady_clock::time_point{}) << "取消 was never pressed";
    // Ending within 5 s of the press, well before the 10 s unlock, shows the cancel stopped the
    // waiting statement.
    EXPECT_LT(ended_at - pressed_at, std::chrono::seconds(5));
    EXPECT_EQ(rows(window), before);
    EXPECT_TRUE(prompts_.message_texts().isEmpty())
        << prompts_.message_texts().join("|").toStdString();

    // The connection serves the next lookup.
    window.findChild<ReportView*>("超级列表框1")->rows()->clear_rows();
    // The list was emptied first, so matching rows show the order was read again on the same
    // window.
    search(window);
    EXPECT_EQ(rows(window), before);
}

}  // namespace
