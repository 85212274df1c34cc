/*
 * Builds a select of the member row whose user equals user, passed through quoted_text.
 */
#include "login/login_statements.h"

#include "db/schema.h"

Statement sign_in_statement(std::string_view user) {
    Statement s;
    s << "select * from " << schema::shop_member::table << " where user = '" << quoted_text(user)
      << "'";
    return s;
}
