#pragma once

#include <string>
#include <vector>

#include "db/database.h"

class DbCancelGroup;
struct Session;

// The verification records of the page 验券记录, read on the session's
// PaymentsDb.

struct CouponRecordsResult {
    // Anything but done: the records could not be read, and no rows does not
    // mean that nothing was verified.
    DbOutcome outcome = DbOutcome::unreachable;
    // CouponRecordColumn::count cells a record, in the server's order.
    std::vector<std::vector<std::string>> rows;
};

// Runs one of the records statements (today's or a range's) and reads its
// rows, the verification time shown as a display time text. A cancel of the
// group stops the read on the session's connection.
CouponRecordsResult read_coupon_records(const Session& session, const Statement& statement,
                                        DbCancelGroup* cancel = nullptr);
