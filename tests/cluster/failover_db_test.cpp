// The database layer on a cluster: a node killed or cut off under a
// connection, a certification conflict at COMMIT, and a start with the first
// node of the list down. Needs the cluster of scripts/test --cluster.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "cluster/cluster_nodes.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "db/db_access.h"
#include "db/db_accounts.h"
#include "login/sign_in.h"
#include "support/test_database.h"
#include "support/test_shop.h"

namespace {

// Starts from the deployment's own settings and replaces only the host list, so every other
// connection setting stays as deployed.
DeploySettings settings_with_hosts(const std::string& hosts) {
    DeploySettings settings = load_deploy_settings();
    settings.db_host = hosts;
    return settings;
}

DbConnectionOwner open_on(const std::string& hosts) {
    DbConnectionOwner db = open_payments_db(settings_with_hosts(hosts));
    // EXPECT rather than ASSERT: a null connection still goes back to the caller, and the caller
    // decides whether to stop.
    EXPECT_NE(db, nullptr) << hosts;
    return db;
}

// Counts the statements sent that begin with a text, and runs an action of
// the test's own when one of them goes out.
class StatementWatch {
public:
    // The observer lambda captures this, so the watch must stay alive while statements can be
    // sent; the destructor clears the observer.
    explicit StatementWatch(std::string prefix, std::function<void(int)> on_sent = {})
        : prefix_(std::move(prefix)), on_sent_(std::move(on_sent)) {
        db_set_statement_observer([this](std::string_view statement) {
            // busy_ makes the callback's own statements, such as an UPDATE sent on another
            // connection, pass through uncounted and without running the callback again.
            if (!statement.starts_with(prefix_) || busy_) {
                return;
            }
            // n is the 1-based position of this matching statement: the callback gets 2 when the
            // second UPDATE goes out.
            const int n = ++count_;
            if (on_sent_) {
                // Its own statements are not counted.
                busy_ = true;
                on_sent_(n);
                busy_ = false;
            }
        });
    }
    ~StatementWatch() { db_set_statement_observer({}); }
    int count() const { return count_; }

private:
    std::string prefix_;
    std::function<void(int)> on_sent_;
    std::atomic<int> count_{0};
    std::atomic<bool> busy_{false};
};

// Rows of the test's own (qtx_shop_tools, under a shop id nobody else uses),
// written on node 3, which no test here takes away.
class ClusterDbTest : public testing::Test {
protected:
    void SetUp() override {
        // A unique shop id keeps these rows apart from every other test's rows.
        shopid_ = unique_id("CL");
        // The writer sits on node 3, which no test here kills or isolates, so SetUp, TearDown and
        // rows() keep working after node 1 goes.
        writer_ = open_on(cluster_node_text(3));
        ASSERT_NE(writer_, nullptr);
        // A node applies what another committed a moment later: the checks
        // read only once it has.
        run_sql(writer_.get(), "SET SESSION wsrep_sync_wait = 1");
        // Three rows with wxid 1, 2 and 3; the tests compare their results against these starting
        // values.
        for (const char* wxid : {"1", "2", "3"}) {
            run_sql(writer_.get(), "INSERT INTO qtx_shop_tools (shopid, wxid) VALUES ('" + shopid_ +
                                       "', '" + wxid + "')");
        }
    }
    void TearDown() override {
        // Deletes by shop id, so the rows go whatever wxid values the test left them with.
        run_sql(writer_.get(), "DELETE FROM qtx_shop_tools WHERE shopid = '" + shopid_ + "'");
    }
    Statement listing() const {
        Statement s;
        s << "SELECT wxid FROM qtx_shop_tools WHERE shopid = '" << quoted_text(shopid_)
          << "' ORDER BY wxid";
        return s;
    }
    // which picks the row by its current wxid: set_wxid("9") turns row "1" into "9".
    Statement set_wxid(const std::string& wxid, const char* which = "1") const {
        Statement s;
        s << "UPDATE qtx_shop_tools SET wxid = '" << quoted_text(wxid) << "' WHERE shopid = '"
          << quoted_text(shopid_) << "' AND wxid = '" << quoted_text(which) << "'";
        return s;
    }
    Statement set_all(const std::string& wxid) const {
        Statement s;
        s << "UPDATE qtx_shop_tools SET wxid = '" << quoted_text(wxid) << "' WHERE shopid = '"
          << quoted_text(shopid_) << "'";
        return s;
    }
    // Reads through the node-3 writer, which has sync wait on and sorts by wxid as text; after
    // set_wxid("9") this gives {"2", "3", "9"}.
    std::vector<std::string> rows() {
        std::vector<std::string> values;
        DbRead read = db_read(writer_.get(), listing());
        EXPECT_TRUE(read.done());
        for (int64_t i = 0; i < db_row_count(read.rows.get()); ++i) {
            std::string_view gbk;
            bool is_null = false;
            db_field_bytes(read.rows.get(), i, 0, gbk, is_null);
            values.emplace_back(gbk);
        }
        return values;
    }

