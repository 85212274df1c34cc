/*
 * Drives OrderLookupWindow against the mall database and against decoding services under the
 * test's control, checking the listed rows, the prompts and the statements sent. The fixture links
 * the signed-in shop to one fresh mall account, adds orders with optional goods rows through
 * add_order, and in TearDown drops the refusing trigger, deletes the orders of both accounts and
 * restores the deploy settings. Decoding failures are staged by pointing decode_host at a
 * WebFolder page, a refusing port, SilentService or HeldDecodingService through
 * use_deploy_settings before the window is built. Closing is driven through the 关闭订单 action with
 * answers queued in prompts_ and checked against the stored status.
 */
#include "orders/order_lookup_window.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "../update/test_web.h"
#include "chrome/qt_text.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "lists/report_view.h"
#include "mall/order_columns.h"
#include "mall/order_lookup.h"
#include "order_words.h"
#include "press_cancel.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"

namespace {

// A mall account id no other test process uses at the same time.
std::string unique_account() {
    // The atomic counter keeps ids apart within one process; example: pid 4321 and the first call
    // give 1000000000 + 432100 + 1 = 1000432101.
    static std::atomic<int> counter{0};
    return std::to_string(1000000000 + (::getpid() % 10000000) * 100 + ++counter);
}

// PHP's serialize() of that many used-portion records.
std::string used_records(int used) {
    // used_records(0) gives "a:0:{}"; used_records(2) gives "a:2:{" followed by entries i:0 and
    // i:1, each an array of one verifytime string, then "}".
    std::string text = "a:" + std::to_string(used) + ":{";
    for (int i = 0; i < used; ++i) {
        text += "i:" + std::to_string(i) + ";a:1:{s:10:\"verifytime\";s:10:\"1700000000\";}";
    }
    return text + "}";
}

// A decoding service that takes each connection and closes it without a
// word, counting them.
class SilentService {
public:
    // port_ is given its value only by this call; host() reports it.
    SilentService() {
        listener_ = bound_loopback_socket(port_);
        ::listen(listener_, 64);
        acceptor_ = std::thread([this] {
            for (;;) {
                // accept fails once the destructor shuts the listener down, which ends this
                // thread.
                const int connection = ::accept(listener_, nullptr, nullptr);
                if (connection < 0) {
                    return;  // shut down
                }
                // Counted before the close, so accepted() includes every connection taken, each
                // closed without a reply.
                ++accepted_;
                ::close(connection);
            }
        });
    }
    // shutdown wakes the blocked accept so join can return; the listener is closed only after the
    // thread has stopped using it.
    ~SilentService() {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        ::close(listener_);
    }
    SilentService(const SilentService&) = delete;
    SilentService& operator=(const SilentService&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    int accepted() const { return accepted_; }

private:
    int listener_;
    int port_;
    // Atomic because the acceptor thread writes it while the test thread reads it.
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
};

// A decoding service of the test's own. Each request for the used portions
// of a PHP-serialised array ("data=a:<n>:{...") is answered with n entries,
// but only once open_at_once requests are open together (so that one more
// than the lookup allows would show), and the request for held_used portions
// only once release() is called. Either wait ends after twenty seconds, so that a
// fault fails the test instead of hanging it.
class HeldDecodingService {
public:
    HeldDecodingService(int open_at_once, int held_used)
        : open_at_once_(open_at_once), held_used_(held_used) {
        listener_ = bound_loopback_socket(port_);
        ::listen(listener_, 64);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int connection = ::accept(listener_, nullptr, nullptr);
                if (connection < 0) {
                    return;  // shut down
                }
                {
                    std::lock_guard lock(mutex_);
                    // open_ counts accepted connections not yet answered; most_open_ keeps the
                    // peak, which the test compares against the lookup's limit.
                    most_open_ = std::max(most_open_, ++open_);
                }
                // Wakes the answering threads waiting for the peak to reach open_at_once_.
                changed_.notify_all();
                // One thread per connection, so a held answer does not hold up the others.
                answering_.emplace_back([this, connection] { answer(connection); });
            }
        });
    }
    ~HeldDecodingService() {
        // Releases first so a held answer wakes and ends, letting the joins below return.
        release();
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        for (std::thread& t : answering_) {
            t.join();
        }
        ::close(listener_);
    }
    HeldDecodingService(const HeldDecodingService&) = delete;
    HeldDecodingService& operator=(const HeldDecodingService&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    int most_open() const {
        std::lock_guard lock(mutex_);
        return most_open_;
    }
    int answered() const {
        std::lock_guard lock(mutex_);
        return answered_;
    }

private:
    void answer(int connection) {
        std::string request;
        char buffer[4096];
        size_t body_at = std::string::npos;
        size_t body_length = 0;
        // Reads until the header end and Content-Length body bytes after it are in, or the peer
        // stops sending. Example: with "\r\n\r\n" ending at byte 120, body_at is 124, and
        // Content-Length 30 ends the loop once 154 bytes are read.
        while (body_at == std::string::npos || request.size() < body_at + body_length) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            request.append(buffer, static_cast<size_t>(n));
            if (body_at == std::string::npos && request.find("\r\n\r\n") != std::string::npos) {
                body_at = request.find("\r\n\r\n") + 4;
                const size_t length_at = request.find("Content-Length: ");
                // A Content-Length found after body_at, or not at all (npos), is not a header, so
                // the body counts as empty; 16 is the length of "Content-Length: ".
                body_length = length_at < body_at ? std::stoul(request.substr(length_at + 16)) : 0;
            }
        }
        const size_t count_at = request.find("data=a:", body_at == std::string::npos ? 0 : body_at);
        // 7 skips "data=a:", so atoi reads the count: "data=a:3:{" gives 3; no such text gives 0.
        const int used =
            count_at == std::string::npos ? 0 : std::atoi(request.c_str() + count_at + 7);
        {
            std::unique_lock lock(mutex_);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // The request for held_used portions waits for release(); any other waits until
            // most_open_ reaches open_at_once_. After 20 s it goes on either way, since the
            // predicate's result is not checked.
            changed_.wait_until(lock, deadline, [&] {
                return used == held_used_ ? released_ : most_open_ >= open_at_once_;
            });
            // Answered from here on: the lookup may open the next one.
            --open_;
            ++answered_;
        }
        // One zero per used portion: 3 gives [0,0,0], 0 gives [].
        std::string reply = "[";
        for (int i = 0; i < used; ++i) {
            reply += i ? ",0" : "0";
        }
        reply += "]";
        const std::string response =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
            std::to_string(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply;
        ::send(connection, response.data(), response.size(), MSG_NOSIGNAL);
        ::close(connection);
    }

    const int open_at_once_;
    const int held_used_;
    int listener_;
    int port_;
    // Mutable so the const getters can lock it.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int open_ = 0;
    int most_open_ = 0;
    int answered_ = 0;
    bool released_ = false;
    std::vector<std::thread> answering_;
    std::thread acceptor_;
};

class OrderLookupWindowTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        mall_ = connect_mall_db();
        ASSERT_NE(mall_, nullptr);
        wxid_ = unique_account();
        // other_wxid_ is never linked to the shop; its orders exist only to show they are not
        // listed or closed.
        other_wxid_ = unique_account();
        run_sql(db(), "INSERT INTO qtx_shop_tools (shopid, wxid) VALUES ('" + shop_->shopid +
                          "', '" + wxid_ + "')");
        // Order numbers start with "T" plus the account, so a fuzzy search on prefix_ finds only
        // this test's orders.
        prefix_ = "T" + wxid_;
    }
    void TearDown() override {
        // Dropped here as well in case a test ended before dropping its own trigger.
        db_execute(mall_.get(), "DROP TRIGGER IF EXISTS " + refusing_trigger());
        for (const std::string& account : {wxid_, other_wxid_}) {
            db_execute(mall_.get(),
                       "DELETE g FROM ims_ewei_shop_order_goods g JOIN ims_ewei_shop_order o ON "
                       "g.orderid = o.id WHERE o.uniacid = " +
                           account);
            db_execute(mall_.get(), "DELETE FROM ims_ewei_shop_order WHERE uniacid = " + account);
        }
        // Tests point decode_host or the mall password elsewhere; reloading keeps that from
        // leaking into the next test.
        use_deploy_settings(load_deploy_settings());
        SignedInTest::TearDown();
    }

    // An order of the account; total empty: no goods row. Returns its id.
    std::string add_order(const std::string& account, const std::string& ordersn, int status,
                          const std::string& verifyinfo, const std::string& total,
                          const std::string& price = "12.50") {
        // verifyinfo holds the double quotes of used_records, hence db_quote; verifycode is "V"
        // plus the order number, as the expected rows show.
        run_sql(mall_.get(),
                "INSERT INTO ims_ewei_shop_order (uniacid, ordersn, price, status, verifycode, "
                "verifyinfo) VALUES (" +
                    account + ", '" + ordersn + "', " + price + ", " + std::to_string(status) +
                    ", 'V" + ordersn + "', '" + db_quote(mall_.get(), verifyinfo) + "')");
        // LAST_INSERT_ID is per connection, so this is the id of the insert just made on mall_.
        const std::string id = query_text(mall_.get(), "SELECT LAST_INSERT_ID()");
        // An empty total leaves the order without a goods row, which the list shows as an empty
        // total.
        if (!total.empty()) {
            run_sql(mall_.get(),
                    "INSERT INTO ims_ewei_shop_order_goods (orderid, goodsid, price, total) "
                    "VALUES (" +
                        id + ", 1, " + price + ", " + total + ")");
        }
        return id;
    }

    void type(OrderLookupWindow& window, const std::string& text) {
        window.findChild<QLineEdit*>("编辑框1")->setText(QString::fromStdString(text));
    }
    ReportView* list(OrderLookupWindow& window) {
        return window.findChild<ReportView*>("超级列表框1");
    }
    std::vector<std::vector<std::string>> rows(OrderLookupWindow& window) {
        std::vector<std::vector<std::string>> out;
        const TextTableModel* model = list(window)->rows();
        for (int r = 0; r < model->row_count(); ++r) {
            out.push_back(model->row_cells(r));
        }
        return out;
    }
    // A trigger that makes the server refuse a change, named for this test.
    std::string refusing_trigger() const { return "refuse_close_" + wxid_; }
    // The exact statement the window is expected to send, checked against StatementLog: the typed
    // text inside like '%...%' and restricted to wxid_.
    std::string search_statement(const std::string& typed) const {
        return "SELECT * FROM ims_ewei_shop_order WHERE ordersn like '%" + typed +
               "%' AND uniacid = " + wxid_;
    }

    DbConnectionOwner mall_;
    std::string wxid_;
    std::string other_wxid_;
    std::string prefix_;
};

