#include "mall/mall_statements.h"

#include "db/schema.h"

Statement mall_id_statement(std::string_view shopid) {
    Statement s;
    s << "SELECT wxid FROM " << schema::shop_tools::table << " WHERE shopid = '"
      << quoted_text(shopid) << "'";
    return s;
}

Statement order_search_statement(std::string_view typed, std::string_view wxid) {
    Statement s;
    s << "SELECT * FROM " << schema::mall_order::table << " WHERE " << schema::mall_order::ordersn
      << " like '%" << quoted_text(typed) << "%' AND " << schema::mall_order::uniacid << " = "
      << bare_value(wxid);
    return s;
}

Statement order_goods_statement(std::string_view order_id) {
    Statement s;
    s << "select * from " << schema::mall_order_goods::table << " where "
      << schema::mall_order_goods::orderid << " = '" << quoted_text(order_id) << "'";
    return s;
}

Statement close_order_statement(std::string_view ordersn, std::string_view wxid) {
    // Limited to the shop: another shop's order may carry the same number.
    Statement s;
    s << "UPDATE " << schema::mall_order::table << " SET " << schema::mall_order::status
      << " = -1 WHERE " << schema::mall_order::ordersn << " = '" << quoted_text(ordersn) << "' AND "
      << schema::mall_order::uniacid << " = " << bare_value(wxid);
    return s;
}
