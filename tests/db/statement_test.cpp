/*
 * Tests the statement builder in two parts. is_bare_number decides which values may go into a
 * statement without quotes. A Statement joins plain text with quoted_text and bare_value pieces,
 * escapes only the quoted ones, and marks itself as not well formed when a bare piece is no plain
 * number, including when it is nested inside another statement.
 */
#include "db/statement.h"

#include <gtest/gtest.h>

namespace {

// Only an optional minus, digits, and a fraction with digits on both sides of the point pass;
// leading zeros are allowed. Plus signs, spaces, exponents, hex, operators and full-width digits
// fail.
TEST(BareNumber, only_a_plain_decimal_may_go_in_bare) {
    const std::pair<const char*, bool> cases[] = {
        {"1765209600", true},
        {"0631152000", true},
        {"-590114880", true},
        {"0.0038", true},
        {"1.5", true},
        {"-7", true},
        {"8", true},
        {"0", true},
        // read by the server as arithmetic: 12-3 is account 9, 1e1 is 10
        {"12-3", false},
        {"0000-12345", false},
        {"1e1", false},
        {"5e-005", false},
        {"1+1", false},
        {"--1", false},
        {"-", false},
        {"", false},
        {" 1", false},
        {"1 ", false},
        {"0x1F", false},
        {"1;", false},
        {"1.", false},
        {".5", false},
        {"1.2.3", false},
        {"+1", false},
        {"1 OR 1=1", false},
        {"1/**/", false},
        {"abc", false},
        {"1'", false},
        {"１", false},
    };
    for (const auto& [text, bare_ok] : cases) {
        EXPECT_EQ(is_bare_number(text), bare_ok) << text;
    }
}

TEST(Statement, joins_its_pieces_and_escapes_only_the_quoted_values) {
    Statement s;
    s << "SELECT * FROM t WHERE a = '" << quoted_text("O'Brien\\")
      << "' AND b = " << bare_value("42") << " AND c LIKE '%" << quoted_text("5%_") << "%'";
    EXPECT_TRUE(s.well_formed());
    EXPECT_EQ(s.text(), "SELECT * FROM t WHERE a = 'O\\'Brien\\\\' AND b = 42 AND c LIKE '%5%_%'");
}

TEST(Statement, a_bare_piece_that_is_no_number_makes_it_unsendable) {
    Statement s;
    s << "SELECT * FROM t WHERE uniacid = " << bare_value("1 OR 1=1");
    EXPECT_FALSE(s.well_formed());
    Statement outer;
    // Appending a statement that is not well formed makes the outer one not well formed too.
    outer << "SELECT 1 UNION " << s;
    EXPECT_FALSE(outer.well_formed());
}

TEST(Statement, appending_a_statement_keeps_its_values_quoted) {
    Statement condition;
    condition << "workid='" << quoted_text("a'b") << "'";
    Statement s("update t set x=1 where ");
    s << condition;
    EXPECT_EQ(s.text(), "update t set x=1 where workid='a\\'b'");
    // s began as one piece and condition was built from three, yet the result has three pieces:
    // plain text next to plain text is held as one piece.
    EXPECT_EQ(s.pieces().size(), 3u);
    EXPECT_TRUE(Statement().empty());
}

}  // namespace
