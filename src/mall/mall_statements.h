#pragma once

#include <string_view>

#include "db/statement.h"

// The statements on the shop's mall account.

// The shop's mall account id (qtx_shop_tools, on PaymentsDb).
Statement mall_id_statement(std::string_view shopid);

// The shop's orders whose number holds the typed text; % and _ in it stay
// wildcards. On MallDb.
Statement order_search_statement(std::string_view typed, std::string_view wxid);
// The goods rows of an order (the first one carries its portions).
Statement order_goods_statement(std::string_view order_id);
// Closes the shop's order of that number.
Statement close_order_statement(std::string_view ordersn, std::string_view wxid);
