/*
 * Tests the bill-query helpers: the running bill total, fee-rate text, channel and staff filters,
 * and the SQL statements built for payments, refunds and fee updates. Each test compares a
 * helper's output with literal expected values or with a reference. `add_to_bill_total` on a
 * string is the reference that `BillTotal` must match after every single amount. The fee-update
 * tests use `listed_ids` to split generated statements back into order-number lists. This checks
 * that batches cover each payment once and respect `kFeeUpdateMaxBytes`.
 */
#include "bills/bill_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/session.h"
#include "db/statement.h"
#include "staff/staff_choice.h"

namespace {

// The texts of statements, for comparison with the expected ones.
std::vector<std::string> texts(const std::vector<Statement>& statements) {
    // Keeps statement order, so the expected vectors are compared position by position.
    std::vector<std::string> out;
    for (const Statement& s : statements) {
        out.push_back(s.text());
    }
    return out;
}

// The fee update of one payment: the statement of a one-payment list.
std::string one_fee_update(Channel channel, std::string_view rate, const std::string& id,
                           std::string_view start, std::string_view end, std::string_view shop) {
    const std::vector<std::string> ids{id};
    std::vector<Statement> statements = fee_update_statements(channel, rate, ids, start, end, shop);
    // Yields an empty string when no statement is built, for example for `Channel::all_types` in
    // the test below, instead of calling front() on an empty vector.
    return statements.empty() ? std::string() : statements.front().text();
}

TEST(BillTotal, adds_the_amounts_rounding_the_running_text_at_every_step) {
    struct Case {
        std::vector<std::string> amounts;
        std::string total;
    };
    // Per these cases, text that is not a number, such as "abc" or "", adds nothing, and an empty
    // list leaves the total as the empty string rather than "0".
    const Case cases[] = {
        {{"12.50", "7.5"}, "20"},
        {{"0.1", "0.2"}, "0.3"},
        {{}, ""},
        {{"0"}, "0"},
        {{"abc", "", "5"}, "5"},
        {{"-3.25", "1"}, "-2.25"},
        // Summed at full precision this would end in ...124; the running text
        // keeps 13 digits after each step.
        {{"1234567890.123", "0.0004", "0.0004"}, "1234567890.123"},
    };
    for (const Case& c : cases) {
        std::string total;
        for (const std::string& amount : c.amounts) {
            add_to_bill_total(total, amount);
        }
        // The amounts are printed so that a failure names its case among the several checked in
        // one loop.
        EXPECT_EQ(total, c.total) << testing::PrintToString(c.amounts);
    }
}

// Each case feeds the same amounts to both the string reference and a `BillTotal`. The texts must
// agree after every add, not only at the end, so a drift in an intermediate rounding step is
// caught at the amount that causes it.
TEST(BillTotal, gives_the_running_text_of_add_to_bill_total_after_every_amount) {
    const std::vector<std::vector<std::string>> cases = {
        {"12.50", "7.5"},
        {"0.1", "0.2"},
        {},
        {"0"},
        {"abc", "", "5"},
        {"-3.25", "1"},
        {"1234567890.123", "0.0004", "0.0004"},
        // Cancelling sums: the doubles' own errors show in the 13 digits.
        {"99999999999.99", "-99999999999.98"},
        {"99999999999.99", "-99999999999.99", "0.01"},
        {"12345678901.23", "-12345678900.01", "0.07"},
        // Past 10^11 the running text drops the cents, then comes back.
        {"99999999999.99", "0.02", "0.03", "-99999999999.99", "1.25"},
        {"-0", "-0.00", "0"},
        {"-5", "5"},
        {"1e-5", "2.5", "0.001"},
        {"1e308", "1e308", "5"},
        {" 7.5", "+2", "3.", "-.5", "007.10", "1.005"},
        {"0.01", "0.02", "0.03", "0.04", "-0.1", "-0.00"},
    };
    for (const auto& amounts : cases) {
        std::string expected;
        BillTotal total;
        for (const std::string& amount : amounts) {
            add_to_bill_total(expected, amount);
            total.add(amount);
            // Checked inside the loop so the first amount whose text differs is reported.
            EXPECT_EQ(total.text(), expected) << testing::PrintToString(amounts);
        }
        EXPECT_EQ(total.text(), expected) << testing::PrintToString(amounts);
    }
}

// Runs 40 listings of 5000 rows each under a fixed seed, so any mismatch is reproducible by
// listing and row.
TEST(BillTotal, matches_add_to_bill_total_over_long_random_listings) {
    // Shop-like amounts with now and then an odd one: more decimals, large,
    // negative, not a number.
    std::mt19937_64 random(20260307);
    for (int listing = 0; listing < 40; ++listing) {
        std::string expected;
        BillTotal total;
        for (int row = 0; row < 5000; ++row) {
            // Percent buckets: 80 give a shop amount with two decimals such as 4512.07, 8 give a
            // negative, 5 give up to eleven integer digits, 4 give many decimals, 2 give exponent
            // form such as 3e11, and 1 gives "x".
            const uint64_t pick = random() % 100;
            std::string amount;
            if (pick < 80) {
                // The cents are two separately drawn digits, so a value like 7.05 keeps its
                // leading zero.
                amount = std::to_string(random() % 100000) + "." + std::to_string(random() % 10) +
                         std::to_string(random() % 10);
            } else if (pick < 88) {
                amount =
                    "-" + std::to_string(random() % 1000) + "." + std::to_string(random() % 100);
            } else if (pick < 93) {
                amount = std::to_string(random() % 100000000000ULL) + "." +
                         std::to_string(random() % 10);
            } else if (pick < 97) {
                amount = std::to_string(random() % 100) + "." + std::to_string(random() % 100000);
            } else if (pick < 99) {
                amount = std::to_string(random() % 10) + "e" + std::to_string(random() % 12);
            } else {
                amount = "x";
            }
            add_to_bill_total(expected, amount);
            total.add(amount);
            // ASSERT stops at the first mismatch, because every later row would inherit the wrong
            // running text and flood the output.
            ASSERT_EQ(total.text(), expected) << "listing " << listing << " row " << row;
        }
    }
}

// Per the cases, zero prints as "0", and 5e-5f prints in exponent form with a three-digit
// exponent.
TEST(FeeRateText, writes_the_rounded_float_with_at_most_six_digits) {
    const std::pair<float, const char*> cases[] = {
        {0.0038f, "0.0038"}, {0.006f, "0.006"}, {0.0f, "0"}, {5e-5f, "5e-005"}, {0.0025f, "0.0025"},
    };
    for (const auto& [rate, text] : cases) {
        EXPECT_EQ(fee_rate_text(rate), text);
    }
}

TEST(FeeRateText, statements_paste_every_rate_as_a_plain_decimal) {
    const std::pair<float, const char*> cases[] = {
        {0.0038f, "0.0038"},
        {0.0f, "0"},
        {5e-5f, "0.00005"},
        {1.5e-5f, "0.000015"},
    };
    for (const auto& [rate, text] : cases) {
        EXPECT_EQ(fee_rate_statement_text(rate), text);
        // Statement text must stay a bare number, so the 5e-5 rate that `fee_rate_text` writes
        // with an exponent appears here as 0.00005.
        EXPECT_TRUE(is_bare_number(fee_rate_statement_text(rate))) << text;
    }
}

// The two Session fields are set to distinct values so each channel is seen to read its own field.
// The other four channels must return nullopt even with both rates set.
TEST(FeeRate, only_alipay_and_wechat_pay_carry_a_rate) {
    Session s;
    s.fee_rate_zhifubao = 0.0038f;
    s.fee_rate_weixin = 0.006f;
    EXPECT_EQ(fee_rate(s, Channel::alipay), 0.0038f);
    EXPECT_EQ(fee_rate(s, Channel::wechat), 0.006f);
    for (Channel c :
         {Channel::all_types, Channel::alipay_6, Channel::alipay_12, Channel::long_pay}) {
        EXPECT_EQ(fee_rate(s, c), std::nullopt) << static_cast<int>(c);
    }
}

TEST(ChannelOfRadios, the_first_radio_on_in_order_one_to_six_decides) {
    struct Case {
        std::array<bool, 6> on;
        std::optional<Channel> channel;
    };
    // Radio order is alipay, wechat, all_types, alipay_6, alipay_12, long_pay. In the last two
    // cases several radios are on, and the lowest index wins: radios two and six on gives wechat.
    const Case cases[] = {
        {{false, false, false, false, false, false}, std::nullopt},
        {{true, false, false, false, false, false}, Channel::alipay},
        {{false, true, false, false, false, false}, Channel::wechat},
        {{false, false, true, false, false, false}, Channel::all_types},
        {{false, false, false, true, false, false}, Channel::alipay_6},
        {{false, false, false, false, true, false}, Channel::alipay_12},
        {{false, false, false, false, false, true}, Channel::long_pay},
        {{false, true, false, false, false, true}, Channel::wechat},
        {{false, false, false, true, true, true}, Channel::alipay_6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(channel_of_radios(c.on), c.channel) << testing::PrintToString(c.on);
    }
}

TEST(StaffNameFilter, takes_the_text_before_the_first_space_unless_all_staff) {
    // Only the exact all-staff text turns off the filter. With a trailing space it is cut at the
    // space and used as a name. Everything from the first space on is dropped, so a blank or
    // leading-space text gives an empty name.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"全部员工", std::nullopt},
        {"张三 0001", "张三"},
        {"王 五 0003", "王"},
        {"张三", "张三"},
        {"", ""},
        {" 0001", ""},
        {"全部员工 ", "全部员工"},
    };
    for (const auto& [text, name] : cases) {
        EXPECT_EQ(staff_name_filter(text), name) << text;
    }
}

// Paid payments compare the times as bare numbers, while refunds quote the times as text; the
// expected strings pin both forms.
TEST(BillStatements, match_the_texts_the_service_expects) {
    EXPECT_EQ(
        paid_payments_statement("1772812800", "1772899199", "1001", Channel::alipay, "张三").text(),
        "SELECT * FROM qtx_shop_paylog WHERE Time between 1772812800 and 1772899199 and "
        "status='已支付' and Shopid='1001' and Payclass='支付宝' and Name='张三'");
    EXPECT_EQ(
        one_fee_update(Channel::alipay, "0.0038", "P0001", "1772812800", "1772899199", "1001"),
        "UPDATE qtx_shop_paylog SET sxf = ROUND(Money*0.0038,2) WHERE Shoppayid IN ('P0001') "
        "AND Payclass = '支付宝' AND status = '已支付' AND time between 1772812800 AND "
        "1772899199 AND Shopid = '1001'");
    EXPECT_EQ(one_fee_update(Channel::wechat, "0.006", "W1", "1", "2", "1001"),
              "UPDATE qtx_shop_paylog SET sxf = ROUND(Money*0.006,2) WHERE Shoppayid IN ('W1') AND "
              "Payclass = '微信支付' AND status = '已支付' AND time between 1 AND 2 AND Shopid = "
              "'1001'");
    EXPECT_EQ(one_fee_update(Channel::all_types, "0.006", "W1", "1", "2", "1001"), "");
    EXPECT_EQ(refunds_statement("2026-03-07 00:00:00", "2026-03-07 23:59:59", "1001").text(),
              "SELECT * FROM lanbo_refund_log WHERE refund_time between '2026-03-07 00:00:00' "
              "and '2026-03-07 23:59:59' and shopid = '1001'");
}

// Each single quote inside a pasted value is written as backslash-quote, so the value stays inside
// the literal the builder opens. For example, the shop id "s'" ends as 's\''.
TEST(BillStatements, pasted_texts_cannot_end_their_literal) {
    EXPECT_EQ(
        paid_payments_statement("1", "2", "1' OR '1'='1", Channel::all_types, "O'Brien").text(),
        "SELECT * FROM qtx_shop_paylog WHERE Time between 1 and 2 and status='已支付' and "
        "Shopid='1\\' OR \\'1\\'=\\'1' and Name='O\\'Brien'");
    EXPECT_EQ(refunds_statement("x' OR 1=1 -- ", "y", "1001").text(),
              "SELECT * FROM lanbo_refund_log WHERE refund_time between 'x\\' OR 1=1 -- ' and "
              "'y' and shopid = '1001'");
    EXPECT_EQ(one_fee_update(Channel::alipay, "0.0038", "a'b", "1", "2", "s'"),
              "UPDATE qtx_shop_paylog SET sxf = ROUND(Money*0.0038,2) WHERE Shoppayid IN "
              "('a\\'b') AND Payclass = '支付宝' AND status = '已支付' AND time between 1 AND 2 "
              "AND Shopid = 's\\''");
}

TEST(FeeUpdateStatements, list_the_order_numbers_of_the_shop_in_one_statement) {
    const std::vector<std::string> ids{"P1", "P2", "P3"};
    // Three ids go into a single IN list separated by ','.
    EXPECT_EQ(texts(fee_update_statements(Channel::wechat, "0.006", ids, "10", "20", "1001")),
              std::vector<std::string>{
                  "UPDATE qtx_shop_paylog SET sxf = ROUND(Money*0.006,2) WHERE Shoppayid IN "
                  "('P1','P2','P3') AND Payclass = '微信支付' AND status = '已支付' AND time "
                  "between 10 AND 20 AND Shopid = '1001'"});
    // An empty id list builds no statement, and so do channels without a fee rate.
    EXPECT_TRUE(fee_update_statements(Channel::alipay, "0.0038", {}, "1", "2", "1001").empty());
    for (Channel c :
         {Channel::all_types, Channel::alipay_6, Channel::alipay_12, Channel::long_pay}) {
        EXPECT_TRUE(fee_update_statements(c, "0.0038", ids, "1", "2", "1001").empty());
    }
}

// The order numbers each statement lists, in order.
std::vector<std::vector<std::string>> listed_ids(const std::vector<std::string>& statements) {
    std::vector<std::vector<std::string>> lists;
    for (const std::string& s : statements) {
        const std::string open = "IN ('";
        const std::string close = "') AND Payclass";
        size_t from = s.find(open) + open.size();
        std::string inside = s.substr(from, s.find(close) - from);
        std::vector<std::string> ids;
        for (size_t at = 0;;) {
            size_t next = inside.find("','", at);
            ids.push_back(inside.substr(at, next - at));
            if (next == std::string::npos) {
                break;
            }
            // Skips the three characters of the separator.
            at = next + 3;
        }
        lists.push_back(ids);
    }
    return lists;
}

// Per the expected lists, 1000 ids of 8 bytes fit in one statement and 1001 spill one into a
// second. The 600-byte case leaves the split open, since the byte limit, not the count, decides
// it.
TEST(FeeUpdateStatements, cover_every_payment_once_in_bounded_statements) {
    struct Case {
        size_t count;
        size_t id_length;
        // Empty: as many as the size allows.
        std::vector<size_t> per_statement;
    };
    const Case cases[] = {
        {1, 8, {1}},     {1000, 8, {1000}}, {1001, 8, {1000, 1}}, {2500, 8, {1000, 1000, 500}},
        {1000, 600, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> ids;
        for (size_t i = 0; i < c.count; ++i) {
            std::string id = "P" + std::to_string(i);
            // Pads short ids with 'x' up to `id_length`, so "P12" becomes "P12xxxxx" at length 8.
            // Longer ids such as "P1000" in a 600 case are padded the same way.
            id.resize(std::max(id.size(), c.id_length), 'x');
            ids.push_back(id);
        }
        std::vector<std::string> statements =
            texts(fee_update_statements(Channel::alipay, "0.0038", ids, "1", "2", "1001"));
        std::vector<std::string> seen;
        std::vector<size_t> sizes;
        for (const auto& list : listed_ids(statements)) {
            sizes.push_back(list.size());
            seen.insert(seen.end(), list.begin(), list.end());
        }
        // The concatenated lists must equal the input in order, so no id is dropped, repeated or
        // reordered across statements.
        EXPECT_EQ(seen, ids) << c.count << " x " << c.id_length;
        if (!c.per_statement.empty()) {
            EXPECT_EQ(sizes, c.per_statement) << c.count << " x " << c.id_length;
        }
        for (size_t i = 0; i < statements.size(); ++i) {
            EXPECT_LE(statements[i].size(), kFeeUpdateMaxBytes);
            EXPECT_TRUE(statements[i].ends_with(" AND Shopid = '1001'"));
            // The last statement and statements already at the count cap are exempt. Any other
            // statement must be too full to take one more id, which costs its length plus the
            // three-character separator.
            if (i + 1 < statements.size() && sizes[i] < kFeeUpdateIdsPerStatement) {
                // Full: one more order number would not have fitted.
                EXPECT_GT(statements[i].size() + c.id_length + 3, kFeeUpdateMaxBytes);
            }
        }
    }
}

// A default `Session` is enough here, since the check must fail before any rows are read.
TEST(BillQuery, a_payment_page_without_a_channel_asks_for_one) {
    Session s;
    for (BillPage page : {BillPage::paid, BillPage::failed}) {
        BillQuery q;
        q.page = page;
        q.start_seconds = "1";
        q.end_seconds = "2";
        q.staff_name = std::nullopt;
        BillQueryResult r = run_bill_query(s, q);
        // Without a channel, a paid or failed page only flags `channel_missing`: there are no rows
        // and the total stays the empty string.
        EXPECT_TRUE(r.channel_missing);
        EXPECT_TRUE(r.rows.empty());
        EXPECT_EQ(r.total, "");
    }
    BillQuery refunds;
    refunds.page = BillPage::refunds;
    // The refunds page never needs a channel, so its flag stays false even with an otherwise empty
    // query.
    EXPECT_FALSE(run_bill_query(s, refunds).channel_missing);
}

}  // namespace
