#include "bills/bill_query.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "bills/bill_columns.h"
#include "bills/stored_fee.h"
#include "core/converted_texts.h"
#include "core/money_text.h"
#include "core/number_text.h"
#include "core/session.h"
#include "core/text_encoding.h"
#include "db/db_access.h"
#include "db/schema.h"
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

// Fills result.rows from the listing's rows as they arrive, each cell
// converted once into the rows' one buffer; the result itself is never
// stored, so a long listing is held once. With a fee rate, the fee cells of
// the successful payments show the fee the pass is about to store, and
// listed_fees keeps the fees as listed, to be put back should the pass not
// be applied.
template <size_t N>
class RowsFill {
public:
    RowsFill(const std::array<CellSource, N>& sources, int cell_count, BillPage page,
             const std::string& shopname, BillQueryResult& result,
             const std::string* new_fee_rate = nullptr, TextRows* listed_fees = nullptr)
        : sources_(sources),
          cell_count_(cell_count),
          page_(page),
          shopname_(shopname),
          result_(result),
          new_fee_rate_(new_fee_rate),
          listed_fees_(listed_fees),
          column_of_cell_(static_cast<size_t>(cell_count), -1),
          times_(clock_style()) {
        // A column's GBK values and their UTF-8 texts: a listing repeats the
        // same channels, shops and cashier names.
        converted_.reserve(static_cast<size_t>(cell_count));
        for (int c = 0; c < cell_count; ++c) {
            converted_.emplace_back(from_gbk);
        }
    }

    // The listing's columns; called again when the listing is read anew
    // after a lost connection, which starts the rows afresh.
    bool start(const std::vector<std::string>& columns) {
        // Each cell's column in the result; a missing column reads nothing,
        // so the cell keeps its empty first value in every row.
        for (const CellSource& source : sources_) {
            int column = -1;
            for (size_t i = 0; i < columns.size() && column < 0; ++i) {
                if (columns[i] == source.column) {
                    column = static_cast<int>(i);
                }
            }
            column_of_cell_[static_cast<size_t>(source.cell)] = column;
        }
        result_.rows = TextRows(cell_count_);
        if (listed_fees_) {
            *listed_fees_ = TextRows(1);
        }
        total_ = BillTotal();
        row_ = 0;
        return true;
    }

    // False when the texts do not fit the store (the row is not added).
    bool add(const DbRowFields& fields) {
        std::string& out = result_.rows.open_cell_text();
        for (int c = 0; c < cell_count_; ++c) {
            std::string_view text;
            std::string_view bytes;
            bool is_null = false;
            const int column = column_of_cell_[static_cast<size_t>(c)];
            if (column >= 0 && fields.field(column, bytes, is_null)) {
                text = is_ascii(bytes) ? bytes : converted_[static_cast<size_t>(c)].of(bytes);
            }
            if (c == kAmountCell) {
                amount_.assign(text);
            }
            if (page_ == BillPage::refunds) {
                out += c == RefundColumn::shop_name ? std::string_view(shopname_) : text;
            } else if (c == PaymentColumn::paid_at) {
                times_.append(text, out);
            } else if (c == PaymentColumn::fee && page_ == BillPage::paid) {
                const std::string listed = number_text(text_to_number(text));
                std::optional<int64_t> fee;
                if (new_fee_rate_) {
                    listed_fees_->add_cell(listed);
                    fee = stored_fee_cents(amount_, *new_fee_rate_);
                }
                out += fee ? fee_cell_text(*fee) : listed;
            } else {
                out += text;
            }
            if (!result_.rows.end_cell()) {
                result_.rows.drop_open_row();
                return false;
            }
        }
        total_.add(result_.rows.cell(row_, kAmountCell));
        ++row_;
        return true;
    }

    std::string total() const { return total_.text(); }

private:
    const std::array<CellSource, N>& sources_;
    int cell_count_;
    BillPage page_;
    const std::string& shopname_;
    BillQueryResult& result_;
    const std::string* new_fee_rate_;
    TextRows* listed_fees_;
    std::vector<int> column_of_cell_;
    std::vector<ConvertedTexts> converted_;
    // Read once: the locale's clock costs more to look up than a row to fill.
    DisplayTimeWriter times_;
    BillTotal total_;
    std::string amount_;
    size_t row_ = 0;
};