TEST_F(OrderLookupWindowTest, shows_its_form) {
    OrderLookupWindow window;
    EXPECT_EQ(window.size(), QSize(803, 431));
    EXPECT_EQ(window.windowTitle(), "");
    EXPECT_EQ(window.findChild<QLabel*>("透明标签1")->text(), "* 请输入订单号，支持模糊搜索");
    EXPECT_EQ(window.findChild<QLabel*>("透明标签1")->geometry(), QRect(40, 13, 184, 16));
    EXPECT_EQ(window.findChild<QLineEdit*>("编辑框1")->geometry(), QRect(40, 32, 344, 32));
    EXPECT_EQ(window.findChild<QPushButton*>("按钮1")->text(), "查询");
    EXPECT_EQ(window.findChild<QPushButton*>("按钮1")->geometry(), QRect(400, 32, 80, 32));
    ReportView* view = list(window);
    EXPECT_EQ(view->geometry(), QRect(40, 96, 720, 272));
    const TextTableModel* model = view->rows();
    ASSERT_EQ(model->column_count(), 7);
    const char* titles[] = {"编号", "订单号", "订单金额", "核销码", "总份数", "剩余份数", "状态"};
    const int widths[] = {50, 180, 100, 100, 80, 80, 120};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titles[c]);
        EXPECT_EQ(view->columnWidth(c), widths[c]);
    }
    EXPECT_EQ(model->row_count(), 0);
    auto* menu = window.findChild<QMenu*>("右击菜单");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "关闭订单");
    // Emitting the signal directly shows whether the list's context menu request opens 右击菜单.
    emit view->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(OrderLookupWindowTest, reads_the_shops_mall_account_once_up) {
    OrderLookupWindow window;
    // The account is read as soon as the window opens, before any search.
    QTRY_COMPARE(session().wxid, wxid_);
}

