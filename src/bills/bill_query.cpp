#include "bills/bill_query.h"

#include <algorithm>
#include <array>
#include <utility>

#include "bills/bill_columns.h"
#include "core/number_text.h"
#include "core/session.h"
#include "db/database.h"
#include "db/schema.h"
#include "staff/staff_choice.h"
#include "timeentry/time_text.h"

namespace {

namespace paylog = schema::shop_paylog;
namespace refund_log = schema::refund_log;

// A cell read from a named column. A read that fails leaves the column's
// value of the previous row, as a list filled from one set of variables would.
struct CellSource {
    int cell;
    std::string_view column;
};

// Successful and failed payments differ only in the column their fee comes
// from.
constexpr std::array<CellSource, 10> payment_cells(std::string_view fee_column) {
    return {{
        {PaymentColumn::shop_id, paylog::Shopid},
        {PaymentColumn::channel, paylog::Payclass},
        {PaymentColumn::order_number, paylog::Shoppayid},
        {PaymentColumn::amount, paylog::Money},
        {PaymentColumn::paid_at, paylog::Time},
        {PaymentColumn::operator_name, paylog::Name},
        {PaymentColumn::fee, fee_column},
        {PaymentColumn::fee_bearer, paylog::shouxufeichengdan},
        {PaymentColumn::shop_name, paylog::Shopname},
        {PaymentColumn::operator_id, paylog::Workid},
    }};
}
constexpr auto kPaidCells = payment_cells(paylog::sxf);
constexpr auto kFailedCells = payment_cells(paylog::shouxufei);
constexpr std::array<CellSource, 8> kRefundCells = {{
    {RefundColumn::shop_id, refund_log::shopid},
    {RefundColumn::channel, refund_log::pay_class},
    {RefundColumn::order_number, refund_log::out_trade_no},
    {RefundColumn::amount, refund_log::pay_money},
    {RefundColumn::paid_at, refund_log::pay_time},
    {RefundColumn::refunded_at, refund_log::refund_time},
    {RefundColumn::refund_amount, refund_log::refund_money},
    {RefundColumn::refund_number, refund_log::refund_no},
}};

// START and END are pasted without quotes, so only the forms a seconds text
// takes may go in: digits, or digits, a minus sign and digits (a time before
// 1970 padded in front with zeros).
bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_seconds_text(std::string_view text) {
    size_t minus = text.find('-');
    if (minus == std::string_view::npos) {
        return !text.empty() && all_digits(text);
    }
    std::string_view digits = text.substr(minus + 1);
    return all_digits(text.substr(0, minus)) && !digits.empty() && all_digits(digits);
}

// PaymentColumn::amount and RefundColumn::amount are one index, as both
// lists total their column 3.
static_assert(static_cast<int>(PaymentColumn::amount) == static_cast<int>(RefundColumn::amount));
constexpr int kAmountCell = PaymentColumn::amount;

template <size_t N>
void fill_rows(RecordSet* records, const std::array<CellSource, N>& sources, size_t cell_count,
               BillPage page, const std::string& shopname, BillQueryResult& result) {
    // Read once: the locale's clock costs more to look up than a row to fill.
    const ClockStyle clock = clock_style();
    int64_t count = db_row_count(records);
    result.rows.reserve(static_cast<size_t>(count));
    std::string held[N];
    for (int64_t i = 0; i < count; ++i) {
        BillRow row(cell_count);
        for (size_t k = 0; k < N; ++k) {
            db_read_field(records, sources[k].column, held[k]);
            row[static_cast<size_t>(sources[k].cell)] = held[k];
        }
        if (page == BillPage::refunds) {
            row[RefundColumn::shop_name] = shopname;
        } else {
            std::string& paid_at = row[PaymentColumn::paid_at];
            paid_at = display_time_text(paid_at, clock);
            if (page == BillPage::paid) {
                std::string& fee = row[PaymentColumn::fee];
                fee = number_text(text_to_number(fee));
            }
        }
        add_to_bill_total(result.total, row[kAmountCell]);
        result.rows.push_back(std::move(row));
        db_next_row(records);
    }
}

// One transaction, so that a stopped or broken pass leaves no fee of it
// behind and reports exactly that. A single update the server refuses is
// left as it is: the listing stands either way.
FeePassOutcome write_fees_together(DbConnection* db, const std::vector<Statement>& updates) {
    if (db_begin_transaction(db) != DbOutcome::done) {
        db_rollback(db);
        return FeePassOutcome::not_written;
    }
    for (const Statement& update : updates) {
        const DbOutcome outcome = db_run(db, update, DbStatementKind::write);
        if (outcome != DbOutcome::done && outcome != DbOutcome::refused) {
            // Cancelled, or the connection went: the server drops the open
            // transaction with it.
            db_rollback(db);
            return FeePassOutcome::not_written;
        }
    }
    switch (db_commit(db)) {
        case DbOutcome::done:
            return FeePassOutcome::written;
        case DbOutcome::outcome_unknown:
            return FeePassOutcome::unknown;
        default:
            db_rollback(db);
            return FeePassOutcome::not_written;
    }
}

}  // namespace

