/*
 * Clears session.wxid, then reads the shop's wxid over the payments connection once its names are
 * set.
 */
#include "mall/mall_id_lookup.h"

#include "core/session.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "mall/mall_statements.h"

DbOutcome lookup_mall_id(Session& session) {
    // Cleared first, so a failed names call leaves the id empty.
    session.wxid.clear();
    DbConnection* db = session.payments_db.get();
    const DbOutcome names = db_set_names(db);
    if (names != DbOutcome::done) {
        return names;
    }
    const DbRead read = db_read(db, mall_id_statement(session.shopid));
    db_read_field(read.rows.get(), schema::shop_tools::wxid, session.wxid);
    return read.outcome;
}
