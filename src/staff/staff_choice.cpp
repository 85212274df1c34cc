/*
 * Turns the staff list into choice entries ("全部员工", then name and work id) and turns a chosen
 * entry back into a name filter.
 */
#include "staff/staff_choice.h"

#include "staff/staff_list.h"

std::optional<std::string> staff_name_filter(std::string_view staff_text) {
    if (staff_text == kAllStaffEntry) {
        return std::nullopt;
    }
    // Cuts at the first blank, so "张三 007" gives "张三". With no blank, find returns npos and substr
    // keeps the whole text.
    return std::string(staff_text.substr(0, staff_text.find(' ')));
}

std::vector<std::string> staff_choice_entries(const Session& session) {
    // Only the entries are returned, so a caller here cannot tell a failed read from a shop
    // without staff.
    return read_staff_choice(session).entries;
}

StaffChoiceRead read_staff_choice(const Session& session) {
    return staff_choice_of(read_staff_list(session));
}

StaffChoiceRead staff_choice_of(const StaffListRead& list) {
    StaffChoiceRead choice;
    // The read flag is carried over so callers can tell a failed read from a shop with no members.
    choice.read = list.read;
    choice.entries.reserve(list.members.size() + 1);
    choice.entries.emplace_back(kAllStaffEntry);
    for (const StaffMember& member : list.members) {
        choice.entries.push_back(member.name + " " + member.workid);
    }
    return choice;
}