TEST_F(OrderLookupWindowTest, empty_input_asks_for_a_number_and_keeps_the_list) {
    add_order(wxid_, prefix_ + "A", 1, used_records(0), "2");
    OrderLookupWindow window;
    type(window, prefix_);
    window.run_query();
    ASSERT_EQ(rows(window).size(), 1u);
    // Created after the first query, so it holds only what the empty search sends, which must be
    // nothing.
    StatementLog log;
    type(window, "");
    window.run_query();
    EXPECT_EQ(prompts_.message_texts(), QStringList{"请输入订单号"});
    EXPECT_EQ(rows(window).size(), 1u);
    EXPECT_TRUE(log.sent.empty());
}

// Worked through: A total 3 and one used gives remaining 2 with status 2 showing an empty state; B
// has no goods row, so total "" and remaining "0"; C total 2 and two used gives 0; D status -1
// with empty verifyinfo keeps all 4; E belongs to other_wxid_ and is not listed. The first column
// numbers rows from 1.
TEST_F(OrderLookupWindowTest, lists_the_orders_with_their_remaining_portions) {
    add_order(wxid_, prefix_ + "123A", 2, used_records(1), "3", "99.00");
    add_order(wxid_, prefix_ + "123B", 1, used_records(0), "");
    add_order(wxid_, prefix_ + "123C", 3, used_records(2), "2");
    add_order(wxid_, prefix_ + "123D", -1, "", "4");
    add_order(other_wxid_, prefix_ + "123E", 1, used_records(0), "1");
    OrderLookupWindow window;
    StatementLog log;
    type(window, prefix_ + "123");
    window.run_query();
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.message_texts().join("|").toStdString();
    const std::vector<std::vector<std::string>> expected = {
        {"1", prefix_ + "123A", "99.00", "V" + prefix_ + "123A", "3", "2", ""},
        {"2", prefix_ + "123B", "12.50", "V" + prefix_ + "123B", "", "0", "未完全使用"},
        {"3", prefix_ + "123C", "12.50", "V" + prefix_ + "123C", "2", "0", "已完成订单"},
        {"4", prefix_ + "123D", "12.50", "V" + prefix_ + "123D", "4", "4", "订单已关闭"},
    };
    EXPECT_EQ(rows(window), expected);
    EXPECT_NE(std::find(log.sent.begin(), log.sent.end(), search_statement(prefix_ + "123")),
              log.sent.end());
}

TEST_F(OrderLookupWindowTest, the_statement_for_123) {
    OrderLookupWindow window;
    StatementLog log;
    type(window, "123");
    window.run_query();
    EXPECT_NE(std::find(log.sent.begin(), log.sent.end(), search_statement("123")), log.sent.end());
}

