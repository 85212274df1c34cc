/*
 * Builds the SQL text for the staff page and the refund password by streaming literals and
 * quoted_text values into a Statement. The select, delete and refund update functions return
 * complete statements. new_staff_assignments, reset_password_assignment and
 * reset_password_condition return only fragments, either a SET list or a WHERE condition, that the
 * caller places into its own statement.
 */
#include "staff/staff_statements.h"

#include "db/schema.h"
#include "staff/refund_password.h"

namespace member = schema::shop_sub_member;

Statement staff_choice_statement(std::string_view shopid) {
    Statement s;
    s << "SELECT * FROM " << member::table << " where shopid = '" << quoted_text(shopid) << "'";
    return s;
}

Statement duplicate_check_statement(std::string_view workid) {
    Statement s;
    s << "select * from " << member::table << " where workid = '" << quoted_text(workid) << "'";
    return s;
}

Statement new_staff_assignments(std::string_view password_digest, std::string_view name,
                                std::string_view shopid, std::string_view shopname,
                                std::string_view workid) {
    Statement s;
    s << "passwd='" << quoted_text(password_digest) << "',name='" << quoted_text(name)
      << "',shopid='" << quoted_text(shopid) << "',shopname='" << quoted_text(shopname)
      << "',workid='" << quoted_text(workid) << "'";
    return s;
}

// The condition pairs workid with shopid, so a work id that exists only in another shop matches no
// row.
Statement delete_staff_statement(std::string_view workid, std::string_view shopid) {
    Statement s;
    s << "DELETE  FROM " << member::table << " WHERE workid = '" << quoted_text(workid)
      << "' AND shopid = '" << quoted_text(shopid) << "'";
    return s;
}

Statement reset_password_assignment(std::string_view password_digest) {
    Statement s;
    s << "passwd='" << quoted_text(password_digest) << "'";
    return s;
}

// Same pairing as the delete: workid and shopid must both match the row to be reset.
Statement reset_password_condition(std::string_view workid, std::string_view shopid) {
    Statement s;
    s << "workid='" << quoted_text(workid) << "' AND shopid = '" << quoted_text(shopid) << "'";
    return s;
}

Statement refund_password_statement(std::string_view password, std::string_view shopid) {
    // A password that fails is_refund_password gets a default-constructed Statement, so no update
    // text is built for it.
    if (!is_refund_password(password)) {
        return {};
    }
    Statement s;
    s << "UPDATE " << schema::shop_member::table << " SET re_passwd = '" << quoted_text(password)
      << "' WHERE shopid = '" << quoted_text(shopid) << "'";
    return s;
}
