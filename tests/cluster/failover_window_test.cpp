// The pages on a cluster, as the clerk sees them: the bill query and its fee
// pass when the node under the session is killed or another client's pass
// overtakes it, and a staff add whose node dies after it was sent. Needs the
// cluster of scripts/test --cluster.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "bills/bill_query.h"
#include "cluster/cluster_nodes.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "db/db_accounts.h"
#include "lists/report_view.h"
#include "shell/main_window.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"

namespace {

// 2026-03-07 at UTC+8: 00:00:00, 09:00:00 and 23:59:59.
constexpr long kDayStart = 1772812800;
// kMorning is 9 hours after kDayStart, and kDayEnd is the day's last second (24 × 3600 − 1 =
// 86399).
constexpr long kMorning = kDayStart + 9 * 3600;
constexpr long kDayEnd = kDayStart + 86399;

// The exact texts the message boxes must show, compared whole.
const char kFeesLocked[] =
    "手续费未能写入：有账单正被其他操作占用，本次查询的手续费都没有写入，列表中是原来的手续费。"
    "请稍后重新查询，手续费会再次写入。";
const char kStaffUnknown[] = "与服务器的连接在操作时中断，无法确定操作是否已完成。请核对后再试。";

// Connects to one named node only, so a session can be placed on a node of the test's choosing.
DbConnectionOwner open_on_node(int node) {
    DeploySettings settings = load_deploy_settings();
    settings.db_host = cluster_node_text(node);
    DbConnectionOwner db = open_payments_db(settings);
    EXPECT_NE(db, nullptr) << "node " << node;
    return db;
}

// Counts the sent statements that contain the text anywhere; " SET sxf = " matches the fee update.
size_t sent_containing(const std::vector<std::string>& sent, std::string_view text) {
    return static_cast<size_t>(std::count_if(sent.begin(), sent.end(), [&](const std::string& s) {
        return s.find(text) != std::string::npos;
    }));
}

class ClusterWindowTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        // The signed-in session must be on node 1, the node these tests kill.
        ASSERT_EQ(session_node(session().payments_db.get()), 1) << "signed in on node 1";
        // The test's own checks read what another node committed only once
        // their node has applied it.
        run_sql(db(), "SET SESSION wsrep_sync_wait = 1");
        // With the rate of 0.006 set below, the fees are 12.50 × 0.006 = 0.075, listed as 0.08,
        // and 7.5 × 0.006 = 0.045, listed as 0.05.
        add_payment("P1", "12.50", kMorning);
        add_payment("P2", "7.5", kMorning + 60);
        main_window();
        session().fee_rate_zhifubao = 0.006f;
        control<QLineEdit>("开始时间框")->setText("2026-03-07 00:00:00");
        control<QLineEdit>("结束时间框")->setText("2026-03-07 23:59:59");
        control<QRadioButton>("单选框1")->setChecked(true);
    }
    void add_payment(const std::string& order, const std::string& money, long time) {
        run_sql(db(),
                "INSERT INTO qtx_shop_paylog (Shopid, Shoppayid, Payclass, Money, Time, "
                "status, Shopname, Workid, Name) VALUES ('" +
                    shop_->shopid + "', '" + order + "', '支付宝', " + money + ", " +
                    std::to_string(time) + ", '已支付', '测试门店', 'W1', '张三')");
    }
    void query() { QTest::mouseClick(control<QPushButton>("按钮19"), Qt::LeftButton); }
    std::vector<std::string> listed(int column) {
        // Reads one column of the report view's model; the tests expect order ids in column 2 and
        // fees in column 6.
        TextTableModel* rows = control<ReportView>("超级列表框1")->rows();
        std::vector<std::string> cells;
        for (int row = 0; row < rows->row_count(); ++row) {
            cells.push_back(rows->cell(row, column));
        }
        return cells;
    }
    std::vector<std::string> stored_fees() {
        std::vector<std::string> fees;
        for (const char* order : {"P1", "P2"}) {
            fees.push_back(query_text(db(), "SELECT sxf FROM qtx_shop_paylog WHERE Shopid = '" +
                                                shop_->shopid + "' AND Shoppayid = '" + order +
                                                "'"));
        }
        return fees;
    }
    void clear_fees() {
        // Zeroes the fees, so the next query's fee pass has fees to write again.
        run_sql(db(), "UPDATE qtx_shop_paylog SET sxf = 0 WHERE Shopid = '" + shop_->shopid + "'");
    }

    ClusterNodes nodes_;
};

using Cells = std::vector<std::string>;

TEST_F(ClusterWindowTest,
       a_bill_query_after_its_node_was_killed_lists_the_same_rows_from_the_next) {
    // The first query, run before the kill, writes the fees; clear_fees then zeroes them, so the
    // pass after the kill must write them again.
    query();
    ASSERT_EQ(listed(2), (Cells{"P1", "P2"}));
    clear_fees();
    nodes_.kill_node(1);
    // The log records only from here on, so the counts below cover only the query after the kill.
    StatementLog log;
    query();
    EXPECT_EQ(listed(2), (Cells{"P1", "P2"}));
    EXPECT_TRUE(prompts_.message_texts().isEmpty())
        << prompts_.message_texts().join("\n").toStdString();
    EXPECT_EQ(session_node(session().payments_db.get()), 2);
    // The fee pass wrote every fee, once.
    EXPECT_EQ(listed(6), (Cells{"0.08", "0.05"}));
    EXPECT_EQ(stored_fees(), (Cells{"0.08", "0.05"}));
    // Exactly one fee update and one COMMIT: the pass was not run on node 1 and then again on node
    // 2.
    EXPECT_EQ(sent_containing(log.sent, " SET sxf = "), 1u);
    EXPECT_EQ(sent_containing(log.sent, "COMMIT"), 1u);
}

