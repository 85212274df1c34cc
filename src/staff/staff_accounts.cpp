#include "staff/staff_accounts.h"

#include "core/credentials.h"
#include "core/session.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "staff/staff_statements.h"

namespace {

StaffOutcome failure(DbOutcome outcome) {
    switch (outcome) {
        case DbOutcome::unreachable:
        case DbOutcome::cancelled:
            return StaffOutcome::unreachable;
        case DbOutcome::outcome_unknown:
            return StaffOutcome::unknown;
        default:
            return StaffOutcome::refused;
    }
}

}  // namespace

StaffOutcome add_staff_member(const Session& session, std::string_view workid,
                              std::string_view name, std::string_view password) {
    if (workid.empty()) {
        return StaffOutcome::missing_workid;
    }
    if (name.empty()) {
        return StaffOutcome::missing_name;
    }
    if (password.empty()) {
        return StaffOutcome::missing_password;
    }
    DbConnection* db = session.payments_db.get();
    // Without a completed check a work id in use could be added again.
    const DbRead check = db_read(db, duplicate_check_statement(workid));
    if (!check.done()) {
        return failure(check.outcome);
    }
    RecordSet* records = check.rows.get();
    // The server's comparison ignores letter case and trailing blanks, the
    // program's does not.
    int64_t count = db_row_count(records);
    bool taken = false;
    std::string found;
    for (int64_t i = 0; i < count && !taken; ++i) {
        db_read_field(records, schema::shop_sub_member::workid, found);
        taken = found == workid;
        db_next_row(records);
    }
    if (taken) {
        return StaffOutcome::duplicate;
    }
    Statement insert;
    insert << "insert into " << schema::shop_sub_member::table << " set "
           << new_staff_assignments(md5_hex(password), name, session.shopid, session.shopname,
                                    workid);
    const DbWrite added = db_write(db, insert);
    if (added.server_error == kDbDataTooLong) {
        if (added.refused_column == schema::shop_sub_member::workid) {
            return StaffOutcome::workid_too_long;
        }
        if (added.refused_column == schema::shop_sub_member::name) {
            return StaffOutcome::name_too_long;
        }
    }
    return added.done() ? StaffOutcome::done : failure(added.outcome);
}

StaffOutcome delete_staff_member(const Session& session, std::string_view workid) {
    // Not sent twice: a second delete would find nothing and read as "no
    // such member" although the first one removed it.
    const DbWrite deleted =
        db_write(session.payments_db.get(), delete_staff_statement(workid, session.shopid));
    if (!deleted.done()) {
        return failure(deleted.outcome);
    }
    return deleted.affected_rows > 0 ? StaffOutcome::done : StaffOutcome::no_such_member;
}

StaffOutcome reset_staff_password(const Session& session, std::string_view workid) {
    DbConnection* db = session.payments_db.get();
    const Statement condition = reset_password_condition(workid, session.shopid);
    Statement update;
    update << "update " << schema::shop_sub_member::table << " set "
           << reset_password_assignment(kDefaultStaffPasswordDigest) << " where " << condition;
    // Setting the default password twice gives the same row.
    const DbWrite changed = db_write(db, update, DbStatementKind::idempotent_write);
    if (!changed.done()) {
        return failure(changed.outcome);
    }
    if (changed.affected_rows > 0) {
        return StaffOutcome::done;
    }
    // An update counts only the rows it changed: a member whose password was
    // the default already is still this shop's member.
    Statement find;
    find << "select " << schema::shop_sub_member::workid << " from "
         << schema::shop_sub_member::table << " where " << condition;
    const DbRead member = db_read(db, find);
    if (!member.done()) {
        return failure(member.outcome);
    }
    return db_row_count(member.rows.get()) > 0 ? StaffOutcome::done : StaffOutcome::no_such_member;
}
