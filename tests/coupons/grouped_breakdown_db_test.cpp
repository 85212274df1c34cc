// The drill-down reads each coupon name's amount in the grouped statement
// that counts the names, where it once sent a SUM per name. These tests run
// the old statements beside the new read on the real server and expect every
// cell to be the same.
#include <gtest/gtest.h>

#include <optional>

#include "core/session.h"
#include "coupons/coupon_statements.h"
#include "coupons/coupon_stats.h"
#include "db/db_access.h"
#include "support/test_database.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// 2025-12-09 00:00:00 and 23:59:59 at UTC+8.
constexpr long kDayStart = 1765209600;
// kStart and kEnd are kDayStart and kDayStart + 86399 as text, pasted bare into SQL; "between"
// includes both ends, so a coupon at 1765295999 counts and one at kDayStart + 86400 does not.
const std::string kStart = "1765209600";
const std::string kEnd = "1765295999";

// The breakdown as it was read before: the names and their counts, then the
// amount of each name shown with a SUM of its own.
Rows breakdown_name_by_name(DbConnection* db, CouponKind kind, const std::string& shopid,
                            const std::string& start, const std::string& end) {
    // The names and counts come from item_counts_statement, the grouped statement itself: column 0
    // is the name and column 1 the count, so only the amount is read a different way here.
    const DbRead names = db_read(db, item_counts_statement(kind, start, end, shopid));
    EXPECT_TRUE(names.done());
    Rows rows;
    std::string name;
    std::string count;
    // Rows keep the order the statement returns them in, and the comparison at 154 is
    // order-sensitive, so both readings must list names in the same order.
    for (int64_t i = 0; i < db_row_count(names.rows.get()); ++i) {
        db_read_field(names.rows.get(), 0, name);
        db_read_field(names.rows.get(), 1, count);
        // Declared inside the loop so that each row starts empty, and a points row or a name whose
        // SUM finds nothing keeps "" as its amount.
        std::string amount;
        if (kind != CouponKind::points) {
            // The SUM matches by item_name = name, so the server's comparison decides which rows
            // are summed: the cases expect "tom", "Tom" and "TOM" to give 1.00 + 2.00 + 4.00 =
            // 7.00, and names differing only in trailing spaces to share one sum.
            amount = query_text(db, "SELECT SUM(money) FROM qtx_shop_code WHERE Shopid = '" +
                                         db_quote(db, shopid) + "' AND code_class = '" +
                                         std::string(coupon_class(kind)) + "' AND time between " +
                                         start + " AND " + end + " AND item_name = '" +
                                         db_quote(db, name) + "'");
        }
        // Cells are name, count, amount, the same layout as ItemBreakdown::rows.
        rows.push_back({name, count, amount});
        db_next_row(names.rows.get());
    }
    return rows;
}

// A coupon of the test's own table; nullopt is NULL.
struct Coupon {
    // add() writes nullopt as SQL NULL, so a case can hold a coupon with no name or no amount.
    std::optional<std::string> item;
    std::optional<std::string> money;
    const char* kind = "微团券";
    long time = kDayStart;
    // The default shop matches session_.shopid, so a coupon counts unless a case names another
    // shop.
    const char* shopid = "grouped";
};

class GroupedBreakdown : public testing::Test {
protected:
    void SetUp() override {
        db_ = connect_payments_db();
        ASSERT_NE(db_, nullptr);
        // A table of this session only that hides the shared one, with
        // coupons that may lack a name or an amount.
        run_sql(db_.get(),
                "CREATE TEMPORARY TABLE qtx_shop_code (KEY by_shop_time (shopid, time)) "
                "SELECT * FROM qtx_shop_code LIMIT 0");
        // Lets item_name and money hold NULL, which the copied structure may not allow.
        run_sql(db_.get(),
                "ALTER TABLE qtx_shop_code MODIFY item_name VARCHAR(128) NULL, MODIFY money "
                "DECIMAL(12,2) NULL");
        session_.payments_db = lend(db_.get());
        session_.shopid = "grouped";
    }
    void add(const Coupon& coupon) {
        // NULL is written unquoted; text is quoted and escaped with db_quote when quoted is true,
        // and money goes in bare as a number.
        auto value = [&](const std::optional<std::string>& text, bool quoted) {
            if (!text) {
                return std::string("NULL");
            }
            return quoted ? "'" + db_quote(db_.get(), *text) + "'" : *text;
        };
        run_sql(db_.get(),
                "INSERT INTO qtx_shop_code (shopid, item_name, code_class, money, time) VALUES "
                "('" +
                    std::string(coupon.shopid) + "', " + value(coupon.item, true) + ", '" +
                    coupon.kind + "', " + value(coupon.money, false) + ", " +
                    std::to_string(coupon.time) + ")");
    }

