#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Rows as the bill query fills the successful-payments list, for the export
// benchmarks: every one of them writes these same cells.

inline std::vector<std::string> bill_list_header() {
    return {"门店编号", "支付类型", "商户订单号", "金额",     "支付时间",
            "操作人",   "手续费",   "手续费承担", "门店名称", "操作人ID"};
}

inline std::vector<std::string> bill_list_row(int i) {
    static const char* const channels[] = {"支付宝", "微信", "龙支付"};
    char order[32];
    std::snprintf(order, sizeof order, "P2026030709%08d", i);
    char amount[16];
    std::snprintf(amount, sizeof amount, "%d.%02d", i % 1000, i % 100);
    return {"1001",
            channels[i % 3],
            order,
            amount,
            "2026-03-07 09:05:00",
            i % 7 == 0 ? "" : "张三",
            "0.08",
            "商户",
            "星河一店",
            std::to_string(i % 50)};
}

// The amount and the fee: the columns an .xlsx export writes as numbers.
inline bool bill_list_number_column(size_t column) {
    return column == 3 || column == 6;
}
