#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/statement.h"

// The statements of the store bill query: the shop's successful payments,
// failed payments or refunds of a time range, and the fee written into the
// listed Alipay and WeChat Pay payments. START and END are seconds texts,
// pasted bare; the shop id, the staff name, the order numbers and the refund
// box texts are quoted values.

// The payment channels, numbered as their radio buttons (单选框1..单选框6).
enum class Channel {
    alipay = 1,
    wechat = 2,
    all_types = 3,
    alipay_6 = 4,
    alipay_12 = 5,
    long_pay = 6
};

bool is_channel(Channel channel);

Statement paid_payments_statement(std::string_view start, std::string_view end,
                                  std::string_view shopid, Channel channel,
                                  const std::optional<std::string>& staff_name);
Statement failed_payments_statement(std::string_view start, std::string_view end,
                                    std::string_view shopid, Channel channel);
Statement refunds_statement(std::string_view start_text, std::string_view end_text,
                            std::string_view shopid);

// The fee updates of listed payments, a bounded number of order numbers per
// statement: together they change exactly the rows that one statement per
// payment would. Only Alipay and WeChat Pay carry a fee; nothing for the
// other channels or for no payments. RATE_TEXT is pasted bare. When
// ids_per_statement is given, it gets how many order numbers each statement
// holds (in order), so that a refused one can be named.
inline constexpr size_t kFeeUpdateIdsPerStatement = 1000;
// Well below the smallest max_allowed_packet a server is likely to keep.
inline constexpr size_t kFeeUpdateMaxBytes = 256 * 1024;
std::vector<Statement> fee_update_statements(Channel channel, std::string_view rate_text,
                                             std::span<const std::string> shoppayids,
                                             std::string_view start, std::string_view end,
                                             std::string_view shopid,
                                             std::vector<size_t>* ids_per_statement = nullptr);

// The fee update of every payment an all-staff listing lists: its own
// condition names exactly those rows, so one statement does the work of one
// per payment (and, with no index to find order numbers by, in one pass over
// the range instead of one per batch). Empty for the other channels.
Statement listed_fee_update_statement(Channel channel, std::string_view rate_text,
                                      std::string_view start, std::string_view end,
                                      std::string_view shopid);

// The reconciliation summary of a range, grouped on the server; nothing is
// written. Payments follow the staff choice (a staff name, or none for all
// staff) and every channel; refunds have no cashier and follow the range
// only, as their listing does. Sums of Money and of the stored fee (sxf, a
// missing fee counting 0) come back as exact decimal texts.

// Payclass, count, amount, fee of the successful payments, one row a channel.
Statement takings_by_channel_statement(std::string_view start, std::string_view end,
                                       std::string_view shopid,
                                       const std::optional<std::string>& staff_name);
// Name, Workid, count, amount, fee of the successful payments, one row a
// cashier.
Statement takings_by_cashier_statement(std::string_view start, std::string_view end,
                                       std::string_view shopid,
                                       const std::optional<std::string>& staff_name);
// Count and amount (refund_money) of the refunds of the range.
// The successful Alipay or WeChat Pay payments of the range whose fee was
// never written (sxf NULL: no bill query has listed them): their count, and
// the fee the pass would store at rate_text, summed (0 without a rate).
Statement unset_fees_statement(std::string_view start, std::string_view end,
                               std::string_view shopid,
                               const std::optional<std::string>& staff_name, Channel channel,
                               const std::optional<std::string>& rate_text);
Statement refund_totals_statement(std::string_view start_text, std::string_view end_text,
                                  std::string_view shopid);
// Count of the payments that did not succeed.
Statement failed_count_statement(std::string_view start, std::string_view end,
                                 std::string_view shopid,
                                 const std::optional<std::string>& staff_name);
// Bucket, Payclass, amount of the successful payments: a bucket is a day
// (bucket_seconds 86400) or an hour (3600) of the service's UTC+8 clock,
// numbered from 1970-01-01 00:00:00 of that clock.
Statement takings_by_period_statement(std::string_view start, std::string_view end,
                                      std::string_view shopid,
                                      const std::optional<std::string>& staff_name,
                                      int bucket_seconds);