    DbConnectionOwner db_;
    Session session_;
};

TEST_F(GroupedBreakdown, every_cell_is_the_one_a_sum_per_name_gave) {
    struct Case {
        const char* name;
        CouponKind kind;
        std::vector<Coupon> coupons;
        Rows expected;
    };
    // In the blank-name case the NULL group reads back as "" and its SUM asks item_name = '',
    // which matches "" and "  " but not NULL: 8.00 + 16.00 = 24.00 on both rows. With no blank
    // name beside it, that SUM finds nothing, so the cell is "".
    const Case cases[] = {
        {"names that differ only in case",
         CouponKind::wechat,
         {{"tom", "1.00"}, {"Tom", "2.00"}, {"TOM", "4.00"}, {"Tomas", "8.00"}},
         {{"tom", "3", "7.00"}, {"Tomas", "1", "8.00"}}},
        {"names that differ only in trailing spaces",
         CouponKind::koubei,
         {{"套餐 ", "1.50", "口碑券"}, {"套餐", "2.50", "口碑券"}, {"套餐  ", "3.00", "口碑券"}},
         {{"套餐 ", "3", "7.00"}}},
        {"an empty range",
         CouponKind::wechat,
         {{"早餐", "1.00", "微团券", kDayStart - 1}, {"早餐", "1.00", "微团券", kDayStart + 86400}},
         {}},
        {"sums over no amount",
         CouponKind::dianping,
         {{"x", std::nullopt, "点评团购券"},
          {"x", std::nullopt, "点评团购券"},
          {"y", std::nullopt, "点评团购券"},
          {"y", "5.00", "点评团购券"}},
         {{"x", "2", ""}, {"y", "2", "5.00"}}},
        {"no name beside blank names",
         CouponKind::wechat,
         {{std::nullopt, "4.00"}, {"", "8.00"}, {"  ", "16.00"}},
         {{"", "1", "24.00"}, {"", "2", "24.00"}}},
        {"no name and no blank name",
         CouponKind::group_buy,
         {{std::nullopt, "4.00", "拼团兑换"}, {"烤鸭", "0.00", "拼团兑换"}},
         {{"", "1", ""}, {"烤鸭", "1", "0.00"}}},
        {"quotes and backslashes in names",
         CouponKind::wechat,
         {{"Tom's 套餐", "10.50"}, {"Tom's 套餐", "2.25"}, {"a\\b", "1.00"}, {"Tom", "99.00"}},
         {{"a\\b", "1", "1.00"}, {"Tom", "1", "99.00"}, {"Tom's 套餐", "2", "12.75"}}},
        {"points carry no amount",
         CouponKind::points,
         {{"饮品", "3.00", "积分兑换"}, {"饮品", "3.00", "积分兑换"}},
         {{"饮品", "2", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case empties the table first, so no case sees another's coupons.
        run_sql(db_.get(), "DELETE FROM qtx_shop_code");
        for (const Coupon& coupon : c.coupons) {
            add(coupon);
        }
        // Another kind, and the kind in another shop, count for nothing.
        add({"tom", "100.00", c.kind == CouponKind::points ? "微团券" : "积分兑换"});
        // The same class in shop "other"; the range-only case has no first coupon and uses 微团券.
        add({"tom", "100.00", c.coupons.empty() ? "微团券" : c.coupons.front().kind, kDayStart,
             "other"});

        const Rows name_by_name =
            breakdown_name_by_name(db_.get(), c.kind, "grouped", kStart, kEnd);
        const ItemBreakdown grouped = read_item_breakdown(session_, c.kind, kStart, kEnd);
        ASSERT_EQ(grouped.outcome, DbOutcome::done);
        // Checking against both the per-name reading and the written rows catches a change that
        // moves both readings together.
        EXPECT_EQ(grouped.rows, name_by_name);
        EXPECT_EQ(grouped.rows, c.expected);
    }
}

TEST_F(GroupedBreakdown, the_amounts_come_with_the_names_in_one_statement) {
    for (int i = 0; i < 30; ++i) {
        add({"券名" + std::to_string(i), "1.00"});
    }
    // Statements sent while log exists are recorded; with 30 names, the two expected entries mean
    // no statement per name.
    StatementLog log;
    const ItemBreakdown grouped = read_item_breakdown(session_, CouponKind::wechat, kStart, kEnd);
    EXPECT_EQ(grouped.rows.size(), 30u);
    // The text is compared verbatim, so any change in spacing, case or condition order fails here.
    EXPECT_EQ(log.sent, (std::vector<std::string>{
                            "set names GBK",
                            "select item_name,count(*) as count,SUM(money) from qtx_shop_code "
                            "WHERE code_class ='微团券' AND time between 1765209600 AND "
                            "1765295999 AND Shopid = 'grouped' GROUP BY item_name"}));
}

}  // namespace
