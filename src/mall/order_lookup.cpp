#include "mall/order_lookup.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "core/number_text.h"
#include "core/text_encoding.h"
#include "db/database.h"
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
    std::string total;
    std::optional<int> used;
};

std::string goods_total(DbConnection* mall, std::string_view order_id) {
    db_execute(mall, order_goods_statement(order_id));
    RecordSetOwner goods(db_store_result(mall));
    std::string total;
    db_read_field(goods.get(), schema::mall_order_goods::total, total);
    return total;
}

std::optional<int> decode_usage(const std::string& url, const std::string& verifyinfo) {
    // Nothing recorded: no portion has been used.
    if (verifyinfo.empty()) {
        return 0;
    }
    std::string response_headers;
    const std::string reply =
        web_request(url, 1, "data=" + verifyinfo, nullptr, nullptr, nullptr, &response_headers);
    return used_portions(reply, response_headers);
}

// Decodes every order's usage with at most kConcurrentDecodings requests
// under way; each result goes to its own order, so the rows keep their order.
void decode_all(std::vector<FoundOrder>& orders, const std::string& url,
                const LookupProgress& progress) {
    const int total = static_cast<int>(orders.size());
    std::atomic<int> next{0};
    std::mutex progress_mutex;
    int done = 0;
    auto work = [&] {
        for (int i = next++; i < total; i = next++) {
            FoundOrder& order = orders[static_cast<size_t>(i)];
            order.used = decode_usage(url, order.verifyinfo);
            std::lock_guard lock(progress_mutex);
            ++done;
            if (progress) {
                progress(done, total);
            }
        }
    };
    std::vector<std::thread> workers;
    const int threads = std::min(kConcurrentDecodings, total);
    for (int t = 1; t < threads; ++t) {
        workers.emplace_back(work);
    }
    work();
    for (std::thread& worker : workers) {
        worker.join();
    }
}

}  // namespace

std::string unreadable_usage_message(int orders) {
    return "有 " + std::to_string(orders) +
           " 个订单的使用情况未能读取（解码服务无法访问或答复无法识别），这些订单的剩余份数空着。"
           "请勿按这些订单发放份数，稍后再查询。";
}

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
                                   const LookupProgress& progress) {
    OrderLookupResult result;
    db_set_names_gbk(mall);
    if (wxid.empty()) {
        // The shop has no mall account: it has no orders.
        result.outcome = OrderLookupResult::Outcome::none_found;
        return result;
    }
    if (!db_execute(mall, order_search_statement(typed, wxid))) {
        return result;
    }
    RecordSetOwner found(db_store_result(mall));
    if (!found) {
        return result;
    }
    const int64_t count = db_row_count(found.get());
    if (count == 0) {
        result.outcome = OrderLookupResult::Outcome::none_found;
        return result;
    }

    std::vector<FoundOrder> orders(static_cast<size_t>(count));
    for (FoundOrder& order : orders) {
        namespace col = schema::mall_order;
        db_read_field(found.get(), col::ordersn, order.ordersn);
        db_read_field(found.get(), col::verifyinfo, order.verifyinfo);
        db_read_field(found.get(), col::verifycode, order.verifycode);
        db_read_field(found.get(), col::price, order.price);
        db_read_field(found.get(), col::id, order.id);
        db_read_field(found.get(), col::status, order.status);
        order.total = goods_total(mall, order.id);
        db_next_row(found.get());
    }
    found.reset();

    decode_all(orders, std::string(url), progress);

    result.outcome = OrderLookupResult::Outcome::listed;
    int number = 0;
    for (const FoundOrder& order : orders) {
        std::vector<std::string> row(OrderColumn::count);
        row[OrderColumn::number] = std::to_string(++number);
        row[OrderColumn::ordersn] = order.ordersn;
        row[OrderColumn::price] = order.price;
        row[OrderColumn::verifycode] = order.verifycode;
        row[OrderColumn::total] = order.total;
        if (order.used) {
            row[OrderColumn::remaining] = remaining_portions_text(order.total, *order.used);
        } else {
            // Never the goods total: it would read as nothing used.
            ++result.unreadable;
        }
        row[OrderColumn::state] = order_state_text(order.status);
        result.rows.push_back(std::move(row));
    }
    return result;
}

bool close_order(DbConnection* mall, std::string_view wxid, std::string_view ordersn) {
    if (wxid.empty()) {
        return false;
    }
    return db_execute(mall, close_order_statement(ordersn, wxid));
}
