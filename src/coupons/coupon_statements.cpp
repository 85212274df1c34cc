/*
 * Builds the SQL text of the coupon statements by streaming pieces into a Statement. Time bounds
 * go in through bare_value; shop id and staff name go in through quoted_text inside single quotes;
 * the coupon class text comes from coupon_class. The two records statements share
 * add_staff_condition. The count and amount statements leave the shop id's quote open for
 * add_kind_range to close, and the two item statements share item_grouped_statement, differing
 * only in an extra column.
 */
#include "coupons/coupon_statements.h"

#include "db/schema.h"

namespace {

namespace code = schema::shop_code;

// " and shopid='…'" and, for one staff member, " and name='…'".
void add_staff_condition(Statement& s, std::string_view shopid,
                         const std::optional<std::string>& staff_name) {
    // The shop condition is always added; the name condition only when a staff name is given.
    s << " and shopid='" << quoted_text(shopid) << "'";
    if (staff_name) {
        s << " and name='" << quoted_text(*staff_name) << "'";
    }
}

// The kind piece of the statistics statements: "' AND code_class = '微团券'
// AND time between ", written around the quoted shop id before it.
void add_kind_range(Statement& s, CouponKind kind, std::string_view start, std::string_view end) {
    // Begins by closing the quote the caller left open after the shop id, so it must come right
    // after that id. For example, coupon_count_statement yields "... WHERE Shopid = '<id>' AND
    // code_class = '微团券' AND time between S AND E".
    s << "' AND code_class = '" << coupon_class(kind) << "' AND time between " << bare_value(start)
      << " AND " << bare_value(end);
}

// "select item_name,count(*) as count" + more columns + " from ... GROUP BY item_name".
Statement item_grouped_statement(std::string_view columns, CouponKind kind, std::string_view start,
                                 std::string_view end, std::string_view shopid) {
    Statement s;
    // columns is pasted right after count(*), so it must be empty or start with a comma. With
    // ",SUM(money)" the rows hold item_name, count and the sum at index 2.
    s << "select item_name,count(*) as count" << columns << " from " << code::table
      << " WHERE code_class ='" << coupon_class(kind) << "' AND time between " << bare_value(start)
      << " AND " << bare_value(end) << " AND Shopid = '" << quoted_text(shopid)
      << "' GROUP BY item_name";
    return s;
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
    // Reached only for a value outside the enum's names; the empty text then matches code_class =
    // ''.
    return {};
}

bool kind_has_amount(CouponKind kind) {
    // Exactly the three kinds that have amount cells in the statistics list.
    return kind == CouponKind::wechat || kind == CouponKind::koubei || kind == CouponKind::dianping;
}

Statement today_records_statement(std::string_view today_start, std::string_view shopid,
                                  const std::optional<std::string>& staff_name) {
    Statement s;
    // Strict >, so a record stamped exactly at today_start is left out.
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
    // SUM over no matching rows yields NULL rather than 0.
    s << "SELECT SUM(money) FROM " << code::table << " WHERE Shopid = '" << quoted_text(shopid);
    add_kind_range(s, kind, start, end);
    return s;
}

Statement item_counts_statement(CouponKind kind, std::string_view start, std::string_view end,
                                std::string_view shopid) {
    // Empty columns: each row holds item_name and count only.
    return item_grouped_statement("", kind, start, end, shopid);
}

Statement item_figures_statement(CouponKind kind, std::string_view start, std::string_view end,
                                 std::string_view shopid) {
    return item_grouped_statement(",SUM(money)", kind, start, end, shopid);
}
