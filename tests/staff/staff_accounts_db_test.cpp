/*
 * Tests the staff account functions against a real payments database. add_staff_member,
 * delete_staff_member, reset_staff_password and staff_choice_entries all read payments_db, shopid
 * and shopname from a Session. StatementLog captures the SQL text sent while it lives, so tests
 * can check exact statements and whether anything was sent at all. Rows are seeded with add_member
 * and read back with query_text. TearDown deletes only the two fixture shops' rows, which is why
 * every id comes from unique_id. Cases cover validation, duplicates across shops, shop-scoped
 * delete and reset, listing, reconnection and a missing connection.
 */
#include <gtest/gtest.h>

#include "core/credentials.h"
#include "core/session.h"
#include "staff/staff_accounts.h"
#include "staff/staff_choice.h"
#include "support/test_database.h"

namespace {

// Each test has two shops and work ids of its own.
class StaffDb : public testing::Test {
protected:
    void SetUp() override {
        // ASSERT_NE stops the test here when no server answers, before any session is built.
        db_ = connect_payments_db();
        ASSERT_NE(db_, nullptr);
        // Different prefixes keep the two shop ids apart, so rows of one shop never match the
        // other.
        shop_ = unique_id("st");
        other_shop_ = unique_id("sto");
        // The session shares db_'s connection, so the functions under test and the checks work on
        // the same server session.
        session_.payments_db = lend(db_.get());
        session_.shopid = shop_;
        session_.shopname = "星河一号店";
    }
    void TearDown() override {
        // Only the fixture's two shops are cleared. Rows whose shopid is not one of them are left
        // to the test that made them.
        run_sql(db_.get(), "DELETE FROM qtx_shop_sub_member WHERE shopid IN ('" + shop_ + "','" +
                               other_shop_ + "')");
    }

    // passwd defaults to "old", so the reset tests can see a row that was left unchanged.
    void add_member(const std::string& shop, const std::string& workid, const std::string& name,
                    const std::string& passwd = "old") {
        run_sql(db_.get(),
                "INSERT INTO qtx_shop_sub_member (workid, name, passwd, shopid, "
                "shopname) VALUES ('" +
                    workid + "','" + name + "','" + passwd + "','" + shop + "','x')");
    }
    // COUNT(*) comes back as text, so callers compare it with "0" or "1".
    std::string member_count(const std::string& shop, const std::string& workid) {
        return query_text(db_.get(), "SELECT COUNT(*) FROM qtx_shop_sub_member WHERE shopid = '" +
                                         shop + "' AND workid = '" + workid + "'");
    }
    std::string password_of(const std::string& shop, const std::string& workid) {
        return query_text(db_.get(), "SELECT passwd FROM qtx_shop_sub_member WHERE shopid = '" +
                                         shop + "' AND workid = '" + workid + "'");
    }

