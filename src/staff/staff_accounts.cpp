#include "staff/staff_accounts.h"

#include "core/credentials.h"
#include "core/session.h"
#include "db/database.h"
#include "db/schema.h"
#include "staff/staff_statements.h"

std::string staff_added_message(std::string_view workid, std::string_view name,
                                std::string_view password) {
    std::string message = "新增成功！\r\n员工编号：";
    message += workid;
    message += "\r\n员工姓名：";
    message += name;
    message += "\r\n员工密码：";
    message += password;
    return message;
}

std::string delete_staff_question(std::string_view workid) {
    return "确定删除编号：" + std::string(workid) + "的员工吗？";
}

std::string password_reset_message(std::string_view workid) {
    return "当前编号：" + std::string(workid) + "密码已重置为：" +
           std::string(kDefaultStaffPassword);
}

std::string no_such_staff_message(std::string_view workid) {
    return "本门店没有编号为" + std::string(workid) + "的员工";
}

namespace {

// Why a statement on the connection failed, for the page's message.
template <typename Outcome>
Outcome failure(DbConnection* db) {
    switch (db_last_outcome(db)) {
        case DbOutcome::unreachable:
            return Outcome::unreachable;
        case DbOutcome::outcome_unknown:
            return Outcome::unknown;
        default:
            return Outcome::failed;
    }
}

}  // namespace

AddStaffOutcome add_staff_member(const Session& session, std::string_view workid,
                                 std::string_view name, std::string_view password) {
    DbConnection* db = session.payments_db.get();
    // Without a completed check a work id in use could be added again.
    if (!db_execute(db, duplicate_check_statement(workid))) {
        return failure<AddStaffOutcome>(db);
    }
    RecordSetOwner records(db_store_result(db));
    if (!records) {
        return failure<AddStaffOutcome>(db);
    }
    // The server's comparison ignores letter case and trailing blanks, the
    // program's does not. No row reads as an empty work id, so an empty box
    // counts as taken.
    int64_t count = db_row_count(records.get());
    bool taken = count == 0 && workid.empty();
    std::string found;
    for (int64_t i = 0; i < count && !taken; ++i) {
        db_read_field(records.get(), schema::shop_sub_member::workid, found);
        taken = found == workid;
        db_next_row(records.get());
    }
    if (taken) {
        return AddStaffOutcome::duplicate;
    }
    const Statement assignments =
        new_staff_assignments(md5_hex(password), name, session.shopid, session.shopname, workid);
    return db_insert_record(db, schema::shop_sub_member::table, assignments)
               ? AddStaffOutcome::added
               : failure<AddStaffOutcome>(db);
}

StaffChangeOutcome delete_staff_member(const Session& session, std::string_view workid) {
    DbConnection* db = session.payments_db.get();
    if (!db_execute(db, delete_staff_statement(workid, session.shopid))) {
        return failure<StaffChangeOutcome>(db);
    }
    int64_t deleted = db_affected_rows(db);
    if (deleted < 0) {
        return failure<StaffChangeOutcome>(db);
    }
    return deleted > 0 ? StaffChangeOutcome::done : StaffChangeOutcome::no_such_member;
}

StaffChangeOutcome reset_staff_password(const Session& session, std::string_view workid) {
    DbConnection* db = session.payments_db.get();
    const Statement condition = reset_password_condition(workid, session.shopid);
    if (!db_update_record(db, schema::shop_sub_member::table,
                          reset_password_assignment(kDefaultStaffPasswordDigest), condition)) {
        return failure<StaffChangeOutcome>(db);
    }
    int64_t changed = db_affected_rows(db);
    if (changed < 0) {
        return failure<StaffChangeOutcome>(db);
    }
    if (changed > 0) {
        return StaffChangeOutcome::done;
    }
    // An update counts only the rows it changed: a member whose password was
    // the default already is still this shop's member.
    RecordSetOwner member(db_find_records(db, schema::shop_sub_member::table,
                                          schema::shop_sub_member::workid, condition, ""));
    if (!member) {
        return failure<StaffChangeOutcome>(db);
    }
    return db_row_count(member.get()) > 0 ? StaffChangeOutcome::done
                                          : StaffChangeOutcome::no_such_member;
}
