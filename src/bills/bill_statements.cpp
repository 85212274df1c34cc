/*
 * Builds the SQL text of the store bill query as Statement values: listings of a shop's paid or
 * failed payments and of its refunds, fee updates that write sxf = ROUND(Money*rate,2) into Alipay
 * and WeChat Pay payments, and grouped totals for reconciliation. Helpers in the anonymous
 * namespaces write the shared pieces (listing head, Payclass filter, fee update head and
 * condition, payments condition), so every statement spells a channel and a status the same way.
 * Time bounds, the rate and the bucket size go in through bare_value; shop ids, staff names and
 * order numbers go through quoted_text inside quotes written here.
 */
#include "bills/bill_statements.h"

#include "db/schema.h"

namespace {

namespace paylog = schema::shop_paylog;

// Each channel's Payclass text, written once.
std::string_view payclass_of(Channel channel) {
    // all_types has no single Payclass value, so it leaves the switch and gets an empty view.
    // add_channel skips all_types, and the fee builders only get here after carries_fee, so the
    // empty text never reaches a statement through them.
    switch (channel) {
        case Channel::alipay:
            return "支付宝";
        case Channel::wechat:
            return "微信支付";
        case Channel::alipay_6:
            return "支付宝6期";
        case Channel::alipay_12:
            return "支付宝12期";
        case Channel::long_pay:
            return "龙支付";
        case Channel::all_types:
            break;
    }
    return {};
}

// Only Alipay and WeChat Pay get a written fee. Both fee builders return nothing for the other
// channels, the instalment ones and 龙支付 included.
bool carries_fee(Channel channel) {
    return channel == Channel::alipay || channel == Channel::wechat;
}

// The head of a listing, up to the shop id's opening quote included.
Statement payments_head(std::string_view start, std::string_view end, std::string_view status) {
    // The status argument ends with "Shopid='", so the caller must append the quoted shop id and
    // its closing quote next. START and END go in unquoted, as numbers of seconds.
    Statement s;
    s << "SELECT * FROM " << paylog::table << " WHERE Time between " << bare_value(start) << " and "
      << bare_value(end) << status;
    return s;
}

// " and Payclass='...'" after the shop id; nothing for all channels.
void add_channel(Statement& s, Channel channel) {
    // all_types adds no Payclass term, so the listing spans every channel.
    if (channel != Channel::all_types) {
        s << " and Payclass='" << payclass_of(channel) << "'";
    }
}

constexpr std::string_view kUpdateHead = "UPDATE ";

// The length of a quoted value once escaped: every special character takes
// two bytes, in either of the server's escaping modes.
size_t escaped_length(std::string_view text) {
    // Counts one extra byte for each character that escaping doubles. For example, a'b counts 3 +
    // 1 = 4.
    size_t length = text.size();
    for (char c : text) {
        if (c == '\0' || c == '\n' || c == '\r' || c == '\\' || c == '\'' || c == '"' ||
            c == '\x1a') {
            ++length;
        }
    }
    return length;
}

Statement fee_update_head(std::string_view rate_text) {
    Statement s;
    // Ends at "WHERE" with no space. The single update adds " " and the batched form adds "
    // Shoppayid IN (". For example, a rate text 0.006 gives "... SET sxf = ROUND(Money*0.006,2)
    // WHERE".
    s << kUpdateHead << paylog::table << " SET sxf = ROUND(Money*" << bare_value(rate_text)
      << ",2) WHERE";
    return s;
}

// The fee update's condition: the channel's successful payments of the
// shop in the range.
void add_fee_condition(Statement& s, Channel channel, std::string_view start, std::string_view end,
                       std::string_view shopid) {
    // Limits the update to successful payments of this channel, shop and range. Unlike the paid
    // listing, it has no staff term.
    s << "Payclass = '" << payclass_of(channel) << "' AND status = '已支付' AND time between "
      << bare_value(start) << " AND " << bare_value(end) << " AND Shopid = '" << quoted_text(shopid)
      << "'";
}

}  // namespace

bool is_channel(Channel channel) {
    int number = static_cast<int>(channel);
    // The enum spans 1 to 6, so any other integer cast to Channel is refused.
    return number >= 1 && number <= 6;
}

