#include "coupons/coupon_stats.h"

#include <algorithm>

#include "core/figure_text.h"
#include "core/number_text.h"
#include "core/session.h"
#include "core/text_encoding.h"
#include "coupons/coupon_columns.h"
#include "db/db_access.h"
#include "db/db_cancel_group.h"
#include "db/outcome_rank.h"

namespace {

struct KindCells {
    CouponKind kind;
    int count_cell;
    // -1: the kind has no amount cell.
    int amount_cell;
};

constexpr KindCells kKindCells[] = {
    {CouponKind::wechat, CouponStatsColumn::wechat_count, CouponStatsColumn::wechat_amount},
    {CouponKind::koubei, CouponStatsColumn::koubei_count, CouponStatsColumn::koubei_amount},
    {CouponKind::dianping, CouponStatsColumn::dianping_count, CouponStatsColumn::dianping_amount},
    {CouponKind::points, CouponStatsColumn::points_count, -1},
    {CouponKind::group_buy, CouponStatsColumn::group_buy_count, -1},
};

// Runs the statements of one piece of work one after the other and keeps
// what became of them. After a lost server or a cancel the rest is not sent
// and fails the same way.
class StatementRun {
public:
    explicit StatementRun(DbConnection* db) : db_(db) {}

    // Runs a one-row statement and hands its rows to read, which tells
    // whether they held the value; false when either failed.
    template <typename Read>
    bool one_row(const Statement& statement, Read read) {
        DbOutcome outcome = stopped_;
        if (outcome == DbOutcome::done) {
            const DbRead answer = db_read(db_, statement);
            outcome = answer.outcome;
            if (answer.done() && !read(answer.rows.get())) {
                outcome = DbOutcome::refused;
            }
        }
        if (ends_the_work(outcome)) {
            stopped_ = outcome;
        }
        outcome_ = graver_outcome(outcome_, outcome);
        return outcome == DbOutcome::done;
    }
    DbOutcome outcome() const { return outcome_; }

private:
    DbConnection* db_;
    // What ended the work; done while it goes on.
    DbOutcome stopped_ = DbOutcome::done;
    DbOutcome outcome_ = DbOutcome::done;
};

}  // namespace

CouponStatsResult read_coupon_stats(const Session& session, std::string_view start,
                                    std::string_view end, DbCancelGroup* cancel) {
    CouponStatsResult result;
    result.row.assign(CouponStatsColumn::count, std::string());
    result.row[CouponStatsColumn::shop_id] = session.shopid;
    result.row[CouponStatsColumn::shop_name] = session.shopname;
    DbConnection* db = session.payments_db.get();
    const DbCancelMember member(cancel, db);
    StatementRun statements(db);
    for (const KindCells& k : kKindCells) {
        std::string& count_cell = result.row[static_cast<size_t>(k.count_cell)];
        const bool counted = statements.one_row(
            coupon_count_statement(k.kind, session.shopid, start, end), [&](RecordSet* records) {
                if (k.amount_cell < 0) {
                    // 积分兑换 and 拼团兑换 show the count as read.
                    return db_read_field(records, 1, count_cell);
                }
                int count = 0;
                const bool read = db_read_field(records, 1, count);
                count_cell = std::to_string(count);
                return read;
            });
        if (!counted) {
            count_cell.clear();
            result.failed_columns.push_back(k.count_cell);
        }
        if (k.amount_cell < 0) {
            continue;
        }
        std::string& amount_cell = result.row[static_cast<size_t>(k.amount_cell)];
        const bool summed = statements.one_row(
            coupon_amount_statement(k.kind, session.shopid, start, end), [&](RecordSet* records) {
                if (k.kind == CouponKind::dianping) {
                    // Read as text, then as a 64-bit number: no float rounding.
                    std::string text;
                    const bool read = db_read_field(records, 0, text);
                    amount_cell = figure_text(text_to_number(text));
                    return read;
                }
                float amount = 0.0f;
                const bool read = db_read_field(records, 0, amount);
                amount_cell = float_figure_text(amount);
                return read;
            });
        if (!summed) {
            amount_cell.clear();
            result.failed_columns.push_back(k.amount_cell);
        }
    }
    result.outcome = statements.outcome();
    // Named in the order of the list's columns.
    std::sort(result.failed_columns.begin(), result.failed_columns.end());
    for (int column = CouponStatsColumn::wechat_amount; column <= CouponStatsColumn::dianping_count;
         ++column) {
        bool failed = false;
        for (int f : result.failed_columns) {
            failed = failed || f == column;
        }
        result.totals[static_cast<size_t>(column - CouponStatsColumn::wechat_amount)] =
            failed ? std::string()
                   : figure_text(text_to_number(result.row[static_cast<size_t>(column)]));
    }
    return result;
}

