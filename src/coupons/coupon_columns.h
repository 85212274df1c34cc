#pragma once

#include <array>

#include "lists/list_column.h"

// The columns of the coupon pages' lists, named once.

// 超级列表框2 (coupon verification records), all left-aligned; shown by
// 核销时间, those of one second by 券号 (list_column.h).
struct CouponRecordColumn {
    enum : int {
        item_name,    // 券名称
        code_class,   // 卡券类型
        code_text,    // 券号
        money,        // 金额
        verified_at,  // 核销时间
        verifier,     // 核销人
        shop_name,    // 门店名称
        workid,       // 操作人ID
        count
    };
};

inline constexpr std::array<ListColumn, CouponRecordColumn::count> kCouponRecordColumns = {{
    {"券名称", 150},
    {"卡券类型", 80},
    {.title = "券号", .width = 120, .order_number = true},
    {"金额", 50, false, CellKind::number},
    {"核销时间", 180, false, CellKind::time},
    {"核销人", 80},
    {"门店名称", 10},
    {"操作人ID", 10},
}};

// 超级列表框3 (coupon statistics): column 0 left-aligned, the others right.
struct CouponStatsColumn {
    enum : int {
        shop_id,          // 商户ID
        shop_name,        // 商户名称
        wechat_amount,    // 微信金额
        wechat_count,     // 微信个数
        koubei_amount,    // 口碑金额
        koubei_count,     // 口碑个数
        dianping_amount,  // 美大金额
        dianping_count,   // 美大个数
        spacer,           // (no title)
        points_count,     // 微团积分
        group_buy_count,  // 微信拼团
        count
    };
};

inline constexpr std::array<ListColumn, CouponStatsColumn::count> kCouponStatsColumns = {{
    {"商户ID", 120},
    {"商户名称", 120, true},
    {"微信金额", 70, true, CellKind::number},
    {"微信个数", 70, true, CellKind::number},
    {"口碑金额", 70, true, CellKind::number},
    {"口碑个数", 70, true, CellKind::number},
    {"美大金额", 70, true, CellKind::number},
    {"美大个数", 70, true, CellKind::number},
    {"", 50},
    {"微团积分", 70, true, CellKind::number},
    {"微信拼团", 70, true, CellKind::number},
}};

// 退款列表框 (pending mall refund requests): column 0 left-aligned, the
// others right.
struct MallRefundColumn {
    enum : int {
        number,        // 编号
        order_name,    // 订单名称
        portions,      // 订单份数
        refund_total,  // 退款总金额
        count
    };
};

inline constexpr std::array<ListColumn, MallRefundColumn::count> kMallRefundColumns = {{
    {"编号", 100},
    {"订单名称", 200, true},
    {"订单份数", 120, true, CellKind::number},
    {"退款总金额", 120, true, CellKind::number},
}};

// 超级列表框1 of CouponStatsWindow (one kind by coupon name), all left-aligned.
struct CouponItemColumn {
    enum : int {
        item_name,   // 券码名称
        item_count,  // 券码个数
        amount,      // 券码金额
        count
    };
};

inline constexpr std::array<ListColumn, CouponItemColumn::count> kCouponItemColumns = {{
    {"券码名称", 200},
    {"券码个数", 100},
    {"券码金额", 70},
}};
