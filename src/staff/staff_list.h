#pragma once

#include <array>
#include <string>
#include <vector>

#include "lists/list_column.h"

struct Session;

// The shop's staff members (cashiers) as the staff page lists them and the
// staff choice offers them.

struct StaffMember {
    std::string workid;
    std::string name;
};

struct StaffListRead {
    // In the order the server gives them.
    std::vector<StaffMember> members;
    // False when the members could not be read: no members then, which must
    // not pass for a shop without staff.
    bool read = false;
};

// The signed-in shop's members (the staff choice's statement).
StaffListRead read_staff_list(const Session& session);

// The staff page's list (员工列表框).
struct StaffListColumn {
    enum : int {
        workid,  // 员工编号
        name,    // 员工姓名
        count
    };
};

inline constexpr std::array<ListColumn, StaffListColumn::count> kStaffListColumns = {{
    {"员工编号", 110},
    {"员工姓名", 150},
}};

// The list's rows: work id and name of each member.
std::vector<std::vector<std::string>> staff_list_rows(const std::vector<StaffMember>& members);
