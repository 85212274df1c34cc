/*
 * Runs a records statement on the session's payments connection and copies each result row into a
 * vector of strings laid out by CouponRecordColumn. The connection stays in the cancel group for
 * the whole call, db_set_names must succeed before the read, and the first step that does not end
 * done decides the outcome, with no rows. kRecordCells maps each server column to its list cell,
 * and the verification time is rewritten for display.
 */
#include "coupons/coupon_records.h"

#include <array>
#include <string_view>

#include "core/session.h"
#include "coupons/coupon_columns.h"
#include "db/db_access.h"
#include "db/db_cancel_group.h"
#include "db/schema.h"
#include "timeentry/clock_format.h"
#include "timeentry/time_text.h"

namespace {

namespace code = schema::shop_code;

// Pairs a list cell index with the server column read into it.
struct CellSource {
    int cell;
    std::string_view column;
};

// A read that fails leaves the value of the previous row, as a list filled
// from one set of variables would.
constexpr std::array<CellSource, CouponRecordColumn::count> kRecordCells = {{
    {CouponRecordColumn::code_text, code::code_text},
    {CouponRecordColumn::code_class, code::code_class},
    {CouponRecordColumn::money, code::money},
    {CouponRecordColumn::verified_at, code::time},
    {CouponRecordColumn::shop_name, code::shopname},
    {CouponRecordColumn::workid, code::workid},
    {CouponRecordColumn::verifier, code::name},
    {CouponRecordColumn::item_name, code::item_name},
}};

}  // namespace

CouponRecordsResult read_coupon_records(const Session& session, const Statement& statement,
                                        DbCancelGroup* cancel) {
    CouponRecordsResult result;
    DbConnection* db = session.payments_db.get();
    // Held until the function returns, so a cancel reaches the connection during both db_set_names
    // and the read.
    const DbCancelMember member(cancel, db);
    result.outcome = db_set_names(db);
    if (result.outcome != DbOutcome::done) {
        return result;
    }
    DbRead read = db_read(db, statement);
    result.outcome = read.outcome;
    if (!read.done()) {
        return result;
    }
    RecordSet* records = read.rows.get();
    // Read once per call, so every row is formatted with the same clock setting.
    const bool clock_24_hour = clock_is_24_hour();
    const int64_t count = db_row_count(records);
    result.rows.reserve(static_cast<size_t>(count));
    // Lives outside the row loop, which is what carries a failed read's previous value forward.
    std::array<std::string, kRecordCells.size()> held;
    for (int64_t i = 0; i < count; ++i) {
        std::vector<std::string> row(CouponRecordColumn::count);
        for (size_t k = 0; k < kRecordCells.size(); ++k) {
            db_read_field(records, kRecordCells[k].column, held[k]);
            // The cell index need not equal k; row already has CouponRecordColumn::count cells.
            row[static_cast<size_t>(kRecordCells[k].cell)] = held[k];
        }
        std::string& verified_at = row[CouponRecordColumn::verified_at];
        // Replaces the raw server time in place.
        verified_at = display_time_text(verified_at, clock_24_hour);
        result.rows.push_back(std::move(row));
        // db_read_field takes no row index and reads the current row, so the cursor moves only
        // after all cells are read.
        db_next_row(records);
    }
    return result;
}
