/*
 * Messages the order lookup window shows the clerk, as fixed texts or templates that take an order
 * count. Tests compare the window's shown texts with these.
 */
#pragma once

#include <QString>

// The texts the order lookup window shows, as the clerk reads them.

inline const QString kMallAccountUnknown = QStringLiteral(
    "未能连接商城数据库或读取门店的商城账号，没有查询订单。请检查网络连接后再查询。");
inline const QString kListingFailed = QStringLiteral(
    "查询失败：未能从商城数据库读取订单，列表中没有显示任何订单。请检查网络连接后再查询。");
inline const QString kCloseUnreachable =
    QStringLiteral("无法连接商城数据库，订单没有关闭。请检查网络连接后再试。");

// The %1 placeholder takes the number of orders whose remaining portions could not be worked out,
// so 3 gives "有 3 个订单…".
inline QString unreadable_usage(int orders) {
    return QStringLiteral("有 %1 个订单的剩余份数未能算出（商城数据库或解码服务无法访问，或答复无法"
                          "识别），这些订单的剩余份数空着。请勿按这些订单发放份数，稍后再查询。")
        .arg(orders);
}

// This is the cancelled counterpart of unreadable_usage, with %1 as the number of orders whose
// usage was never read.
inline QString cancelled_usage(int orders) {
    return QStringLiteral("查询已取消：有 %1 个订单的使用情况没有读取，这些订单的剩余份数空着。"
                          "请勿按这些订单发放份数，需要时再查询。")
        .arg(orders);
}
