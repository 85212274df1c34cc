#pragma once

#include <string_view>

#include "db/statement.h"

// The statements on the shop's mall account. START and END are seconds texts
// and the mall account id a number, all pasted bare.

// The shop's mall account id (qtx_shop_tools, on PaymentsDb).
Statement mall_id_statement(std::string_view shopid);

// The shop's orders whose number holds the typed text; % and _ in it stay
// wildcards. On MallDb.
Statement order_search_statement(std::string_view typed, std::string_view wxid);
// The goods rows of an order (the first one carries its portions).
Statement order_goods_statement(std::string_view order_id);
// Closes the shop's order of that number.
Statement close_order_statement(std::string_view ordersn, std::string_view wxid);

// The mall figures, each selecting the account's rows by uniacid.
Statement mall_orders_income_statement(std::string_view wxid, std::string_view start,
                                       std::string_view end);
Statement creditshop_purchases_statement(std::string_view wxid, std::string_view start,
                                         std::string_view end);
// The id and current money of every goods those purchases bought.
Statement creditshop_purchased_goods_statement(std::string_view wxid, std::string_view start,
                                               std::string_view end);
Statement group_orders_income_statement(std::string_view wxid, std::string_view start,
                                        std::string_view end);
Statement order_refunds_statement(std::string_view wxid, std::string_view start,
                                  std::string_view end);
Statement group_refunds_statement(std::string_view wxid, std::string_view start,
                                  std::string_view end);
// The open refund requests created in the range.
Statement pending_refunds_statement(std::string_view wxid, std::string_view start,
                                    std::string_view end);
// The first goods line (lowest id) of every order those requests name, with
// its goods' title: orderid, goodsid, price, total, title (NULL when the
// goods is gone).
Statement refund_first_lines_statement(std::string_view wxid, std::string_view start,
                                       std::string_view end);