TEST_F(OrderLookupWindowTest, enter_and_the_button_run_the_same_query) {
    add_order(wxid_, prefix_ + "A", 1, used_records(1), "3");
    OrderLookupWindow window;
    type(window, prefix_);
    StatementLog log;
    // Enter in 编辑框1 and a click on 按钮1 each send the search statement once, hence the count of 2
    // below.
    QTest::keyClick(window.findChild<QLineEdit*>("编辑框1"), Qt::Key_Return);
    const auto by_enter = rows(window);
    QTest::mouseClick(window.findChild<QPushButton*>("按钮1"), Qt::LeftButton);
    EXPECT_EQ(rows(window), by_enter);
    ASSERT_EQ(by_enter.size(), 1u);
    EXPECT_EQ(std::count(log.sent.begin(), log.sent.end(), search_statement(prefix_)), 2);
    EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(OrderLookupWindowTest, nothing_found) {
    OrderLookupWindow window;
    type(window, prefix_ + "none");
    window.run_query();
    EXPECT_EQ(prompts_.message_texts(), QStringList{"无此数据！"});
}

TEST_F(OrderLookupWindowTest, a_typed_quote_cannot_end_the_literal) {
    add_order(wxid_, prefix_ + "A", 1, used_records(0), "1");
    OrderLookupWindow window;
    // The typed text is matched as a plain order number, so even the fixture's own order is not
    // listed and 无此数据！ is said.
    type(window, "x' OR '1'='1");
    window.run_query();
    EXPECT_EQ(prompts_.message_texts(), QStringList{"无此数据！"});
    EXPECT_TRUE(rows(window).empty());
}

TEST_F(OrderLookupWindowTest, an_unreadable_reply_leaves_the_cell_empty_and_says_so) {
    add_order(wxid_, prefix_ + "A", 1, used_records(1), "3");
    add_order(wxid_, prefix_ + "B", 1, used_records(1), "3");
    WebFolder web;
    // An HTML page in place of the decoded JSON makes every reply unreadable.
    web.write("unserialize.php", "<html>oops</html>");
    DeploySettings settings = load_deploy_settings();
    settings.decode_host = web.host();
    use_deploy_settings(settings);
    OrderLookupWindow window;
    type(window, prefix_);
    window.run_query();
    const auto listed = rows(window);
    ASSERT_EQ(listed.size(), 2u);
    for (const auto& row : listed) {
        // The total comes from the goods row and survives; only the remaining portions, which need
        // the decoded reply, are left empty.
        EXPECT_EQ(row[OrderColumn::total], "3");
        EXPECT_EQ(row[OrderColumn::remaining], "");
    }
    // A single message counts both unreadable orders instead of one prompt per row.
    EXPECT_EQ(prompts_.message_texts(), QStringList{unreadable_usage(2)});
}

TEST_F(OrderLookupWindowTest, an_unreachable_service_leaves_the_cell_empty_and_says_so) {
    add_order(wxid_, prefix_ + "A", 1, used_records(1), "3");
    RefusingPort refusing;
    DeploySettings settings = load_deploy_settings();
    settings.decode_host = "127.0.0.1:" + std::to_string(refusing.port());
    use_deploy_settings(settings);
    OrderLookupWindow window;
    type(window, prefix_);
    window.run_query();
    ASSERT_EQ(rows(window).size(), 1u);
    EXPECT_EQ(rows(window)[0][OrderColumn::remaining], "");
    EXPECT_EQ(prompts_.message_texts(), QStringList{unreadable_usage(1)});
}

TEST_F(OrderLookupWindowTest, a_decoding_reply_longer_than_a_mebibyte_is_not_read) {
    add_order(wxid_, prefix_ + "A", 1, used_records(1), "3");
    const struct {
        size_t reply_bytes;
        const char* remaining;
        QStringList said;
    } cases[] = {
        {kMaxDecodingReplyBytes, "2", {}},
        {kMaxDecodingReplyBytes + 1, "", {unreadable_usage(1)}},
    };
    for (const auto& c : cases) {
        // One used portion, padded with the spaces JSON allows.
        WebFolder web;
        // "[0]" is 3 bytes, so the spaces bring the reply to exactly reply_bytes.
        web.write("unserialize.php", "[0]" + std::string(c.reply_bytes - 3, ' '));
        DeploySettings settings = load_deploy_settings();
        settings.decode_host = web.host();
        use_deploy_settings(settings);
        // Each case builds its own window and checks only its own messages.
        prompts_.messages.clear();
        OrderLookupWindow window;
        type(window, prefix_);
        window.run_query();
        ASSERT_EQ(rows(window).size(), 1u);
        EXPECT_EQ(rows(window)[0][OrderColumn::remaining], c.remaining) << c.reply_bytes;
        EXPECT_EQ(prompts_.message_texts(), c.said) << c.reply_bytes;
    }
}

TEST_F(OrderLookupWindowTest, cancel_keeps_the_orders_read_and_says_how_many_were_not) {
    // A has nothing to decode; B and C wait for a decoding service that
    // answers after 12 s.
    add_order(wxid_, prefix_ + "A", 1, "", "2");
    add_order(wxid_, prefix_ + "B", 1, used_records(1), "3");
    add_order(wxid_, prefix_ + "C", 1, used_records(1), "3");
    DeploySettings settings = load_deploy_settings();
    // The delay path makes each decoding request take 12 s, far longer than the 5 s allowed after
    // the press.
    settings.decode_host = test_web_host() + "/test/delay/12000";
    use_deploy_settings(settings);
    OrderLookupWindow window;
    window.prepare();
    type(window, prefix_);
    std::chrono::steady_clock::time_point pressed_at;
    // "1 / 3" appears once A, which needs no decoding, is read while B and C still wait.
    press_cancel_when(&window, QStringLiteral("1 / 3"), pressed_at);
    window.run_query();
    const auto ended_at = std::chrono::steady_clock::now();
    ASSERT_NE(pressed_at, std::chrono::steady_clock::time_point{}) << "取消 was never pressed";
    EXPECT_LT(ended_at - pressed_at, std::chrono::seconds(5));
    const std::vector<std::vector<std::string>> expected = {
        {"1", prefix_ + "A", "12.50", "V" + prefix_ + "A", "2", "2", "未完全使用"},
        {"2", prefix_ + "B", "12.50", "V" + prefix_ + "B", "3", "", "未完全使用"},
        {"3", prefix_ + "C", "12.50", "V" + prefix_ + "C", "3", "", "未完全使用"},
    };
    EXPECT_EQ(rows(window), expected);
    // The message counts the two orders whose usage was not read because of the cancel.
    EXPECT_EQ(prompts_.message_texts(), QStringList{cancelled_usage(2)});

    // The connection serves the next lookup.
    use_deploy_settings(load_deploy_settings());
    prompts_.messages.clear();
    window.run_query();
    EXPECT_EQ(rows(window).size(), 3u);
    EXPECT_EQ(rows(window)[1][OrderColumn::remaining], "2");
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.message_texts().join("|").toStdString();
}

// The first order's usage comes last; the rows stay in the statement's order
// all the same, the wait says how many of the orders are read, and no more
// requests are open at once than the lookup allows.
TEST_F(OrderLookupWindowTest, rows_keep_their_order_when_the_first_reply_comes_last) {
    const int orders = 12;
    std::vector<std::vector<std::string>> expected;
    for (int i = 0; i < orders; ++i) {
        const std::string ordersn = prefix_ + "R" + std::to_string(100 + i);
        add_order(wxid_, ordersn, 1, used_records(i + 1), "20");
        // Order i has i + 1 used portions out of 20: the first shows 19, the twelfth 8.
        expected.push_back({std::to_string(i + 1), ordersn, "12.50", "V" + ordersn, "20",
                            std::to_string(20 - (i + 1)), "未完全使用"});
    }
    // Eight requests at once at most; the first order's (one used portion)
    // held back.
    HeldDecodingService service(8, 1);
    DeploySettings settings = load_deploy_settings();
    settings.decode_host = service.host();
    use_deploy_settings(settings);
    OrderLookupWindow window;
    type(window, prefix_);
    // The first order's reply goes once the wait says all the others are read.
    int answered_at_release = -1;
    QTimer watcher;
    // Polls every 20 ms for the busy label 11 / 12, notes how many replies went out by then and
    // lets the first order's reply go.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("BusyWorkDialog"));
        if (dialog && dialog->labelText() == QStringLiteral("正在查询订单...\n11 / 12")) {
            answered_at_release = service.answered();
            service.release();
            watcher.stop();
        }
    });
    watcher.start(20);
    window.run_query();
    watcher.stop();
    // 11 answered at release means every other order was read while the first was still held.
    EXPECT_EQ(answered_at_release, 11) << "the wait never said 11 / 12 while the first waited";
    EXPECT_EQ(rows(window), expected);
    // Exactly 8: the answers needed eight open at once, and any more would show a ninth request
    // let through.
    EXPECT_EQ(service.most_open(), 8);
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.message_texts().join("|").toStdString();
}

