/*
 * Names the tables and columns of the two databases the client reads or writes, one namespace per
 * table, each holding compile-time string views. A name kept here can be used wherever statements
 * are built or result columns are looked up by name. The inline constexpr definitions give each
 * constant a single entity in every translation unit that includes the header. Each view points at
 * a string literal of static lifetime, so holding one never dangles. Passed to a Statement's <<, a
 * view becomes a literal SQL piece pasted without escaping, so these must stay plain identifiers.
 */
#pragma once

#include <string_view>

// The tables and columns of the service's two databases that the client
// touches, spelled exactly as the tables define them: columns read by name
// are matched case-sensitively (qtx_shop_paylog has Shopid, qtx_shop_code
// has shopid). Inside WHERE clauses the statements keep the spelling the
// service's statements have always used (time, Time, Shopid), which the
// server matches without regard to case.
namespace schema {

// PaymentsDb ("xinghe").

namespace shop_member {
// Every namespace opens with table, the table's own name. The constants after it are its columns,
// each named with the column's exact spelling.
inline constexpr std::string_view table = "qtx_shop_member";
inline constexpr std::string_view user = "user";
inline constexpr std::string_view passwd = "passwd";
inline constexpr std::string_view shopname = "shopname";
inline constexpr std::string_view shopid = "shopid";
inline constexpr std::string_view re_passwd = "re_passwd";
}  // namespace shop_member

namespace shop_sub_member {
// Shares passwd, shopid and shopname with shop_member. The namespace written in front, not the
// constant name, tells which table a column belongs to.
inline constexpr std::string_view table = "qtx_shop_sub_member";
inline constexpr std::string_view workid = "workid";
inline constexpr std::string_view name = "name";
inline constexpr std::string_view passwd = "passwd";
inline constexpr std::string_view shopid = "shopid";
inline constexpr std::string_view shopname = "shopname";
}  // namespace shop_sub_member

namespace shop_paylog {
// Its columns mix capitalised and lower-case spellings (Shopid and Money, but status and sxf). The
// constant names copy each one, so a by-name read gets the spelling the column has only when it
// goes through these constants.
inline constexpr std::string_view table = "qtx_shop_paylog";
inline constexpr std::string_view Shopid = "Shopid";
inline constexpr std::string_view Shoppayid = "Shoppayid";
inline constexpr std::string_view Payclass = "Payclass";
inline constexpr std::string_view Money = "Money";
// Capitalised here, while shop_code's column is time, so the two constants cannot stand in for
// each other in by-name reads.
inline constexpr std::string_view Time = "Time";
inline constexpr std::string_view status = "status";
inline constexpr std::string_view Shopname = "Shopname";
inline constexpr std::string_view Workid = "Workid";
inline constexpr std::string_view Name = "Name";
inline constexpr std::string_view sxf = "sxf";
inline constexpr std::string_view shouxufei = "shouxufei";
inline constexpr std::string_view shouxufeichengdan = "shouxufeichengdan";
}  // namespace shop_paylog

namespace refund_log {
// Sits among the PaymentsDb tables, although its name lacks the qtx_ prefix the others carry.
inline constexpr std::string_view table = "lanbo_refund_log";
inline constexpr std::string_view shopid = "shopid";
inline constexpr std::string_view out_trade_no = "out_trade_no";
inline constexpr std::string_view pay_class = "pay_class";
inline constexpr std::string_view pay_money = "pay_money";
inline constexpr std::string_view pay_time = "pay_time";
inline constexpr std::string_view refund_time = "refund_time";
inline constexpr std::string_view refund_no = "refund_no";
inline constexpr std::string_view refund_money = "refund_money";
}  // namespace refund_log

namespace shop_code {
// Declares name, workid, shopname and shopid again, though shop_sub_member spells them alike. This
// namespace therefore lists everything touched in its own table.
inline constexpr std::string_view table = "qtx_shop_code";
inline constexpr std::string_view shopid = "shopid";
inline constexpr std::string_view item_name = "item_name";
inline constexpr std::string_view code_class = "code_class";
inline constexpr std::string_view code_text = "code_text";
inline constexpr std::string_view money = "money";
inline constexpr std::string_view time = "time";
inline constexpr std::string_view name = "name";
inline constexpr std::string_view workid = "workid";
inline constexpr std::string_view shopname = "shopname";
}  // namespace shop_code

namespace shop_tools {
inline constexpr std::string_view table = "qtx_shop_tools";
inline constexpr std::string_view shopid = "shopid";
inline constexpr std::string_view wxid = "wxid";
}  // namespace shop_tools

// MallDb ("app_hdyqm_net_c"): every statement selects the shop's rows by
// uniacid, the shop's mall account id pasted bare.

namespace mall_order {
// The names status, price and id recur in other mall namespaces. Each table declares its own, so
// the namespace in front names the table the column is read from.
inline constexpr std::string_view table = "ims_ewei_shop_order";
inline constexpr std::string_view uniacid = "uniacid";
inline constexpr std::string_view paytime = "paytime";
inline constexpr std::string_view status = "status";
inline constexpr std::string_view price = "price";
inline constexpr std::string_view ordersn = "ordersn";
inline constexpr std::string_view id = "id";
inline constexpr std::string_view verifycode = "verifycode";
inline constexpr std::string_view verifyinfo = "verifyinfo";
}  // namespace mall_order

namespace mall_order_goods {
// Lists no uniacid, unlike the order tables around it.
inline constexpr std::string_view table = "ims_ewei_shop_order_goods";
inline constexpr std::string_view orderid = "orderid";
inline constexpr std::string_view goodsid = "goodsid";
inline constexpr std::string_view price = "price";
inline constexpr std::string_view total = "total";
inline constexpr std::string_view id = "id";
}  // namespace mall_order_goods

namespace mall_goods {
inline constexpr std::string_view table = "ims_ewei_shop_goods";
inline constexpr std::string_view id = "id";
inline constexpr std::string_view title = "title";
}  // namespace mall_goods

namespace mall_order_refund {
inline constexpr std::string_view table = "ims_ewei_shop_order_refund";
inline constexpr std::string_view uniacid = "uniacid";
inline constexpr std::string_view refundtime = "refundtime";
inline constexpr std::string_view createtime = "createtime";
inline constexpr std::string_view status = "status";
inline constexpr std::string_view orderprice = "orderprice";
inline constexpr std::string_view orderid = "orderid";
}  // namespace mall_order_refund

namespace creditshop_log {
inline constexpr std::string_view table = "ims_ewei_shop_creditshop_log";
inline constexpr std::string_view uniacid = "uniacid";
inline constexpr std::string_view createtime = "createtime";
inline constexpr std::string_view paytype = "paytype";
inline constexpr std::string_view paystatus = "paystatus";
inline constexpr std::string_view goodsid = "goodsid";
}  // namespace creditshop_log

namespace creditshop_goods {
inline constexpr std::string_view table = "ims_ewei_shop_creditshop_goods";
inline constexpr std::string_view id = "id";
inline constexpr std::string_view money = "money";
}  // namespace creditshop_goods

namespace groups_order {
inline constexpr std::string_view table = "ims_ewei_shop_groups_order";
inline constexpr std::string_view uniacid = "uniacid";
inline constexpr std::string_view createtime = "createtime";
inline constexpr std::string_view status = "status";
inline constexpr std::string_view refundid = "refundid";
inline constexpr std::string_view price = "price";
}  // namespace groups_order

namespace groups_order_refund {
// Its uniacid is compared with a bare account id. That value must pass is_bare_number, or the
// Statement is marked ill-formed and db_execute refuses it before it is sent.
inline constexpr std::string_view table = "ims_ewei_shop_groups_order_refund";
inline constexpr std::string_view uniacid = "uniacid";
inline constexpr std::string_view refundtime = "refundtime";
inline constexpr std::string_view refundstatus = "refundstatus";
inline constexpr std::string_view applyprice = "applyprice";
}  // namespace groups_order_refund

}  // namespace schema
