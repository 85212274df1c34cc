/*
 * Exercises the low-level database layer against a live server: calls on null handles, refused
 * logins, record sets read by column name and by index, whole-set walks, the find, insert and
 * update builders, affected-row counts, GBK storage of Chinese text and the connect time-out. Most
 * tests use RecordSetTest. Its SetUp opens a connection and fills a temporary table with three
 * rows, and its select() executes and stores a result in one step. Where a test needs to see the
 * exact text sent, it installs a statement observer for that test and removes it afterwards.
 */
#include "db/database.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "core/text_encoding.h"
#include "support/test_database.h"

namespace {

// The observer is installed first, so any statement that a null-connection call sent would land in
// sent; the check at the end shows that none did.
TEST(NullHandles, every_operation_fails_quietly_without_a_connection) {
    std::vector<std::string> sent;
    db_set_statement_observer([&](std::string_view s) { sent.emplace_back(s); });

    EXPECT_FALSE(db_execute(nullptr, "select 1"));
    EXPECT_EQ(db_store_result(nullptr), nullptr);
    EXPECT_EQ(db_find_records(nullptr, "t", "a", "", ""), nullptr);
    EXPECT_FALSE(db_insert_record(nullptr, "t", "a=1"));
    EXPECT_FALSE(db_update_record(nullptr, "t", "a=1", ""));
    EXPECT_EQ(db_row_count(nullptr), 0);
    EXPECT_FALSE(db_next_row(nullptr));
    EXPECT_FALSE(db_first_row(nullptr));
    // The outputs are seeded with values other than the defaults, so a failed read can be seen to
    // leave them untouched rather than reset them.
    std::string text = "kept";
    int number = 7;
    float fraction = 1.5f;
    EXPECT_FALSE(db_read_field(nullptr, "a", text));
    EXPECT_FALSE(db_read_field(nullptr, 0, number));
    EXPECT_FALSE(db_read_field(nullptr, 0, fraction));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(number, 7);
    EXPECT_EQ(fraction, 1.5f);
    db_free_result(nullptr);
    db_close(nullptr);

    // An empty function removes the observer, which captured sent by reference and must not
    // outlive it.
    db_set_statement_observer({});
    EXPECT_TRUE(sent.empty()) << "a statement left for a null connection";
}

// The working connection shows that the server is reachable, so the nulls that follow come from
// the wrong password, tried against two database names on the port taken from XINGHE_DB_PORT.
TEST(Connect, a_refused_account_gives_no_connection) {
    DbConnectionOwner good = connect_payments_db();
    ASSERT_NE(good, nullptr);
    const char* port = std::getenv("XINGHE_DB_PORT");
    EXPECT_EQ(db_connect("127.0.0.1", "mrlanbo", "wrong", "xinghe", std::atoi(port)), nullptr);
    EXPECT_EQ(db_connect("127.0.0.1", "mrlanbo", "wrong", "app_hdyqm_net_c", std::atoi(port)),
              nullptr);
}

// Each test works on a temporary table of its own connection, so parallel
// test processes never see each other's rows.
class RecordSetTest : public testing::Test {
protected:
    // Row 2 leaves amount and note NULL, and row 3 has a negative amount; later tests rely on
    // both. The name column is gbk, so text reads go through a conversion.
    void SetUp() override {
        db_ = connect_payments_db();
        ASSERT_NE(db_, nullptr);
        run_sql(db_.get(),
                "CREATE TEMPORARY TABLE probe (id INT PRIMARY KEY, Shopid VARCHAR(32), "
                "name VARCHAR(64) CHARACTER SET gbk, amount DECIMAL(10,2) NULL, note TEXT NULL)");
        run_sql(db_.get(),
                "INSERT INTO probe VALUES (1,'S1','张三',12.50,'first'),"
                "(2,'S2','李四',NULL,NULL),(3,'S3','王五',-7.25,'third')");
    }
    // If the execute fails, the EXPECT records it and the returned owner still holds whatever
    // db_store_result gave, which is nullptr when there is no result.
    RecordSetOwner select(std::string_view statement) {
        EXPECT_TRUE(db_execute(db_.get(), statement));
        return RecordSetOwner(db_store_result(db_.get()));
    }
    DbConnectionOwner db_;
};

TEST_F(RecordSetTest, walks_rows_in_order_and_reads_the_last_row_once_past_it) {
    RecordSetOwner rows = select("SELECT id, name FROM probe ORDER BY id");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(db_row_count(rows.get()), 3);
    std::vector<std::string> names;
    // Each pass reads the current row before it advances. The third advance, taken from the last
    // row, still returns true, and only a further call returns false.
    for (int i = 0; i < 3; ++i) {
        std::string name;
        EXPECT_TRUE(db_read_field(rows.get(), "name", name));
        names.push_back(name);
        EXPECT_TRUE(db_next_row(rows.get()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"张三", "李四", "王五"}));
    EXPECT_FALSE(db_next_row(rows.get()));
    // Past the end, reads still give the last row (id 3) rather than failing.
    int id = 0;
    EXPECT_TRUE(db_read_field(rows.get(), "id", id));
    EXPECT_EQ(id, 3);

    // first_row rewinds the cursor; index 0 is the first selected column, id.
    EXPECT_TRUE(db_first_row(rows.get()));
    EXPECT_TRUE(db_read_field(rows.get(), 0, id));
    EXPECT_EQ(id, 1);
}

// SELECT * reports the column as declared, Shopid. The lower-case lookup fails and leaves value as
// it was.
TEST_F(RecordSetTest, column_names_match_case_sensitively) {
    RecordSetOwner rows = select("SELECT * FROM probe");
    std::string value = "unchanged";
    EXPECT_FALSE(db_read_field(rows.get(), "shopid", value));
    EXPECT_EQ(value, "unchanged");
    EXPECT_TRUE(db_read_field(rows.get(), "Shopid", value));
    EXPECT_EQ(value, "S1");
}

// NULLs read as success, with empty text and zero numbers, so the return value alone cannot tell
// NULL from an empty or zero value.
TEST_F(RecordSetTest, null_reads_as_empty_text_and_as_zero) {
    RecordSetOwner rows = select("SELECT amount, note FROM probe WHERE id = 2");
    std::string text = "x";
    int number = 5;
    float fraction = 5.0f;
    EXPECT_TRUE(db_read_field(rows.get(), "note", text));
    EXPECT_TRUE(db_read_field(rows.get(), "amount", number));
    EXPECT_TRUE(db_read_field(rows.get(), "amount", fraction));
    EXPECT_EQ(text, "");
    EXPECT_EQ(number, 0);
    EXPECT_EQ(fraction, 0.0f);
}

// The stored -7.25 comes back as text. The int read stops at the point and gives -7, while the
// float read keeps -7.25.
TEST_F(RecordSetTest, numbers_are_read_from_the_start_of_the_text) {
    RecordSetOwner rows = select("SELECT amount FROM probe WHERE id = 3");
    int number = 0;
    float fraction = 0.0f;
    std::string text;
    EXPECT_TRUE(db_read_field(rows.get(), 0, number));
    EXPECT_TRUE(db_read_field(rows.get(), 0, fraction));
    EXPECT_TRUE(db_read_field(rows.get(), 0, text));
    EXPECT_EQ(number, -7);
    EXPECT_EQ(fraction, -7.25f);
    EXPECT_EQ(text, "-7.25");
}

// With no rows, reads and advances fail without touching name. With one selected column, index 1
// and index -1 are both out of range.
TEST_F(RecordSetTest, reads_fail_and_keep_the_value_without_a_row_or_column) {
    RecordSetOwner empty = select("SELECT name FROM probe WHERE id = 99");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(db_row_count(empty.get()), 0);
    std::string name = "previous";
    EXPECT_FALSE(db_read_field(empty.get(), "name", name));
    EXPECT_FALSE(db_next_row(empty.get()));
    EXPECT_EQ(name, "previous");

    RecordSetOwner rows = select("SELECT name FROM probe");
    EXPECT_FALSE(db_read_field(rows.get(), 1, name));
    EXPECT_FALSE(db_read_field(rows.get(), -1, name));
    EXPECT_EQ(name, "previous");
}

// The walk a long listing is read with, and the reads in any order that
// may still follow it on the same set.
TEST_F(RecordSetTest, a_walk_hands_over_every_row_in_order_then_reads_by_row_still_work) {
    RecordSetOwner rows = select("SELECT id, name, note FROM probe ORDER BY id");
    ASSERT_NE(rows, nullptr);
    std::vector<std::string> seen;
    // Each row arrives as DbRowFields. field() gives a view of the raw bytes plus a NULL flag and
    // returns false outside the three selected columns; a visitor that returns true asks for the
    // next row.
    EXPECT_TRUE(db_for_each_row(rows.get(), [&](const DbRowFields& fields) {
        std::string_view id;
        std::string_view note;
        // Each flag starts opposite to what row 1 should set, so a field call that did not write
        // its flag would show up.
        bool id_null = true;
        bool note_null = false;
        EXPECT_TRUE(fields.field(0, id, id_null));
        EXPECT_TRUE(fields.field(2, note, note_null));
        EXPECT_FALSE(fields.field(3, note, note_null)) << "a column past the row";
        EXPECT_FALSE(fields.field(-1, note, note_null));
        seen.push_back(std::string(id) + (note_null ? "=NULL" : "=" + std::string(note)));
        return true;
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"1=first", "2=NULL", "3=third"}));

    std::string_view name;
    bool is_null = true;
    // db_field_bytes addresses row 2 counted from zero (the third row) and column 1 (name)
    // directly. The bytes are GBK, so they are converted with from_gbk before the comparison.
    ASSERT_TRUE(db_field_bytes(rows.get(), 2, 1, name, is_null));
    EXPECT_EQ(from_gbk(name), "王五");
    EXPECT_FALSE(is_null);
    int id = 0;
    // After the walk and the direct read, one next_row lands on id 2, so the cursor was standing
    // on the first row.
    EXPECT_TRUE(db_next_row(rows.get()));
    EXPECT_TRUE(db_read_field(rows.get(), "id", id));
    EXPECT_EQ(id, 2);

    // A second walk after reads by row starts at the first row again.
    int walked = 0;
    // The visitor returns false on its second call; that stops the walk and makes db_for_each_row
    // return false.
    EXPECT_FALSE(db_for_each_row(rows.get(), [&](const DbRowFields&) { return ++walked < 2; }))
        << "a walk stopped by its visitor";
    EXPECT_EQ(walked, 2);
    EXPECT_FALSE(db_for_each_row(nullptr, [](const DbRowFields&) { return true; }));
}

// A syntax error leaves no result, and an UPDATE succeeds but has no result set to store; both
// cases give nullptr.
TEST_F(RecordSetTest, no_result_set_after_a_failed_statement_or_an_update) {
    EXPECT_FALSE(db_execute(db_.get(), "SELEC nonsense"));
    EXPECT_EQ(db_store_result(db_.get()), nullptr);
    EXPECT_TRUE(db_execute(db_.get(), "UPDATE probe SET note = 'x' WHERE id = 1"));
    EXPECT_EQ(db_store_result(db_.get()), nullptr);
}

// The first SELECT's rows are never stored, yet the next execute succeeds, and its own result is
// what is read: a count of 3.
TEST_F(RecordSetTest, an_unstored_result_does_not_block_the_next_statement) {
    EXPECT_TRUE(db_execute(db_.get(), "SELECT * FROM probe"));
    RecordSetOwner rows = select("SELECT COUNT(*) FROM probe");
    std::string count;
    EXPECT_TRUE(db_read_field(rows.get(), 0, count));
    EXPECT_EQ(count, "3");
}

// With an empty condition and an empty order, the builders leave out where and order by. Their
// keywords are lower case. The update naming an unknown column is still sent, so it is recorded,
// and it returns false.
TEST_F(RecordSetTest, find_insert_and_update_build_their_statements) {
    std::vector<std::string> sent;
    db_set_statement_observer([&](std::string_view s) { sent.emplace_back(s); });
    RecordSetOwner all(db_find_records(db_.get(), "probe", "id,name", "", ""));
    RecordSetOwner some(db_find_records(db_.get(), "probe", "name", "id > 1", "id DESC"));
    EXPECT_TRUE(db_insert_record(db_.get(), "probe", "id=4,name='赵六'"));
    EXPECT_TRUE(db_update_record(db_.get(), "probe", "note='n'", "id=4"));
    EXPECT_FALSE(db_update_record(db_.get(), "probe", "nosuch=1", ""));
    db_set_statement_observer({});

    EXPECT_EQ(sent, (std::vector<std::string>{
                        "select id,name from probe",
                        "select name from probe where id > 1 order by id DESC",
                        "insert into probe set id=4,name='赵六'",
                        "update probe set note='n' where id=4",
                        "update probe set nosuch=1",
                    }));
    // some takes id > 1 ordered by id DESC, so its first row is id 3.
    EXPECT_EQ(db_row_count(all.get()), 3);
    std::string first;
    db_read_field(some.get(), "name", first);
    EXPECT_EQ(first, "王五");
    EXPECT_EQ(query_text(db_.get(), "SELECT note FROM probe WHERE name = '赵六'"), "n");
}

// -1 marks both a null connection and a failed statement. Repeating the same UPDATE matches two
// rows but changes none, so it reports 0.
TEST_F(RecordSetTest, affected_rows_count_what_the_last_statement_changed) {
    EXPECT_EQ(db_affected_rows(nullptr), -1);
    run_sql(db_.get(), "UPDATE probe SET note = 'x' WHERE id IN (1, 2)");
    EXPECT_EQ(db_affected_rows(db_.get()), 2);
    // A row left as it was does not count.
    run_sql(db_.get(), "UPDATE probe SET note = 'x' WHERE id IN (1, 2)");
    EXPECT_EQ(db_affected_rows(db_.get()), 0);
    run_sql(db_.get(), "DELETE FROM probe WHERE id = 3");
    EXPECT_EQ(db_affected_rows(db_.get()), 1);
    EXPECT_FALSE(db_execute(db_.get(), "DELETE FROM no_such_table"));
    EXPECT_EQ(db_affected_rows(db_.get()), -1);
}

// The name mixes Chinese characters with a middle dot and full-width brackets, and db_quote
// escapes it before it is pasted into the statement.
TEST_F(RecordSetTest, chinese_text_is_stored_as_gbk_and_read_back_exactly) {
    const std::string name = "星河财务端·收银员（一号）";
    run_sql(db_.get(),
            "INSERT INTO probe (id, name) VALUES (10, '" + db_quote(db_.get(), name) + "')");
    EXPECT_EQ(query_text(db_.get(), "SELECT name FROM probe WHERE id = 10"), name);
    // A fixed hex for row 1's name pins the exact stored bytes, which a round trip alone would
    // not.
    EXPECT_EQ(query_text(db_.get(), "SELECT HEX(name) FROM probe WHERE id = 1"), "D5C5C8FD");
    // LENGTH counts bytes, so it must equal the size of the GBK encoding of the text.
    EXPECT_EQ(query_text(db_.get(), "SELECT LENGTH(name) FROM probe WHERE id = 10"),
              std::to_string(to_gbk(name).size()));
}

}  // namespace

// A server that takes the connection and never says a word: the connect gives
// up within its time-out (the start-up then shows its message).
TEST(DatabaseTimeouts, a_server_that_never_answers_fails_the_connect_within_its_time_out) {
    // With the zeroed address the kernel picks a free loopback port. Connections queue in the
    // backlog and are never accepted or answered, so the client waits for a greeting that does not
    // come.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    // Reads back the port that the kernel chose, to connect to it.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const auto started = std::chrono::steady_clock::now();
    DbConnection* connection =
        db_connect("127.0.0.1", "mrlanbo", "x", "xinghe", ntohs(address.sin_port));
    const auto waited = std::chrono::steady_clock::now() - started;
    close(listener);
    EXPECT_EQ(connection, nullptr);
    // The connection is null here, which db_close takes without effect, as the null-handle test
    // shows.
    db_close(connection);
    // Allows two seconds beyond kDbConnectTimeoutSeconds for scheduling and teardown.
    EXPECT_LT(waited, std::chrono::seconds(kDbConnectTimeoutSeconds + 2));
}
