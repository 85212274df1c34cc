#pragma once

#include <optional>
#include <string>
#include <string_view>

struct Session;

// The shop's fee rates for Alipay and WeChat Pay: percentages as typed in
// sxf.ini beside the program, fractions in the session.

struct FeeRateTexts {
    std::string zhifubao;
    std::string weixin;
};

std::string sxf_ini_path();

// A typed percentage as the fraction the fee is computed with: a decimal
// number of ASCII digits from 0 to 100, blanks and one "%" after it allowed
// ("0.38", "0.38%"), divided by 100. Nothing for anything else (empty text,
// words, negative or larger numbers, full-width digits): such a rate is not
// set.
std::optional<float> fee_rate_from_text(std::string_view percent);

// Whether FeeRateWindow may store the text: a percentage as above, or empty
// text, which leaves the rate unset.
bool is_acceptable_fee_percent(std::string_view percent);

// Rates above this are far above what the payment channels charge (well
// under 1 %): more likely a typing slip than a contract, so they are asked
// about before they are saved and written into every listed payment.
inline constexpr float kUsualFeeRateLimit = 0.03f;

// The session's rates become the percentages of sxf.ini; a missing file, key
// or a value that is no percentage leaves the rate unset.
void load_fee_rates(Session& session);

// The stored percentages, or nothing when sxf.ini does not exist.
bool read_fee_rate_texts(FeeRateTexts& texts);

// Sets the session's rates from the typed texts and stores the texts as
// typed. False when sxf.ini could not be written: the rates then apply until
// the program ends.
bool save_fee_rates(Session& session, const FeeRateTexts& texts);
