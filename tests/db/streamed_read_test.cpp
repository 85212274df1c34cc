/*
 * Tests db_read_rows, which streams a large result by calling a start callback with the column
 * names and then a row callback with each row's fields. The cases cover a normal read, lost
 * connections, server kills, cancels and a visitor that stops. The long read selects 300000
 * sequence rows with a filler and a unique marker, so the watcher can find the reading session in
 * the processlist by that marker and kill it at a chosen row. Received keeps only what arrived
 * since the latest start, and that is how a rerun from the start shows up.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/text_encoding.h"
#include "db/db_access.h"
#include "support/test_database.h"

namespace {

// A read of many rows that no socket buffer holds whole: the server is still
// sending when the first rows arrive.
constexpr int kRows = 300000;

class StreamedRead : public testing::Test {
protected:
    void SetUp() override {
        db_ = connect_payments_db();
        watcher_ = connect_payments_db();
        ASSERT_NE(db_, nullptr);
        ASSERT_NE(watcher_, nullptr);
        // The marker is unique per test, so reading_session finds only this read.
        marker_ = unique_id("stream_");
    }
    void TearDown() override { db_set_statement_observer({}); }

    Statement long_read() const {
        // seq_1_to_N is the sequence table that gives the numbers 1 to N. The marker goes into the
        // statement text so that the processlist shows it.
        return Statement("SELECT seq, REPEAT('行', 50) AS filler, '" + marker_ +
                         "' AS marker FROM seq_1_to_" + std::to_string(kRows));
    }
    // The session that runs the long read, seen from the watcher.
    std::string reading_session() {
        // The watcher's own query also contains the marker, so its own connection id is excluded.
        return query_text(watcher_.get(),
                          "SELECT id FROM information_schema.processlist WHERE info LIKE '%" +
                              marker_ + "%' AND id <> CONNECTION_ID()");
    }

    // What a read handed over since its last start.
    struct Received {
        int starts = 0;
        std::vector<std::string> columns;
        int rows = 0;
        bool in_order = true;
        std::string first_filler;
    };
    // Reads the long read; at_row(received) runs after each row and says
    // whether to go on.
    template <typename AtRow>
    DbOutcome read(Received& received, AtRow at_row) {
        return db_read_rows(
            db_.get(), long_read(),
            [&](const std::vector<std::string>& columns) {
                // Each start resets the counts, so a rerun after a lost connection is counted from
                // scratch.
                ++received.starts;
                received.columns = columns;
                received.rows = 0;
                received.in_order = true;
                return true;
            },
            [&](const DbRowFields& row) {
                std::string_view seq;
                bool is_null = false;
                row.field(0, seq, is_null);
                // in_order stays true only while every seq equals the count of rows before it plus
                // 1.
                received.in_order = received.in_order && seq == std::to_string(received.rows + 1);
                if (received.rows == 0) {
                    std::string_view filler;
                    row.field(1, filler, is_null);
                    received.first_filler = from_gbk(filler);
                }
                ++received.rows;
                return at_row(received);
            });
    }

    DbConnectionOwner db_;
    DbConnectionOwner watcher_;
    std::string marker_;
};

TEST_F(StreamedRead, hands_over_every_row_in_order_with_its_columns) {
    Received received;
    EXPECT_EQ(read(received, [](const Received&) { return true; }), DbOutcome::done);
    EXPECT_EQ(received.starts, 1);
    EXPECT_EQ(received.columns, (std::vector<std::string>{"seq", "filler", "marker"}));
    EXPECT_EQ(received.rows, kRows);
    EXPECT_TRUE(received.in_order);
    std::string filler;
    for (int i = 0; i < 50; ++i) {
        filler += "行";
    }
    EXPECT_EQ(received.first_filler, filler);
    // After a full read, the connection still serves the next statement.
    EXPECT_TRUE(db_read(db_.get(), Statement("SELECT 1")).done()) << "the connection serves on";
}

TEST_F(StreamedRead, a_read_that_gives_no_rows_says_why) {
    struct Case {
        const char* statement;
        DbOutcome outcome;
    };
    // An empty result is done, not refused. In every case the row callback is never called.
    const Case cases[] = {
        {"SELECT 1 FROM seq_1_to_3 WHERE seq > 5", DbOutcome::done},
        {"SELECT * FROM no_such_table", DbOutcome::refused},
        // Gives no result set: not a read.
        {"SET @a = 1", DbOutcome::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        int rows = 0;
        EXPECT_EQ(db_read_rows(
                      db_.get(), Statement(c.statement),
                      [](const std::vector<std::string>&) { return true; },
                      [&](const DbRowFields&) { return ++rows > 0; }),
                  c.outcome);
        EXPECT_EQ(rows, 0);
    }
    EXPECT_EQ(
        db_read_rows(
            nullptr, Statement("SELECT 1"), [](const std::vector<std::string>&) { return true; },
            [](const DbRowFields&) { return true; }),
        DbOutcome::unreachable);
}

TEST_F(StreamedRead, a_connection_lost_half_way_is_read_again_from_the_start) {
    Received received;
    const DbOutcome outcome = read(received, [&](const Received& r) {
        // The first pass's session is killed at row 1000. The read reruns once from the start, and
        // the second pass delivers all rows in order.
        if (r.starts == 1 && r.rows == 1000) {
            run_sql(watcher_.get(), "KILL CONNECTION " + reading_session());
        }
        return true;
    });
    EXPECT_EQ(outcome, DbOutcome::done);
    EXPECT_EQ(received.starts, 2);
    EXPECT_EQ(received.rows, kRows);
    EXPECT_TRUE(received.in_order);
}

TEST_F(StreamedRead, a_connection_lost_twice_is_a_failure_never_a_short_read) {
    struct Case {
        const char* name;
        // The first loss comes before the statement is sent, else after
        // this many rows of the first pass; the second after this many rows
        // of the second.
        bool first_before_sending;
        int first_loss;
        int second_loss;
    };
    const Case cases[] = {
        {"lost twice half-way", false, 1000, 1000},
        {"lost at the first row, then half-way", false, 1, 50000},
        {"lost before it was sent, then half-way", true, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string id;
        if (c.first_before_sending) {
            // Before sending, the marker is not yet in the processlist, so the session is found by
            // db_'s own connection id.
            id = connection_id(db_.get());
            // The read only: the watcher's statements name the marker too.
            db_set_statement_observer([&](std::string_view statement) {
                if (statement.starts_with("SELECT seq")) {
                    run_sql(watcher_.get(), "KILL CONNECTION " + id);
                    // Gone before the statement goes out, so that it is
                    // the sending that finds the connection lost.
                    for (int i = 0; i < 500 && query_text(watcher_.get(),
                                                          "SELECT COUNT(*) FROM "
                                                          "information_schema.processlist WHERE "
                                                          "id = " +
                                                              id) != "0";
                         ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                }
            });
        }
        Received received;
        const DbOutcome outcome = read(received, [&](const Received& r) {
            // When the first loss happens before sending, the only pass that delivers rows gets
            // second_loss.
            const int loss =
                r.starts == 1 && !c.first_before_sending ? c.first_loss : c.second_loss;
            if (r.rows == loss) {
                run_sql(watcher_.get(), "KILL CONNECTION " + reading_session());
            }
            return true;
        });
        db_set_statement_observer({});
        EXPECT_EQ(outcome, DbOutcome::unreachable);
        // A loss before sending comes before any start callback, so only the rerun's start is
        // counted.
        EXPECT_EQ(received.starts, c.first_before_sending ? 1 : 2);
        EXPECT_LT(received.rows, kRows);
        EXPECT_TRUE(db_read(db_.get(), Statement("SELECT 1")).done()) << "the next read reconnects";
    }
}

TEST_F(StreamedRead, a_statement_the_server_ends_half_way_is_refused) {
    Received received;
    const DbOutcome outcome = read(received, [&](const Received& r) {
        if (r.rows == 1000) {
            // KILL QUERY ends the statement but keeps the connection, so the read is refused and
            // not rerun.
            run_sql(watcher_.get(), "KILL QUERY " + reading_session());
        }
        return true;
    });
    EXPECT_EQ(outcome, DbOutcome::refused);
    EXPECT_EQ(received.starts, 1) << "an error of the server's is not a lost connection";
    EXPECT_LT(received.rows, kRows);
    EXPECT_TRUE(db_read(db_.get(), Statement("SELECT 1")).done());
}

TEST_F(StreamedRead, a_cancel_half_way_stops_at_the_next_row) {
    Received received;
    int after_cancel = 0;
    const DbOutcome outcome = read(received, [&](const Received& r) {
        if (r.rows == 1000) {
            // The cancel is raised from inside the row callback, and no further row is delivered.
            db_cancel(db_.get());
        } else if (r.rows > 1000) {
            ++after_cancel;
        }
        return true;
    });
    EXPECT_EQ(outcome, DbOutcome::cancelled);
    EXPECT_EQ(received.starts, 1);
    EXPECT_EQ(after_cancel, 0);
    // Clears the cancel before the connection is used for the next read.
    db_clear_cancel(db_.get());
    EXPECT_TRUE(db_read(db_.get(), Statement("SELECT 1")).done());
}

TEST_F(StreamedRead, a_visit_that_stops_ends_the_read_as_not_done) {
    Received received;
    // The visitor returns false at row 10, and db_read_rows reports the read as refused.
    EXPECT_EQ(read(received, [](const Received& r) { return r.rows < 10; }), DbOutcome::refused);
    EXPECT_EQ(received.rows, 10);
    // The rest of the rows is not waited for, and nothing of them is left
    // for the next statement.
    const DbRead next = db_read(db_.get(), Statement("SELECT 42"));
    ASSERT_TRUE(next.done());
    std::string value;
    db_read_field(next.rows.get(), 0, value);
    EXPECT_EQ(value, "42");
}

}  // namespace