    DbConnectionOwner db_;
    Session session_;
    std::string shop_;
    std::string other_shop_;
};

TEST_F(StaffDb, adds_the_member_with_the_digest_of_the_password) {
    const std::string workid = unique_id("w");
    StatementLog log;
    EXPECT_EQ(add_staff_member(session_, workid, "张三", "abc123"), StaffOutcome::done);
    // The duplicate check selects by workid alone, across all shops, and is sent before the
    // insert. The stored passwd is md5_hex of the typed password, not the plain text.
    EXPECT_EQ(log.sent, (std::vector<std::string>{
                            "select * from qtx_shop_sub_member where workid = '" + workid + "'",
                            "insert into qtx_shop_sub_member set passwd='" + md5_hex("abc123") +
                                "',name='张三',shopid='" + shop_ +
                                "',shopname='星河一号店',workid='" + workid + "'"}));
    // CONCAT_WS joins the four columns with '|', so one query checks them all.
    EXPECT_EQ(query_text(db_.get(),
                         "SELECT CONCAT_WS('|', name, passwd, shopid, shopname) FROM "
                         "qtx_shop_sub_member WHERE workid = '" +
                             workid + "'"),
              "张三|" + md5_hex("abc123") + "|" + shop_ + "|星河一号店");
}

TEST_F(StaffDb, refuses_an_empty_box_before_anything_is_sent_and_a_value_too_long_for_its_column) {
    const std::string workid = unique_id("w");
    struct Case {
        std::string workid;
        std::string name;
        std::string password;
        StaffOutcome outcome;
    };
    // The first three cases have an empty field and must fail before any statement is sent. The
    // last two pass the local checks and are refused by the server, so their log is not empty.
    const Case cases[] = {
        {"", "李四", "pw", StaffOutcome::missing_workid},
        {workid, "", "pw", StaffOutcome::missing_name},
        {workid, "李四", "", StaffOutcome::missing_password},
        {workid + std::string(40, '9'), "李四", "pw", StaffOutcome::workid_too_long},
        {workid, std::string(75, 'x'), "pw", StaffOutcome::name_too_long},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workid + "/" + c.name + "/" + c.password);
        StatementLog log;
        EXPECT_EQ(add_staff_member(session_, c.workid, c.name, c.password), c.outcome);
        // Only the two too-long cases reach the server.
        const bool sent = c.outcome == StaffOutcome::workid_too_long ||
                          c.outcome == StaffOutcome::name_too_long;
        EXPECT_EQ(log.sent.empty(), !sent);
    }
    // No case leaves a row behind, including the two the server refused.
    EXPECT_EQ(member_count(shop_, workid), "0");
}

TEST_F(StaffDb, refuses_a_work_id_that_any_shop_uses) {
    const std::string ours = unique_id("w");
    const std::string theirs = unique_id("w");
    add_member(shop_, ours, "张三");
    add_member(other_shop_, theirs, "李四");

    // ours belongs to this shop and theirs to the other. Both are refused, because the check
    // matches workid in any shop.
    EXPECT_EQ(add_staff_member(session_, ours, "王五", "1"), StaffOutcome::duplicate);
    EXPECT_EQ(add_staff_member(session_, theirs, "王五", "1"), StaffOutcome::duplicate);
    EXPECT_EQ(member_count(shop_, ours), "1");
    // The refused add did not create a row for theirs under this shop.
    EXPECT_EQ(member_count(shop_, theirs), "0");
}

TEST_F(StaffDb, deletes_only_a_member_of_this_shop) {
    const std::string ours = unique_id("w");
    const std::string theirs = unique_id("w");
    add_member(shop_, ours, "张三");
    add_member(other_shop_, theirs, "李四");

    StatementLog log;
    EXPECT_EQ(delete_staff_member(session_, ours), StaffOutcome::done);
    // The delete is scoped by both workid and shopid. The double space is part of the expected
    // text.
    EXPECT_EQ(log.sent.at(0), "DELETE  FROM qtx_shop_sub_member WHERE workid = '" + ours +
                                  "' AND shopid = '" + shop_ + "'");
    EXPECT_EQ(member_count(shop_, ours), "0");

    // theirs belongs to the other shop, so nothing is deleted and the outcome is no_such_member. A
    // second delete of ours fails the same way.
    EXPECT_EQ(delete_staff_member(session_, theirs), StaffOutcome::no_such_member);
    EXPECT_EQ(member_count(other_shop_, theirs), "1");
    EXPECT_EQ(delete_staff_member(session_, ours), StaffOutcome::no_such_member);
}