TEST_F(OrderLookupWindowTest, a_service_that_answers_nothing_is_given_up_after_a_few_requests) {
    const int orders = 30;
    for (int i = 0; i < orders; ++i) {
        add_order(wxid_, prefix_ + "N" + std::to_string(100 + i), 1, used_records(1), "3");
    }
    // Every connection is closed without a reply, so every decoding attempt fails.
    SilentService service;
    DeploySettings settings = load_deploy_settings();
    settings.decode_host = service.host();
    use_deploy_settings(settings);
    OrderLookupWindow window;
    type(window, prefix_);
    window.run_query();
    const auto listed = rows(window);
    ASSERT_EQ(listed.size(), static_cast<size_t>(orders));
    for (const auto& row : listed) {
        EXPECT_EQ(row[OrderColumn::total], "3");
        EXPECT_EQ(row[OrderColumn::remaining], "");
    }
    // All 30 orders are still listed with their totals, and one message counts them all as
    // unreadable.
    EXPECT_EQ(prompts_.message_texts(), QStringList{unreadable_usage(orders)});
    // The requests already under way end; no further ones are sent.
    EXPECT_LE(service.accepted(), 2 * kConcurrentDecodings);
}

TEST_F(OrderLookupWindowTest, a_mall_database_refusing_the_password_is_not_read_as_no_orders) {
    DeploySettings settings = load_deploy_settings();
    settings.mall_db_password = "wrong";
    use_deploy_settings(settings);
    OrderLookupWindow window;
    type(window, prefix_);
    window.run_query();
    // Each run reads the account again and fails again, so the same message is said twice and
    // never 无此数据！.
    window.run_query();
    const QString said = kMallAccountUnknown;
    EXPECT_EQ(prompts_.message_texts(), (QStringList{said, said}));
}