// Another shop PC, signed in on node 2, runs its fee pass over the same
// payments while this window's pass on node 1 is about to commit.
TEST_F(ClusterWindowTest, two_clients_on_two_nodes_writing_the_same_fees_at_once) {
    struct Case {
        const char* name;
        // The other PC's rate at each of this window's COMMITs it overtakes.
        std::vector<float> other_rates;
        QStringList messages;
        Cells stored;
    };
    const Case cases[] = {
        {"a conflict that was run again is not shown", {0.006f}, {}, {"0.08", "0.05"}},
        {"a conflict that stays after the run again is reported",
         {0.0038f, 0.005f},
         {QString::fromUtf8(kFeesLocked)},
         {"0.06", "0.04"}},
    };
    Session other;
    other.payments_db = open_on_node(2);
    ASSERT_EQ(session_node(other.payments_db.get()), 2);
    other.shopid = shop_->shopid;
    // The other client's query matches the window's: the paid page, the same day in seconds, and
    // Alipay.
    BillQuery other_query;
    other_query.page = BillPage::paid;
    other_query.start_seconds = std::to_string(kDayStart);
    other_query.end_seconds = std::to_string(kDayEnd);
    other_query.channel = Channel::alipay;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_fees();
        prompts_.messages.clear();
        std::atomic<int> commits{0};
        std::atomic<bool> other_running{false};
        db_set_statement_observer([&](std::string_view statement) {
            // other_running lets the other client's own COMMITs, which pass the same observer,
            // through untouched.
            if (statement != "COMMIT" || other_running) {
                return;
            }
            // n counts this window's COMMITs from 0; while n < other_rates.size(), the other
            // client runs its whole fee pass first at other_rates[n].
            const size_t n = static_cast<size_t>(commits++);
            if (n < c.other_rates.size()) {
                other_running = true;
                other.fee_rate_zhifubao = c.other_rates[n];
                EXPECT_EQ(run_bill_query(other, other_query).fee_pass, FeePassOutcome::written);
                other_running = false;
            }
        });
        query();
        db_set_statement_observer({});
        EXPECT_EQ(prompts_.message_texts(), c.messages);
        // Two COMMITs in both cases. In the first, one conflict and one rerun. In the second, the
        // rerun's COMMIT is overtaken too, the locked message is shown, and the stored fees are
        // the other client's at 0.005: 0.0625 becomes 0.06 and 0.0375 becomes 0.04.
        EXPECT_EQ(commits, 2) << "a conflict is run again once";
        EXPECT_EQ(listed(2), (Cells{"P1", "P2"}));
        EXPECT_EQ(stored_fees(), c.stored);
    }
}

TEST_F(ClusterWindowTest, a_staff_add_whose_node_is_killed_after_sending_is_of_unknown_outcome) {
    main_window()->show_page(1);
    const std::string workid = unique_id("K");
    control<QLineEdit>("编辑框1")->setText(QString::fromStdString(workid));
    control<QLineEdit>("编辑框2")->setText("赵六");
    control<QLineEdit>("编辑框3")->setText("pw");
    // The insert waits on node 1 for the lock held here; node 1 then dies.
    DbConnectionOwner holder = open_on_node(1);
    // A READ lock held on node 1 blocks the staff insert, so the insert waits there until the node
    // is killed.
    run_sql(holder.get(), "LOCK TABLES qtx_shop_sub_member READ");
    StatementLog log;
    std::thread killer([&] {
        DbConnectionOwner watcher = open_on_node(1);
        // Waits until a node-1 session is waiting for the lock for this workid, so the kill comes
        // only after the insert was sent.
        const std::string id = session_waiting_for_lock(watcher.get(), workid);
        EXPECT_FALSE(id.empty());
        nodes_.kill_node(1);
    });
    QTest::mouseClick(control<QPushButton>("按钮4"), Qt::LeftButton);
    killer.join();
    EXPECT_EQ(prompts_.message_texts(), QStringList{QString::fromUtf8(kStaffUnknown)});
    EXPECT_EQ(sent_containing(log.sent, "insert into"), 1u) << "never sent again";
    // At most one row: whether the insert landed is unknown, but it was never made twice.
    EXPECT_LE(
        std::stoi(query_text(
            db(), "SELECT COUNT(*) FROM qtx_shop_sub_member WHERE workid = '" + workid + "'")),
        1);
    // The entered workid stays in the field, so the clerk can check and try again.
    EXPECT_EQ(control<QLineEdit>("编辑框1")->text().toStdString(), workid);
}

}  // namespace