TEST_F(StaffDb, resets_the_password_of_a_member_of_this_shop_only) {
    const std::string ours = unique_id("w");
    const std::string theirs = unique_id("w");
    add_member(shop_, ours, "张三");
    add_member(other_shop_, theirs, "李四");

    StatementLog log;
    EXPECT_EQ(reset_staff_password(session_, ours), StaffOutcome::done);
    // The reset writes kDefaultStaffPasswordDigest, scoped by workid and shopid like the delete.
    EXPECT_EQ(log.sent.at(0), "update qtx_shop_sub_member set passwd='" +
                                  std::string(kDefaultStaffPasswordDigest) + "' where workid='" +
                                  ours + "' AND shopid = '" + shop_ + "'");
    EXPECT_EQ(password_of(shop_, ours), kDefaultStaffPasswordDigest);
    // Already the default: the row is unchanged but still this shop's member.
    EXPECT_EQ(reset_staff_password(session_, ours), StaffOutcome::done);

    // Another shop's member and an unknown id both give no_such_member, and the other shop's
    // passwd stays "old".
    EXPECT_EQ(reset_staff_password(session_, theirs), StaffOutcome::no_such_member);
    EXPECT_EQ(password_of(other_shop_, theirs), "old");
    EXPECT_EQ(reset_staff_password(session_, unique_id("w")), StaffOutcome::no_such_member);
}

TEST_F(StaffDb, lists_the_shops_members_after_all_staff_in_result_order) {
    const std::string a = unique_id("w"), b = unique_id("w"), c = unique_id("w");
    add_member(shop_, a, "张三");
    add_member(other_shop_, unique_id("w"), "赵六");
    add_member(shop_, b, "王 五");
    add_member(shop_, c, "李四");

    StatementLog log;
    // The all-staff entry comes first, then "name workid" for each of this shop's members in the
    // order the server returns them. A space inside a name is kept, and the other shop's member is
    // left out.
    EXPECT_EQ(staff_choice_entries(session_),
              (std::vector<std::string>{"全部员工", "张三 " + a, "王 五 " + b, "李四 " + c}));
    EXPECT_EQ(log.sent, std::vector<std::string>{
                            "SELECT * FROM qtx_shop_sub_member where shopid = '" + shop_ + "'"});

    // A shop with no members gets only the all-staff entry.
    session_.shopid = unique_id("empty");
    EXPECT_EQ(staff_choice_entries(session_), std::vector<std::string>{"全部员工"});
}

TEST_F(StaffDb, a_connection_the_server_closed_is_opened_again_for_every_change) {
    const std::string ours = unique_id("w");
    const std::string added = unique_id("w");
    add_member(shop_, ours, "张三");
    // A second connection is the one killed, through db_, so the checks made through db_ keep
    // working.
    DbConnectionOwner lost = connect_payments_db();
    ASSERT_NE(lost, nullptr);
    const auto close_it = [&] {
        run_sql(db_.get(), "KILL " + query_text(lost.get(), "SELECT CONNECTION_ID()"));
    };
    // The session now uses lost, so each call must notice the killed connection and open a new
    // one.
    session_.payments_db = lend(lost.get());

    close_it();
    EXPECT_EQ(add_staff_member(session_, added, "李四", "1"), StaffOutcome::done);
    close_it();
    EXPECT_EQ(reset_staff_password(session_, ours), StaffOutcome::done);
    close_it();
    // Three entries: the all-staff entry, ours and the member added above.
    EXPECT_EQ(staff_choice_entries(session_).size(), 3u);
    close_it();
    EXPECT_EQ(delete_staff_member(session_, ours), StaffOutcome::done);
    EXPECT_EQ(member_count(shop_, ours), "0");
    EXPECT_EQ(member_count(shop_, added), "1");
}

TEST_F(StaffDb, a_server_that_cannot_be_reached_fails_every_change_and_lists_all_staff_only) {
    const std::string ours = unique_id("w");
    add_member(shop_, ours, "张三");
    // An empty payments_db makes every change return unreachable without writing anything. Listing
    // falls back to the single all-staff entry.
    session_.payments_db.reset();

    EXPECT_EQ(add_staff_member(session_, unique_id("w"), "李四", "1"),
              StaffOutcome::unreachable);
    EXPECT_EQ(delete_staff_member(session_, ours), StaffOutcome::unreachable);
    EXPECT_EQ(reset_staff_password(session_, ours), StaffOutcome::unreachable);
    EXPECT_EQ(staff_choice_entries(session_), std::vector<std::string>{"全部员工"});
    EXPECT_EQ(member_count(shop_, ours), "1");
    EXPECT_EQ(password_of(shop_, ours), "old");
}

}  // namespace
