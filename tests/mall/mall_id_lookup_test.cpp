/*
 * Tests lookup_mall_id, which reads the mall account for the session's shopid from qtx_shop_tools
 * into session.wxid. It returns done when the database answered, even with no row, and unreachable
 * when there is no connection.
 */
#include "mall/mall_id_lookup.h"

#include <gtest/gtest.h>

#include "core/session.h"
#include "support/test_database.h"

namespace {

TEST(MallIdLookup, reads_the_shops_mall_account_and_clears_it_when_there_is_none) {
    DbConnectionOwner db = connect_payments_db();
    ASSERT_NE(db, nullptr);
    const std::string shop = unique_id("mall");
    // The row has a unique shop id, so no other run or shop can answer for it; it is deleted at
    // the end.
    run_sql(db.get(), "INSERT INTO qtx_shop_tools (shopid, wxid) VALUES ('" + shop + "', '77')");

    Session s;
    s.payments_db = lend(db.get());
    s.shopid = shop;
    EXPECT_EQ(lookup_mall_id(s), DbOutcome::done);
    EXPECT_EQ(s.wxid, "77");

    // No mall account is an answer; no connection is not.
    s.shopid = unique_id("nomall");
    EXPECT_EQ(lookup_mall_id(s), DbOutcome::done);
    EXPECT_EQ(s.wxid, "");

    s.shopid = shop;
    // Without a connection the outcome is unreachable, and even a stale wxid is cleared, so no old
    // account outlives a failed lookup.
    s.payments_db = nullptr;
    s.wxid = "stale";
    EXPECT_EQ(lookup_mall_id(s), DbOutcome::unreachable);
    EXPECT_EQ(s.wxid, "");

    run_sql(db.get(), "DELETE FROM qtx_shop_tools WHERE shopid = '" + shop + "'");
}

// A quoted shop id matches no row, so wxid stays empty; the return value is not checked here.
TEST(MallIdLookup, a_quote_in_the_shop_id_matches_nothing_else) {
    DbConnectionOwner db = connect_payments_db();
    Session s;
    s.payments_db = lend(db.get());
    s.shopid = "x' OR '1'='1";
    lookup_mall_id(s);
    EXPECT_EQ(s.wxid, "");
}

}  // namespace
