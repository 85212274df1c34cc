#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

// The mall order lookup: the shop's orders by number, how many portions of
// each are left, and the closing of an order. Runs on a worker with the
// lookup window's MallDb connection.

// The decoding service's address for its host[:port].
std::string decoding_url(std::string_view decode_host);

// "订单已关闭", "未完全使用", "已完成订单", or empty text.
std::string order_state_text(std::string_view status);

// The portions the decoding service's reply lists as used: the entries of
// the JSON object or array it answered. None when the reply cannot be read
// (no answer, an HTTP error, not JSON, neither object nor array).
std::optional<int> used_portions(std::string_view reply, std::string_view response_headers);

// The goods total (empty text counts as 0) less the used portions.
std::string remaining_portions_text(std::string_view total, int used);

struct OrderLookupResult {
    enum class Outcome {
        listed,      // rows holds the orders found
        none_found,  // no order matches (or the shop has no mall account)
        failed,      // the orders could not be read: that is not "none"
        cancelled,   // stopped before the orders were read: nothing to show
    };
    Outcome outcome = Outcome::failed;
    // OrderColumn::count cells an order, in the order of the statement.
    std::vector<std::vector<std::string>> rows;
    // Orders whose remaining cell stays empty because their goods total or
    // their usage could not be read (or was not, see below).
    int unreadable = 0;
    // Listed, but stopped while the portions were read: the orders not read
    // by then are among the unreadable.
    bool cut_short = false;
};

// Called from the lookup's threads after each decoded order.
using LookupProgress = std::function<void(int done, int total)>;

// At most this many decoding requests are under way at once.
inline constexpr int kConcurrentDecodings = 8;
// After this many requests in a row that got no answer at all, the decoding
// service is taken as down and the remaining requests are not sent.
inline constexpr int kUnansweredBeforeGivingUp = 3;
// A longer decoding reply is not read: no order has that many portions.
inline constexpr size_t kMaxDecodingReplyBytes = size_t{1} << 20;

// Looks up the shop's orders whose number holds typed (not empty). The
// decoding requests for the orders run side by side. When stop turns true
// (the caller also cancels the connection's statement) the lookup ends soon,
// listing what it has read by then.
OrderLookupResult run_order_lookup(DbConnection* mall, std::string_view wxid,
                                   std::string_view typed, std::string_view decoding_url,
                                   const LookupProgress& progress = {},
                                   const std::atomic<bool>* stop = nullptr);

// Closes the shop's order of that number. Sent once, never again after a
// lost answer. Refused without sending when the shop has no mall account.
DbOutcome close_order(DbConnection* mall, std::string_view wxid, std::string_view ordersn);
