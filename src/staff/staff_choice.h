#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "staff/staff_list.h"

struct Session;

// The staff choice (组合框1 on the bill page): "全部员工", then one entry per
// staff member of the shop, name + " " + work id. The bill and coupon lists
// are narrowed by it.

// The first entry: no staff filter.
inline constexpr std::string_view kAllStaffEntry = "全部员工";

// The name a list is narrowed to: none for "全部员工", otherwise the text
// before its first blank (the whole text when it has none).
std::optional<std::string> staff_name_filter(std::string_view staff_text);

// "全部员工", then name + " " + workid of each of the shop's members in the
// order the server gives them; "全部员工" alone when the query fails.
std::vector<std::string> staff_choice_entries(const Session& session);

struct StaffChoiceRead {
    std::vector<std::string> entries;
    // False when the members could not be read: the entries are then
    // "全部员工" alone, which must not pass for a shop without staff.
    bool read = false;
};
StaffChoiceRead read_staff_choice(const Session& session);
// The same from members read already (the staff page's list).
StaffChoiceRead staff_choice_of(const StaffListRead& list);

