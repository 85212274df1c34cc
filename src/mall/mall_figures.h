#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/deploy_settings.h"
#include "db/database.h"

class DbCancelGroup;

// The figures of the shop's WeChat mall for a range (seconds texts), each
// read over a MallDb connection of its own, which a cancel of the group
// reaches while it is open. A shop without a mall account (empty wxid) has
// no mall takings: its figures are "0" and no statement is sent. A figure is
// given only when every statement behind it ran: one that failed never
// counts as 0, which would read as "no takings".

struct MallFigure {
    // Anything but done: there is no figure.
    DbOutcome outcome = DbOutcome::unreachable;
    std::string text;
    bool done() const { return outcome == DbOutcome::done; }
};

// Takings: paid orders, points-shop goods paid in cash (each purchase at the
// goods' current price) and group-buy orders.
MallFigure mall_income_figure(const DeploySettings& settings, std::string_view wxid,
                              std::string_view start, std::string_view end,
                              DbCancelGroup* cancel = nullptr);
// Refunds granted: order refunds and group-buy refunds.
MallFigure mall_refund_figure(const DeploySettings& settings, std::string_view wxid,
                              std::string_view start, std::string_view end,
                              DbCancelGroup* cancel = nullptr);

// The three figures of the statistics page, takings first. The refunds are
// not tried once the takings found the mall unreachable or were cancelled.
struct MallFigures {
    MallFigure income;
    MallFigure refunds;
    // Takings minus refunds, when both were read.
    MallFigure net;
};
MallFigures read_mall_figures(const DeploySettings& settings, std::string_view wxid,
                              std::string_view start, std::string_view end,
                              DbCancelGroup* cancel = nullptr);

struct PendingRefunds {
    // Anything but done: the requests could not be read, and no rows does
    // not mean that none is waiting.
    DbOutcome outcome = DbOutcome::unreachable;
    // MallRefundColumn::count cells each (order id, goods title, pieces,
    // price of the order's first goods line).
    std::vector<std::vector<std::string>> rows;
};

// The open refund requests created in the range.
PendingRefunds read_pending_refunds(const DeploySettings& settings, std::string_view wxid,
                                    std::string_view start, std::string_view end,
                                    DbCancelGroup* cancel = nullptr);