    std::string shopid_;
    DbConnectionOwner writer_;
    // Destroyed with the fixture after TearDown, bringing back any node the test took.
    ClusterNodes nodes_;
};

using Rows = std::vector<std::string>;

TEST_F(ClusterDbTest, a_read_after_its_node_was_killed_is_run_again_on_the_next_node) {
    // The default connection must start on node 1, so that killing node 1 takes away its session.
    DbConnectionOwner db = connect_payments_db();
    ASSERT_EQ(session_node(db.get()), 1);
    ASSERT_EQ(db_row_count(db_read(db.get(), listing()).rows.get()), 3);
    nodes_.kill_node(1);
    // The same connection is used, so the read has to move to node 2 and still return all three
    // rows.
    const DbRead again = db_read(db.get(), listing());
    ASSERT_EQ(again.outcome, DbOutcome::done);
    EXPECT_EQ(db_row_count(again.rows.get()), 3);
    EXPECT_EQ(session_node(db.get()), 2);
    // And later statements stay there.
    EXPECT_EQ(db_write(db.get(), set_wxid("9")).outcome, DbOutcome::done);
    // The write went through node 2, and rows() reads it on node 3, which shows it reached the
    // cluster.
    EXPECT_EQ(rows(), (Rows{"2", "3", "9"}));
}

// Every kind of statement refused by a node that left the cluster (error
// 1047, before it ran) goes to the next node, once.
TEST_F(ClusterDbTest, a_node_cut_off_from_the_cluster_hands_every_kind_of_statement_to_the_next) {
    enum class Kind { read, write, idempotent_write, write_together };
    struct Case {
        const char* name;
        Kind kind;
    };
    const Case cases[] = {
        {"read", Kind::read},
        {"write", Kind::write},
        {"idempotent write", Kind::idempotent_write},
        {"writes together", Kind::write_together},
    };
    // Each case's connection is on node 1 before the node leaves.
    std::vector<DbConnectionOwner> connections;
    // One connection per case, all opened while node 1 is still in the cluster, so every case runs
    // into the cut-off node.
    for (size_t i = 0; i < std::size(cases); ++i) {
        connections.push_back(connect_payments_db());
        ASSERT_EQ(session_node(connections.back().get()), 1);
    }
    nodes_.cut_off_node(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        DbConnection* db = connections[i].get();
        const std::string value = "c" + std::to_string(i);
        // Every branch of the switch overwrites this starting value.
        DbOutcome outcome = DbOutcome::unreachable;
        switch (c.kind) {
            case Kind::read:
                outcome = db_read(db, listing()).outcome;
                break;
            case Kind::write:
                outcome = db_write(db, set_all(value)).outcome;
                break;
            case Kind::idempotent_write:
                outcome = db_write(db, set_all(value), DbStatementKind::idempotent_write).outcome;
                break;
            case Kind::write_together:
                outcome =
                    db_write_together(db, {set_all("x"), set_all(value)}, DbPass::once).outcome;
                break;
        }
        EXPECT_EQ(outcome, DbOutcome::done);
        EXPECT_EQ(session_node(db), 2);
        if (c.kind != Kind::read) {
            // Each case writes its own value (c1 for the write, c3 for writes together) over all
            // three rows, so a check sees only its own case.
            EXPECT_EQ(rows(), (Rows{value, value, value}));
        }
    }
}

TEST_F(ClusterDbTest, a_transaction_whose_node_leaves_the_cluster_half_way_is_not_written) {
    DbConnectionOwner db = connect_payments_db();
    ASSERT_EQ(session_node(db.get()), 1);
    // The second update goes out after node 1 has left.
    StatementWatch second_update("UPDATE", [&](int n) {
        if (n == 2) {
            nodes_.cut_off_node(1);
        }
    });
    const DbWriteTogether pass =
        db_write_together(db.get(), {set_wxid("7", "1"), set_wxid("8", "2")}, DbPass::idempotent);
    // The pass reports unreachable and the rows keep 1, 2 and 3, so the first update, already run
    // on node 1, was never committed.
    EXPECT_EQ(pass.outcome, DbOutcome::unreachable) << "none applied";
    // A count of 2 shows that the second update was not resent on node 2, even though the pass is
    // idempotent.
    EXPECT_EQ(second_update.count(), 2) << "never sent again on another node";
    EXPECT_EQ(rows(), (Rows{"1", "2", "3"}));
    // The next statement finds a node of the cluster.
    EXPECT_EQ(db_read(db.get(), listing()).outcome, DbOutcome::done);
    EXPECT_EQ(session_node(db.get()), 2);
}

// Another client on node 2 changes the same rows while a pass on node 1 is
// open: the pass's COMMIT fails certification (1213), which rolled it back.
TEST_F(ClusterDbTest, a_certification_conflict_at_commit_reruns_only_an_idempotent_pass_once) {
    struct Case {
        const char* name;
        DbPass pass;
        int conflicts;  // the COMMITs that another node's write overtakes
        DbOutcome outcome;
        int commits_sent;
        Rows stored;
    };
    const Case cases[] = {
        {"idempotent pass, one conflict: run again",
         DbPass::idempotent,
         1,
         DbOutcome::done,
         2,
         {"a", "a", "a"}},
        {"idempotent pass, conflict again: reported",
         DbPass::idempotent,
         2,
         DbOutcome::refused,
         2,
         {"b2", "b2", "b2"}},
        {"other writes: reported as not written",
         DbPass::once,
         1,
         DbOutcome::refused,
         1,
         {"b1", "b1", "b1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets every row to "0" on node 3, so each case starts from the same state.
        run_sql(writer_.get(),
                "UPDATE qtx_shop_tools SET wxid = '0' WHERE shopid = '" + shopid_ + "'");
        DbConnectionOwner db = connect_payments_db();
        ASSERT_EQ(session_node(db.get()), 1);
        DbConnectionOwner other = open_on(cluster_node_text(2));
        // At the nth COMMIT, for n up to c.conflicts, node 2 first writes "b<n>" to all rows. In
        // the second case: b1 overtakes the first COMMIT, the pass runs again, b2 overtakes the
        // second COMMIT, and the rows end as b2.
        StatementWatch commits("COMMIT", [&](int n) {
            if (n <= c.conflicts) {
                EXPECT_EQ(db_write(other.get(), set_all("b" + std::to_string(n))).outcome,
                          DbOutcome::done);
            }
        });
        const DbWriteTogether pass = db_write_together(db.get(), {set_all("a")}, c.pass);
        EXPECT_EQ(pass.outcome, c.outcome);
        if (c.outcome == DbOutcome::refused) {
            // A refused pass should say that the rows were locked; otherwise the server's error is
            // printed.
            EXPECT_TRUE(pass.rows_were_locked()) << pass.server_error;
        }
        EXPECT_EQ(commits.count(), c.commits_sent);
        EXPECT_EQ(rows(), c.stored);
    }
}

// A port that takes connections and never answers, as a host that hangs.
class SilentListener {
public:
    SilentListener() {
        // SOCK_CLOEXEC closes the socket in the child processes that std::system starts.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port 0 is left in the address, so the kernel picks a free port, and getsockname reads it
        // back.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The socket listens but never accepts or writes, so a client's connect completes and then
        // waits for a greeting that never comes.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::listen(fd_, 16) == 0) {
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
            // If bind or listen failed, port_ stays 0 and host() names port 0.
            port_ = ntohs(address.sin_port);
        }
    }
    ~SilentListener() { ::close(fd_); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(ClusterDbTest, signs_in_through_the_second_node_within_one_connect_time_out) {
    using std::chrono::seconds;
    SilentListener silent;
    struct Case {
        const char* name;
        bool kill_first;  // else the first entry is a host that never answers
        seconds at_most;
    };
    const Case cases[] = {
        {"first node killed: refused at once", true, seconds(2)},
        {"first host never answers", false, seconds(kDbConnectTimeoutSeconds + 2)},
    };
    DbConnectionOwner db = open_on(cluster_node_text(2));
    // The shop is made through node 2, which stays up in both cases, so its user exists where the
    // sign-in lands.
    TestShop shop(db.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is the first entry (node 1 or the silent port) followed by nodes 2 and 3.
        std::string hosts = c.kill_first ? cluster_node_text(1) : silent.host();
        hosts += ", " + cluster_node_text(2) + ", " + cluster_node_text(3);
        if (c.kill_first) {
            // Only the first case kills node 1; the second case's list does not name node 1 at
            // all.
            nodes_.kill_node(1);
        }
        Session session;
        const auto started = std::chrono::steady_clock::now();
        const SignInOutcome outcome =
            sign_in(session, settings_with_hosts(hosts), shop.user, shop.password);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(outcome, SignInOutcome::Success);
        EXPECT_EQ(session.shopid, shop.shopid);
        // Node 2 follows the failed first entry in the list, so the sign-in should land there.
        EXPECT_EQ(session_node(session.payments_db.get()), 2);
        EXPECT_LT(took, c.at_most);
    }
}

TEST_F(ClusterDbTest, a_list_where_no_node_answers_fails_within_the_attempt_bound) {
    SilentListener first;
    SilentListener second;
    SilentListener third;
    const auto started = std::chrono::steady_clock::now();
    // All three hosts accept and never answer; the total time must stay within
    // kDbConnectAttemptSeconds plus or minus 1 s, one bound for the whole list rather than a
    // time-out for each host.
    DbConnectionOwner db(open_payments_db(
        settings_with_hosts(first.host() + ", " + second.host() + ", " + third.host())));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(db, nullptr);
    EXPECT_LE(took, std::chrono::seconds(kDbConnectAttemptSeconds + 1));
    EXPECT_GE(took, std::chrono::seconds(kDbConnectAttemptSeconds - 1));
}

}  // namespace
