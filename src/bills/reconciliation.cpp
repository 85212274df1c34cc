/*
 * Builds the reconciliation summary by running its statements in a fixed order: takings, refunds,
 * unset fees, failed count, then the chart. Each step is a SummaryReader method that reads rows
 * into the shared summary, and the first failing step ends the run and marks the whole summary
 * failed. The summary is then turned into the bridge text and the list rows. Amounts move between
 * text and cents only through cents_of and cents_text.
 */
#include "bills/reconciliation.h"

#include <cstdlib>
#include <utility>

#include "bills/bill_statements.h"
#include "core/money_text.h"
#include "core/session.h"
#include "db/db_access.h"
#include "timeentry/wall_clock.h"

namespace {

// Text that does not start with a number gives 0.
int64_t whole_of(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Rounds toward negative infinity: floor_div(-5, 2) = -2 - 1 = -3, because the remainder is
// non-zero and the signs differ. Plain division would give -2 and place times just before the
// epoch in the wrong day.
int64_t floor_div(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Runs a statement and hands every row to read; false when the server
// refused it or its result could not be read.
template <typename Read>
bool for_each_row(DbConnection* db, const Statement& statement, Read read) {
    const DbRead read_result = db_read(db, statement);
    if (!read_result.done()) {
        return false;
    }
    RecordSet* records = read_result.rows.get();
    const int64_t count = db_row_count(records);
    // read must not advance the record set itself, because the loop advances it after each
    // accepted row. A read returning false ends the loop and makes the whole statement count as
    // failed.
    for (int64_t i = 0; i < count; ++i) {
        if (!read(records)) {
            return false;
        }
        db_next_row(records);
    }
    return true;
}

// ok is only ever cleared, so several field calls on one row report any single failed read; the
// value is returned either way.
std::string field(RecordSet* records, int column, bool& ok) {
    std::string value;
    ok = db_read_field(records, column, value) && ok;
    return value;
}

}  // namespace

// An unreadable sum counts as 0 cents rather than failing the step.
int64_t cents_of(const std::string& text) {
    const std::optional<MoneyText> money = read_money(text);
    return money ? money->cents : 0;
}

// The magnitude is negated in unsigned arithmetic, so the lowest int64_t does not overflow. -50
// gives "50" and "-0.50"; 5 gives "05" and "0.05".
std::string cents_text(int64_t cents) {
    const bool negative = cents < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(cents) : cents;
    std::string fraction = std::to_string(magnitude % 100);
    if (fraction.size() < 2) {
        fraction.insert(0, "0");
    }
    return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

namespace {

// The statements of one summary, each step reading its figures into it.
class SummaryReader {
public:
    // The reader keeps references to the shop id, query and summary, so all three must outlive it,
    // as they do inside run_reconciliation.
    SummaryReader(const Session& session, const ReconciliationQuery& query,
                  ReconciliationSummary& summary)
        : db_(session.payments_db.get()),
          shopid_(session.shopid),
          query_(query),
          summary_(summary) {}

    // Channel rows add up to the takings total; cashier rows are kept apart and not added, because
    // they cover the same payments. Cashier rows carry an id column after the name.
    bool takings() {
        return for_each_row(db_, takings_by_channel_statement(start(), end(), shopid_, staff()),
                            [&](RecordSet* records) {
                                TakingsGroup group;
                                if (!read_group(records, false, group)) {
                                    return false;
                                }
                                summary_.takings.count += group.count;
                                summary_.takings.amount_cents += group.amount_cents;
                                summary_.takings.fee_cents += group.fee_cents;
                                summary_.channels.push_back(std::move(group));
                                return true;
                            }) &&
               for_each_row(db_, takings_by_cashier_statement(start(), end(), shopid_, staff()),
                            [&](RecordSet* records) {
                                TakingsGroup group;
                                if (!read_group(records, true, group)) {
                                    return false;
                                }
                                summary_.cashiers.push_back(std::move(group));
                                return true;
                            });
    }

    // Refund totals use the box texts rather than the seconds, and no staff filter. Each row
    // overwrites the figures, so the last row read wins.
    bool refunds() {
        return for_each_row(
            db_, refund_totals_statement(query_.start_text, query_.end_text, shopid_),
            [&](RecordSet* records) {
                bool read = true;
                summary_.refund_count = whole_of(field(records, 0, read));
                summary_.refund_cents = cents_of(field(records, 1, read));
                return read;
            });
    }

    // Alipay and WeChat Pay payments whose fee was never written, estimated
    // at the channel's rate when it is set.
    bool unset_fees() {
        // Each channel's statement gets that channel's rate text. Unset payments of a channel
        // without a rate clear estimated, and the sum is then zeroed, so fee_cents never includes
        // a partial estimate.
        UnsetFees& unset = summary_.unset_fees;
        for (const auto& [channel, rate] : {std::pair{Channel::alipay, &query_.alipay_rate},
                                            std::pair{Channel::wechat, &query_.wechat_rate}}) {
            const bool ok = for_each_row(
                db_, unset_fees_statement(start(), end(), shopid_, staff(), channel, *rate),
                [&](RecordSet* records) {
                    bool read = true;
                    const int64_t count = whole_of(field(records, 0, read));
                    unset.count += count;
                    unset.estimate_cents += cents_of(field(records, 1, read));
                    if (count > 0 && !*rate) {
                        unset.estimated = false;
                    }
                    return read;
                });
            if (!ok) {
                return false;
            }
        }
        if (!unset.estimated) {
            unset.estimate_cents = 0;
        }
        return true;
    }

    bool failed_count() {
        return for_each_row(db_, failed_count_statement(start(), end(), shopid_, staff()),
                            [&](RecordSet* records) {
                                bool read = true;
                                summary_.failed_count = whole_of(field(records, 0, read));
                                return read;
                            });
    }

    // The chart's buckets: hours when the range lies within one day of the
    // service's clock, else days.
    bool chart() {
        // Times are shifted by kServiceZoneSeconds so days split at midnight on the service's
        // clock. Example: clocks 90000 and 100000 both fall in day 1, so buckets are hours 25 to
        // 27.
        const int64_t start_clock = whole_of(start()) + kServiceZoneSeconds;
        const int64_t end_clock = whole_of(end()) + kServiceZoneSeconds;
        summary_.bucket_seconds =
            floor_div(start_clock, 86400) == floor_div(end_clock, 86400) ? 3600 : 86400;
        summary_.first_bucket = floor_div(start_clock, summary_.bucket_seconds);
        summary_.last_bucket = floor_div(end_clock, summary_.bucket_seconds);
        return for_each_row(db_,
                            takings_by_period_statement(start(), end(), shopid_, staff(),
                                                        summary_.bucket_seconds),
                            [&](RecordSet* records) {
                                bool read = true;
                                TakingsBucket bucket;
                                bucket.bucket = whole_of(field(records, 0, read));
                                bucket.channel = field(records, 1, read);
                                bucket.amount_cents = cents_of(field(records, 2, read));
                                summary_.buckets.push_back(std::move(bucket));
                                return read;
                            });
    }

private:
    const std::string& start() const { return query_.start_seconds; }
    const std::string& end() const { return query_.end_seconds; }
    const std::optional<std::string>& staff() const { return query_.staff_name; }

    // Column order is name, then id for cashier rows, then count, amount and fee.
    static bool read_group(RecordSet* records, bool with_id, TakingsGroup& group) {
        bool ok = true;
        int column = 0;
        group.name = field(records, column++, ok);
        if (with_id) {
            group.id = field(records, column++, ok);
        }
        group.count = whole_of(field(records, column++, ok));
        group.amount_cents = cents_of(field(records, column++, ok));
        group.fee_cents = cents_of(field(records, column++, ok));
        return ok;
    }

    DbConnection* db_;
    const std::string& shopid_;
    const ReconciliationQuery& query_;
    ReconciliationSummary& summary_;
};

}  // namespace

// && stops at the first failing step, so later statements are not run; figures already read stay
// in the summary but it is marked failed.
ReconciliationSummary run_reconciliation(const Session& session, const ReconciliationQuery& query) {
    ReconciliationSummary summary;
    SummaryReader read(session, query, summary);
    summary.failed = !(read.takings() && read.refunds() && read.unset_fees() &&
                       read.failed_count() && read.chart());
    return summary;
}

// The fee text already includes any estimate, and net_cents subtracts that same total, so the
// line's sum adds up.
std::string bridge_line(const ReconciliationSummary& summary) {
    std::string fees = cents_text(summary.fee_cents());
    if (summary.unset_fees.count > 0) {
        fees += summary.unset_fees.estimated
                    ? "(含估算 " + cents_text(summary.unset_fees.estimate_cents) + ")"
                    : "(不完整：" + std::to_string(summary.unset_fees.count) + " 笔未计手续费)";
    }
    return "收款 " + cents_text(summary.takings.amount_cents) + " - 退款 " +
           cents_text(summary.refund_cents) + " - 手续费 " + fees + " = 实收 " +
           cents_text(summary.net_cents());
}

// Row order is channels, cashiers, takings total, refunds, failed payments, unset fees when there
// are any, then the bridge. Every row has seven cells, matching kReconciliationColumns.
std::vector<std::vector<std::string>> reconciliation_rows(const ReconciliationSummary& summary) {
    std::vector<std::vector<std::string>> rows;
    auto add_group = [&rows](const char* group, const TakingsGroup& g) {
        rows.push_back({group, g.name, g.id, std::to_string(g.count), cents_text(g.amount_cents),
                        cents_text(g.fee_cents), cents_text(g.net_cents())});
    };
    for (const TakingsGroup& g : summary.channels) {
        add_group("支付渠道", g);
    }
    for (const TakingsGroup& g : summary.cashiers) {
        add_group("收银员", g);
    }
    add_group("收款合计", summary.takings);
    rows.back()[ReconciliationColumn::name].clear();
    rows.push_back({"退款", "", "", std::to_string(summary.refund_count),
                    cents_text(summary.refund_cents), "", ""});
    rows.push_back({"交易失败", "", "", std::to_string(summary.failed_count), "", "", ""});
    if (summary.unset_fees.count > 0) {
        const UnsetFees& unset = summary.unset_fees;
        rows.push_back({"未计手续费",
                        unset.estimated ? "按当前费率估算" : "未设置费率，手续费不完整", "",
                        std::to_string(unset.count), "",
                        unset.estimated ? cents_text(unset.estimate_cents) : "", ""});
    }
    // The bridge text sits in the name column and the net amount in the last one, so the net also
    // lines up with the net column.
    rows.push_back({"对账", bridge_line(summary), "", "", "", "", cents_text(summary.net_cents())});
    return rows;
}