Statement paid_payments_statement(std::string_view start, std::string_view end,
                                  std::string_view shopid, Channel channel,
                                  const std::optional<std::string>& staff_name) {
    Statement s = payments_head(start, end, " and status='已支付' and Shopid='");
    s << quoted_text(shopid) << "'";
    add_channel(s, channel);
    // 龙支付 has no staff filter: its payments are listed for all staff
    // whatever the staff choice.
    if (staff_name && channel != Channel::long_pay) {
        s << " and Name='" << quoted_text(*staff_name) << "'";
    }
    return s;
}

Statement failed_payments_statement(std::string_view start, std::string_view end,
                                    std::string_view shopid, Channel channel) {
    // Same shape as the paid listing, but with status!= and no staff filter.
    Statement s = payments_head(start, end, " and status!='已支付' and Shopid='");
    s << quoted_text(shopid) << "'";
    add_channel(s, channel);
    return s;
}

Statement refunds_statement(std::string_view start_text, std::string_view end_text,
                            std::string_view shopid) {
    Statement s;
    // Refund times are compared with the box texts as quoted strings, not with the bare seconds
    // the payment listings use.
    s << "SELECT * FROM " << schema::refund_log::table << " WHERE refund_time between '"
      << quoted_text(start_text) << "' and '" << quoted_text(end_text) << "' and shopid = '"
      << quoted_text(shopid) << "'";
    return s;
}

Statement listed_fee_update_statement(Channel channel, std::string_view rate_text,
                                      std::string_view start, std::string_view end,
                                      std::string_view shopid) {
    if (!carries_fee(channel)) {
        // Non-fee channels get a default Statement, which the header describes as empty.
        return {};
    }
    Statement s = fee_update_head(rate_text);
    s << " ";
    add_fee_condition(s, channel, start, end, shopid);
    return s;
}

std::vector<Statement> fee_update_statements(Channel channel, std::string_view rate_text,
                                             std::span<const std::string> shoppayids,
                                             std::string_view start, std::string_view end,
                                             std::string_view shopid,
                                             std::vector<size_t>* ids_per_statement) {
    std::vector<Statement> statements;
    // For no fee channel or no ids, the result is an empty vector and ids_per_statement is left
    // untouched.
    if (!carries_fee(channel) || shoppayids.empty()) {
        return statements;
    }
    Statement head = fee_update_head(rate_text);
    head << " Shoppayid IN (";
    Statement tail;
    tail << ") AND ";
    add_fee_condition(tail, channel, start, end, shopid);
    // Head and tail appear once in every statement, so bytes restarts from fixed_bytes each time a
    // statement opens.
    const size_t fixed_bytes = head.text().size() + tail.text().size();

    Statement statement;
    size_t ids_in_statement = 0;
    size_t bytes = 0;
    // Closes the current statement with the tail, records its id count and starts a fresh one.
    auto finish = [&] {
        statement << tail;
        statements.push_back(std::move(statement));
        if (ids_per_statement) {
            ids_per_statement->push_back(ids_in_statement);
        }
        statement = Statement();
        ids_in_statement = 0;
    };
    for (const std::string& id : shoppayids) {
        // ",'" + id + "'"; the wire's GBK takes no more bytes than the text
        const size_t grows = escaped_length(id) + 3;
        // A statement is closed before an id when it already holds kFeeUpdateIdsPerStatement ids,
        // or when the id would pass kFeeUpdateMaxBytes. The > 0 guard gives an id that alone
        // exceeds the limit a statement of its own. For example, 2500 short ids make three
        // statements, and ids_per_statement gets {1000, 1000, 500}.
        if (ids_in_statement > 0 &&
            (ids_in_statement == kFeeUpdateIdsPerStatement || bytes + grows > kFeeUpdateMaxBytes)) {
            finish();
        }
        if (ids_in_statement == 0) {
            // The new statement starts as a copy of the head, ending in "IN (".
            statement = head;
            bytes = fixed_bytes;
        } else {
            statement << ",";
        }
        statement << "'" << quoted_text(id) << "'";
        bytes += grows;
        ++ids_in_statement;
    }
    // shoppayids is non-empty, so this last statement holds at least one id.
    finish();
    return statements;
}