// Reads the listing into result.rows through fill. Texts that do not fit
// the store stop the read, which then is not done.
template <size_t N>
DbOutcome read_rows(DbConnection* db, const Statement& statement, RowsFill<N>&& fill,
                    BillQueryResult& result) {
    const DbOutcome outcome = db_read_rows(
        db, statement, [&](const std::vector<std::string>& columns) { return fill.start(columns); },
        [&](const DbRowFields& fields) { return fill.add(fields); });
    result.total = fill.total();
    return outcome;
}

// The rows with the fee cells of listed_fees: a pass that was not applied
// leaves the fees as they were listed.
TextRows with_listed_fees(const TextRows& rows, const TextRows& listed_fees) {
    TextRows restored(rows.column_count());
    restored.reserve(rows.size(), rows.text_bytes());
    for (size_t row = 0; row < rows.size(); ++row) {
        for (int c = 0; c < rows.column_count(); ++c) {
            restored.add_cell(c == PaymentColumn::fee ? listed_fees.cell(row, 0)
                                                      : rows.cell(row, c));
        }
    }
    return restored;
}

FeePassOutcome fee_pass_outcome(const DbWriteTogether& pass) {
    switch (pass.outcome) {
        case DbOutcome::done:
            return FeePassOutcome::written;
        case DbOutcome::outcome_unknown:
            return FeePassOutcome::unknown;
        case DbOutcome::refused:
            return pass.rows_were_locked() ? FeePassOutcome::rows_locked : FeePassOutcome::refused;
        default:
            return FeePassOutcome::not_written;
    }
}

// The fee updates in one transaction, so that a stopped, refused or broken
// pass leaves no fee of it behind and reports exactly that. The pass gives
// the same fees however often it runs: rolled back by rows another
// transaction held, it runs once more.
void write_fees(DbConnection* db, const std::vector<Statement>& updates,
                const std::vector<std::string>& order_of_statement,
                const std::vector<size_t>& orders_of_statement, BillQueryResult& result) {
    const DbWriteTogether pass = db_write_together(db, updates, DbPass::idempotent);
    result.fee_pass = fee_pass_outcome(pass);
    if (pass.outcome == DbOutcome::cancelled) {
        result.cancelled = true;
    }
    if (result.fee_pass == FeePassOutcome::refused) {
        result.refused_fees.server_error = pass.server_error;
        if (pass.refused_statement && *pass.refused_statement < order_of_statement.size()) {
            result.refused_fees.first_order = order_of_statement[*pass.refused_statement];
            result.refused_fees.orders = orders_of_statement[*pass.refused_statement];
        }
    }
}

