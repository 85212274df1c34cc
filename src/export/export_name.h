#pragma once

#include <string>
#include <string_view>
#include <vector>

// The name an export suggests for its file, without extension: what and
// when, its parts joined by "_" ("门店账单", "交易成功", "2026-12-01",
// "2026-12-13" give "门店账单_交易成功_2026-12-01_2026-12-13"). Empty parts
// are left out, blanks around a part dropped, and a character that a file
// name cannot hold or that the desktop would misread (a slash, a colon, a
// quote, a line break, ...) becomes "-".
std::string export_name(const std::vector<std::string>& parts);

// The date of a time box's text, for a name: the text up to its first blank
// ("2026-12-01 00:00:00" gives "2026-12-01").
std::string export_name_date(std::string_view box_text);
