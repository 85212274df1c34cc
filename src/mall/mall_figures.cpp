#include "mall/mall_figures.h"

#include <unordered_map>

#include "core/figure_text.h"
#include "db/db_access.h"
#include "db/db_accounts.h"
#include "db/db_cancel_group.h"
#include "db/outcome_rank.h"
#include "db/schema.h"
#include "mall/mall_statements.h"

namespace {

// The MallDb connection of one figure or list, "set names GBK" sent, and in
// the work's cancel while it is open.
class MallConnection {
public:
    MallConnection(const DeploySettings& settings, DbCancelGroup* cancel)
        : db_(cancel && cancel->cancelled() ? DbConnectionOwner() : open_mall_db(settings)),
          member_(cancel, db_.get()) {
        if (db_) {
            outcome_ = db_set_names(db_.get());
        } else if (cancel && cancel->cancelled()) {
            outcome_ = DbOutcome::cancelled;
        }
    }
    DbConnection* get() const { return db_.get(); }
    // What became of the opening: anything but done, and nothing is to be read.
    DbOutcome outcome() const { return outcome_; }

private:
    DbConnectionOwner db_;
    // Leaves the group before the connection closes.
    DbCancelMember member_;
    DbOutcome outcome_ = DbOutcome::unreachable;
};

// One field of a one-row statement into value. A row that is not there (a
// deleted goods) leaves value empty, which counts as 0.
template <typename Column>
DbOutcome read_field(DbConnection* db, const Statement& statement, Column column,
                     std::string& value) {
    const DbRead read = db_read(db, statement);
    if (read.done()) {
        db_read_field(read.rows.get(), column, value);
    }
    return read.outcome;
}

// The texts of two columns of every row, the first as the key; a NULL value
// reads as empty text.
DbOutcome read_pairs(DbConnection* db, const Statement& statement, int key_column, int value_column,
                     std::unordered_map<std::string, std::string>& pairs) {
    const DbRead read = db_read(db, statement);
    if (!read.done()) {
        return read.outcome;
    }
    RecordSet* rows = read.rows.get();
    const int64_t count = db_row_count(rows);
    std::string key;
    std::string value;
    for (int64_t i = 0; i < count; ++i) {
        db_read_field(rows, key_column, key);
        db_read_field(rows, value_column, value);
        pairs.emplace(key, value);
        db_next_row(rows);
    }
    return DbOutcome::done;
}

// The cash takings of the points shop: every purchase counts its goods'
// current price once (a goods that is gone counts 0), added up purchase by
// purchase in the order the purchases are read.
DbOutcome creditshop_income(DbConnection* db, std::string_view wxid, std::string_view start,
                            std::string_view end, std::string& total) {
    const DbRead purchases = db_read(db, creditshop_purchases_statement(wxid, start, end));
    if (!purchases.done()) {
        return purchases.outcome;
    }
    RecordSet* rows = purchases.rows.get();
    const int64_t count = db_row_count(rows);
    if (count == 0) {
        return DbOutcome::done;
    }
    // The prices of all the goods bought, in one statement rather than one
    // per purchase.
    std::unordered_map<std::string, std::string> money_of_goods;
    const DbOutcome prices = read_pairs(db, creditshop_purchased_goods_statement(wxid, start, end),
                                        0, 1, money_of_goods);
    if (prices != DbOutcome::done) {
        // A price that was not read is no price of 0: the figure fails.
        return prices;
    }
    std::string goodsid;
    for (int64_t i = 0; i < count; ++i) {
        db_read_field(rows, schema::creditshop_log::goodsid, goodsid);
        const auto money = money_of_goods.find(goodsid);
        total =
            add_money_texts(total, money == money_of_goods.end() ? std::string_view()
                                                                 : std::string_view(money->second));
        db_next_row(rows);
    }
    return DbOutcome::done;
}

MallFigure income_figure(DbConnection* mall, std::string_view wxid, std::string_view start,
                         std::string_view end) {
    std::string orders;
    std::string points;
    std::string groups;
    DbOutcome outcome = read_field(mall, mall_orders_income_statement(wxid, start, end), 0, orders);
    if (outcome == DbOutcome::done) {
        outcome = creditshop_income(mall, wxid, start, end, points);
    }
    if (outcome == DbOutcome::done) {
        outcome =
            read_field(mall, group_orders_income_statement(wxid, start, end), "total", groups);
    }
    if (outcome != DbOutcome::done) {
        return {outcome, {}};
    }
    return {DbOutcome::done, add_money_texts(add_money_texts(orders, points), groups)};
}

MallFigure refund_figure(DbConnection* mall, std::string_view wxid, std::string_view start,
                         std::string_view end) {
    std::string orders;
    std::string groups;
    DbOutcome outcome = read_field(mall, order_refunds_statement(wxid, start, end), 0, orders);
    if (outcome == DbOutcome::done) {
        outcome = read_field(mall, group_refunds_statement(wxid, start, end), "total", groups);
    }
    if (outcome != DbOutcome::done) {
        return {outcome, {}};
    }
    return {DbOutcome::done, add_money_texts(orders, groups)};
}

}  // namespace

