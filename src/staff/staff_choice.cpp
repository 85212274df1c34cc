#include "staff/staff_choice.h"

#include "core/session.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "staff/staff_statements.h"

std::optional<std::string> staff_name_filter(std::string_view staff_text) {
    if (staff_text == kAllStaffEntry) {
        return std::nullopt;
    }
    return std::string(staff_text.substr(0, staff_text.find(' ')));
}

std::vector<std::string> staff_choice_entries(const Session& session) {
    return read_staff_choice(session).entries;
}

StaffChoiceRead read_staff_choice(const Session& session) {
    namespace member = schema::shop_sub_member;
    StaffChoiceRead choice;
    choice.entries.emplace_back(kAllStaffEntry);
    const DbRead read = db_read(session.payments_db.get(), staff_choice_statement(session.shopid));
    if (!read.done()) {
        return choice;
    }
    RecordSet* records = read.rows.get();
    choice.read = true;
    int64_t count = db_row_count(records);
    choice.entries.reserve(static_cast<size_t>(count) + 1);
    std::string name;
    std::string workid;
    for (int64_t i = 0; i < count; ++i) {
        db_read_field(records, member::name, name);
        db_read_field(records, member::workid, workid);
        choice.entries.push_back(name + " " + workid);
        db_next_row(records);
    }
    return choice;
}
