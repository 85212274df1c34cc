#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/statement.h"

// The statements of the two coupon pages (on PaymentsDb). START and END are
// seconds texts, pasted bare; the shop id, the staff name and the coupon
// names are quoted values.

// The five coupon kinds, in the order the statistics query counts them; the
// value is also the kind's drill-down index.
enum class CouponKind { wechat = 0, koubei = 1, dianping = 2, points = 3, group_buy = 4 };
inline constexpr CouponKind kCouponKinds[] = {CouponKind::wechat, CouponKind::koubei,
                                              CouponKind::dianping, CouponKind::points,
                                              CouponKind::group_buy};

// The kind's code_class text ("微团券", ...).
std::string_view coupon_class(CouponKind kind);
// Whether the kind carries an amount ('积分兑换' and '拼团兑换' do not).
bool kind_has_amount(CouponKind kind);

// 验券记录: today's records (time strictly after today's start) and the
// records of a range, those verified by staff_name only when one is given.
Statement today_records_statement(std::string_view today_start, std::string_view shopid,
                                  const std::optional<std::string>& staff_name);
Statement range_records_statement(std::string_view start, std::string_view end,
                                  std::string_view shopid,
                                  const std::optional<std::string>& staff_name);

// 卡券统计: the count of a kind (the count at index 1; MAX(code_class) keeps
// it one row under every server mode, ONLY_FULL_GROUP_BY included) and its
// amount (index 0).
Statement coupon_count_statement(CouponKind kind, std::string_view shopid, std::string_view start,
                                 std::string_view end);
Statement coupon_amount_statement(CouponKind kind, std::string_view shopid, std::string_view start,
                                  std::string_view end);
// The drill-down: the kind's coupon names with their counts, and the same
// with each name's amount (index 2) summed in the same pass. Both group by
// item_name, so a name's amount covers exactly the coupons its count does,
// whatever case or trailing spaces their names were written with.
Statement item_counts_statement(CouponKind kind, std::string_view start, std::string_view end,
                                std::string_view shopid);
Statement item_figures_statement(CouponKind kind, std::string_view start, std::string_view end,
                                 std::string_view shopid);
