#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coupons/coupon_statements.h"
#include "db/database.h"

class DbCancelGroup;
struct Session;

// The coupon statistics of the page 卡券统计 and their drill-down by coupon
// name, read on the session's PaymentsDb.

struct CouponStatsResult {
    // The statistics row: CouponStatsColumn::count cells.
    std::vector<std::string> row;
    // The six total labels, for the columns wechat_amount to dianping_count;
    // empty for a column that could not be read.
    std::array<std::string, 6> totals;
    // The columns whose statement failed, in column order: their cells and
    // totals are empty, never a 0 that would read as "nothing verified".
    std::vector<int> failed_columns;
    // done when every statement ran, else what became of the failed ones
    // (the gravest of them).
    DbOutcome outcome = DbOutcome::done;
};

// Counts and sums each kind over the range (seconds texts). A cancel of the
// group stops the statements on the session's connection.
CouponStatsResult read_coupon_stats(const Session& session, std::string_view start,
                                    std::string_view end, DbCancelGroup* cancel = nullptr);

// The kind a double-click on a column of the statistics list drills into;
// none for the shop's id and name, the untitled column and outside the
// columns (-1).
std::optional<CouponKind> drill_down_kind(int column);
// The title CouponStatsWindow shows for the kind ("微信团购券统计", ...).
std::string_view drill_down_title(CouponKind kind);

struct ItemBreakdown {
    // What became of the statement: anything but done, and there is no
    // breakdown to show.
    DbOutcome outcome = DbOutcome::unreachable;
    // CouponItemColumn::count cells a coupon name: name, count, amount
    // (empty for '积分兑换', which carries no amount).
    std::vector<std::vector<std::string>> rows;
};

// The kind's coupon names with their counts and amounts over the range; a
// cancel of the group stops the statements as above.
ItemBreakdown read_item_breakdown(const Session& session, CouponKind kind, std::string_view start,
                                  std::string_view end, DbCancelGroup* cancel = nullptr);
