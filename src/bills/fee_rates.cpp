/*
 * Converts typed fee percentages into the fractions kept in the session, and reads or writes the
 * typed texts under keys "zhifubao" and "weixin" of section "sxf" in sxf.ini. Loading and saving
 * both parse through fee_rate_from_text, so the file keeps the texts exactly as typed and they are
 * parsed each time. Blank or unparsable text leaves a rate unset rather than zero.
 */
#include "bills/fee_rates.h"

#include "core/number_text.h"
#include "core/run_directory.h"
#include "core/session.h"
#include "core/settings_file.h"

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Only spaces and tabs are trimmed; other whitespace makes the text fail the digit scan.
std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::string sxf_ini_path() {
    return run_file("sxf.ini");
}

// Trace: " 0.38 % " is trimmed to "0.38 %", the "%" is dropped and the rest trimmed to "0.38",
// three digits are counted, and the scan reaches the end, giving 0.38 / 100 = 0.0038. "12." and
// ".5" pass, "." has no digits, and "-1" stops at the "-".
std::optional<float> fee_rate_from_text(std::string_view percent) {
    std::string_view text = trim_blanks(percent);
    if (!text.empty() && text.back() == '%') {
        text = trim_blanks(text.substr(0, text.size() - 1));
    }
    size_t digits = 0;
    size_t i = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && is_digit(text[i]); ++i) {
            ++digits;
        }
    }
    // Stopping before the end means a character other than digits and one dot, such as a second
    // dot, a sign or a letter.
    if (digits == 0 || i != text.size()) {
        return std::nullopt;
    }
    // By this point the text is only digits with at most one dot, and the value cannot be
    // negative; "100.5" passes the scan but is refused here.
    const double value = text_to_number(text);
    if (value > 100.0) {
        return std::nullopt;
    }
    return static_cast<float>(value / 100.0);
}

// Blank text is accepted because it means "unset", even though fee_rate_from_text gives nothing
// for it.
bool is_acceptable_fee_percent(std::string_view percent) {
    return trim_blanks(percent).empty() || fee_rate_from_text(percent).has_value();
}

// When the file is missing, texts is left untouched and false is returned.
bool read_fee_rate_texts(FeeRateTexts& texts) {
    const std::string path = sxf_ini_path();
    if (!file_exists(path)) {
        return false;
    }
    texts.zhifubao = read_setting(path, "sxf", "zhifubao");
    texts.weixin = read_setting(path, "sxf", "weixin");
    return true;
}

// The result is ignored: with no file, texts stays default-constructed and both rates become
// unset.
void load_fee_rates(Session& session) {
    FeeRateTexts texts;
    read_fee_rate_texts(texts);
    session.fee_rate_zhifubao = fee_rate_from_text(texts.zhifubao);
    session.fee_rate_weixin = fee_rate_from_text(texts.weixin);
}

bool save_fee_rates(Session& session, const FeeRateTexts& texts) {
    session.fee_rate_zhifubao = fee_rate_from_text(texts.zhifubao);
    session.fee_rate_weixin = fee_rate_from_text(texts.weixin);
    const std::string path = sxf_ini_path();
    // The Alipay result is taken before the WeChat write, so both writes are attempted even when
    // the first one fails; true only when both succeed.
    const bool alipay_saved = write_setting(path, "sxf", "zhifubao", texts.zhifubao);
    return write_setting(path, "sxf", "weixin", texts.weixin) && alipay_saved;
}
