#include "mall/mall_statements.h"

#include "db/schema.h"

Statement mall_id_statement(std::string_view shopid) {
    Statement s;
    s << "SELECT wxid FROM " << schema::shop_tools::table << " WHERE shopid = '"
      << quoted_text(shopid) << "'";
    return s;
}