std::optional<Channel> channel_of_radios(const std::array<bool, 6>& radio_on) {
    for (size_t i = 0; i < radio_on.size(); ++i) {
        if (radio_on[i]) {
            return static_cast<Channel>(i + 1);
        }
    }
    return std::nullopt;
}

bool channel_has_fee(Channel channel) {
    return channel == Channel::alipay || channel == Channel::wechat;
}

std::optional<float> fee_rate(const Session& session, Channel channel) {
    switch (channel) {
        case Channel::alipay:
            return session.fee_rate_zhifubao;
        case Channel::wechat:
            return session.fee_rate_weixin;
        default:
            return std::nullopt;
    }
}

std::string fee_rate_text(float rate) {
    return float_text(rate);
}

void add_to_bill_total(std::string& total, std::string_view amount) {
    total = number_text(text_to_number(amount) + text_to_number(total));
}

BillQueryResult run_bill_query(const Session& session, const BillQuery& query) {
    BillQueryResult result;
    DbConnection* db = session.payments_db.get();
    const bool payments = query.page == BillPage::paid || query.page == BillPage::failed;
    if (!payments && query.page != BillPage::refunds) {
        return result;
    }
    if (payments && (!query.channel || !is_channel(*query.channel))) {
        result.channel_missing = true;
        return result;
    }
    if (payments &&
        (!is_seconds_text(query.start_seconds) || !is_seconds_text(query.end_seconds))) {
        // Treated as a listing the server refused: nothing may be pasted bare
        // that is not a number.
        result.listing_failed = true;
        return result;
    }

    Statement statement;
    if (query.page == BillPage::paid) {
        statement = paid_payments_statement(query.start_seconds, query.end_seconds, session.shopid,
                                            *query.channel, staff_name_filter(query.staff_text));
    } else if (query.page == BillPage::failed) {
        statement = failed_payments_statement(query.start_seconds, query.end_seconds,
                                              session.shopid, *query.channel);
    } else {
        statement = refunds_statement(query.start_text, query.end_text, session.shopid);
    }
    // Stored in full before any fee is written: the list shows the fees as
    // they were, the next query shows the new ones.
    RecordSetOwner records;
    switch (db_run(db, statement, DbStatementKind::read)) {
        case DbOutcome::done:
            records.reset(db_store_result(db));
            break;
        case DbOutcome::cancelled:
            result.cancelled = true;
            return result;
        case DbOutcome::unreachable:
            result.server_unreachable = true;
            break;
        default:
            break;
    }
    if (!records) {
        result.listing_failed = true;
        return result;
    }
    switch (query.page) {
        case BillPage::paid:
            fill_rows(records.get(), kPaidCells, PaymentColumn::count, query.page, session.shopname,
                      result);
            break;
        case BillPage::failed:
            fill_rows(records.get(), kFailedCells, PaymentColumn::count, query.page,
                      session.shopname, result);
            break;
        case BillPage::refunds:
            fill_rows(records.get(), kRefundCells, RefundColumn::count, query.page,
                      session.shopname, result);
            break;
    }

    if (query.page != BillPage::paid) {
        return result;
    }
    if (!channel_has_fee(*query.channel) || result.rows.empty()) {
        return result;
    }
    std::optional<float> rate = fee_rate(session, *query.channel);
    if (!rate) {
        result.fee_rate_missing = true;
        return result;
    }
    const std::optional<std::string> staff_name = staff_name_filter(query.staff_text);
    if (!staff_name) {
        // The same fee for the same rows whether it runs once or twice: after
        // a lost connection this update may be sent again.
        const DbOutcome fees = db_run(
            db,
            listed_fee_update_statement(*query.channel, fee_rate_text(*rate), query.start_seconds,
                                        query.end_seconds, session.shopid),
            DbStatementKind::idempotent_write);
        switch (fees) {
            case DbOutcome::done:
                result.fee_pass = FeePassOutcome::written;
                break;
            case DbOutcome::refused:
                // Refused by the server: left as it is, the listing stands.
                break;
            case DbOutcome::cancelled:
                // "KILL QUERY" rolls the stopped update back whole.
                result.cancelled = true;
                result.fee_pass = FeePassOutcome::not_written;
                break;
            default:
                result.fee_pass = FeePassOutcome::unknown;
                break;
        }
        return result;
    }
    // One cashier: the same order number may stand on another cashier's
    // payment, which one statement per listed payment would reach too.
    std::vector<std::string> shoppayids;
    shoppayids.reserve(result.rows.size());
    for (const BillRow& row : result.rows) {
        shoppayids.push_back(row[PaymentColumn::order_number]);
    }
    result.fee_pass = write_fees_together(
        db, fee_update_statements(*query.channel, fee_rate_text(*rate), shoppayids,
                                  query.start_seconds, query.end_seconds, session.shopid));
    result.cancelled = db_cancel_requested(db);
    return result;
}
