#include "mall/mall_figures.h"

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

// The cash takings of the points shop: every purchase counts its goods'
// current price once.
DbOutcome creditshop_income(DbConnection* db, std::string_view wxid, std::string_view start,
                            std::string_view end, std::string& total) {
    const DbRead purchases = db_read(db, creditshop_purchases_statement(wxid, start, end));
    if (!purchases.done()) {
        return purchases.outcome;
    }
    RecordSet* rows = purchases.rows.get();
    std::string goodsid;
    const int64_t count = db_row_count(rows);
    for (int64_t i = 0; i < count; ++i) {
        db_read_field(rows, schema::creditshop_log::goodsid, goodsid);
        std::string money;
        const DbOutcome outcome = read_field(db, creditshop_goods_money_statement(goodsid),
                                             schema::creditshop_goods::money, money);
        if (outcome != DbOutcome::done) {
            // A price that was not read is no price of 0: the figure fails.
            return outcome;
        }
        total = add_money_texts(total, money);
        db_next_row(rows);
    }
    return DbOutcome::done;
}

}  // namespace

MallFigure mall_income_figure(const DeploySettings& settings, std::string_view wxid,
                              std::string_view start, std::string_view end, DbCancelGroup* cancel) {
    if (wxid.empty()) {
        return {DbOutcome::done, "0"};
    }
    const MallConnection mall(settings, cancel);
    if (mall.outcome() != DbOutcome::done) {
        return {mall.outcome(), {}};
    }
    std::string orders;
    std::string points;
    std::string groups;
    DbOutcome outcome =
        read_field(mall.get(), mall_orders_income_statement(wxid, start, end), 0, orders);
    if (outcome == DbOutcome::done) {
        outcome = creditshop_income(mall.get(), wxid, start, end, points);
    }
    if (outcome == DbOutcome::done) {
        outcome = read_field(mall.get(), group_orders_income_statement(wxid, start, end), "total",
                             groups);
    }
    if (outcome != DbOutcome::done) {
        return {outcome, {}};
    }
    return {DbOutcome::done, add_money_texts(add_money_texts(orders, points), groups)};
}

MallFigure mall_refund_figure(const DeploySettings& settings, std::string_view wxid,
                              std::string_view start, std::string_view end, DbCancelGroup* cancel) {
    if (wxid.empty()) {
        return {DbOutcome::done, "0"};
    }
    const MallConnection mall(settings, cancel);
    if (mall.outcome() != DbOutcome::done) {
        return {mall.outcome(), {}};
    }
    std::string orders;
    std::string groups;
    DbOutcome outcome =
        read_field(mall.get(), order_refunds_statement(wxid, start, end), 0, orders);
    if (outcome == DbOutcome::done) {
        outcome =
            read_field(mall.get(), group_refunds_statement(wxid, start, end), "total", groups);
    }
    if (outcome != DbOutcome::done) {
        return {outcome, {}};
    }
    return {DbOutcome::done, add_money_texts(orders, groups)};
}

MallFigures read_mall_figures(const DeploySettings& settings, std::string_view wxid,
                              std::string_view start, std::string_view end, DbCancelGroup* cancel) {
    MallFigures figures;
    figures.income = mall_income_figure(settings, wxid, start, end, cancel);
    figures.refunds = ends_the_work(figures.income.outcome)
                          ? MallFigure{figures.income.outcome, {}}
                          : mall_refund_figure(settings, wxid, start, end, cancel);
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
    namespace lines = schema::mall_order_goods;
    const int64_t count = db_row_count(requests.rows.get());
    result.rows.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        std::string orderid;
        db_read_field(requests.rows.get(), schema::mall_order_refund::orderid, orderid);
        // Only the order's first goods line (lowest id) is shown.
        const DbRead line = db_read(mall.get(), refund_order_goods_statement(orderid));
        std::string goodsid;
        std::string price;
        std::string total;
        if (line.done()) {
            db_read_field(line.rows.get(), lines::goodsid, goodsid);
            db_read_field(line.rows.get(), lines::price, price);
            db_read_field(line.rows.get(), lines::total, total);
        }
        std::string title;
        // An order without goods lines shows empty cells.
        DbOutcome outcome = line.outcome;
        if (outcome == DbOutcome::done && !goodsid.empty()) {
            outcome = read_field(mall.get(), refund_goods_title_statement(goodsid),
                                 schema::mall_goods::title, title);
        }
        if (outcome != DbOutcome::done) {
            // Half a list would pass for all the waiting requests.
            result.outcome = outcome;
            result.rows.clear();
            return result;
        }
        result.rows.push_back({orderid, title, total, price});
        db_next_row(requests.rows.get());
    }
    return result;
}
