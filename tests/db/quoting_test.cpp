/*
 * Checks that text pasted into a statement, through db_quote or a Statement's quoted_text, cannot
 * leave its string literal. Every one of three connection set-ups is paired with every hostile
 * text. Each case applies its Mode, switches the session to GBK, and creates a probe table with
 * two fixed rows and an empty victim table. The tests then insert, match and update the hostile
 * text, and check that the fixed rows, the row count and the victim table are as they were.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "core/text_encoding.h"
#include "db/database.h"
#include "support/test_database.h"

namespace {

// How the connection is set up before the texts are pasted: as the client
// opens it, with the server no longer telling the client library about
// character set changes, and with backslashes taken literally by the server.
enum class Mode { AsOpened, NoCharsetTracking, NoBackslashEscapes };

// name becomes the suffix of the case name and is what gets printed for the parameter.
struct Hostile {
    const char* name;
    std::string text;
    // Whether the server must store the text. A refusal is allowed only where
    // this says so: a quoting fault that breaks the statement must not pass.
    bool stored;
};

// gtest calls this overload when it prints a parameter, so reports show only the name and not the
// text's raw bytes.
void PrintTo(const Hostile& hostile, std::ostream* out) {
    *out << hostile.name;
}

// Every entry here expects storage. The nul entry passes a length of 13 so that the bytes after
// the embedded zero are kept.
const Hostile kHostileTexts[] = {
    {"single_quote", "O'Brien", true},
    {"backslash", "C:\\bills\\", true},
    {"trailing_backslash", "end\\", true},
    {"nul", std::string("a\0' OR '1'='1", 13), true},
    {"gbk_5c_trail_then_quote", "運' OR '1'='1", true},
    {"gbk_5c_trail_then_quote_2", "乗' OR 1=1 -- ", true},
    {"bf_27_bytes", std::string("\xBF\x27 OR 1=1 -- "), true},
    {"drop_table", "'; DROP TABLE victim; --", true},
    {"double_quote", "say \"hi\"", true},
    {"line_breaks", "a\r\nb\x1a", true},
    {"like_wildcards", "%_", true},
};

class QuotingTest : public testing::TestWithParam<std::tuple<Mode, Hostile>> {
protected:
    void SetUp() override {
        db_ = connect_payments_db();
        ASSERT_NE(db_, nullptr);
        // The mode is set before set names GBK. In NoCharsetTracking, the switch to GBK therefore
        // comes after the server has stopped reporting such changes.
        switch (std::get<0>(GetParam())) {
            case Mode::AsOpened:
                break;
            case Mode::NoCharsetTracking:
                run_sql(db_.get(), "SET SESSION session_track_system_variables = ''");
                break;
            case Mode::NoBackslashEscapes:
                run_sql(db_.get(),
                        "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')");
                break;
        }
        run_sql(db_.get(), "set names GBK");
        run_sql(db_.get(),
                "CREATE TEMPORARY TABLE probe (id INT PRIMARY KEY, v VARCHAR(200) "
                "CHARACTER SET gbk NOT NULL)");
        run_sql(db_.get(), "CREATE TEMPORARY TABLE victim (id INT)");
        // Row 2 holds O, which is what a literal cut short at the quote in O'Brien would match.
        run_sql(db_.get(), "INSERT INTO probe VALUES (1, 'other'), (2, 'O')");
    }

    std::string literal(const std::string& text) { return "'" + db_quote(db_.get(), text) + "'"; }

    DbConnectionOwner db_;
};

TEST_P(QuotingTest, a_pasted_text_stays_inside_its_literal) {
    const Hostile& hostile = std::get<1>(GetParam());
    const std::string& text = hostile.text;
    // The column is gbk, so the expected value is the text as it reads back after going to GBK and
    // back.
    const std::string expected = gbk_round_trip(text);

    // The same literal is pasted into an INSERT, a matching SELECT and an UPDATE, so the quoting
    // is checked in each kind of statement.
    const bool stored = db_execute(db_.get(), "INSERT INTO probe SET id = 3, v = " + literal(text));
    ASSERT_EQ(stored, hostile.stored) << (stored ? "stored" : "refused");
    if (hostile.stored) {
        EXPECT_EQ(query_text(db_.get(), "SELECT v FROM probe WHERE id = 3"), expected);
        EXPECT_EQ(query_text(db_.get(), "SELECT COUNT(*) FROM probe WHERE v = " + literal(text)),
                  "1");
        EXPECT_TRUE(
            db_execute(db_.get(), "UPDATE probe SET v = 'changed' WHERE v = " + literal(text)));
        EXPECT_EQ(query_text(db_.get(), "SELECT v FROM probe WHERE id = 3"), "changed");
    }
    // Whether stored or refused, nothing else was matched or changed.
    EXPECT_EQ(query_text(db_.get(), "SELECT GROUP_CONCAT(v ORDER BY id) FROM probe WHERE id < 3"),
              "other,O");
    EXPECT_EQ(query_text(db_.get(), "SELECT COUNT(*) FROM probe"), hostile.stored ? "3" : "2");
    // The victim table still existing shows that no second statement ran.
    EXPECT_TRUE(db_execute(db_.get(), "SELECT COUNT(*) FROM victim")) << "victim table gone";
    // Stores and frees the result of the count, which was not read.
    db_free_result(db_store_result(db_.get()));
}

TEST_P(QuotingTest, a_statement_value_is_stored_as_it_was_given) {
    const Hostile& hostile = std::get<1>(GetParam());
    const std::string& text = hostile.text;
    Statement insert;
    // quoted_text marks the value as a piece to be escaped when the statement is built; the quotes
    // around it are plain text.
    insert << "INSERT INTO probe SET id = 4, v = '" << quoted_text(text) << "'";
    ASSERT_EQ(db_execute(db_.get(), insert), hostile.stored);
    if (hostile.stored) {
        EXPECT_EQ(query_text(db_.get(), "SELECT v FROM probe WHERE id = 4"), gbk_round_trip(text));
    }
    Statement count;
    count << "SELECT COUNT(*) FROM probe WHERE v = '" << quoted_text(text) << "'";
    ASSERT_TRUE(db_execute(db_.get(), count));
    RecordSetOwner rows(db_store_result(db_.get()));
    std::string matched;
    ASSERT_NE(rows.get(), nullptr);
    ASSERT_TRUE(db_read_field(rows.get(), 0, matched));
    // A text that was not stored must match nothing, and in particular not row 2.
    EXPECT_EQ(matched, hostile.stored ? "1" : "0");
    EXPECT_EQ(query_text(db_.get(), "SELECT GROUP_CONCAT(v ORDER BY id) FROM probe WHERE id < 3"),
              "other,O");
    EXPECT_TRUE(db_execute(db_.get(), "SELECT COUNT(*) FROM victim")) << "victim table gone";
    db_free_result(db_store_result(db_.get()));
}

TEST_P(QuotingTest, a_pasted_text_cannot_widen_a_condition) {
    const std::string& text = std::get<1>(GetParam()).text;
    // Nothing in probe equals a hostile text at this point, so any count other than 0 means that
    // the literal broke out and widened the condition.
    ASSERT_TRUE(db_execute(db_.get(), "SELECT COUNT(*) FROM probe WHERE v = " + literal(text)))
        << "the statement was refused";
    RecordSetOwner rows(db_store_result(db_.get()));
    ASSERT_NE(rows.get(), nullptr);
    std::string count;
    ASSERT_TRUE(db_read_field(rows.get(), 0, count));
    EXPECT_EQ(count, "0");
}

std::string case_name(const testing::TestParamInfo<std::tuple<Mode, Hostile>>& info) {
    // This is indexed by the enum's value, so it must list the names in Mode's order.
    static const char* modes[] = {"as_opened", "no_charset_tracking", "no_backslash_escapes"};
    return std::string(modes[static_cast<int>(std::get<0>(info.param))]) + "_" +
           std::get<1>(info.param).name;
}

// Combine yields 3 modes × 11 texts, so each TEST_P runs as 33 named cases.
INSTANTIATE_TEST_SUITE_P(Texts, QuotingTest,
                         testing::Combine(testing::Values(Mode::AsOpened, Mode::NoCharsetTracking,
                                                          Mode::NoBackslashEscapes),
                                          testing::ValuesIn(kHostileTexts)),
                         case_name);

// Texts with no special characters come back unchanged, the empty one included, with or without a
// connection.
TEST(Quoting, ordinary_texts_are_pasted_unchanged) {
    DbConnectionOwner db = connect_payments_db();
    for (const char* text : {"1001", "张三", "2026-03-07 09:05:00", "12.50", "P0001", ""}) {
        EXPECT_EQ(db_quote(db.get(), text), text);
        EXPECT_EQ(db_quote(nullptr, text), text);
    }
}

}  // namespace
