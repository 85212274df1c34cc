/*
 * Reads the shop's members with one query over the session's payments connection, and turns them
 * into work id and name rows for the staff list.
 */
#include "staff/staff_list.h"

#include "core/session.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "staff/staff_statements.h"

StaffListRead read_staff_list(const Session& session) {
    namespace member = schema::shop_sub_member;
    StaffListRead list;
    const DbRead read = db_read(session.payments_db.get(), staff_choice_statement(session.shopid));
    if (!read.done()) {
        // On a failed read the list stays empty and read stays false.
        return list;
    }
    RecordSet* records = read.rows.get();
    list.read = true;
    const int64_t count = db_row_count(records);
    // The row count is known before the loop, so the vector is sized once.
    list.members.reserve(static_cast<size_t>(count));
    // A field that cannot be read keeps the previous row's text (the read
    // leaves its variable as it was).
    std::string name;
    std::string workid;
    for (int64_t i = 0; i < count; ++i) {
        db_read_field(records, member::name, name);
        db_read_field(records, member::workid, workid);
        // Each member is copied from the two variables, which are reused from row to row.
        list.members.push_back({workid, name});
        db_next_row(records);
    }
    return list;
}

std::vector<std::vector<std::string>> staff_list_rows(const std::vector<StaffMember>& members) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(members.size());
    for (const StaffMember& m : members) {
        // Rows put the work id first, then the name.
        rows.push_back({m.workid, m.name});
    }
    return rows;
}
