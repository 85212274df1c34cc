/*
 * Builds the SQL text of each mall statement by streaming pieces into a Statement; nothing is run
 * here. Text values go through quoted_text inside single quotes, while the account id and the
 * range ends go through bare_value with no quotes, so they must be plain numbers. Two builders
 * nest another as a subquery: the purchased goods nest the credit-shop purchases, and the refunds'
 * first lines nest the pending refunds.
 */
#include "mall/mall_statements.h"

#include "db/schema.h"

Statement mall_id_statement(std::string_view shopid) {
    Statement s;
    s << "SELECT wxid FROM " << schema::shop_tools::table << " WHERE shopid = '"
      << quoted_text(shopid) << "'";
    return s;
}

// LIKE with % on both sides matches the typed text anywhere in the number, e.g. "123" matches
// "SN0012345".
Statement order_search_statement(std::string_view typed, std::string_view wxid) {
    Statement s;
    s << "SELECT * FROM " << schema::mall_order::table << " WHERE " << schema::mall_order::ordersn
      << " like '%" << quoted_text(typed) << "%' AND " << schema::mall_order::uniacid << " = "
      << bare_value(wxid);
    return s;
}

// Selects by order id alone; run_order_lookup passes ids taken from rows already limited to the
// shop's uniacid.
Statement order_goods_statement(std::string_view order_id) {
    Statement s;
    s << "select * from " << schema::mall_order_goods::table << " where "
      << schema::mall_order_goods::orderid << " = '" << quoted_text(order_id) << "'";
    return s;
}

Statement close_order_statement(std::string_view ordersn, std::string_view wxid) {
    // Limited to the shop: another shop's order may carry the same number.
    Statement s;
    // Status -1 is the value the income statements leave out with `status` <> -1, so a closed
    // order drops out of the takings.
    s << "UPDATE " << schema::mall_order::table << " SET " << schema::mall_order::status
      << " = -1 WHERE " << schema::mall_order::ordersn << " = '" << quoted_text(ordersn) << "' AND "
      << schema::mall_order::uniacid << " = " << bare_value(wxid);
    return s;
}

Statement mall_orders_income_statement(std::string_view wxid, std::string_view start,
                                       std::string_view end) {
    Statement s;
    // BETWEEN includes both ends, so a paytime equal to start or end counts; SUM over no rows
    // yields NULL rather than 0.
    s << "SELECT SUM(price) FROM " << schema::mall_order::table
      << " WHERE `uniacid` = " << bare_value(wxid) << " AND `paytime` BETWEEN " << bare_value(start)
      << " AND " << bare_value(end) << " AND `status` <> -1";
    return s;
}

Statement creditshop_purchases_statement(std::string_view wxid, std::string_view start,
                                         std::string_view end) {
    Statement s;
    // Gives one goodsid per log row, so a goods bought several times appears several times.
    s << "SELECT goodsid FROM " << schema::creditshop_log::table
      << " WHERE paytype = 1 AND uniacid = " << bare_value(wxid) << " AND `createtime` BETWEEN "
      << bare_value(start) << " AND " << bare_value(end) << " AND paystatus = 1";
    return s;
}

Statement creditshop_purchased_goods_statement(std::string_view wxid, std::string_view start,
                                               std::string_view end) {
    Statement s;
    // IN returns each goods row once however often it was bought: goods 7 bought twice yields the
    // single row (7, money), so counting each purchase needs the purchase rows too.
    s << "SELECT id,money FROM " << schema::creditshop_goods::table << " WHERE id IN ("
      << creditshop_purchases_statement(wxid, start, end) << ")";
    return s;
}

Statement group_orders_income_statement(std::string_view wxid, std::string_view start,
                                        std::string_view end) {
    Statement s;
    // Selects by createtime, not paytime as for mall orders, and keeps only rows with refundid =
    // 0.
    s << "SELECT SUM(price) as total FROM " << schema::groups_order::table
      << " WHERE status <> -1 AND uniacid = " << bare_value(wxid) << " AND `createtime` BETWEEN "
      << bare_value(start) << " AND " << bare_value(end) << " AND refundid = 0";
    return s;
}

Statement order_refunds_statement(std::string_view wxid, std::string_view start,
                                  std::string_view end) {
    Statement s;
    // Granted order refunds are those with status 1, dated by refundtime.
    s << "SELECT SUM(orderprice) FROM " << schema::mall_order_refund::table
      << " WHERE `uniacid` = " << bare_value(wxid) << " AND `refundtime` BETWEEN "
      << bare_value(start) << " AND " << bare_value(end) << " AND `status` = 1";
    return s;
}

Statement group_refunds_statement(std::string_view wxid, std::string_view start,
                                  std::string_view end) {
    Statement s;
    s << "SELECT SUM(applyprice) as total FROM " << schema::groups_order_refund::table
      << " WHERE refundstatus = 1 AND uniacid = " << bare_value(wxid)
      << " AND `refundtime` BETWEEN " << bare_value(start) << " AND " << bare_value(end);
    return s;
}

Statement pending_refunds_statement(std::string_view wxid, std::string_view start,
                                    std::string_view end) {
    Statement s;
    // Status 0 here, where the granted refunds use 1; these are dated by createtime.
    s << "SELECT orderid FROM " << schema::mall_order_refund::table
      << " WHERE `uniacid` = " << bare_value(wxid) << " AND `createtime` BETWEEN "
      << bare_value(start) << " AND " << bare_value(end) << " AND status = 0";
    return s;
}

Statement refund_first_lines_statement(std::string_view wxid, std::string_view start,
                                       std::string_view end) {
    namespace lines = schema::mall_order_goods;
    Statement s;
    s << "SELECT l.orderid,l.goodsid,l.price,l.total,g.title FROM " << lines::table
      << " l LEFT JOIN " << schema::mall_goods::table
      << " g ON g.id = l.goodsid WHERE l.id IN (SELECT MIN(id) FROM " << lines::table
      << " WHERE orderid IN (" << pending_refunds_statement(wxid, start, end)
      << ") GROUP BY orderid)";
    return s;
}
