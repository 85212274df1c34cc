#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/deploy_settings.h"

// The figures of the shop's WeChat mall for a range (seconds texts), each
// read over a MallDb connection of its own. A shop without a mall account
// (empty wxid) has no mall takings: its figures are "0" and no statement is
// sent. Any other failure gives no value, never a 0 that would read as "no
// takings".

// Takings: paid orders, points-shop goods paid in cash (each purchase at the
// goods' current price) and group-buy orders.
std::optional<std::string> mall_income_figure(const DeploySettings& settings, std::string_view wxid,
                                              std::string_view start, std::string_view end);
// Refunds granted: order refunds and group-buy refunds.
std::optional<std::string> mall_refund_figure(const DeploySettings& settings, std::string_view wxid,
                                              std::string_view start, std::string_view end);

// The open refund requests created in the range: MallRefundColumn::count
// cells each (order id, goods title, pieces, price of the order's first goods
// line). No value when they could not be read.
std::optional<std::vector<std::vector<std::string>>> read_pending_refunds(
    const DeploySettings& settings, std::string_view wxid, std::string_view start,
    std::string_view end);
