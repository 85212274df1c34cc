/*
 * Tests the access layer, db_read, db_write and db_write_together, through the DbOutcome each one
 * gives under refusals, lost connections, lock waits and use from two threads. Each test has two
 * connections: db_ runs the calls under test, and watcher_ creates a freshly named InnoDB table,
 * counts its rows, holds table locks and kills db_'s session at chosen moments. A kill comes
 * either from a statement observer or from a helper thread that finds the session waiting on the
 * watcher's lock. TearDown removes the observer and any lock before it drops the table.
 */
#include "db/db_access.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/test_database.h"

namespace {

// A table of the test's own in PaymentsDb, so that its locks and rows meet
// no other test.
class DbAccess : public testing::Test {
protected:
    // The unique table name keeps parallel runs apart, and InnoDB gives the transactions and row
    // locks these tests rely on.
    void SetUp() override {
        db_ = connect_payments_db();
        watcher_ = connect_payments_db();
        ASSERT_NE(db_, nullptr);
        ASSERT_NE(watcher_, nullptr);
        table_ = unique_id("access_");
        run_sql(watcher_.get(),
                "CREATE TABLE " + table_ + " (id INT PRIMARY KEY, v INT) ENGINE=InnoDB");
    }
    void TearDown() override {
        // The observer goes first because it captures members of this fixture.
        db_set_statement_observer({});
        run_sql(watcher_.get(), "UNLOCK TABLES");
        run_sql(watcher_.get(), "DROP TABLE IF EXISTS " + table_);
    }

    // Every insert sets v to 0. Repeating an id within one call triggers a duplicate-key refusal.
    Statement insert(int id) const {
        return Statement("INSERT INTO " + table_ + " (id, v) VALUES (" + std::to_string(id) +
                         ", 0)");
    }
    std::string rows() { return query_text(watcher_.get(), "SELECT COUNT(*) FROM " + table_); }
    // Kills the session whose statement on the test's table waits for the
    // table lock held by the watcher.
    void kill_when_waiting(std::string_view table) {
        // A separate connection does the kill because watcher_ is holding the lock. An empty id
        // means no waiting session was found, and the test fails.
        DbConnectionOwner killer = connect_payments_db();
        const std::string id = session_waiting_for_lock(killer.get(), table);
        ASSERT_FALSE(id.empty());
        run_sql(killer.get(), "KILL CONNECTION " + id);
    }

