#pragma once

#include <string_view>

#include "db/statement.h"

// The statements on the shop's mall account.

// The shop's mall account id (qtx_shop_tools, on PaymentsDb).
Statement mall_id_statement(std::string_view shopid);
