#pragma once

#include <array>

#include "lists/list_column.h"

// The columns of the order list (超级列表框1 of the order lookup), named
// once for the row fill and the close.
struct OrderColumn {
    enum : int {
        number,      // 编号
        ordersn,     // 订单号
        price,       // 订单金额
        verifycode,  // 核销码
        total,       // 总份数
        remaining,   // 剩余份数
        state,       // 状态
        count
    };
};

inline constexpr std::array<ListColumn, OrderColumn::count> kOrderListColumns = {{
    {"编号", 50},
    {"订单号", 180},
    {"订单金额", 100},
    {"核销码", 100},
    {"总份数", 80},
    {"剩余份数", 80},
    {"状态", 120},
}};