// The fee pass over the listed payments.
void write_listed_fees(DbConnection* db, const BillQuery& query, const Session& session,
                       const std::string& rate_text, BillQueryResult& result) {
    if (!query.staff_name) {
        // All staff: one statement whose condition names exactly the listed rows.
        const std::vector<Statement> update{listed_fee_update_statement(
            *query.channel, rate_text, query.start_seconds, query.end_seconds, session.shopid)};
        write_fees(db, update, {std::string(result.rows.cell(0, PaymentColumn::order_number))},
                   {result.rows.size()}, result);
        return;
    }
    // One cashier: the same order number may stand on another cashier's
    // payment, which one statement per listed payment would reach too.
    std::vector<std::string> shoppayids;
    shoppayids.reserve(result.rows.size());
    for (size_t i = 0; i < result.rows.size(); ++i) {
        shoppayids.emplace_back(result.rows.cell(i, PaymentColumn::order_number));
    }
    std::vector<size_t> orders_of_statement;
    const std::vector<Statement> updates =
        fee_update_statements(*query.channel, rate_text, shoppayids, query.start_seconds,
                              query.end_seconds, session.shopid, &orders_of_statement);
    std::vector<std::string> first_order;
    size_t at = 0;
    for (size_t orders : orders_of_statement) {
        first_order.push_back(at < shoppayids.size() ? shoppayids[at] : std::string());
        at += orders;
    }
    write_fees(db, updates, first_order, orders_of_statement, result);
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

std::string fee_rate_statement_text(float rate) {
    return plain_decimal_text(fee_rate_text(rate));
}

void add_to_bill_total(std::string& total, std::string_view amount) {
    total = number_text(text_to_number(amount) + text_to_number(total));
}

namespace {

// Sums below this many cents have at most 13 significant digits, so the
// running text shows them to the cent.
constexpr int64_t kExactCents = 10'000'000'000'000;

// The cents of a stored amount's text ([-]digits[.[d[d]]]) with at most 11
// whole digits; false for any other text (blanks, "+", exponents, more
// decimals).
bool whole_cents(std::string_view text, int64_t& cents) {
    const std::optional<MoneyText> money = read_money(text);
    if (!money || !money->plain() || money->whole_digits > 11) {
        return false;
    }
    cents = money->cents;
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

namespace {

// Whether the query may run: a payment page needs a channel and two seconds
// texts. False, with the result saying why, when it may not.
bool query_may_run(const BillQuery& query, BillQueryResult& result) {
    const bool payments = query.page == BillPage::paid || query.page == BillPage::failed;
    if (!payments) {
        return query.page == BillPage::refunds;
    }
    if (!query.channel || !is_channel(*query.channel)) {
        result.channel_missing = true;
        return false;
    }
    if (!is_seconds_text(query.start_seconds) || !is_seconds_text(query.end_seconds)) {
        // Treated as a listing the server refused: nothing may be pasted bare
        // that is not a number.
        result.listing_failed = true;
        return false;
    }
    return true;
}

Statement listing_statement(const Session& session, const BillQuery& query) {
    switch (query.page) {
        case BillPage::paid:
            return paid_payments_statement(query.start_seconds, query.end_seconds, session.shopid,
                                           *query.channel, query.staff_name);
        case BillPage::failed:
            return failed_payments_statement(query.start_seconds, query.end_seconds, session.shopid,
                                             *query.channel);
        case BillPage::refunds:
            break;
    }
    return refunds_statement(query.start_text, query.end_text, session.shopid);
}

// The rate of the fee pass that follows a listing of successful Alipay or
// WeChat Pay payments; none for the other pages and channels, and while the
// shop has not set one.
std::optional<std::string> fee_pass_rate(const Session& session, const BillQuery& query) {
    if (query.page != BillPage::paid || !channel_has_fee(*query.channel)) {
        return std::nullopt;
    }
    const std::optional<float> rate = fee_rate(session, *query.channel);
    return rate ? std::optional<std::string>(fee_rate_statement_text(*rate)) : std::nullopt;
}

// The page's rows, read as they arrive; with a fee rate the fee cells show
// the fees about to be stored, and listed_fees the fees as listed.
DbOutcome read_page_rows(DbConnection* db, const Statement& statement, const Session& session,
                         const BillQuery& query, const std::optional<std::string>& rate_text,
                         TextRows& listed_fees, BillQueryResult& result) {
    switch (query.page) {
        case BillPage::paid:
            return read_rows(
                db, statement,
                RowsFill(kPaidCells, PaymentColumn::count, query.page, session.shopname, result,
                         rate_text ? &*rate_text : nullptr, &listed_fees),
                result);
        case BillPage::failed:
            return read_rows(
                db, statement,
                RowsFill(kFailedCells, PaymentColumn::count, query.page, session.shopname, result),
                result);
        case BillPage::refunds:
            break;
    }
    return read_rows(
        db, statement,
        RowsFill(kRefundCells, RefundColumn::count, query.page, session.shopname, result), result);
}

}  // namespace

BillQueryResult run_bill_query(const Session& session, const BillQuery& query) {
    BillQueryResult result;
    if (!query_may_run(query, result)) {
        return result;
    }
    DbConnection* db = session.payments_db.get();
    const std::optional<std::string> rate_text = fee_pass_rate(session, query);
    TextRows listed_fees(1);
    const DbOutcome listing = read_page_rows(db, listing_statement(session, query), session, query,
                                             rate_text, listed_fees, result);
    if (listing != DbOutcome::done) {
        // Rows that arrived before the listing broke off are never shown as
        // the listing, and neither is their total; nor is a listing with more
        // text than a list holds shown cut.
        result.rows = TextRows();
        result.total.clear();
        if (listing == DbOutcome::cancelled) {
            result.cancelled = true;
        } else {
            result.listing_failed = true;
            result.server_unreachable = listing == DbOutcome::unreachable;
        }
        return result;
    }
    if (query.page != BillPage::paid || !channel_has_fee(*query.channel) || result.rows.empty()) {
        return result;
    }
    if (!rate_text) {
        result.fee_rate_missing = true;
        return result;
    }
    write_listed_fees(db, query, session, *rate_text, result);
    if (result.fee_pass != FeePassOutcome::written) {
        // The fee cells show what the pass was to store only once it has.
        result.rows = with_listed_fees(result.rows, listed_fees);
    }
    return result;
}
