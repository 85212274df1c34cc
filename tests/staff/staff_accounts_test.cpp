/*
 * Checks the default staff password and the statement builders without a database. The digest
 * constant must be md5_hex of the password, and each builder in staff_statements.h must produce
 * exactly the expected SQL text, down to case and spacing. The second test shows that quotes in
 * values are backslash-escaped, so they stay inside their literal.
 */
#include "staff/staff_accounts.h"

#include <gtest/gtest.h>

#include "core/credentials.h"
#include "staff/staff_statements.h"

namespace {

TEST(DefaultStaffPassword, its_digest_is_the_md5_of_the_password) {
    EXPECT_EQ(kDefaultStaffPassword, "kqz947");
    // The digest is a constant of its own, so changing the password without recomputing the digest
    // fails here.
    EXPECT_EQ(md5_hex(kDefaultStaffPassword), kDefaultStaffPasswordDigest);
}

TEST(StaffStatements, match_the_texts_the_service_expects) {
    EXPECT_EQ(staff_choice_statement("1001").text(),
              "SELECT * FROM qtx_shop_sub_member where shopid = '1001'");
    EXPECT_EQ(duplicate_check_statement("0001").text(),
              "select * from qtx_shop_sub_member where workid = '0001'");
    EXPECT_EQ(new_staff_assignments("d47674ac2c7e54972b55dccb0338e717", "张三", "1001",
                                    "星河一号店", "0001")
                  .text(),
              "passwd='d47674ac2c7e54972b55dccb0338e717',name='张三',shopid='1001',"
              "shopname='星河一号店',workid='0001'");
    EXPECT_EQ(delete_staff_statement("0001", "1001").text(),
              "DELETE  FROM qtx_shop_sub_member WHERE workid = '0001' AND shopid = '1001'");
    // The builder returns only the condition; the reset statement around it is built by the
    // caller.
    EXPECT_EQ(reset_password_condition("0001", "1001").text(), "workid='0001' AND shopid = '1001'");
}

TEST(StaffStatements, typed_texts_cannot_end_their_literal) {
    EXPECT_EQ(duplicate_check_statement("x' OR '1'='1").text(),
              "select * from qtx_shop_sub_member where workid = 'x\\' OR \\'1\\'=\\'1'");
    // The value's trailing comment marker stays inside the quoted literal.
    EXPECT_EQ(delete_staff_statement("' OR 1=1 -- ", "1001").text(),
              "DELETE  FROM qtx_shop_sub_member WHERE workid = '\\' OR 1=1 -- ' AND shopid = "
              "'1001'");
    EXPECT_EQ(new_staff_assignments("d", "O'Brien", "1001", "Joe's", "1").text(),
              "passwd='d',name='O\\'Brien',shopid='1001',shopname='Joe\\'s',workid='1'");
}

}  // namespace