namespace {

// One figure on a MallDb connection of its own.
MallFigure figure_on_own_connection(MallFigure (*read)(DbConnection*, std::string_view,
                                                       std::string_view, std::string_view),
                                    const DeploySettings& settings, std::string_view wxid,
                                    std::string_view start, std::string_view end,
                                    DbCancelGroup* cancel) {
    if (wxid.empty()) {
        return {DbOutcome::done, "0"};
    }
    const MallConnection mall(settings, cancel);
    if (mall.outcome() != DbOutcome::done) {
        return {mall.outcome(), {}};
    }
    return read(mall.get(), wxid, start, end);
}

}  // namespace

MallFigure mall_income_figure(const DeploySettings& settings, std::string_view wxid,
                              std::string_view start, std::string_view end, DbCancelGroup* cancel) {
    return figure_on_own_connection(income_figure, settings, wxid, start, end, cancel);
}

MallFigure mall_refund_figure(const DeploySettings& settings, std::string_view wxid,
                              std::string_view start, std::string_view end, DbCancelGroup* cancel) {
    return figure_on_own_connection(refund_figure, settings, wxid, start, end, cancel);
}

MallFigures read_mall_figures(const DeploySettings& settings, std::string_view wxid,
                              std::string_view start, std::string_view end, DbCancelGroup* cancel) {
    MallFigures figures;
    if (wxid.empty()) {
        figures.income = figures.refunds = figures.net = {DbOutcome::done, "0"};
        return figures;
    }
    // Both figures over one connection: opening one is most of the time a
    // figure takes.
    const MallConnection mall(settings, cancel);
    if (mall.outcome() != DbOutcome::done) {
        figures.income = figures.refunds = figures.net = {mall.outcome(), {}};
        return figures;
    }
    figures.income = income_figure(mall.get(), wxid, start, end);
    figures.refunds = ends_the_work(figures.income.outcome)
                          ? MallFigure{figures.income.outcome, {}}
                          : refund_figure(mall.get(), wxid, start, end);
    if (figures.income.done() && figures.refunds.done()) {
        figures.net = {DbOutcome::done,
                       subtract_money_texts(figures.income.text, figures.refunds.text)};
    } else {
        figures.net.outcome = graver_outcome(figures.income.outcome, figures.refunds.outcome);
    }
    return figures;
}

PendingRefunds read_pending_refunds(const DeploySettings& settings, std::string_view wxid,
                                    std::string_view start, std::string_view end,
                                    DbCancelGroup* cancel) {
    PendingRefunds result;
    if (wxid.empty()) {
        result.outcome = DbOutcome::done;
        return result;
    }
    const MallConnection mall(settings, cancel);
    result.outcome = mall.outcome();
    if (result.outcome != DbOutcome::done) {
        return result;
    }
    const DbRead requests = db_read(mall.get(), pending_refunds_statement(wxid, start, end));
    result.outcome = requests.outcome;
    if (!requests.done()) {
        return result;
    }
    const int64_t count = db_row_count(requests.rows.get());
    if (count == 0) {
        return result;
    }
    // The first goods line of every order asked about, with its title, in
    // one statement rather than two per request.
    struct FirstLine {
        std::string goodsid;
        std::string price;
        std::string total;
        std::string title;
    };
    std::unordered_map<std::string, FirstLine> first_lines;
    const DbRead lines = db_read(mall.get(), refund_first_lines_statement(wxid, start, end));
    if (!lines.done()) {
        // Half a list would pass for all the waiting requests.
        result.outcome = lines.outcome;
        return result;
    }
    RecordSet* line_rows = lines.rows.get();
    const int64_t line_count = db_row_count(line_rows);
    for (int64_t i = 0; i < line_count; ++i) {
        std::string orderid;
        FirstLine line;
        db_read_field(line_rows, 0, orderid);
        db_read_field(line_rows, 1, line.goodsid);
        db_read_field(line_rows, 2, line.price);
        db_read_field(line_rows, 3, line.total);
        db_read_field(line_rows, 4, line.title);
        first_lines.emplace(std::move(orderid), std::move(line));
        db_next_row(line_rows);
    }
    result.rows.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        std::string orderid;
        db_read_field(requests.rows.get(), schema::mall_order_refund::orderid, orderid);
        // An order without goods lines shows empty cells.
        const auto found = first_lines.find(orderid);
        const FirstLine none;
        const FirstLine& line = found == first_lines.end() ? none : found->second;
        result.rows.push_back({orderid, line.title, line.total, line.price});
        db_next_row(requests.rows.get());
    }
    return result;
}
