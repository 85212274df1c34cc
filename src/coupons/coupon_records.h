#pragma once

#include <string>
#include <vector>

#include "db/statement.h"

struct Session;

// The verification records of the page 验券记录, read on the session's
// PaymentsDb.

inline constexpr char kRecordsFailedMessage[] =
    "查询失败：未能从服务器读取验券记录，列表中没有显示任何记录。请检查网络连接后再查询。";

struct CouponRecordsResult {
    // The records could not be read: the empty list does not mean that
    // nothing was verified.
    bool failed = false;
    // CouponRecordColumn::count cells a record, in the server's order.
    std::vector<std::vector<std::string>> rows;
};

// Runs one of the records statements (today's or a range's) and reads its
// rows, the verification time shown as a display time text.
CouponRecordsResult read_coupon_records(const Session& session, const Statement& statement);
