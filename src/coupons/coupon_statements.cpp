#include "coupons/coupon_statements.h"

#include "db/schema.h"

namespace {

namespace code = schema::shop_code;

// " and shopid='…'" and, for one staff member, " and name='…'".
void add_staff_condition(Statement& s, std::string_view shopid,
                         const std::optional<std::string>& staff_name) {
    s << " and shopid='" << quoted_text(shopid) << "'";
    if (staff_name) {
        s << " and name='" << quoted_text(*staff_name) << "'";
    }
}

// The kind piece of the statistics statements: "' AND code_class = '微团券'
// AND time between ", written around the quoted shop id before it.
void add_kind_range(Statement& s, CouponKind kind, std::string_view start, std::string_view end) {
    s << "' AND code_class = '" << coupon_class(kind) << "' AND time between " << bare_value(start)
      << " AND " << bare_value(end);
}

}  // namespace

std::string_view coupon_class(CouponKind kind) {
    switch (kind) {
        case CouponKind::wechat:
            return "微团券";
        case CouponKind::koubei:
            return "口碑券";
        case CouponKind::dianping:
            return "点评团购券";
        case CouponKind::points:
            return "积分兑换";
        case CouponKind::group_buy:
            return "拼团兑换";
    }
    return {};
}

bool kind_has_amount(CouponKind kind) {
    return kind == CouponKind::wechat || kind == CouponKind::koubei || kind == CouponKind::dianping;
}

Statement today_records_statement(std::string_view today_start, std::string_view shopid,
                                  const std::optional<std::string>& staff_name) {
    Statement s;
    s << "SELECT * FROM " << code::table << " WHERE time > " << bare_value(today_start);
    add_staff_condition(s, shopid, staff_name);
    return s;
}

Statement range_records_statement(std::string_view start, std::string_view end,
                                  std::string_view shopid,
                                  const std::optional<std::string>& staff_name) {
    Statement s;
    s << "SELECT * FROM " << code::table << " WHERE time between " << bare_value(start) << " and "
      << bare_value(end);
    add_staff_condition(s, shopid, staff_name);
    return s;
}

Statement coupon_count_statement(CouponKind kind, std::string_view shopid, std::string_view start,
                                 std::string_view end) {
    Statement s;
    s << "SELECT MAX(code_class),count(*) FROM " << code::table << " WHERE Shopid = '"
      << quoted_text(shopid);
    add_kind_range(s, kind, start, end);
    return s;
}

Statement coupon_amount_statement(CouponKind kind, std::string_view shopid, std::string_view start,
                                  std::string_view end) {
    Statement s;
    s << "SELECT SUM(money) FROM " << code::table << " WHERE Shopid = '" << quoted_text(shopid);
    add_kind_range(s, kind, start, end);
    return s;
}

Statement item_counts_statement(CouponKind kind, std::string_view start, std::string_view end,
                                std::string_view shopid) {
    Statement s;
    s << "select item_name,count(*) as count from " << code::table << " WHERE code_class ='"
      << coupon_class(kind) << "' AND time between " << bare_value(start) << " AND "
      << bare_value(end) << " AND Shopid = '" << quoted_text(shopid) << "' GROUP BY item_name";
    return s;
}

Statement item_amount_statement(CouponKind kind, std::string_view shopid, std::string_view start,
                                std::string_view end, std::string_view item_name) {
    Statement s = coupon_amount_statement(kind, shopid, start, end);
    s << " AND item_name = '" << quoted_text(item_name) << "'";
    return s;
}

Statement mall_orders_income_statement(std::string_view wxid, std::string_view start,
                                       std::string_view end) {
    Statement s;
    s << "SELECT SUM(price) FROM " << schema::mall_order::table
      << " WHERE `uniacid` = " << bare_value(wxid) << " AND `paytime` BETWEEN " << bare_value(start)
      << " AND " << bare_value(end) << " AND `status` <> -1";
    return s;
}

Statement creditshop_purchases_statement(std::string_view wxid, std::string_view start,
                                         std::string_view end) {
    Statement s;
    s << "SELECT goodsid FROM " << schema::creditshop_log::table
      << " WHERE paytype = 1 AND uniacid = " << bare_value(wxid) << " AND `createtime` BETWEEN "
      << bare_value(start) << " AND " << bare_value(end) << " AND paystatus = 1";
    return s;
}

Statement creditshop_goods_money_statement(std::string_view goodsid) {
    Statement s;
    s << "SELECT money FROM " << schema::creditshop_goods::table
      << " WHERE id = " << bare_value(goodsid);
    return s;
}

Statement group_orders_income_statement(std::string_view wxid, std::string_view start,
                                        std::string_view end) {
    Statement s;
    s << "SELECT SUM(price) as total FROM " << schema::groups_order::table
      << " WHERE status <> -1 AND uniacid = " << bare_value(wxid) << " AND `createtime` BETWEEN "
      << bare_value(start) << " AND " << bare_value(end) << " AND refundid = 0";
    return s;
}

Statement order_refunds_statement(std::string_view wxid, std::string_view start,
                                  std::string_view end) {
    Statement s;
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
    s << "SELECT orderid FROM " << schema::mall_order_refund::table
      << " WHERE `uniacid` = " << bare_value(wxid) << " AND `createtime` BETWEEN "
      << bare_value(start) << " AND " << bare_value(end) << " AND status = 0";
    return s;
}

Statement refund_order_goods_statement(std::string_view orderid) {
    Statement s;
    s << "select goodsid,price,total from " << schema::mall_order_goods::table
      << " where orderid = " << bare_value(orderid) << " order by id ASC";
    return s;
}

Statement refund_goods_title_statement(std::string_view goodsid) {
    Statement s;
    s << "select title from " << schema::mall_goods::table << " where id = " << bare_value(goodsid)
      << " order by id ASC";
    return s;
}