TEST_F(OrderLookupWindowTest, closing_without_a_selection_sends_nothing) {
    add_order(wxid_, prefix_ + "A", 1, used_records(0), "1");
    OrderLookupWindow window;
    type(window, prefix_);
    window.run_query();
    // With no row selected the close asks for a selection and sends no statement.
    list(window)->clearSelection();
    StatementLog log;
    window.findChild<QAction*>("关闭订单")->trigger();
    EXPECT_EQ(prompts_.message_texts(), QStringList{"请选择订单再操作！"});
    EXPECT_TRUE(log.sent.empty());
}

TEST_F(OrderLookupWindowTest, closes_the_selected_order_of_a_sorted_list_and_no_other) {
    // Numbered A, B, C but priced 30, 10, 20: sorted by amount the middle
    // row is C, the statement's middle row B. Another shop has a C too.
    const std::string a = add_order(wxid_, prefix_ + "A", 1, used_records(0), "2", "30.00");
    const std::string b = add_order(wxid_, prefix_ + "B", 1, used_records(0), "2", "10.00");
    const std::string c = add_order(wxid_, prefix_ + "C", 1, used_records(0), "2", "20.00");
    const std::string other = add_order(other_wxid_, prefix_ + "C", 1, used_records(0), "2");
    OrderLookupWindow window;
    type(window, prefix_);
    window.run_query();
    ASSERT_EQ(rows(window).size(), 3u);
    // Clicks 5 px into the header section of the price column; the sort puts B (10.00) first, C
    // (20.00) in the middle and A (30.00) last.
    QTest::mouseClick(
        list(window)->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(list(window)->horizontalHeader()->sectionViewportPosition(OrderColumn::price) + 5,
               5));
    ASSERT_EQ(rows(window)[1][OrderColumn::ordersn], prefix_ + "C") << "sorted by amount";
    list(window)->selectRow(1);
    prompts_.answers = {true};
    window.findChild<QAction*>("关闭订单")->trigger();
    ASSERT_EQ(prompts_.questions.size(), 1u);
    EXPECT_EQ(prompts_.questions[0].text.toStdString(),
              "确定关闭订单 " + prefix_ + "C（金额 20.00）吗？关闭后顾客不能再使用此订单。");
    EXPECT_EQ(prompts_.message_texts(), QStringList{"设置成功"});
    const std::map<std::string, std::string> expected = {
        {a, "1"}, {b, "1"}, {c, "-1"}, {other, "1"}};
    for (const auto& [id, status] : expected) {
        EXPECT_EQ(
            query_text(mall_.get(), "SELECT status FROM ims_ewei_shop_order WHERE id = " + id),
            status)
            << id;
    }
}

