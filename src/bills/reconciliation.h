#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lists/list_column.h"

struct Session;

// The reconciliation summary ("对账汇总") of the bill page's range and staff
// choice: what was taken per channel and per cashier, the fees stored with
// those payments, the refunds and failed payments of the range, and the
// bridge takings - refunds - fees = net. Amounts are counted in cents, read
// from the server's exact decimal sums.

struct ReconciliationQuery {
    // Seconds texts of the two time boxes (payments).
    std::string start_seconds;
    std::string end_seconds;
    // The box texts themselves (refunds).
    std::string start_text;
    std::string end_text;
    // The cashier whose payments are summed; none for all staff.
    std::optional<std::string> staff_name;
    // The shop's rates as the fee pass writes them; none while not set.
    std::optional<std::string> alipay_rate;
    std::optional<std::string> wechat_rate;
};

// Successful Alipay and WeChat Pay payments whose fee was never written: no
// bill query has listed them, so their stored fee is none, not 0.
struct UnsetFees {
    int64_t count = 0;
    // Their fee at the current rates: an estimate, not what is stored.
    int64_t estimate_cents = 0;
    // False when some of them belong to a channel whose rate is not set: the
    // fees are then incomplete and not estimated.
    bool estimated = true;
};

struct TakingsGroup {
    std::string name;  // channel (Payclass) or cashier name
    std::string id;    // cashier's work id; empty for a channel
    int64_t count = 0;
    int64_t amount_cents = 0;
    int64_t fee_cents = 0;
    int64_t net_cents() const { return amount_cents - fee_cents; }
};

// The successful takings of one channel in one day or hour.
struct TakingsBucket {
    int64_t bucket = 0;  // day or hour number on the service's clock
    std::string channel;
    int64_t amount_cents = 0;
};

struct ReconciliationSummary {
    // A statement failed: the figures are incomplete and must not be shown
    // as the shop's.
    bool failed = false;
    std::vector<TakingsGroup> channels;
    std::vector<TakingsGroup> cashiers;
    TakingsGroup takings;  // all successful payments
    int64_t refund_count = 0;
    int64_t refund_cents = 0;
    int64_t failed_count = 0;
    UnsetFees unset_fees;
    // The chart: days of the range, or hours when it lies within one day.
    int bucket_seconds = 86400;
    int64_t first_bucket = 0;
    int64_t last_bucket = 0;
    std::vector<TakingsBucket> buckets;

    // The fees of the bridge: those stored, and the estimate of those never
    // written.
    int64_t fee_cents() const { return takings.fee_cents + unset_fees.estimate_cents; }
    int64_t net_cents() const { return takings.amount_cents - refund_cents - fee_cents(); }
};

ReconciliationSummary run_reconciliation(const Session& session, const ReconciliationQuery& query);

// A decimal text ("12.5", "-3.07", "100") in cents, rounded half away from
// zero past the second decimal; 0 for text that is not a number.
int64_t cents_of(const std::string& text);
// Cents as an amount text with two decimals ("1209.31", "-0.50").
std::string cents_text(int64_t cents);

// "收款 1234.00 - 退款 20.00 - 手续费 4.69 = 实收 1209.31"; with fees never
// written "手续费 4.69(含估算 0.38)", or, without a rate to estimate them,
// "手续费 4.69(不完整：3 笔未计手续费)".
std::string bridge_line(const ReconciliationSummary& summary);

// The summary as list rows (shown, printed and exported alike).
struct ReconciliationColumn {
    enum : int { group, name, id, count, amount, fee, net, count_ };
};
inline constexpr std::array<ListColumn, ReconciliationColumn::count_> kReconciliationColumns = {{
    {"分组", 80},
    {"名称", 150},
    {"编号", 80},
    {"笔数", 60, true, CellKind::number},
    {"金额", 100, true, CellKind::number},
    {"手续费", 80, true, CellKind::number},
    {"实收", 100, true, CellKind::number},
}};
std::vector<std::vector<std::string>> reconciliation_rows(const ReconciliationSummary& summary);
