#include "mall/mall_id_lookup.h"

#include "core/session.h"
#include "db/database.h"
#include "db/schema.h"
#include "mall/mall_statements.h"

bool lookup_mall_id(Session& session) {
    session.wxid.clear();
    DbConnection* db = session.payments_db.get();
    db_set_names_gbk(db);
    const bool ran = db_execute(db, mall_id_statement(session.shopid));
    RecordSetOwner records(ran ? db_store_result(db) : nullptr);
    db_read_field(records.get(), schema::shop_tools::wxid, session.wxid);
    return records != nullptr;
}
