#pragma once

#include <array>

#include "lists/list_column.h"

// The columns of the bill lists, named once for the row fill, the receipt,
// the refund details tip and the export. Each list shows its rows by 支付时间,
// those of one second by order number (list_column.h).

// 超级列表框1 (successful payments) and 超级列表框4 (failed payments).
struct PaymentColumn {
    enum : int {
        shop_id,        // 门店编号
        channel,        // 支付类型
        order_number,   // 商户订单号
        amount,         // 金额
        paid_at,        // 支付时间
        operator_name,  // 操作人
        fee,            // 手续费
        fee_bearer,     // 手续费承担
        shop_name,      // 门店名称
        operator_id,    // 操作人ID
        count
    };
};

inline constexpr std::array<ListColumn, PaymentColumn::count> kPaymentListColumns = {{
    {"门店编号", 100},
    {"支付类型", 80},
    {.title = "商户订单号", .width = 120, .order_number = true},
    {"金额", 80, false, CellKind::number},
    {"支付时间", 180, false, CellKind::time},
    {"操作人", 80},
    {"手续费", 80, false, CellKind::number},
    {"手续费承担", 1},
    {"门店名称", 100},
    {"操作人ID", 80},
}};

// 超级列表框5 (refunds).
struct RefundColumn {
    enum : int {
        shop_id,        // 门店编号
        channel,        // 支付类型
        order_number,   // 关联订单号
        amount,         // 金额
        paid_at,        // 支付时间
        operator_name,  // 操作人
        fee,            // 手续费
        fee_bearer,     // 手续费承担
        shop_name,      // 门店名称
        operator_id,    // 操作人ID
        refunded_at,    // 退款时间
        refund_amount,  // 退款金额
        refund_number,  // 退款单号
        count
    };
};

inline constexpr std::array<ListColumn, RefundColumn::count> kRefundListColumns = {{
    {"门店编号", 100},
    {"支付类型", 80},
    {.title = "关联订单号", .width = 300, .order_number = true},
    {"金额", 80, false, CellKind::number},
    {"支付时间", 180, false, CellKind::time},
    {"操作人", 1},
    {"手续费", 1},
    {"手续费承担", 1},
    {"门店名称", 100},
    {"操作人ID", 1},
    {"退款时间", 1, false, CellKind::time},
    {"退款金额", 1, false, CellKind::number},
    {"退款单号", 1},
}};
