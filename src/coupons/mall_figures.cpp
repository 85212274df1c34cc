/*
 * Each public figure opens its own mall connection and switches it to GBK names; if that switch
 * fails, the connection is dropped, just as if it had not opened. The statements of a figure run
 * in a chain: each one runs only when the one before gave a value, so the first failure ends the
 * chain and the figure has no value. Money texts from all the parts are combined with
 * add_money_texts.
 */
#include "coupons/mall_figures.h"

#include "coupons/coupon_numbers.h"
#include "coupons/coupon_statements.h"
#include "db/database.h"
#include "db/db_accounts.h"
#include "db/schema.h"

namespace {

// The stored result of a statement, or none when it failed.
RecordSetOwner run(DbConnection* db, const Statement& statement) {
    // A result is stored only after the statement ran. A failed statement gives an empty owner,
    // and callers take that as failure.
    return RecordSetOwner(db_execute(db, statement) ? db_store_result(db) : nullptr);
}

// One field of a one-row statement; none when the statement failed.
std::optional<std::string> read_sum(DbConnection* db, const Statement& statement,
                                    std::string_view column) {
    // The two read_sum overloads differ only in how the column is named: by text here, by index
    // below. Both read the current row of the result.
    RecordSetOwner records = run(db, statement);
    if (!records) {
        return std::nullopt;
    }
    std::string value;
    db_read_field(records.get(), column, value);
    return value;
}

std::optional<std::string> read_sum(DbConnection* db, const Statement& statement, int column) {
    RecordSetOwner records = run(db, statement);
    if (!records) {
        return std::nullopt;
    }
    std::string value;
    db_read_field(records.get(), column, value);
    return value;
}

DbConnectionOwner open_mall(const DeploySettings& settings) {
    DbConnectionOwner db = open_mall_db(settings);
    // A connection whose names could not be set is reset, so callers see the same empty owner as
    // when the open fails.
    if (db && !db_set_names_gbk(db.get())) {
        db.reset();
    }
    return db;
}

// The cash takings of the points shop: every purchase counts its goods'
// current price once.
std::optional<std::string> creditshop_income(DbConnection* db, std::string_view wxid,
                                             std::string_view start, std::string_view end) {
    RecordSetOwner purchases = run(db, creditshop_purchases_statement(wxid, start, end));
    if (!purchases) {
        return std::nullopt;
    }
    std::string total;
    std::string goodsid;
    const int64_t count = db_row_count(purchases.get());
    // Each purchase row makes its own price lookup. Three purchases of the same goods are priced
    // three times, at the price stored now. One failed lookup drops the whole figure instead of
    // leaving a partial sum.
    for (int64_t i = 0; i < count; ++i) {
        db_read_field(purchases.get(), schema::creditshop_log::goodsid, goodsid);
        const std::optional<std::string> money = read_sum(
            db, creditshop_goods_money_statement(goodsid), schema::creditshop_goods::money);
        if (!money) {
            return std::nullopt;
        }
        total = add_money_texts(total, *money);
        // The row is advanced only after its goodsid has been read and priced.
        db_next_row(purchases.get());
    }
    return total;
}

}  // namespace

std::optional<std::string> mall_income_figure(const DeploySettings& settings, std::string_view wxid,
                                              std::string_view start, std::string_view end) {
    if (wxid.empty()) {
        return std::string("0");
    }
    DbConnectionOwner db = open_mall(settings);
    if (!db) {
        return std::nullopt;
    }
    const std::optional<std::string> orders =
        read_sum(db.get(), mall_orders_income_statement(wxid, start, end), 0);
    const std::optional<std::string> points =
        orders ? creditshop_income(db.get(), wxid, start, end) : std::nullopt;
    const std::optional<std::string> groups =
        points ? read_sum(db.get(), group_orders_income_statement(wxid, start, end), "total")
               : std::nullopt;
    if (!groups) {
        return std::nullopt;
    }
    // Orders and points are added first, then group buys.
    return add_money_texts(add_money_texts(*orders, *points), *groups);
}

std::optional<std::string> mall_refund_figure(const DeploySettings& settings, std::string_view wxid,
                                              std::string_view start, std::string_view end) {
    if (wxid.empty()) {
        return std::string("0");
    }
    DbConnectionOwner db = open_mall(settings);
    if (!db) {
        return std::nullopt;
    }
    const std::optional<std::string> orders =
        read_sum(db.get(), order_refunds_statement(wxid, start, end), 0);
    // The group-buy refunds are read only when the order refunds were read.
    const std::optional<std::string> groups =
        orders ? read_sum(db.get(), group_refunds_statement(wxid, start, end), "total")
               : std::nullopt;
    if (!groups) {
        return std::nullopt;
    }
    return add_money_texts(*orders, *groups);
}

std::optional<std::vector<std::vector<std::string>>> read_pending_refunds(
    const DeploySettings& settings, std::string_view wxid, std::string_view start,
    std::string_view end) {
    std::vector<std::vector<std::string>> rows;
    // A shop with no mall account gets an empty list, which is a value, so it shows no requests
    // instead of an error.
    if (wxid.empty()) {
        return rows;
    }
    DbConnectionOwner db = open_mall(settings);
    if (!db) {
        return std::nullopt;
    }
    RecordSetOwner requests = run(db.get(), pending_refunds_statement(wxid, start, end));
    if (!requests) {
        return std::nullopt;
    }
    namespace lines = schema::mall_order_goods;
    const int64_t count = db_row_count(requests.get());
    // There is one row per request, so the size is known ahead.
    rows.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        std::string orderid;
        db_read_field(requests.get(), schema::mall_order_refund::orderid, orderid);
        // Only the order's first goods line (lowest id) is shown.
        RecordSetOwner line(db_find_records(db.get(), lines::table, "goodsid,price,total",
                                            order_goods_condition(orderid), "id ASC"));
        // A failed lookup of the first goods line fails the whole list; no partial list is
        // returned.
        if (!line) {
            return std::nullopt;
        }
        std::string goodsid;
        std::string price;
        std::string total;
        db_read_field(line.get(), lines::goodsid, goodsid);
        db_read_field(line.get(), lines::price, price);
        db_read_field(line.get(), lines::total, total);
        std::string title;
        // An order without goods lines shows empty cells.
        if (!goodsid.empty()) {
            RecordSetOwner goods(db_find_records(db.get(), schema::mall_goods::table, "title",
                                                 goods_title_condition(goodsid), "id ASC"));
            if (!goods) {
                return std::nullopt;
            }
            db_read_field(goods.get(), schema::mall_goods::title, title);
        }
        // The cells go in the order order id, title, pieces, price, which matches the column order
        // declared in the header.
        rows.push_back({orderid, title, total, price});
        db_next_row(requests.get());
    }
    return rows;
}
