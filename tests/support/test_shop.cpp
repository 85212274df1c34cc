/*
 * Creates a shop member row with fresh ids for one test and deletes that shop's rows from the
 * payment tables when destroyed. sign_in_session and clear_session set and reset the process-wide
 * Session as a sign-in would.
 */
#include "support/test_shop.h"

#include "core/credentials.h"
#include "core/session.h"
#include "support/test_database.h"

TestShop::TestShop(DbConnection* db, const std::string& password, const std::string& shopname)
    : shopid(unique_id("S")),
      user(unique_id("u")),
      password(password),
      shopname(shopname),
      db_(db) {
    // Only the MD5 hex digest of the password is stored; it goes in unquoted, unlike the other
    // values.
    run_sql(db_, "INSERT INTO qtx_shop_member (user, passwd, shopname, shopid) VALUES ('" +
                     db_quote(db_, user) + "', '" + md5_hex(password) + "', '" +
                     db_quote(db_, shopname) + "', '" + db_quote(db_, shopid) + "')");
}

TestShop::~TestShop() {
    const std::string shop = std::string("'") + db_quote(db_, shopid) + "'";
    for (const char* table : {"qtx_shop_member", "qtx_shop_sub_member", "lanbo_refund_log",
                              "qtx_shop_code", "qtx_shop_tools"}) {
        // db_execute rather than run_sql, so a refused cleanup does not fail the test.
        db_execute(db_, std::string("DELETE FROM ") + table + " WHERE shopid = " + shop);
    }
    // The pay log's column is spelled Shopid, so it gets a statement of its own.
    db_execute(db_, "DELETE FROM qtx_shop_paylog WHERE Shopid = " + shop);
}

void sign_in_session(const TestShop& shop, DbConnectionOwner db) {
    Session& s = session();
    s.payments_db = std::move(db);
    s.shopid = shop.shopid;
    s.shopname = shop.shopname;
}

void clear_session() {
    session() = Session{};
}