std::optional<CouponKind> drill_down_kind(int column) {
    switch (column) {
        case CouponStatsColumn::wechat_amount:
        case CouponStatsColumn::wechat_count:
            return CouponKind::wechat;
        case CouponStatsColumn::koubei_amount:
        case CouponStatsColumn::koubei_count:
            return CouponKind::koubei;
        case CouponStatsColumn::dianping_amount:
        case CouponStatsColumn::dianping_count:
            return CouponKind::dianping;
        case CouponStatsColumn::points_count:
            return CouponKind::points;
        case CouponStatsColumn::group_buy_count:
            return CouponKind::group_buy;
        default:
            return std::nullopt;
    }
}

std::string_view drill_down_title(CouponKind kind) {
    switch (kind) {
        case CouponKind::wechat:
            return "微信团购券统计";
        case CouponKind::koubei:
            return "口碑券统计";
        case CouponKind::dianping:
            return "美团点评券统计";
        case CouponKind::points:
            return "微信积分券统计";
        case CouponKind::group_buy:
            return "微信拼团券统计";
    }
    return {};
}

namespace {

// A name made of spaces only, or no name at all: what a name read as NULL
// compares equal to once it is pasted back as '' (the column pads with
// spaces when it compares).
bool blank_name(std::string_view gbk, bool is_null) {
    return !is_null && gbk.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

ItemBreakdown read_item_breakdown(const Session& session, CouponKind kind, std::string_view start,
                                  std::string_view end, DbCancelGroup* cancel) {
    ItemBreakdown result;
    DbConnection* db = session.payments_db.get();
    const DbCancelMember member(cancel, db);
    result.outcome = db_set_names(db);
    if (result.outcome != DbOutcome::done) {
        return result;
    }
    // 积分兑换 carries no amount: its names and counts alone.
    const bool with_amounts = kind != CouponKind::points;
    const DbRead names =
        db_read(db, with_amounts ? item_figures_statement(kind, start, end, session.shopid)
                                 : item_counts_statement(kind, start, end, session.shopid));
    result.outcome = names.outcome;
    if (!names.done()) {
        return result;
    }
    RecordSet* records = names.rows.get();
    const int64_t count = db_row_count(records);
    // A coupon without a name is listed under an empty name, and its amount
    // is that of the coupons whose name is blank (none: an empty amount), as
    // when each name's amount was asked for by the name shown.
    std::optional<int64_t> blank_row;
    for (int64_t i = 0; with_amounts && i < count && !blank_row; ++i) {
        std::string_view gbk;
        bool is_null = false;
        if (db_field_bytes(records, i, 0, gbk, is_null) && blank_name(gbk, is_null)) {
            blank_row = i;
        }
    }
    result.rows.reserve(static_cast<size_t>(count));
    std::string name;
    std::string number;
    for (int64_t i = 0; i < count; ++i) {
        db_read_field(records, 0, name);
        db_read_field(records, 1, number);
        std::string amount;
        if (with_amounts) {
            std::string_view gbk;
            bool is_null = false;
            db_field_bytes(records, i, 0, gbk, is_null);
            const std::optional<int64_t> amount_row = is_null ? blank_row : i;
            // A NULL sum (no coupon with an amount) reads as empty text.
            if (amount_row && db_field_bytes(records, *amount_row, 2, gbk, is_null)) {
                amount = from_gbk(gbk);
            }
        }
        result.rows.push_back({name, number, amount});
        db_next_row(records);
    }
    return result;
}