TEST_F(OrderLookupWindowTest, a_close_is_asked_first_and_refused_for_completed_or_closed_orders) {
    struct Case {
        int status;
        bool answer;  // to the question, when one is asked
        bool asked;
        const char* said;  // %1: the order number
        const char* stored;
    };
    // Status 1 declined: asked, nothing said, still 1. Status 3 or -1: refused before any question
    // with its own message, stored value unchanged.
    const Case cases[] = {
        {1, false, true, "", "1"},
        {3, true, false, "订单 %1 已完成，不能关闭。", "3"},
        {-1, true, false, "订单 %1 已经关闭。", "-1"},
    };
    for (const Case& c : cases) {
        // The suffix S followed by status + 1 gives S2, S4 and S0, one order number per case.
        const std::string ordersn = prefix_ + "S" + std::to_string(c.status + 1);
        SCOPED_TRACE(ordersn);
        const std::string id = add_order(wxid_, ordersn, c.status, used_records(0), "2");
        prompts_.messages.clear();
        prompts_.questions.clear();
        prompts_.answers = {c.answer};
        OrderLookupWindow window;
        type(window, ordersn);
        window.run_query();
        ASSERT_EQ(rows(window).size(), 1u);
        list(window)->selectRow(0);
        StatementLog log;
        // The log is opened just before the close, so it records only what the close sends, which
        // must be nothing in every case.
        window.findChild<QAction*>("关闭订单")->trigger();
        EXPECT_EQ(prompts_.questions.size(), c.asked ? 1u : 0u);
        const QString said = QString::fromUtf8(c.said).arg(QString::fromStdString(ordersn));
        EXPECT_EQ(prompts_.message_texts(), said.isEmpty() ? QStringList{} : QStringList{said});
        EXPECT_TRUE(log.sent.empty()) << "nothing sent";
        EXPECT_EQ(
            query_text(mall_.get(), "SELECT status FROM ims_ewei_shop_order WHERE id = " + id),
            c.stored);
        // For statuses 3 and -1 the queued answer is never used; clearing it keeps it out of the
        // next case.
        prompts_.answers.clear();
    }
}

TEST_F(OrderLookupWindowTest, a_close_says_what_became_of_it) {
    const struct {
        bool refused;
        const char* said;
        const char* state;
        const char* stored;
    } cases[] = {
        {true, "设置失败", "未完全使用", "1"},
        {false, "设置成功", "订单已关闭", "-1"},
    };
    for (const auto& c : cases) {
        const std::string ordersn = prefix_ + (c.refused ? "REFUSED" : "DONE");
        const std::string id = add_order(wxid_, ordersn, 1, used_records(0), "2");
        // The trigger fails any update of this one order with SQLSTATE 45000, so the close
        // statement is refused by the server.
        if (c.refused) {
            // The server refuses to change this one order.
            run_sql(mall_.get(), "CREATE TRIGGER " + refusing_trigger() +
                                     " BEFORE UPDATE ON ims_ewei_shop_order FOR EACH ROW IF "
                                     "NEW.ordersn = '" +
                                     ordersn +
                                     "' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                     "'refused'; END IF");
        }
        prompts_.messages.clear();
        OrderLookupWindow window;
        type(window, ordersn);
        window.run_query();
        ASSERT_EQ(rows(window).size(), 1u);
        list(window)->selectRow(0);
        prompts_.answers = {true};
        window.findChild<QAction*>("关闭订单")->trigger();
        if (c.refused) {
            // Dropped as soon as the close has run, so the status query and the next case are not
            // refused.
            run_sql(mall_.get(), "DROP TRIGGER " + refusing_trigger());
        }
        EXPECT_EQ(prompts_.message_texts(), QStringList{c.said}) << ordersn;
        ASSERT_EQ(rows(window).size(), 1u);
        // A refused close keeps the row's state; a successful one shows the order as closed
        // without a new search.
        EXPECT_EQ(rows(window)[0][OrderColumn::state], c.state) << ordersn;
        EXPECT_EQ(
            query_text(mall_.get(), "SELECT status FROM ims_ewei_shop_order WHERE id = " + id),
            c.stored);
    }
}

TEST_F(OrderLookupWindowTest, a_close_without_a_mall_account_sends_nothing) {
    add_order(wxid_, prefix_ + "A", 1, used_records(0), "2");
    OrderLookupWindow window;
    type(window, prefix_);
    window.run_query();
    list(window)->selectRow(0);
    // The shop lost its mall account meanwhile: nothing is sent.
    session().wxid.clear();
    StatementLog log;
    prompts_.answers = {true};
    window.findChild<QAction*>("关闭订单")->trigger();
    EXPECT_EQ(prompts_.message_texts(), QStringList{"设置失败"});
    EXPECT_TRUE(log.sent.empty());
    EXPECT_EQ(rows(window)[0][OrderColumn::state], "未完全使用");
}

}  // namespace
