#include "mall/order_lookup.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "core/number_text.h"
#include "core/text_encoding.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "json/json_object.h"
#include "mall/mall_statements.h"
#include "mall/order_columns.h"
#include "mall/web_request.h"

namespace {

struct FoundOrder {
    std::string ordersn;
    std::string verifyinfo;
    std::string verifycode;
    std::string price;
    std::string id;
    std::string status;
    // None: it could not be read (or was not, after a cancel).
    std::optional<std::string> total;
    std::optional<int> used;
};

bool stop_asked(const std::atomic<bool>* stop) {
    return stop && stop->load();
}

// The total of each order's first goods row (empty text when it has none).
void read_goods_totals(DbConnection* mall, std::vector<FoundOrder>& orders,
                       const std::atomic<bool>* stop) {
    for (FoundOrder& order : orders) {
        if (stop_asked(stop)) {
            return;
        }
        const DbRead goods = db_read(mall, order_goods_statement(order.id));
        if (goods.done()) {
            std::string total;
            db_read_field(goods.rows.get(), schema::mall_order_goods::total, total);
            order.total = total;
        } else if (goods.outcome != DbOutcome::refused) {
            // Gone or cancelled: the next ones would fare no better, and each
            // would wait for a connect time-out of its own first.
            return;
        }
    }
}

std::optional<int> decode_usage(const std::string& url, const std::string& verifyinfo,
                                const std::atomic<bool>* stop, WebEnd& end) {
    std::string response_headers;
    WebLimits limits;
    limits.max_body_bytes = kMaxDecodingReplyBytes;
    limits.stop = stop;
    const std::string reply =
        web_request(url, 1, "data=" + verifyinfo, nullptr, nullptr, nullptr, &response_headers,
                    false, nullptr, {}, true, limits, &end);
    if (end != WebEnd::complete) {
        return std::nullopt;
    }
    return used_portions(reply, response_headers);
}

// Decodes the usage of every order whose goods total was read (without it
// there is no remaining figure to give), with at most kConcurrentDecodings
// requests under way; each result goes to its own order, so the rows keep
// their order.
void decode_all(std::vector<FoundOrder>& orders, const std::string& url,
                const LookupProgress& progress, const std::atomic<bool>* stop) {
    std::vector<FoundOrder*> pending;
    int total = 0;
    int done = 0;
    for (FoundOrder& order : orders) {
        if (!order.total) {
            continue;
        }
        ++total;
        if (order.verifyinfo.empty()) {
            // Nothing recorded: no portion has been used, nothing to ask.
            order.used = 0;
            ++done;
        } else {
            pending.push_back(&order);
        }
    }
    if (progress && done > 0) {
        progress(done, total);
    }
    const int requests = static_cast<int>(pending.size());
    std::atomic<int> next{0};
    std::atomic<int> unanswered_in_a_row{0};
    std::mutex progress_mutex;
    auto work = [&] {
        for (;;) {
            // A service that answers nothing (down, or dropping packets)
            // would hold every remaining request for the time limits.
            if (stop_asked(stop) || unanswered_in_a_row >= kUnansweredBeforeGivingUp) {
                return;
            }
            const int i = next++;
            if (i >= requests) {
                return;
            }
            FoundOrder& order = *pending[static_cast<size_t>(i)];
            WebEnd end = WebEnd::complete;
            order.used = decode_usage(url, order.verifyinfo, stop, end);
            if (end == WebEnd::unanswered) {
                ++unanswered_in_a_row;
            } else if (end != WebEnd::stopped) {
                unanswered_in_a_row = 0;
            }
            std::lock_guard lock(progress_mutex);
            ++done;
            if (progress) {
                progress(done, total);
            }
        }
    };
    std::vector<std::thread> workers;
    const int threads = std::min(kConcurrentDecodings, requests);
    for (int t = 1; t < threads; ++t) {
        workers.emplace_back(work);
    }
    work();
    for (std::thread& worker : workers) {
        worker.join();
    }
}

OrderLookupResult::Outcome not_read(DbOutcome outcome) {
    return outcome == DbOutcome::cancelled ? OrderLookupResult::Outcome::cancelled
                                           : OrderLookupResult::Outcome::failed;
}

}  // namespace

