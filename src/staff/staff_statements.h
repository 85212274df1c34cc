#pragma once

#include <string_view>

#include "db/statement.h"

// The statements of the staff page and the refund password. Every pasted
// text is a quoted value, escaped for the connection when sent.

Statement staff_choice_statement(std::string_view shopid);
Statement duplicate_check_statement(std::string_view workid);
// The assignment list of a new member (insert into qtx_shop_sub_member set ...).
Statement new_staff_assignments(std::string_view password_digest, std::string_view name,
                                std::string_view shopid, std::string_view shopname,
                                std::string_view workid);
// A delete or a reset only ever reaches a member of the signed-in shop.
Statement delete_staff_statement(std::string_view workid, std::string_view shopid);
Statement reset_password_assignment(std::string_view password_digest);
Statement reset_password_condition(std::string_view workid, std::string_view shopid);

// Stores password as the shop's refund password; an empty statement when
// password is not a refund password, so that no malformed one can be stored.
Statement refund_password_statement(std::string_view password, std::string_view shopid);
