#include "bills/bill_query.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "bills/bill_columns.h"
#include "core/converted_texts.h"
#include "core/number_text.h"
#include "core/session.h"
#include "core/text_encoding.h"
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

// Fills result.rows straight from the stored result, each cell converted
// once into the rows' one buffer. False when the texts do not fit the store.
template <size_t N>
bool fill_rows(RecordSet* records, const std::array<CellSource, N>& sources, int cell_count,
               BillPage page, const std::string& shopname, BillQueryResult& result) {
    // Each cell's column in the result; a missing column reads nothing, so
    // the cell keeps its empty first value in every row.
    std::vector<int> column_of_cell(static_cast<size_t>(cell_count), -1);
    for (const CellSource& source : sources) {
        column_of_cell[static_cast<size_t>(source.cell)] = db_column_index(records, source.column);
    }
    const auto count = static_cast<size_t>(db_row_count(records));
    result.rows = TextRows(cell_count);
    result.rows.reserve(count, 0);
    // A column's GBK values and their UTF-8 texts: a listing repeats the
    // same channels, shops and cashier names.
    std::vector<ConvertedTexts> converted;
    converted.reserve(static_cast<size_t>(cell_count));
    for (int c = 0; c < cell_count; ++c) {
        converted.emplace_back(from_gbk);
    }
    // Read once: the locale's clock costs more to look up than a row to fill.
    DisplayTimeWriter times(clock_style());
    std::string& out = result.rows.open_cell_text();
    BillTotal total;
    size_t row = 0;
    const bool filled = db_for_each_row(records, [&](const DbRowFields& fields) {
        for (int c = 0; c < cell_count; ++c) {
            std::string_view text;
            std::string_view bytes;
            bool is_null = false;
            const int column = column_of_cell[static_cast<size_t>(c)];
            if (column >= 0 && fields.field(column, bytes, is_null)) {
                text = is_ascii(bytes) ? bytes : converted[static_cast<size_t>(c)].of(bytes);
            }
            if (page == BillPage::refunds) {
                out += c == RefundColumn::shop_name ? std::string_view(shopname) : text;
            } else if (c == PaymentColumn::paid_at) {
                times.append(text, out);
            } else if (c == PaymentColumn::fee && page == BillPage::paid) {
                out += number_text(text_to_number(text));
            } else {
                out += text;
            }
            if (!result.rows.end_cell()) {
                result.rows.drop_open_row();
                return false;
            }
        }
        if (row == 0) {
            // Rows of one listing are about as long as its first: room for
            // all of them at once, so that the buffer is not copied as it grows.
            result.rows.reserve(count, out.size() * count * 5 / 4);
        }
        total.add(result.rows.cell(row, kAmountCell));
        ++row;
        return true;
    });
    result.total = total.text();
    return filled;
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

namespace {

// Sums below this many cents have at most 13 significant digits, so the
// running text shows them to the cent.
constexpr int64_t kExactCents = 10'000'000'000'000;

// The cents of a text of the form [-]digits[.[d[d]]] with at most 11 whole
// digits; false for any other text (blanks, "+", exponents, more decimals).
bool whole_cents(std::string_view text, int64_t& cents) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) {
        ++i;
    }
    int64_t value = 0;
    size_t whole_digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        ++i;
        if (++whole_digits > 11) {
            return false;
        }
    }
    if (whole_digits == 0) {
        return false;
    }
    int decimals = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (++decimals > 2) {
                return false;
            }
            value = value * 10 + (text[i] - '0');
            ++i;
        }
    }
    if (i != text.size()) {
        return false;
    }
    for (; decimals < 2; ++decimals) {
        value *= 10;
    }
    cents = negative ? -value : value;
    return true;
}

}  // namespace

void BillTotal::add(std::string_view amount) {
    any_ = true;
    int64_t amount_cents = 0;
    if (in_cents_ && whole_cents(amount, amount_cents)) {
        const int64_t sum = cents_ + amount_cents;
        // The two doubles summed are the nearest to their cents; their sum
        // is off the exact one by at most (|a| + |t| + |sum|) * 2^-53. While
        // that stays below half a step of the 13th digit of the sum, the
        // running text shows the sum's cents exactly.
        const double amount_value = static_cast<double>(amount_cents) / 100.0;
        const double sum_value = static_cast<double>(sum) / 100.0;
        if (sum > -kExactCents && sum < kExactCents &&
            // A sum of zero is the two opposite doubles summed: exactly 0.
            (sum == 0 ||
             std::fabs(amount_value) + std::fabs(value_) <= 400.0 * std::fabs(sum_value))) {
            cents_ = sum;
            value_ = sum_value;
            text_current_ = false;
            return;
        }
    }
    text_ = number_text(text_to_number(amount) + value_);
    value_ = text_to_number(text_);
    text_current_ = true;
    // Back to cents as soon as the running text is whole cents again.
    in_cents_ = whole_cents(text_, cents_) && cents_ > -kExactCents && cents_ < kExactCents;
}

std::string BillTotal::text() const {
    if (!any_) {
        return {};
    }
    return text_current_ ? text_ : number_text(value_);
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
    bool filled = false;
    switch (query.page) {
        case BillPage::paid:
            filled = fill_rows(records.get(), kPaidCells, PaymentColumn::count, query.page,
                               session.shopname, result);
            break;
        case BillPage::failed:
            filled = fill_rows(records.get(), kFailedCells, PaymentColumn::count, query.page,
                               session.shopname, result);
            break;
        case BillPage::refunds:
            filled = fill_rows(records.get(), kRefundCells, RefundColumn::count, query.page,
                               session.shopname, result);
            break;
    }
    // The rows hold their own texts now: the stored result goes before the
    // fee pass, so a long listing is not held twice for longer than needed.
    // What the estimate of the rows' length left over stays reserved: never
    // written, it takes no memory, where giving it back would copy the texts.
    records.reset();
    if (!filled) {
        // More text than a list holds: shown as a listing that failed, never
        // as a cut list.
        result.rows = TextRows();
        result.total.clear();
        result.listing_failed = true;
        return result;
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
    for (size_t i = 0; i < result.rows.size(); ++i) {
        shoppayids.emplace_back(result.rows.cell(i, PaymentColumn::order_number));
    }
    result.fee_pass = write_fees_together(
        db, fee_update_statements(*query.channel, fee_rate_text(*rate), shoppayids,
                                  query.start_seconds, query.end_seconds, session.shopid));
    result.cancelled = db_cancel_requested(db);
    return result;
}