std::string decoding_url(std::string_view decode_host) {
    return "http://" + std::string(decode_host) + "/unserialize.php";
}

std::string order_state_text(std::string_view status) {
    if (status == "-1") {
        return "订单已关闭";
    }
    if (status == "1") {
        return "未完全使用";
    }
    if (status == "3") {
        return "已完成订单";
    }
    return {};
}

std::optional<int> used_portions(std::string_view reply, std::string_view response_headers) {
    const int status = web_response_status(response_headers);
    if (status < 200 || status > 299) {
        return std::nullopt;
    }
    // The reply is UTF-8; what GBK lacks reads as the code page's "?".
    const std::string text = gbk_round_trip(reply.substr(0, reply.find('\0')));
    JsonObject json;
    json.parse(text);
    const int type = json.type_of();
    if (type != JsonObject::kObject && type != JsonObject::kArray) {
        return std::nullopt;
    }
    return json.count();
}

std::string remaining_portions_text(std::string_view total, int used) {
    return number_text(text_to_number(total) - used);
}

OrderLookupResult run_order_lookup(DbConnection* mall, std::string_view wxid,
                                   std::string_view typed, std::string_view url,
                                   const LookupProgress& progress, const std::atomic<bool>* stop) {
    OrderLookupResult result;
    const DbOutcome names = db_set_names(mall);
    if (names != DbOutcome::done) {
        result.outcome = not_read(names);
        return result;
    }
    if (wxid.empty()) {
        // The shop has no mall account: it has no orders.
        result.outcome = OrderLookupResult::Outcome::none_found;
        return result;
    }
    const DbRead found = db_read(mall, order_search_statement(typed, wxid));
    if (!found.done()) {
        result.outcome = not_read(found.outcome);
        return result;
    }
    const int64_t count = db_row_count(found.rows.get());
    if (count == 0) {
        result.outcome = OrderLookupResult::Outcome::none_found;
        return result;
    }

    std::vector<FoundOrder> orders(static_cast<size_t>(count));
    for (FoundOrder& order : orders) {
        namespace col = schema::mall_order;
        RecordSet* rows = found.rows.get();
        db_read_field(rows, col::ordersn, order.ordersn);
        db_read_field(rows, col::verifyinfo, order.verifyinfo);
        db_read_field(rows, col::verifycode, order.verifycode);
        db_read_field(rows, col::price, order.price);
        db_read_field(rows, col::id, order.id);
        db_read_field(rows, col::status, order.status);
        db_next_row(rows);
    }

    read_goods_totals(mall, orders, stop);
    decode_all(orders, std::string(url), progress, stop);

    result.outcome = OrderLookupResult::Outcome::listed;
    result.cut_short = stop_asked(stop);
    int number = 0;
    for (const FoundOrder& order : orders) {
        std::vector<std::string> row(OrderColumn::count);
        row[OrderColumn::number] = std::to_string(++number);
        row[OrderColumn::ordersn] = order.ordersn;
        row[OrderColumn::price] = order.price;
        row[OrderColumn::verifycode] = order.verifycode;
        row[OrderColumn::total] = order.total.value_or("");
        if (order.total && order.used) {
            row[OrderColumn::remaining] = remaining_portions_text(*order.total, *order.used);
        } else {
            // Never a figure that leaves out what could not be read: it
            // would read as portions still to be given.
            ++result.unreadable;
        }
        row[OrderColumn::state] = order_state_text(order.status);
        result.rows.push_back(std::move(row));
    }
    return result;
}

DbOutcome close_order(DbConnection* mall, std::string_view wxid, std::string_view ordersn) {
    if (wxid.empty()) {
        return DbOutcome::refused;
    }
    return db_write(mall, close_order_statement(ordersn, wxid), DbStatementKind::write).outcome;
}
