#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The fee the server stores for a payment when the fee update runs: sxf =
// ROUND(Money*rate, 2) with the rate pasted as rate_text, a plain decimal
// (0.0038, 0.00005), which the server takes as an exact number and ROUND
// rounds with halves away from zero. Whole cents; none when the amount or the
// rate is not a plain decimal.
std::optional<int64_t> stored_fee_cents(std::string_view money, std::string_view rate_text);

// The fee column's text of whole cents, as number_text writes cents / 100
// (0.38, 1.2, 3, 0).
std::string fee_cell_text(int64_t cents);
