#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bills/bill_statements.h"
#include "lists/text_rows.h"

struct Session;

// The store bill query run on the session's PaymentsDb: the listing of the
// page, then the fee of the listed Alipay and WeChat Pay payments.

// The inner pages of the bill page, numbered as the tab control numbers them.
enum class BillPage { paid = 0, failed = 1, refunds = 2 };


// The channel of the first radio button that is on, testing 单选框1 to
// 单选框6 in that order; none when all are off.
std::optional<Channel> channel_of_radios(const std::array<bool, 6>& radio_on);

// Whether a channel's listed payments are charged a fee: Alipay and WeChat
// Pay only.
bool channel_has_fee(Channel channel);
// The rate a channel's listed payments are charged: the shop's Alipay or
// WeChat Pay rate; none for the other channels, which get no fee, and none
// while the shop's rate is not set.
std::optional<float> fee_rate(const Session& session, Channel channel);
// The rate as the fee statement writes it (0.0038, 0.006, 0, 5e-005).
std::string fee_rate_text(float rate);
// The same rate as the statements paste it: a bare value is a plain
// decimal, so 5e-005 goes out as 0.00005.
std::string fee_rate_statement_text(float rate);

using BillRow = std::vector<std::string>;

// Adds an amount to the running "合计金额：" text: the running text is read
// back as a number at every step, so each sum is rounded to 13 significant
// digits. The total of no rows is empty text.
void add_to_bill_total(std::string& total, std::string_view amount);

// The same running total without writing the text at every step: an amount
// of whole cents added to a total of whole cents below 10^11 gives the sum
// add_to_bill_total's text reads back as, so such steps are summed in cents;
// any other step writes and reads the text as add_to_bill_total does.
class BillTotal {
public:
    void add(std::string_view amount);
    // The text add_to_bill_total would hold after the same amounts.
    std::string text() const;

private:
    bool any_ = false;
    // The total as the running text reads back.
    double value_ = 0;
    // The total in cents, while it is a whole number of cents that the
    // running text shows exactly.
    bool in_cents_ = true;
    int64_t cents_ = 0;
    // The running text of the last step that was not summed in cents.
    std::string text_;
    bool text_current_ = true;
};

struct BillQuery {
    BillPage page = BillPage::paid;
    // Seconds texts of the two time boxes (payments).
    std::string start_seconds;
    std::string end_seconds;
    // The two box texts themselves (refunds).
    std::string start_text;
    std::string end_text;
    std::optional<Channel> channel;
    // The cashier whose payments are listed; none for all staff.
    std::optional<std::string> staff_name;
};

// What became of the fees of the listed payments. Every outcome but written
// and unknown means that no fee of the pass was stored.
enum class FeePassOutcome {
    none,  // no fee to write (other channels, no rows, listing failed)
    written,
    not_written,  // stopped, or the connection went before the pass was applied
    unknown,      // the connection went while the pass was being applied
    refused,      // the server refused an update: the pass was rolled back
    rows_locked,  // rows held by another transaction, also on the second try
};

// The updates the server refused: the first order number of the refused
// statement, how many payments it held, and the server's error number.
struct RefusedFees {
    std::string first_order;
    size_t orders = 0;
    unsigned int server_error = 0;
};




struct BillQueryResult {
    // No channel chosen on a payment page: the user must choose one; no
    // statement was run and the list stays as it was.
    bool channel_missing = false;
    // The listing could not be read (no connection, the server refused it):
    // the list is emptied all the same, but it does not mean there are no
    // bills, and the user must be told.
    bool listing_failed = false;
    // Alipay or WeChat Pay payments were listed while the shop's rate for
    // the channel is not set: no fee was written, and the user must be told
    // before the fee can be written.
    bool fee_rate_missing = false;
    // The page's new list: PaymentColumn::count cells a payment,
    // RefundColumn::count a refund. Moved into the list as it is.
    TextRows rows;
    // "合计金额：" text.
    std::string total;
    // The user stopped the query: nothing is to be shown and no fee was
    // written.
    bool cancelled = false;
    // The listing failed because the server could not be reached (also after
    // one attempt to connect again).
    bool server_unreachable = false;
    // What became of the fees of the listed payments.
    FeePassOutcome fee_pass = FeePassOutcome::none;
    // With FeePassOutcome::refused: what was refused.
    RefusedFees refused_fees;
};

// Runs the query of the page on session.payments_db. After a fee pass that
// was applied, the fee cells of the successful payments show the fees it
// stored; otherwise every cell shows the value as listed. A failed listing
// gives no rows and an empty total.
BillQueryResult run_bill_query(const Session& session, const BillQuery& query);
