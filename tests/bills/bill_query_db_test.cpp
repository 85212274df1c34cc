/*
 * Runs run_bill_query against a live payments database and checks what it sends, lists and stores.
 * Each test gets two fresh shop ids and fills qtx_shop_paylog and lanbo_refund_log for them
 * through add_payment and raw SQL. It then queries one fixed day and inspects the statements a
 * StatementLog caught, the result's rows, total and fee_pass outcome, and the sxf values read
 * back; TearDown deletes both shops' rows. Cases cover the listing statement for each page,
 * channel and staff choice, and the scope, rounding and batching of the fee UPDATE. They also
 * cover closed or cut connections, locked rows, refused fees and time bounds that are no plain
 * seconds text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "bills/bill_columns.h"
#include "bills/bill_query.h"
#include "core/deploy_settings.h"
#include "core/number_text.h"
#include "core/session.h"
#include "db/database.h"
#include "db/db_accounts.h"
#include "staff/staff_choice.h"
#include "support/tcp_relay.h"
#include "support/test_database.h"
#include "timeentry/time_text.h"

namespace {

// The fee statements of a query without the transaction that holds a
// cashier's fee pass together.
std::vector<std::string> without_transaction(const std::vector<std::string>& sent) {
    // Keeps every statement except the exact texts START TRANSACTION and COMMIT, in order. For
    // [listing, START TRANSACTION, UPDATE, COMMIT] it returns [listing, UPDATE], so a count of 1
    // means a listing alone and 2 means a listing with one update.
    std::vector<std::string> kept;
    for (const std::string& statement : sent) {
        if (statement != "START TRANSACTION" && statement != "COMMIT") {
            kept.push_back(statement);
        }
    }
    return kept;
}

// 2026-03-07 00:00:00 and 23:59:59 at UTC+8.
constexpr const char* kStart = "1772812800";
// The bounds are kept as text because they are pasted into statements as they stand.
constexpr const char* kEnd = "1772899199";
// 2026-03-07 10:20:00 and 15:30:05 at UTC+8.
constexpr int kInside = 1772850000;
constexpr int kAfternoon = 1772868605;
// kLater is past kEnd, so a payment at that time lies outside the queried day and is neither
// listed nor given a fee.
constexpr int kLater = 1772900000;

// Every statement sent while it lives.
struct Payment {
    // Cases fill these fields by position: id, payclass, money, status, name, workid, time, sxf,
    // shouxufei, chengdan, shopname.
    std::string id;  // order number without the shop's prefix
    std::string payclass;
    // SQL numeric literal pasted unquoted, e.g. "12.50".
    std::string money;
    std::string status = "已支付";
    std::string name = "张三";
    std::string workid = "0001";
    // Seconds pasted as a number; the default lies inside the queried day.
    int time = kInside;
    std::string sxf = "NULL";  // SQL literal
    // SQL literal like sxf; the failed list shows it in the fee column.
    std::string shouxufei = "NULL";
    // Quoted text stored in shouxufeichengdan.
    std::string chengdan = "";
    // Stored on each row; payment lists show the row's own name, which may differ from the
    // session's.
    std::string shopname = "星河一号店";
};

// Each test has shops of its own; their order numbers carry the test's shop
// id so that no other test process can match them.
class BillQueryDb : public testing::Test {
protected:
    // The fixture owns the connection in db_ and lends it to session_, so run_bill_query and the
    // tests' own SQL use one connection. The rates 0.0038 and 0.006 make both channels' fee passes
    // run unless a test clears them.
    void SetUp() override {
        db_ = connect_payments_db();
        ASSERT_NE(db_, nullptr);
        shop_ = unique_id("bq");
        other_shop_ = unique_id("bqo");
        session_.payments_db = lend(db_.get());
        session_.shopid = shop_;
        session_.shopname = "星河一号店";
        session_.fee_rate_zhifubao = 0.0038f;
        session_.fee_rate_weixin = 0.006f;
    }
    // Both shops are cleared from both tables, so no rows outlive the test.
    void TearDown() override {
        for (const std::string& shop : {shop_, other_shop_}) {
            run_sql(db_.get(), "DELETE FROM qtx_shop_paylog WHERE Shopid = '" + shop + "'");
            run_sql(db_.get(), "DELETE FROM lanbo_refund_log WHERE shopid = '" + shop + "'");
        }
    }

    // Prefixes the shop id and a dash, so listed() strips shop_.size() + 1 characters. The prefix
    // is shop_ even for other_shop_'s rows, so both shops can hold the same order number.
    std::string order(const std::string& id) const { return shop_ + "-" + id; }

    // An empty shop means this test's shop. Text fields are quoted; money, time, sxf and shouxufei
    // are pasted as SQL.
    void add_payment(const Payment& p, const std::string& shop = {}) {
        run_sql(db_.get(),
                "INSERT INTO qtx_shop_paylog (Shopid, Shoppayid, Payclass, Money, Time, status, "
                "Shopname, Workid, Name, sxf, shouxufei, shouxufeichengdan) VALUES ('" +
                    (shop.empty() ? shop_ : shop) + "','" + order(p.id) + "','" + p.payclass +
                    "'," + p.money + "," + std::to_string(p.time) + ",'" + p.status + "','" +
                    p.shopname + "','" + p.workid + "','" + p.name + "'," + p.sxf + "," +
                    p.shouxufei + ",'" + p.chengdan + "')");
    }

    // Alipay payments of 100.00 by 张三 numbered 0 to count - 1.
    void add_many_payments(int count) {
        // One multi-row INSERT with sxf not given. Payment i is at kInside + i, so 2500 payments
        // end at kInside + 2499, still well before kEnd.
        std::string values;
        for (int i = 0; i < count; ++i) {
            values += (i ? ",('" : "('") + shop_ + "','" + order(std::to_string(i)) +
                      "','支付宝',100.00," + std::to_string(kInside + i) + ",'已支付','张三')";
        }
        run_sql(db_.get(),
                "INSERT INTO qtx_shop_paylog (Shopid, Shoppayid, Payclass, Money, Time, status, "
                "Name) VALUES " +
                    values);
    }
    // COUNT(sxf) counts only non-NULL fees, so "0" means no payment of this shop has a fee and
    // "2500" means all of them do.
    std::string fees_stored() {
        return query_text(db_.get(),
                          "SELECT COUNT(sxf) FROM qtx_shop_paylog WHERE Shopid = '" + shop_ + "'");
    }

    // Read back in the server's text form, e.g. "0.38" or "9.99".
    std::string stored_fee(const std::string& id, const std::string& shop = {}) {
        return query_text(db_.get(), "SELECT sxf FROM qtx_shop_paylog WHERE Shopid = '" +
                                         (shop.empty() ? shop_ : shop) + "' AND Shoppayid = '" +
                                         order(id) + "'");
    }

    // Every query covers the same day, as seconds for the payment pages and as text for refunds.
    // The staff text goes through staff_name_filter.
    BillQueryResult query(BillPage page, std::optional<Channel> channel,
                          const std::string& staff = "全部员工") {
        BillQuery q;
        q.page = page;
        q.start_seconds = kStart;
        q.end_seconds = kEnd;
        q.start_text = "2026-03-07 00:00:00";
        q.end_text = "2026-03-07 23:59:59";
        q.channel = channel;
        q.staff_name = staff_name_filter(staff);
        return run_bill_query(session_, q);
    }

    // The listed order numbers without the shop's prefix, sorted.
    std::vector<std::string> listed(const BillQueryResult& r) const {
        // Cell 2 holds the prefixed order number; sorting makes the comparison independent of the
        // server's row order.
        std::vector<std::string> ids;
        for (const BillRow& row : r.rows) {
            ids.push_back(row.at(2).substr(shop_.size() + 1));
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::string expand(std::string text) const {
        // Replaces every occurrence of {S}, {E} and {SHOP}, so each case's statement is written
        // once for any shop id.
        for (const auto& [key, value] : std::map<std::string, std::string>{
                 {"{S}", kStart}, {"{E}", kEnd}, {"{SHOP}", shop_}}) {
            for (size_t at; (at = text.find(key)) != std::string::npos;) {
                text.replace(at, key.size(), value);
            }
        }
        return text;
    }

    DbConnectionOwner db_;
    Session session_;
    std::string shop_;
    std::string other_shop_;
};

// Each page, channel and staff choice is checked for its exact listing statement, its rows, its
// total and whether a fee update follows. other_shop_'s copies of two order numbers must never be
// listed.
TEST_F(BillQueryDb, lists_each_page_channel_and_staff_choice_with_its_statement) {
    const Payment payments[] = {
        {"ali-zs", "支付宝", "10.00"},
        {"ali-ls", "支付宝", "20.00", "已支付", "李四", "0002"},
        {"ali-wu", "支付宝", "7.00", "已支付", "王 五", "0003"},
        {"ali-late", "支付宝", "9.00", "已支付", "张三", "0001", kLater},
        {"wx-zs", "微信支付", "30.00"},
        {"wx-ls", "微信支付", "1.50", "已支付", "李四", "0002"},
        {"six-zs", "支付宝6期", "40.00"},
        {"twelve-ls", "支付宝12期", "50.00", "已支付", "李四", "0002"},
        {"twelve-zs", "支付宝12期", "5.00"},
        {"long-ls", "龙支付", "60.00", "已支付", "李四", "0002"},
        {"ali-fail", "支付宝", "1.00", "未支付"},
        {"wx-fail", "微信支付", "2.00", "已关闭", "李四", "0002"},
        {"six-fail", "支付宝6期", "3.00", "未支付"},
        {"twelve-fail", "支付宝12期", "4.00", "未支付"},
        {"long-fail", "龙支付", "6.00", "未支付"},
    };
    for (const Payment& p : payments) {
        add_payment(p);
    }
    add_payment({"ali-zs", "支付宝", "99.00"}, other_shop_);
    add_payment({"ali-fail", "支付宝", "99.00", "未支付"}, other_shop_);

    // The templates stop inside the Shopid literal, so each case closes the quote and appends its
    // own conditions.
    const std::string paid =
        "SELECT * FROM qtx_shop_paylog WHERE Time between {S} and {E} and "
        "status='已支付' and Shopid='{SHOP}";
    const std::string failed =
        "SELECT * FROM qtx_shop_paylog WHERE Time between {S} and {E} and "
        "status!='已支付' and Shopid='{SHOP}";
    struct Case {
        BillPage page;
        Channel channel;
        std::string staff;
        std::string statement;
        std::vector<std::string> ids;
        std::string total;
    };
    // Totals follow from the rows. Paid bills of all channels give 10 + 20 + 7 + 30 + 1.5 + 40 +
    // 50 + 5 + 60 = 223.5, leaving out the payment at kLater and all unpaid or closed ones. An
    // empty listing gives the empty text, not "0".
    const Case cases[] = {
        {BillPage::paid,
         Channel::alipay,
         "全部员工",
         paid + "' and Payclass='支付宝'",
         {"ali-ls", "ali-wu", "ali-zs"},
         "37"},
        {BillPage::paid,
         Channel::alipay,
         "张三 0001",
         paid + "' and Payclass='支付宝' and Name='张三'",
         {"ali-zs"},
         "10"},
        // Only the text before the first space is the name.
        {BillPage::paid,
         Channel::alipay,
         "王 五 0003",
         paid + "' and Payclass='支付宝' and Name='王'",
         {},
         ""},
        {BillPage::paid,
         Channel::wechat,
         "全部员工",
         paid + "' and Payclass='微信支付'",
         {"wx-ls", "wx-zs"},
         "31.5"},
        {BillPage::paid,
         Channel::wechat,
         "李四 0002",
         paid + "' and Payclass='微信支付' and Name='李四'",
         {"wx-ls"},
         "1.5"},
        {BillPage::paid,
         Channel::all_types,
         "全部员工",
         paid + "'",
         {"ali-ls", "ali-wu", "ali-zs", "long-ls", "six-zs", "twelve-ls", "twelve-zs", "wx-ls",
          "wx-zs"},
         "223.5"},
        {BillPage::paid,
         Channel::all_types,
         "张三 0001",
         paid + "' and Name='张三'",
         {"ali-zs", "six-zs", "twelve-zs", "wx-zs"},
         "85"},
        {BillPage::paid,
         Channel::alipay_6,
         "全部员工",
         paid + "' and Payclass='支付宝6期'",
         {"six-zs"},
         "40"},
        {BillPage::paid,
         Channel::alipay_6,
         "李四 0002",
         paid + "' and Payclass='支付宝6期' and Name='李四'",
         {},
         ""},
        {BillPage::paid,
         Channel::alipay_12,
         "全部员工",
         paid + "' and Payclass='支付宝12期'",
         {"twelve-ls", "twelve-zs"},
         "55"},
        {BillPage::paid,
         Channel::alipay_12,
         "张三 0001",
         paid + "' and Payclass='支付宝12期' and Name='张三'",
         {"twelve-zs"},
         "5"},
        {BillPage::paid,
         Channel::long_pay,
         "全部员工",
         paid + "' and Payclass='龙支付'",
         {"long-ls"},
         "60"},
        // 龙支付 ignores the staff choice.
        {BillPage::paid,
         Channel::long_pay,
         "张三 0001",
         paid + "' and Payclass='龙支付'",
         {"long-ls"},
         "60"},
        // Failed payments ignore the staff choice.
        {BillPage::failed,
         Channel::alipay,
         "李四 0002",
         failed + "' and Payclass='支付宝'",
         {"ali-fail"},
         "1"},
        {BillPage::failed,
         Channel::wechat,
         "全部员工",
         failed + "' and Payclass='微信支付'",
         {"wx-fail"},
         "2"},
        {BillPage::failed,
         Channel::all_types,
         "李四 0002",
         failed + "'",
         {"ali-fail", "long-fail", "six-fail", "twelve-fail", "wx-fail"},
         "16"},
        {BillPage::failed,
         Channel::alipay_6,
         "全部员工",
         failed + "' and Payclass='支付宝6期'",
         {"six-fail"},
         "3"},
        {BillPage::failed,
         Channel::alipay_12,
         "全部员工",
         failed + "' and Payclass='支付宝12期'",
         {"twelve-fail"},
         "4"},
        {BillPage::failed,
         Channel::long_pay,
         "张三 0001",
         failed + "' and Payclass='龙支付'",
         {"long-fail"},
         "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << static_cast<int>(c.page) << ", channel "
                                        << static_cast<int>(c.channel) << ", " << c.staff);
        StatementLog log;
        BillQueryResult r = query(c.page, c.channel, c.staff);
        ASSERT_FALSE(without_transaction(log.sent).empty());
        EXPECT_EQ(without_transaction(log.sent).front(), expand(c.statement));
        // Only a paid listing on the alipay or wechat channel with at least one row is followed by
        // an update; an empty listing sends the listing alone.
        bool fees = c.page == BillPage::paid &&
                    (c.channel == Channel::alipay || c.channel == Channel::wechat) &&
                    !c.ids.empty();
        EXPECT_EQ(without_transaction(log.sent).size(), fees ? 2u : 1u);
        EXPECT_FALSE(r.channel_missing);
        EXPECT_EQ(listed(r), c.ids);
        EXPECT_EQ(r.total, c.total);
        for (const BillRow& row : r.rows) {
            // Each payment row has ten cells, whatever the page.
            EXPECT_EQ(row.size(), 10u);
        }
    }
}

// The cells carry the stored texts: order number, amount, workid and the row's own shop name. The
// fee is the number form of sxf on the paid page and the stored shouxufei text on the failed page.
TEST_F(BillQueryDb, payment_rows_show_the_stored_texts_in_the_list_columns) {
    add_payment({"paid", "支付宝", "12.50", "已支付", "张三", "0001", kInside, "0.50", "0.70",
                 "商户", "星河一号店(旧名)"});
    add_payment({"nofee", "支付宝", "7.50", "已支付", "张三", "0001", kInside + 1, "NULL", "NULL"});
    add_payment(
        {"failed", "支付宝", "3.00", "未支付", "李四", "0002", kAfternoon, "0.40", "0.30", "顾客"});
    // No rate: no fee pass, so the fee cells show the stored fees as listed.
    session_.fee_rate_zhifubao = std::nullopt;

    BillQueryResult paid = query(BillPage::paid, Channel::alipay);
    ASSERT_EQ(paid.rows.size(), 2u);
    const BillRow& first = paid.rows[0][2] == order("paid") ? paid.rows[0] : paid.rows[1];
    const BillRow& second = paid.rows[0][2] == order("paid") ? paid.rows[1] : paid.rows[0];
    // With the rate cleared no pass runs, so sxf 0.50 shows as "0.5". The time appears in the
    // display form given, with the month unpadded.
    EXPECT_EQ(first, (BillRow{shop_, "支付宝", order("paid"), "12.50", "2026-3-07 10:20:00", "张三",
                              "0.5", "商户", "星河一号店(旧名)", "0001"}));
    EXPECT_EQ(second[6], "0") << "a fee never written shows 0";
    // 12.50 + 7.50 = 20; the total drops trailing zeros.
    EXPECT_EQ(paid.total, "20");

    BillQueryResult failed = query(BillPage::failed, Channel::alipay);
    ASSERT_EQ(failed.rows.size(), 1u);
    // Here the fee cell holds shouxufei 0.30 as stored, untouched by number formatting, and the
    // total is the one amount, 3.
    EXPECT_EQ(failed.rows[0],
              (BillRow{shop_, "支付宝", order("failed"), "3.00", "2026-3-07 15:30:05", "李四",
                       "0.30", "顾客", "星河一号店", "0002"}));
    EXPECT_EQ(failed.total, "3");
}

// The rows as a list filled through the record set's cursor shows them: each
// named column read into its own text, the stored time through
// display_time_text, the listed fee as a number.
std::vector<BillRow> rows_read_by_cursor(DbConnection* db, const Statement& listing,
                                         const std::vector<std::string>& columns, BillPage page,
                                         const std::string& shopname) {
    std::vector<BillRow> rows;
    // A failed statement gives no rows; the caller asserts that rows exist, so such a failure
    // cannot pass as an empty reading.
    if (!db_execute(db, listing)) {
        return rows;
    }
    // RecordSetOwner frees the stored result when the function returns.
    RecordSetOwner records(db_store_result(db));
    const ClockStyle clock = clock_style();
    // One text per column is reused for each row, as a cursor reading into fixed fields would
    // reuse it.
    std::vector<std::string> held(columns.size());
    for (int64_t i = 0; i < db_row_count(records.get()); ++i) {
        // The row is sized to the page's column count; cells past the read columns stay empty
        // until set below or by the caller.
        BillRow row(page == BillPage::refunds ? static_cast<size_t>(RefundColumn::count)
                                              : static_cast<size_t>(PaymentColumn::count));
        // Cells are filled in the order the columns are read; the caller moves refund cells to
        // their list positions.
        for (size_t k = 0; k < columns.size(); ++k) {
            db_read_field(records.get(), columns[k], held[k]);
            row[k] = held[k];
        }
        if (page == BillPage::refunds) {
            row[RefundColumn::shop_name] = shopname;
        } else {
            // Payment times go through display_time_text with the clock style read once above.
            row[PaymentColumn::paid_at] = display_time_text(row[PaymentColumn::paid_at], clock);
            if (page == BillPage::paid) {
                // Only the paid page turns the fee into a number text, e.g. "0.50" into "0.5"; the
                // failed page keeps shouxufei as stored.
                row[PaymentColumn::fee] = number_text(text_to_number(row[PaymentColumn::fee]));
            }
        }
        rows.push_back(std::move(row));
        // Advances the cursor after each row; the loop bound comes from db_row_count.
        db_next_row(records.get());
    }
    return rows;
}

// For each page and three channel choices, run_bill_query must give exactly the rows and total
// that a cell-by-cell cursor reading of the same statement gives.
TEST_F(BillQueryDb, rows_hold_the_texts_a_cursor_reading_of_the_result_gives) {
    // Names change and repeat, fees are NULL or set, times spread over the day.
    const std::string names[] = {"张三", "张三", "李四", "Tom", "王五·六", "", "李四"};
    for (int i = 0; i < 40; ++i) {
        Payment p{"p" + std::to_string(i), i % 3 ? "支付宝" : "微信支付",
                  std::to_string(i) + "." + std::to_string(i % 10)};
        p.name = names[i % 7];
        p.workid = i % 5 ? "00" + std::to_string(i % 5) : "";
        // The offset stays below 86400, so every time lies between kStart and kEnd inclusive.
        // Payment 1 lands 2203 + 43199 = 45402 seconds into the day.
        p.time = 1772812800 + (i * 2203 + (i % 2) * 43199) % 86400;
        // Every fourth payment is unpaid, so both payment pages get rows.
        p.status = i % 4 ? "已支付" : "未支付";
        // Every third fee is set, e.g. payment 3 gets "0.3"; the others stay NULL.
        p.sxf = i % 3 ? "NULL" : "0." + std::to_string(i);
        p.shouxufei = i % 2 ? "NULL" : "1.2";
        p.chengdan = i % 2 ? "商户" : "";
        p.shopname = i % 6 ? "星河一号店" : "星河二号店";
        add_payment(p);
    }
    // pay_time alternates between a seconds text and a date text. Refund times run from 10:00 to
    // 14:00, so all five refunds fall in the queried day.
    for (int i = 0; i < 5; ++i) {
        run_sql(db_.get(),
                "INSERT INTO lanbo_refund_log (shopid, out_trade_no, pay_class, pay_money, "
                "pay_time, refund_time, refund_no, refund_money) VALUES ('" +
                    shop_ + "','" + order("r" + std::to_string(i)) + "','" +
                    (i % 2 ? "支付宝" : "微信支付") + "'," + std::to_string(i) + ".5,'" +
                    (i % 2 ? "1772850000" : "2026-03-07 09:59:00") + "','2026-03-07 1" +
                    std::to_string(i) + ":00:00','RF" + std::to_string(i) + "',1.5)");
    }
    const std::vector<std::string> payment_columns = {
        "Shopid", "Payclass", "Shoppayid",         "Money",    "Time",
        "Name",   "sxf",      "shouxufeichengdan", "Shopname", "Workid"};
    std::vector<std::string> failed_columns = payment_columns;
    // The failed list shows shouxufei in the fee column, so only that column name differs.
    failed_columns[PaymentColumn::fee] = "shouxufei";
    const std::vector<std::string> refund_columns = {"shopid",       "pay_class", "out_trade_no",
                                                     "pay_money",    "pay_time",  "refund_time",
                                                     "refund_money", "refund_no"};
    // With no rates, no fee pass changes sxf between the query and the cursor reading.
    session_.fee_rate_zhifubao = std::nullopt;
    session_.fee_rate_weixin = std::nullopt;
    // A cursor reading, cell for cell, in the columns of each list.
    auto by_cursor = [&](BillPage page, Channel channel) {
        // Builds the expected rows from the same statement builders, with no staff filter.
        std::vector<BillRow> rows;
        if (page == BillPage::paid) {
            rows = rows_read_by_cursor(db_.get(),
                                       paid_payments_statement(kStart, kEnd, shop_, channel, {}),
                                       payment_columns, page, session_.shopname);
        } else if (page == BillPage::failed) {
            rows = rows_read_by_cursor(db_.get(),
                                       failed_payments_statement(kStart, kEnd, shop_, channel),
                                       failed_columns, page, session_.shopname);
        } else {
            rows = rows_read_by_cursor(
                db_.get(), refunds_statement("2026-03-07 00:00:00", "2026-03-07 23:59:59", shop_),
                refund_columns, page, session_.shopname);
        }
        // The list columns of the cursor reading are in the order read.
        for (BillRow& row : rows) {
            // Refund cells, read in refund_columns order, are moved to their RefundColumn
            // positions, and the shop name is the session's.
            if (page == BillPage::refunds) {
                BillRow placed(RefundColumn::count);
                const int cells[] = {RefundColumn::shop_id,       RefundColumn::channel,
                                     RefundColumn::order_number,  RefundColumn::amount,
                                     RefundColumn::paid_at,       RefundColumn::refunded_at,
                                     RefundColumn::refund_amount, RefundColumn::refund_number};
                for (size_t k = 0; k < refund_columns.size(); ++k) {
                    placed[static_cast<size_t>(cells[k])] = row[k];
                }
                placed[RefundColumn::shop_name] = session_.shopname;
                row = placed;
            }
        }
        return rows;
    };
    for (BillPage page : {BillPage::paid, BillPage::failed, BillPage::refunds}) {
        for (Channel channel : {Channel::all_types, Channel::alipay, Channel::wechat}) {
            const BillQueryResult r = query(page, channel);
            const std::vector<BillRow> expected = by_cursor(page, channel);
            ASSERT_FALSE(expected.empty())
                << static_cast<int>(page) << " " << static_cast<int>(channel);
            // Both sides are compared as vectors in order, since both read the same statement.
            EXPECT_EQ(std::vector<BillRow>(r.rows.begin(), r.rows.end()), expected)
                << static_cast<int>(page) << " " << static_cast<int>(channel);
            std::string total;
            for (const BillRow& row : expected) {
                // The expected total is summed with add_to_bill_total over the amount cell.
                add_to_bill_total(total, row[3]);
            }
            EXPECT_EQ(r.total, total);
        }
    }
}

// The fee UPDATE touches only listed payments of this shop. Same-numbered payments of other_shop_,
// unpaid ones and ones at kLater keep 9.99, while the listed fees are the amount times the rate
// rounded to cents.
TEST_F(BillQueryDb, writes_the_fee_of_listed_alipay_and_wechat_payments_of_this_shop_only) {
    struct Case {
        Channel channel;
        std::string payclass;
        std::string staff;
        std::string rate;  // as the UPDATE writes the session's rate
        // order number, amount, fee written
        std::vector<std::array<std::string, 3>> payments;
        // The fee of another staff member's payment of 100.00.
        std::string other_staff_fee;
    };
    // Worked fees: 12.34 × 0.0038 = 0.046892 → 0.05, 0.01 × 0.0038 → 0.00, 33.33 × 0.006 = 0.19998
    // → 0.20, and 1.50 × 0.006 = 0.009 → 0.01.
    const Case cases[] = {
        {Channel::alipay,
         "支付宝",
         "全部员工",
         "0.0038",
         {{{"a1", "100.00", "0.38"}},
          {{"a2", "12.34", "0.05"}},
          {{"a3", "250.00", "0.95"}},
          {{"a4", "0.01", "0.00"}}},
         "0.38"},
        {Channel::wechat,
         "微信支付",
         "全部员工",
         "0.006",
         {{{"w1", "100.00", "0.60"}}, {{"w2", "33.33", "0.20"}}, {{"w3", "1.50", "0.01"}}},
         "0.60"},
        {Channel::alipay, "支付宝", "张三 0001", "0.0038", {{{"s1", "200.00", "0.76"}}}, "9.99"},
    };
    // Rows of earlier cases stay, so the cashier case also lists that cashier's alipay payments
    // from the first case. The tag taken from each case's first id keeps each case's extra rows
    // apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payclass + " " + c.staff);
        for (const auto& [id, money, fee] : c.payments) {
            add_payment({id, c.payclass, money});
            // The same order number elsewhere: another shop's payment, paid,
            // of the same channel, at the same time.
            add_payment({id, c.payclass, money, "已支付", "张三", "0001", kInside, "9.99"},
                        other_shop_);
        }
        const std::string tag = c.payments.front()[0];
        add_payment(
            {tag + "-unpaid", c.payclass, "100.00", "未支付", "张三", "0001", kInside, "9.99"});
        add_payment(
            {tag + "-late", c.payclass, "100.00", "已支付", "张三", "0001", kLater, "9.99"});
        add_payment({tag + "-other-staff", c.payclass, "100.00", "已支付", "李四", "0002", kInside,
                     "9.99"});

        StatementLog log;
        BillQueryResult r = query(BillPage::paid, c.channel, c.staff);
        // One listing and one UPDATE, whatever transaction surrounds them.
        ASSERT_EQ(without_transaction(log.sent).size(), 2u);
        std::string ids;
        for (const BillRow& row : r.rows) {
            // Quoted order numbers joined by commas, e.g. 'a','b'; used only in the cashier case.
            ids += (ids.empty() ? "'" : ",'") + row[2] + "'";
        }
        // All staff: the listing's own condition names the listed rows.
        // One cashier: their order numbers, which other cashiers' payments
        // may share.
        const std::string which =
            c.staff == "全部员工" ? std::string() : "Shoppayid IN (" + ids + ") AND ";
        EXPECT_EQ(without_transaction(log.sent)[1],
                  "UPDATE qtx_shop_paylog SET sxf = ROUND(Money*" + c.rate + ",2) WHERE " + which +
                      "Payclass = '" + c.payclass + "' AND status = '已支付' AND time between " +
                      kStart + " AND " + kEnd + " AND Shopid = '" + shop_ + "'");
        for (const auto& [id, money, fee] : c.payments) {
            EXPECT_EQ(stored_fee(id), fee) << id;
            EXPECT_EQ(stored_fee(id, other_shop_), "9.99") << id;
        }
        EXPECT_EQ(stored_fee(tag + "-unpaid"), "9.99");
        EXPECT_EQ(stored_fee(tag + "-late"), "9.99");
        // For all staff, the other cashier's payment lies inside the listing's condition and gets
        // 100.00 × 0.0038 = 0.38 or 100.00 × 0.006 = 0.60. For one cashier its order number is not
        // listed, so it keeps 9.99.
        EXPECT_EQ(stored_fee(tag + "-other-staff"), c.other_staff_fee);
    }
}

// Channels other than alipay and wechat, the all-types listing among them, and the failed page
// send the listing alone and leave every stored fee at 1.23.
TEST_F(BillQueryDb, writes_no_fee_for_the_other_channels) {
    const char* classes[] = {"支付宝", "微信支付", "支付宝6期", "支付宝12期", "龙支付"};
    for (const char* payclass : classes) {
        add_payment({std::string("p-") + payclass, payclass, "100.00", "已支付", "张三", "0001",
                     kInside, "1.23"});
    }
    for (Channel c :
         {Channel::all_types, Channel::alipay_6, Channel::alipay_12, Channel::long_pay}) {
        for (const char* staff : {"全部员工", "张三 0001"}) {
            StatementLog log;
            BillQueryResult r = query(BillPage::paid, c, staff);
            EXPECT_FALSE(r.rows.empty());
            EXPECT_EQ(without_transaction(log.sent).size(), 1u)
                << static_cast<int>(c) << " " << staff;
        }
    }
    // Failed payments never get a fee either.
    StatementLog log;
    query(BillPage::failed, Channel::alipay);
    EXPECT_EQ(without_transaction(log.sent).size(), 1u);
    for (const char* payclass : classes) {
        EXPECT_EQ(stored_fee(std::string("p-") + payclass), "1.23") << payclass;
    }
}

// The fee of each listed payment by its order number.
std::map<std::string, std::string> fees_of(const BillQueryResult& r) {
    // Maps cell 2 to cell 6; a repeated order number keeps the last row's fee.
    std::map<std::string, std::string> by_order;
    for (const BillRow& row : r.rows) {
        by_order[row[2]] = row[6];
    }
    return by_order;
}

// After a written pass, the fee cell must be the number form of what the server stored, whatever
// the rounding, for both the all-staff and the cashier form of the UPDATE.
TEST_F(BillQueryDb, after_a_fee_pass_the_fee_cells_show_what_the_server_stored) {
    // Amounts whose fee rounds down, up and half-way at each rate, and one
    // whose old fee the pass replaces.
    struct Case {
        float rate;
        const char* money;
    };
    // For example, 100.00 at 0.0038 stores 0.38 and is shown as "0.38". A rate of 0 stores 0.00
    // and is shown as "0".
    const Case cases[] = {
        {0.0038f, "100.00"},  {0.0038f, "1.31"},   {0.0038f, "3.95"}, {0.0038f, "0.01"},
        {0.006f, "0.75"},     {0.006f, "0.74"},    {0.006f, "12.50"}, {0.0055f, "1.00"},
        {0.0055f, "2.73"},    {0.0125f, "0.20"},   {0.0125f, "0.60"}, {0.03f, "9999999.99"},
        {0.00005f, "100.00"}, {0.00005f, "99.00"}, {0.0f, "5.00"},    {0.0038f, "131.58"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.money) + " at " + std::to_string(c.rate));
        // Each case starts from a single payment with an old fee of 7.77.
        run_sql(db_.get(), "DELETE FROM qtx_shop_paylog WHERE Shopid = '" + shop_ + "'");
        add_payment({"p", "支付宝", c.money, "已支付", "张三", "0001", kInside, "7.77"});
        session_.fee_rate_zhifubao = c.rate;
        for (const char* staff : {"全部员工", "张三 0001"}) {
            const BillQueryResult r = query(BillPage::paid, Channel::alipay, staff);
            ASSERT_EQ(r.fee_pass, FeePassOutcome::written);
            EXPECT_EQ(fees_of(r).at(order("p")), number_text(text_to_number(stored_fee("p"))))
                << staff;
            // Resetting to 7.77 makes the cashier round replace an old fee as well.
            run_sql(db_.get(),
                    "UPDATE qtx_shop_paylog SET sxf = 7.77 WHERE Shopid = '" + shop_ + "'");
        }
    }
}

// When the pass meets a locked row, its outcome is rows_locked and the fee cells show the stored
// fees: NULL as "0" and 1.20 as "1.2". The total 100 + 50 = 150 is unaffected.
TEST_F(BillQueryDb, a_fee_pass_that_was_not_applied_leaves_the_fees_as_listed) {
    add_payment({"never", "支付宝", "100.00"});
    add_payment({"stale", "支付宝", "50.00", "已支付", "张三", "0001", kInside + 5, "1.20"});
    DbConnectionOwner holder = connect_payments_db();
    run_sql(holder.get(), "START TRANSACTION");
    run_sql(holder.get(),
            "SELECT * FROM qtx_shop_paylog WHERE Shoppayid = '" + order("stale") + "' FOR UPDATE");
    // db_ is the connection session_ borrows, so the pass waits at most a second for the lock.
    run_sql(db_.get(), "SET SESSION innodb_lock_wait_timeout = 1");
    const BillQueryResult r = query(BillPage::paid, Channel::alipay);
    run_sql(holder.get(), "ROLLBACK");
    EXPECT_EQ(r.fee_pass, FeePassOutcome::rows_locked);
    EXPECT_EQ(fees_of(r),
              (std::map<std::string, std::string>{{order("never"), "0"}, {order("stale"), "1.2"}}));
    EXPECT_EQ(r.total, "150");
}

// A rate of zero is a set rate: both channels send ROUND(Money*0,2), and the old 5.00 fees become
// 0.00.
TEST_F(BillQueryDb, rates_of_zero_write_fees_of_zero) {
    session_.fee_rate_zhifubao = 0.0f;
    session_.fee_rate_weixin = 0.0f;
    add_payment({"ali", "支付宝", "100.00", "已支付", "张三", "0001", kInside, "5.00"});
    add_payment({"wx", "微信支付", "100.00", "已支付", "张三", "0001", kInside, "5.00"});
    for (Channel c : {Channel::alipay, Channel::wechat}) {
        StatementLog log;
        query(BillPage::paid, c);
        ASSERT_EQ(without_transaction(log.sent).size(), 2u);
        EXPECT_TRUE(without_transaction(log.sent)[1].starts_with(
            "UPDATE qtx_shop_paylog SET sxf = ROUND(Money*0,2) "))
            << without_transaction(log.sent)[1];
    }
    EXPECT_EQ(stored_fee("ali"), "0.00");
    EXPECT_EQ(stored_fee("wx"), "0.00");
}

TEST_F(BillQueryDb, many_payments_get_their_fees_in_a_few_statements) {
    const int count = 2500;
    add_many_payments(count);
    add_payment({"7", "支付宝", "100.00", "已支付", "张三", "0001", kInside, "9.99"}, other_shop_);

    {
        StatementLog log;
        BillQueryResult r = query(BillPage::paid, Channel::alipay);
        EXPECT_EQ(r.rows.size(), static_cast<size_t>(count));
        // For all staff the UPDATE reuses the listing's condition, so 2500 payments need one
        // statement.
        EXPECT_EQ(without_transaction(log.sent).size(), 2u)
            << "one listing and one update for all staff";
    }
    // Clearing sxf makes the count below prove that the cashier pass wrote every fee.
    run_sql(db_.get(), "UPDATE qtx_shop_paylog SET sxf = NULL WHERE Shopid = '" + shop_ + "'");
    StatementLog log;
    BillQueryResult r = query(BillPage::paid, Channel::alipay, "张三 0001");
    EXPECT_EQ(r.rows.size(), static_cast<size_t>(count));
    EXPECT_EQ(r.total, "250000");
    // The cashier pass names payments by order number in batches of at most 1000: 1000 + 1000 +
    // 500 gives three updates. The total is 2500 × 100.00 = 250000, and each fee is 100.00 ×
    // 0.0038 = 0.38.
    EXPECT_EQ(without_transaction(log.sent).size(), 4u)
        << "one listing and three updates of at most 1000 payments";
    EXPECT_EQ(query_text(db_.get(), "SELECT COUNT(*) FROM qtx_shop_paylog WHERE Shopid = '" +
                                        shop_ + "' AND sxf = 0.38"),
              std::to_string(count));
    // other_shop_'s payment shares order number "7" with this shop's and keeps its fee.
    EXPECT_EQ(stored_fee("7", other_shop_), "9.99");
}

// Refunds are selected by refund_time between the two box texts and by shop only. r3, refunded at
// the next midnight, and r4 of other_shop_ are left out.
TEST_F(BillQueryDb, lists_refunds_of_the_box_texts_whatever_the_channel_and_staff) {
    auto add_refund = [&](const std::string& shop, const std::string& no,
                          const std::string& refund_time, const std::string& money) {
        run_sql(db_.get(),
                "INSERT INTO lanbo_refund_log (shopid, out_trade_no, pay_class, pay_money, "
                "pay_time, refund_time, refund_no, refund_money) VALUES ('" +
                    shop + "','" + order(no) + "','支付宝'," + money + ",'2026-03-07 09:59:00','" +
                    refund_time + "','RF-" + no + "'," + money + ")");
    };
    add_refund(shop_, "r1", "2026-03-07 10:00:00", "88.80");
    add_refund(shop_, "r2", "2026-03-07 23:59:59", "11.20");
    add_refund(shop_, "r3", "2026-03-08 00:00:00", "5.00");
    add_refund(other_shop_, "r4", "2026-03-07 10:00:00", "5.00");

    for (std::optional<Channel> channel :
         {std::optional<Channel>(), std::optional(Channel::wechat)}) {
        StatementLog log;
        BillQueryResult r = query(BillPage::refunds, channel, "张三 0001");
        // Only the listing is sent: refunds get no fee pass, and a query without a channel is no
        // error on this page.
        ASSERT_EQ(log.sent.size(), 1u);
        EXPECT_EQ(log.sent[0],
                  "SELECT * FROM lanbo_refund_log WHERE refund_time between '2026-03-07 "
                  "00:00:00' and '2026-03-07 23:59:59' and shopid = '" +
                      shop_ + "'");
        EXPECT_FALSE(r.channel_missing);
        EXPECT_EQ(listed(r), (std::vector<std::string>{"r1", "r2"}));
        const BillRow& row = r.rows[0][2] == order("r1") ? r.rows[0] : r.rows[1];
        // A refund row has 13 cells; the payment-only cells stay empty and the shop name is the
        // session's. The total is 88.80 + 11.20 = 100.
        EXPECT_EQ(row,
                  (BillRow{shop_, "支付宝", order("r1"), "88.80", "2026-03-07 09:59:00", "", "", "",
                           "星河一号店", "", "2026-03-07 10:00:00", "88.80", "RF-r1"}));
        EXPECT_EQ(r.total, "100");
    }
}

// Without a channel, the payment pages report channel_missing and send nothing at all.
TEST_F(BillQueryDb, payment_pages_without_a_channel_send_nothing) {
    add_payment({"a", "支付宝", "1.00"});
    for (BillPage page : {BillPage::paid, BillPage::failed}) {
        StatementLog log;
        BillQueryResult r = query(page, std::nullopt);
        EXPECT_TRUE(r.channel_missing);
        EXPECT_TRUE(r.rows.empty());
        EXPECT_TRUE(log.sent.empty());
    }
}

TEST_F(BillQueryDb, only_seconds_texts_are_pasted_as_time_bounds) {
    add_payment({"a", "支付宝", "1.00"});
    // What the seconds conversion writes for times from 1970 on.
    for (const char* start : {"1772812800", "-590114880"}) {
        StatementLog log;
        BillQuery q;
        q.page = BillPage::failed;
        q.start_seconds = start;
        q.end_seconds = kEnd;
        q.channel = Channel::alipay;
        run_bill_query(session_, q);
        // Both a positive and a negative seconds text go out as one listing.
        EXPECT_EQ(log.sent.size(), 1u) << start;
    }
    // A time before 1970 is written padded in front with zeros, which the
    // server would read as a subtraction: never sent.
    for (const char* start :
         {"", "0 or 1=1", "1--", "--1", "1-", "1 ", "1e9", "1-2-3", "x-1", "0000-12345"}) {
        for (BillPage page : {BillPage::paid, BillPage::failed}) {
            StatementLog log;
            BillQuery q;
            q.page = page;
            q.start_seconds = start;
            q.end_seconds = kEnd;
            q.channel = Channel::alipay;
            // With no staff filter, only the time bounds can make the query refuse.
            q.staff_name = std::nullopt;
            BillQueryResult r = run_bill_query(session_, q);
            EXPECT_FALSE(r.channel_missing);
            EXPECT_TRUE(r.rows.empty());
            EXPECT_TRUE(log.sent.empty()) << start;
            q.start_seconds = kStart;
            // The same text as the end bound is refused too; the log, alive for both calls, stays
            // empty.
            q.end_seconds = start;
            EXPECT_TRUE(run_bill_query(session_, q).rows.empty());
            EXPECT_TRUE(log.sent.empty()) << start;
        }
    }
}

// After the server ends the lent connection, each page still lists without failing: one paid row
// and no failed or refund rows. A cashier fee pass after another such loss is written.
TEST_F(BillQueryDb, a_listing_on_a_connection_the_server_closed_runs_on_a_new_one) {
    add_payment({"a", "支付宝", "1.00"});
    DbConnectionOwner lost = connect_payments_db();
    ASSERT_NE(lost, nullptr);
    session_.payments_db = lend(lost.get());
    for (BillPage page : {BillPage::paid, BillPage::failed, BillPage::refunds}) {
        // Kills lost's own connection id from db_ just before each query.
        run_sql(db_.get(), "KILL " + query_text(lost.get(), "SELECT CONNECTION_ID()"));
        BillQueryResult r = query(page, Channel::alipay);
        EXPECT_FALSE(r.channel_missing);
        EXPECT_FALSE(r.listing_failed);
        EXPECT_EQ(r.rows.size(), page == BillPage::paid ? 1u : 0u);
    }
    // The fee pass of one cashier after the server closed the connection.
    run_sql(db_.get(), "KILL " + query_text(lost.get(), "SELECT CONNECTION_ID()"));
    EXPECT_EQ(query(BillPage::paid, Channel::alipay, "张三 0001").fee_pass,
              FeePassOutcome::written);
}

TEST_F(BillQueryDb, a_fee_pass_whose_connection_is_killed_between_batches_stores_no_fee) {
    add_many_payments(2500);
    DbConnectionOwner client = connect_payments_db();
    ASSERT_NE(client, nullptr);
    session_.payments_db = lend(client.get());
    const std::string id = connection_id(client.get());
    int updates = 0;
    // The observer sees each statement as it is sent. On the second UPDATE it kills the client
    // connection from db_, half-way through the three batches of the cashier pass.
    db_set_statement_observer([&](std::string_view s) {
        // ++updates runs only for UPDATE statements, because && stops at a false left side.
        if (s.starts_with("UPDATE") && ++updates == 2) {
            run_sql(db_.get(), "KILL CONNECTION " + id);
        }
    });
    const BillQueryResult broken = query(BillPage::paid, Channel::alipay, "张三 0001");
    // Removed before the next query, so that pass is not cut.
    db_set_statement_observer({});
    EXPECT_EQ(broken.fee_pass, FeePassOutcome::not_written);
    EXPECT_EQ(updates, 2) << "no batch went out on a new connection after the loss";
    // The first batch, sent before the loss, left no fee either.
    EXPECT_EQ(fees_stored(), "0");

    // A new query on the same session writes all 2500 fees.
    EXPECT_EQ(query(BillPage::paid, Channel::alipay, "张三 0001").fee_pass,
              FeePassOutcome::written);
    EXPECT_EQ(fees_stored(), "2500");
}

// A locked row stops the whole pass. For both forms of the UPDATE nothing is stored, and once the
// lock is released a pass writes all three fees.
TEST_F(BillQueryDb, a_fee_pass_meeting_rows_another_transaction_holds_is_rolled_back) {
    add_many_payments(3);
    DbConnectionOwner holder = connect_payments_db();
    run_sql(holder.get(), "START TRANSACTION");
    run_sql(holder.get(),
            "SELECT * FROM qtx_shop_paylog WHERE Shoppayid = '" + order("2") + "' FOR UPDATE");
    run_sql(db_.get(), "SET SESSION innodb_lock_wait_timeout = 1");
    for (const char* staff : {"全部员工", "张三 0001"}) {
        SCOPED_TRACE(staff);
        EXPECT_EQ(query(BillPage::paid, Channel::alipay, staff).fee_pass,
                  FeePassOutcome::rows_locked);
        EXPECT_EQ(fees_stored(), "0");
    }
    run_sql(holder.get(), "ROLLBACK");
    EXPECT_EQ(query(BillPage::paid, Channel::alipay).fee_pass, FeePassOutcome::written);
    EXPECT_EQ(fees_stored(), "3");
}

TEST_F(BillQueryDb, a_refused_fee_update_rolls_the_pass_back_and_names_its_orders) {
    // The fee of the largest amount at this rate does not fit its column.
    add_many_payments(1001);
    run_sql(db_.get(), "UPDATE qtx_shop_paylog SET Money = 9999999999.99 WHERE Shoppayid = '" +
                           order("1000") + "'");
    // At this rate the huge amount's fee overflows sxf. For both forms of the pass the server
    // refuses with error 1264, and earlier batches are rolled back.
    session_.fee_rate_zhifubao = 500.0f;
    for (const char* staff : {"全部员工", "张三 0001"}) {
        SCOPED_TRACE(staff);
        const BillQueryResult r = query(BillPage::paid, Channel::alipay, staff);
        EXPECT_EQ(r.fee_pass, FeePassOutcome::refused);
        EXPECT_EQ(r.refused_fees.server_error, 1264u) << "out of range";
        EXPECT_EQ(fees_stored(), "0") << "the batches before the refused one are rolled back";
    }
    // The cashier's pass names the batch that holds the refused payment.
    const BillQueryResult r = query(BillPage::paid, Channel::alipay, "张三 0001");
    const std::vector<std::string> in_order = [&] {
        std::vector<std::string> ids;
        for (const BillRow& row : r.rows) {
            ids.push_back(row.at(2));
        }
        return ids;
    }();
    // refused_fees gives the refused batch's first order and its size. The huge payment must lie
    // in that span of the listing order: refused_at ≤ huge_at < refused_at + orders.
    const auto refused_at =
        std::find(in_order.begin(), in_order.end(), r.refused_fees.first_order) - in_order.begin();
    const auto huge_at =
        std::find(in_order.begin(), in_order.end(), order("1000")) - in_order.begin();
    EXPECT_LE(refused_at, huge_at);
    EXPECT_LT(huge_at, refused_at + static_cast<long>(r.refused_fees.orders));
}

TEST_F(BillQueryDb, a_failed_listing_gives_no_rows_and_an_empty_total) {
    add_payment({"a", "支付宝", "1.00"});
    // A null connection gives listing_failed and server_unreachable, no rows and an empty total.
    session_.payments_db = nullptr;
    BillQueryResult r = query(BillPage::paid, Channel::alipay);
    EXPECT_TRUE(r.listing_failed);
    EXPECT_TRUE(r.server_unreachable);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_EQ(r.total, "");
    // A period without bills is no failure.
    session_.payments_db = lend(db_.get());
    BillQuery empty;
    // These bounds are digits only, so they are sent; a period with no bills is an empty listing,
    // not a failed one.
    empty.start_seconds = "0000000001";
    empty.end_seconds = "0000000002";
    empty.channel = Channel::alipay;
    empty.staff_name = std::nullopt;
    EXPECT_FALSE(run_bill_query(session_, empty).listing_failed);
}

TEST_F(BillQueryDb, a_listing_broken_off_half_way_is_read_again_or_shown_as_failed) {
    // More rows than the link passes before it breaks; each 100.00 except
    // one of 0.01, so that a part of them never totals what all do.
    run_sql(db_.get(),
            "INSERT INTO qtx_shop_paylog (Shopid, Shoppayid, Payclass, Money, Time, status, "
            "Shopname, Workid, Name) SELECT '" +
                shop_ + "', CONCAT('" + shop_ + "-', seq), '支付宝', IF(seq = 4000, 0.01, 100), " +
                std::to_string(kInside) +
                " + seq, '已支付', '星河一号店', '0001', '张三' FROM "
                "seq_1_to_5000");
    const DeploySettings settings = load_deploy_settings();
    // TcpRelay forwards to the database port, and through_relay points a new connection at the
    // relay instead of the server.
    TcpRelay relay(settings.db_port);
    ASSERT_NE(relay.port(), 0);
    DeploySettings through_relay = settings;
    through_relay.db_host = "127.0.0.1";
    through_relay.db_port = relay.port();
    struct Case {
        const char* name;
        // The connections the link breaks on, half-way through the listing.
        int breaks;
        bool listed;
    };
    const Case cases[] = {
        {"broken once: read again on a new connection", 1, true},
        {"broken on the new connection too", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection opened now is the first the link breaks on.
        relay.cut_after(200000, c.breaks);
        DbConnectionOwner link = open_payments_db(through_relay);
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(db_set_names_gbk(link.get()));
        session_.payments_db = lend(link.get());
        const BillQueryResult r = query(BillPage::paid, Channel::all_types);
        relay.cut_after(0, 0);
        // One break means the listing is read again and shows all rows and the full total. Two
        // breaks mean listing_failed and server_unreachable, with no rows and an empty total,
        // never the part read before the break.
        if (c.listed) {
            EXPECT_FALSE(r.listing_failed);
            EXPECT_EQ(r.rows.size(), 5000u);
            EXPECT_EQ(r.total, "499900.01");
        } else {
            EXPECT_TRUE(r.listing_failed);
            EXPECT_TRUE(r.server_unreachable);
            EXPECT_TRUE(r.rows.empty());
            EXPECT_EQ(r.total, "");
        }
    }
}

}  // namespace