    DbConnectionOwner db_;
    DbConnectionOwner watcher_;
    std::string table_;
};

TEST_F(DbAccess, a_read_gives_its_rows_and_a_failed_one_says_why_without_rows) {
    struct Case {
        const char* statement;
        DbOutcome outcome;
    };
    const Case cases[] = {
        {"SELECT 7", DbOutcome::done},
        {"SELECT * FROM no_such_table", DbOutcome::refused},
        // Gives no result set: not a read.
        {"SET @a = 1", DbOutcome::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const DbRead read = db_read(db_.get(), Statement(c.statement));
        EXPECT_EQ(read.outcome, c.outcome);
        // rows is set exactly when the outcome is done.
        EXPECT_EQ(read.rows != nullptr, c.outcome == DbOutcome::done);
    }
    // A null connection is unreachable, not refused.
    EXPECT_EQ(db_read(nullptr, Statement("SELECT 1")).outcome, DbOutcome::unreachable);
}

TEST_F(DbAccess, writes_together_apply_all_or_none_and_name_the_refused_one) {
    // The second statement repeats id 1. refused_statement gives its index, 1, and server_error
    // gives the server's code. The first insert is undone too, which leaves the table empty.
    const DbWriteTogether refused =
        db_write_together(db_.get(), {insert(1), insert(1), insert(3)}, DbPass::once);
    EXPECT_EQ(refused.outcome, DbOutcome::refused);
    EXPECT_EQ(refused.refused_statement, std::optional<size_t>(1));
    EXPECT_EQ(refused.server_error, 1062u);  // duplicate key
    EXPECT_EQ(rows(), "0");

    EXPECT_TRUE(db_write_together(db_.get(), {insert(1), insert(2)}, DbPass::once).done());
    EXPECT_EQ(rows(), "2");
}

TEST_F(DbAccess, a_connection_lost_inside_writes_together_ends_them_unwritten_without_a_reconnect) {
    const std::string id = connection_id(db_.get());
    StatementLog log;
    int inserts = 0;
    // The observer runs before a statement goes out, so the second INSERT meets a session that is
    // already killed.
    db_set_statement_observer([&](std::string_view s) {
        log.sent.emplace_back(s);
        if (s.starts_with("INSERT") && ++inserts == 2) {
            run_sql(watcher_.get(), "KILL CONNECTION " + id);
        }
    });
    const DbWriteTogether lost =
        db_write_together(db_.get(), {insert(1), insert(2), insert(3)}, DbPass::idempotent);
    // Even with an idempotent pass, a lost session inside the transaction is not replayed. The
    // first insert died with that session, and the count of inserts stays at 2.
    EXPECT_EQ(lost.outcome, DbOutcome::unreachable);
    EXPECT_EQ(rows(), "0");
    // Nothing after the lost statement went out on a new session as if the
    // transaction were still open.
    EXPECT_EQ(inserts, 2);
    EXPECT_NE(log.sent.back(), "COMMIT");

    db_set_statement_observer({});
    EXPECT_TRUE(db_write(db_.get(), insert(4)).done()) << "the next write opens a new session";
    EXPECT_EQ(rows(), "1");
}

// holder locks row 2 in an open transaction. db_'s lock wait is cut to one second, so each attempt
// fails quickly.
TEST_F(DbAccess, rows_held_by_another_transaction_roll_back_and_an_idempotent_pass_runs_again) {
    run_sql(watcher_.get(), "INSERT INTO " + table_ + " (id, v) VALUES (1, 0), (2, 0)");
    DbConnectionOwner holder = connect_payments_db();
    run_sql(holder.get(), "START TRANSACTION");
    run_sql(holder.get(), "SELECT * FROM " + table_ + " WHERE id = 2 FOR UPDATE");
    run_sql(db_.get(), "SET SESSION innodb_lock_wait_timeout = 1");
    const std::vector<Statement> updates{
        Statement("UPDATE " + table_ + " SET v = 5 WHERE id = 1"),
        Statement("UPDATE " + table_ + " SET v = 5 WHERE id = 2"),
    };
    for (DbPass pass : {DbPass::once, DbPass::idempotent}) {
        StatementLog log;
        const DbWriteTogether locked = db_write_together(db_.get(), updates, pass);
        EXPECT_EQ(locked.outcome, DbOutcome::refused);
        EXPECT_TRUE(locked.rows_were_locked());
        // A once pass tries a single transaction. An idempotent pass runs the pair one more time
        // after the lock refusal, so its log shows two starts.
        EXPECT_EQ(std::count(log.sent.begin(), log.sent.end(), "START TRANSACTION"),
                  pass == DbPass::once ? 1 : 2);
    }
    // A sum of 0 shows that row 1's update was rolled back along with the refused one.
    EXPECT_EQ(query_text(watcher_.get(), "SELECT SUM(v) FROM " + table_), "0");
    run_sql(holder.get(), "ROLLBACK");
    EXPECT_TRUE(db_write_together(db_.get(), updates, DbPass::idempotent).done());
    // Once holder releases the row, both updates apply: 5 + 5 = 10.
    EXPECT_EQ(query_text(watcher_.get(), "SELECT SUM(v) FROM " + table_), "10");
}

TEST_F(DbAccess, a_write_whose_answer_is_lost_is_of_unknown_outcome_and_never_sent_again) {
    // The INSERT blocks on the watcher's READ lock until the thread kills its session. No answer
    // arrives, so the outcome is unknown, and a plain write is not sent again.
    lock_tables(watcher_.get(), table_ + " READ");
    StatementLog log;
    std::thread killer([&] { kill_when_waiting(table_); });
    const DbWrite write = db_write(db_.get(), insert(1));
    killer.join();
    run_sql(watcher_.get(), "UNLOCK TABLES");
    EXPECT_EQ(write.outcome, DbOutcome::outcome_unknown);
    EXPECT_EQ(std::count_if(log.sent.begin(), log.sent.end(),
                            [](const std::string& s) { return s.starts_with("INSERT"); }),
              1);
    EXPECT_LE(std::stoi(rows()), 1);
}

TEST_F(DbAccess, an_idempotent_write_is_done_only_when_its_resend_answered) {
    for (int losses : {1, 2}) {
        SCOPED_TRACE(losses);
        // With one loss, the thread kills the first session and unlocks 300 ms later, so the
        // resend on a new session gets its answer and the outcome is done. With two losses, the
        // resend is killed as well, and the outcome is unknown.
        lock_tables(watcher_.get(), table_ + " READ");
        std::thread killer([&] {
            // Each loss kills the session the delete waits on; the resend
            // goes out on a new one.
            for (int i = 0; i < losses; ++i) {
                kill_when_waiting(table_);
            }
            if (losses == 1) {
                // Let the resend through once the first answer was lost.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                run_sql(watcher_.get(), "UNLOCK TABLES");
            }
        });
        const DbWrite write = db_write(db_.get(), Statement("DELETE FROM " + table_),
                                       DbStatementKind::idempotent_write);
        killer.join();
        // This unlock covers the two-loss case, in which the thread never unlocked.
        run_sql(watcher_.get(), "UNLOCK TABLES");
        EXPECT_EQ(write.outcome, losses == 1 ? DbOutcome::done : DbOutcome::outcome_unknown);
    }
}

TEST_F(DbAccess, two_threads_on_one_connection_each_get_their_own_rows) {
    std::atomic<int> wrong{0};
    // Each thread asks for its own range of numbers, 100000 + i or 200000 + i, so a read that
    // received the other thread's row shows as a mismatch.
    auto reads = [&](int base) {
        for (int i = 0; i < 200; ++i) {
            const std::string expected = std::to_string(base + i);
            const DbRead read = db_read(db_.get(), Statement("SELECT " + expected));
            std::string value;
            if (!read.done() || !db_read_field(read.rows.get(), 0, value) || value != expected) {
                ++wrong;
            }
        }
    };
    std::thread other(reads, 100000);
    reads(200000);
    other.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