namespace {

constexpr std::string_view kTakingsColumns =
    "COUNT(*) AS payments, SUM(Money) AS amount, SUM(IFNULL(sxf,0)) AS fees";

// " FROM qtx_shop_paylog WHERE Time between S and E and <status> and
// Shopid='...'[ and Name='...']".
void add_payments_condition(Statement& s, std::string_view start, std::string_view end,
                            std::string_view status, std::string_view shopid,
                            const std::optional<std::string>& staff_name) {
    // status ends in "Shopid='", so the shop id follows it directly. The staff term appears only
    // when a name is chosen.
    s << " FROM " << paylog::table << " WHERE Time between " << bare_value(start) << " and "
      << bare_value(end) << status << quoted_text(shopid) << "'";
    if (staff_name) {
        s << " and Name='" << quoted_text(*staff_name) << "'";
    }
}

constexpr std::string_view kPaid = " and status='已支付' and Shopid='";
constexpr std::string_view kNotPaid = " and status!='已支付' and Shopid='";

}  // namespace

Statement takings_by_channel_statement(std::string_view start, std::string_view end,
                                       std::string_view shopid,
                                       const std::optional<std::string>& staff_name) {
    Statement s;
    s << "SELECT Payclass, " << kTakingsColumns;
    add_payments_condition(s, start, end, kPaid, shopid, staff_name);
    s << " GROUP BY Payclass ORDER BY Payclass";
    return s;
}

Statement takings_by_cashier_statement(std::string_view start, std::string_view end,
                                       std::string_view shopid,
                                       const std::optional<std::string>& staff_name) {
    Statement s;
    s << "SELECT Name, Workid, " << kTakingsColumns;
    add_payments_condition(s, start, end, kPaid, shopid, staff_name);
    s << " GROUP BY Name, Workid ORDER BY Name, Workid";
    return s;
}

Statement unset_fees_statement(std::string_view start, std::string_view end,
                               std::string_view shopid,
                               const std::optional<std::string>& staff_name, Channel channel,
                               const std::optional<std::string>& rate_text) {
    Statement s;
    s << "SELECT COUNT(*) AS payments, ";
    if (rate_text) {
        // IFNULL turns the NULL sum over no rows into 0. Without a rate, the estimate is the
        // literal 0.
        s << "IFNULL(SUM(ROUND(Money*" << bare_value(*rate_text) << ",2)),0)";
    } else {
        s << "0";
    }
    s << " AS estimate";
    add_payments_condition(s, start, end, kPaid, shopid, staff_name);
    // Any channel other than alipay, all_types included, is counted as WeChat Pay here. sxf IS
    // NULL keeps only payments whose fee was never written.
    s << " and Payclass='" << (channel == Channel::alipay ? "支付宝" : "微信支付")
      << "' and sxf IS NULL";
    return s;
}

Statement refund_totals_statement(std::string_view start_text, std::string_view end_text,
                                  std::string_view shopid) {
    Statement s;
    // Like the refund listing, this takes the quoted box texts and has no staff term.
    s << "SELECT COUNT(*) AS refunds, IFNULL(SUM(refund_money),0) AS amount FROM "
      << schema::refund_log::table << " WHERE refund_time between '" << quoted_text(start_text)
      << "' and '" << quoted_text(end_text) << "' and shopid = '" << quoted_text(shopid) << "'";
    return s;
}

Statement failed_count_statement(std::string_view start, std::string_view end,
                                 std::string_view shopid,
                                 const std::optional<std::string>& staff_name) {
    Statement s;
    s << "SELECT COUNT(*) AS payments";
    // kNotPaid counts every status other than 已支付.
    add_payments_condition(s, start, end, kNotPaid, shopid, staff_name);
    return s;
}

Statement takings_by_period_statement(std::string_view start, std::string_view end,
                                      std::string_view shopid,
                                      const std::optional<std::string>& staff_name,
                                      int bucket_seconds) {
    const std::string size = std::to_string(bucket_seconds);
    Statement s;
    // Adding 28800 seconds (8 × 3600) moves Time onto the UTC+8 clock before dividing. For
    // example, with bucket_seconds 86400, Time 57600 gives FLOOR(86400/86400) = 1, while 57599
    // gives bucket 0.
    s << "SELECT FLOOR((Time+28800)/" << bare_value(size)
      << ") AS bucket, Payclass, SUM(Money) AS amount";
    add_payments_condition(s, start, end, kPaid, shopid, staff_name);
    s << " GROUP BY bucket, Payclass ORDER BY bucket, Payclass";
    return s;
}
