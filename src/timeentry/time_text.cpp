/*
 * Parses, formats and converts the time texts declared in time_text.h. A box text goes through a
 * small hand-written reader into a DateTime, and calendar arithmetic with the service's fixed
 * offset turns that into seconds, without the machine's zone. Stored timestamps go the other way:
 * ten characters are read as seconds shifted by kServiceZoneSeconds, and anything else as script
 * milliseconds through localtime_r. format_by_picture expands the date and time pictures used for
 * display, and DisplayTimeWriter caches the date part of the last day, so that later times on the
 * same day need only arithmetic.
 */
#include "timeentry/time_text.h"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <ctime>
#include <optional>

#include "core/utf8.h"
#include "timeentry/wall_clock.h"

namespace {

constexpr double kMaxTimeValue = 8.64e15;  // milliseconds either side of 1970 a script date holds

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a run of min_digits to max_digits decimal digits.
std::optional<int> read_number(std::string_view& text, size_t min_digits, size_t max_digits) {
    // A digit run longer than max_digits fails instead of being split, so a five-digit year is
    // rejected. The text is consumed only on success.
    size_t length = 0;
    int value = 0;
    while (length < text.size() && is_digit(text[length])) {
        if (length == max_digits) {
            return std::nullopt;
        }
        value = value * 10 + (text[length] - '0');
        ++length;
    }
    if (length < min_digits) {
        return std::nullopt;
    }
    text.remove_prefix(length);
    return value;
}

bool read_char(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<DateTime> read_date_time(std::string_view text) {
    DateTime t;
    // The text must go on after the year, since a bare year is no date.
    auto year = read_number(text, 3, 4);
    if (!year || text.empty()) {
        return std::nullopt;
    }
    // The first separator is remembered and the second must match it, so 2025-12/09 fails.
    const char separator = text.front();
    if (separator != '-' && separator != '/' && separator != '.') {
        return std::nullopt;
    }
    text.remove_prefix(1);
    auto month = read_number(text, 1, 2);
    if (!month || !read_char(text, separator)) {
        return std::nullopt;
    }
    auto day = read_number(text, 1, 2);
    if (!day) {
        return std::nullopt;
    }
    t.year = *year;
    t.month = *month;
    t.day = *day;
    // A date alone is accepted, and the time fields keep the defaults of DateTime.
    if (text.empty()) {
        return t;
    }
    // Something other than a blank after the day, as in 2025-12-09T18:20, rejects the text.
    if (!is_blank(text.front())) {
        return std::nullopt;
    }
    // Removes the blanks between the date and the time; parse_time has already trimmed the
    // trailing ones.
    text = trim_blanks(text);
    auto hour = read_number(text, 1, 2);
    if (!hour || !read_char(text, ':')) {
        return std::nullopt;
    }
    auto minute = read_number(text, 1, 2);
    if (!minute) {
        return std::nullopt;
    }
    // Seconds are optional, so 18:20 reads as 18:20:00, but a colon must be followed by digits.
    std::optional<int> second = 0;
    if (read_char(text, ':')) {
        second = read_number(text, 1, 2);
    }
    // Any leftover text, such as a fraction of a second, rejects the whole text.
    if (!second || !text.empty()) {
        return std::nullopt;
    }
    t.hour = *hour;
    t.minute = *minute;
    t.second = *second;
    return t;
}

std::string two_digits(int value) {
    std::string text = std::to_string(value);
    return text.size() == 1 ? "0" + text : text;
}

std::string expand_picture(const DateTime& t, std::string_view picture, bool force_24_hour) {
    // Hours 0 and 12 both show as 12 on a 12-hour clock, and 13 shows as 1.
    const int hour_12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    std::string out;
    size_t i = 0;
    while (i < picture.size()) {
        const char letter = picture[i];
        size_t run = 1;
        // A run longer than a field uses takes only the letters it needs, and the rest start a new
        // field: "MMM" for March gives "033".
        while (i + run < picture.size() && picture[i + run] == letter) {
            ++run;
        }
        auto field = [&](int value) {
            size_t used = run >= 2 ? 2 : 1;
            out += used == 2 ? two_digits(value) : std::to_string(value);
            i += used;
        };
        switch (letter) {
            case 'y':
                // Four or more y give the full year, zero-padded to four digits; fewer give its
                // last two digits. The year 2005 gives 2005 under yyyy, 05 under yy and 5 under y.
                if (run >= 4) {
                    std::string year = std::to_string(t.year);
                    out += std::string(year.size() < 4 ? 4 - year.size() : 0, '0') + year;
                    i += 4;
                } else {
                    field(t.year % 100);
                }
                break;
            case 'M':
                field(t.month);
                break;
            case 'd':
                field(t.day);
                break;
            case 'H':
                field(t.hour);
                break;
            case 'h':
                field(force_24_hour ? t.hour : hour_12);
                break;
            case 'm':
                field(t.minute);
                break;
            case 's':
                field(t.second);
                break;
            // Any other letter, separators included, is copied one character at a time.
            default:
                out += letter;
                ++i;
                break;
        }
    }
    return out;
}

// The white space and line terminators that a script's string-to-number
// conversion ignores around the number.
bool is_script_blank(char32_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x20 ||
           c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

std::string_view trim_script_blanks(std::string_view text) {
    // The loop ends when decode_utf8 gives a zero length or a character that is not a blank.
    for (Utf8Char c = decode_utf8(text); c.length > 0 && is_script_blank(c.code);
         c = decode_utf8(text)) {
        text.remove_prefix(c.length);
    }
    while (!text.empty()) {
        // Steps back over at most three continuation bytes to the start of the last character.
        // That character is trimmed only if it decodes to exactly the bytes up to the end.
        size_t start = text.size() - 1;
        while (start > 0 && text.size() - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        const Utf8Char last = decode_utf8(text.substr(start));
        if (last.length != text.size() - start || !is_script_blank(last.code)) {
            break;
        }
        text.remove_suffix(last.length);
    }
    return text;
}

// A decimal number with optional sign, fraction and exponent, surrounded by
// blanks; blank text is 0. Nothing for anything else.
std::optional<double> script_number(std::string_view text) {
    text = trim_script_blanks(text);
    if (text.empty()) {
        return 0.0;
    }
    size_t i = 0;
    auto digits = [&] {
        size_t start = i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
        }
        return i - start;
    };
    // A sign alone, or a point with no digit on either side, leaves mantissa_digits at 0 and
    // fails; ".5" and "5." pass.
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    size_t mantissa_digits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa_digits += digits();
    }
    if (mantissa_digits == 0) {
        return std::nullopt;
    }
    // An exponent needs at least one digit after its optional sign: "1e" fails and "1e-3" passes.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return std::nullopt;
        }
    }
    // Hexadecimal forms, Infinity and any trailing text are rejected here.
    if (i != text.size()) {
        return std::nullopt;
    }
    // strtod in the "C" locale: the program's locale may use a decimal comma.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (!c_locale) {
        return std::nullopt;
    }
    const std::string number(text);
    // The text was checked above, so strtod_l reads all of it. An exponent that is too large gives
    // infinity, which the range check in display_milliseconds rejects.
    return strtod_l(number.c_str(), nullptr, c_locale);
}

std::string display_milliseconds(std::string_view stored) {
    std::optional<double> value = script_number(stored);
    // Values beyond ±8.64e15 ms are rejected before the conversion to long long, which keeps that
    // conversion in range.
    if (!value || std::isnan(*value) || std::fabs(*value) > kMaxTimeValue) {
        return {};
    }
    const long long milliseconds = static_cast<long long>(std::trunc(*value));
    long long seconds = milliseconds / 1000;
    // Division truncates toward zero, and this step floors instead: -1500 ms gives -1 s from the
    // division and -2 s after the step, the second that contains the instant.
    if (milliseconds % 1000 < 0) {
        --seconds;
    }
    const std::time_t instant = static_cast<std::time_t>(seconds);
    std::tm local{};
    // localtime_r applies the machine's zone, unlike the ten-character path; if it fails, the text
    // is empty.
    if (!localtime_r(&instant, &local)) {
        return {};
    }
    // Month and day are unpadded here while the time is padded, as in 2025-3-7 09:05:00.
    return std::to_string(local.tm_year + 1900LL) + "-" + std::to_string(local.tm_mon + 1) + "-" +
           std::to_string(local.tm_mday) + " " + two_digits(local.tm_hour) + ":" +
           two_digits(local.tm_min) + ":" + two_digits(local.tm_sec);
}

// A ten-character stored text: the whole number at its start (blanks and a
// sign allowed), 0 without digits.
long long stored_seconds(std::string_view stored) {
    size_t i = 0;
    while (i < stored.size() && is_blank(stored[i])) {
        ++i;
    }
    bool negative = false;
    if (i < stored.size() && (stored[i] == '+' || stored[i] == '-')) {
        negative = stored[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < stored.size() && is_digit(stored[i]); ++i) {
        value = value * 10 + (stored[i] - '0');  // at most ten digits
    }
    return negative ? -value : value;
}

}  // namespace

DateTime parse_time(std::string_view text) {
    // Blanks around the text are trimmed before reading. A text that reads but names no real date,
    // such as 30 February, also falls back to kEarliestDateTime.
    std::optional<DateTime> t = read_date_time(trim_blanks(text));
    return t && t->is_valid() ? *t : kEarliestDateTime;
}

std::string format_time_text(const DateTime& t, bool pad, int part) {
    auto field = [pad](int value) { return pad ? two_digits(value) : std::to_string(value); };
    // The year is never padded, and without pad a time reads as 2025-3-7 9:5:0.
    const std::string date = std::to_string(t.year) + "-" + field(t.month) + "-" + field(t.day);
    const std::string time = field(t.hour) + ":" + field(t.minute) + ":" + field(t.second);
    switch (part) {
        case 2:
            return date;
        case 3:
            return time;
        default:
            return date + " " + time;
    }
}

std::string unix_seconds_text(const DateTime& t) {
    const DateTime value = t.is_valid() ? t : kEarliestDateTime;
    // Calendar seconds minus the fixed service offset; the machine's zone is never consulted.
    const long long seconds = seconds_from_1970(value) - kServiceZoneSeconds;
    std::string text = std::to_string(seconds);
    if (text.size() < 10) {
        // Example: 123 becomes 0000000123. A result longer than ten characters keeps only its
        // first ten.
        text.insert(0, 10 - text.size(), '0');
    }
    return text.substr(0, 10);
}

std::string box_text_seconds(std::string_view box_text) {
    return unix_seconds_text(parse_time(box_text));
}

std::string today_start_seconds() {
    return today_start_seconds(wall_clock_now());
}

std::string today_start_seconds(std::time_t now) {
    // Today on the service's clock: a machine in another zone may still, or
    // already, be on another date.
    const DateTime service_now = service_clock_at(static_cast<long long>(now));
    // Only the date is kept, with the time set to midnight.
    const DateTime today{service_now.year, service_now.month, service_now.day, 0, 0, 0};
    // The date goes through a box text and parse_time, so the seconds come out of the same path as
    // those of a box.
    return box_text_seconds(format_by_picture(today, "yyyy/M/d", "", false) + " 00:00:00");
}

std::string display_time_text(std::string_view stored) {
    return display_time_text(stored, clock_style());
}

std::string display_time_text(std::string_view stored, bool clock_24_hour) {
    ClockStyle clock;
    clock.is_24_hour = clock_24_hour;
    return display_time_text(stored, clock);
}

std::string display_time_text(std::string_view stored, const ClockStyle& clock) {
    // The length is counted in UTF-8 characters, so ten non-ASCII characters also take the seconds
    // path, where stored_seconds reads only leading digits.
    if (utf8_char_count(stored) != 10) {
        return display_milliseconds(stored);
    }
    // Shifting by the service offset before splitting into a date gives the service's wall time
    // without the machine's zone: 0 shows as 1970-1-01 08:00:00.
    const DateTime t = date_time_from_1970(stored_seconds(stored) + kServiceZoneSeconds);
    // A date that is not valid makes format_by_picture return empty text.
    if (clock.is_24_hour || !t.is_valid()) {
        return format_by_picture(t, "yyyy-M-dd ", "HH:mm:ss", false);
    }
    // The designator is chosen from the 24-hour value, before hh turns it into 1 to 12.
    const std::string& designator = t.hour < 12 ? clock.am : clock.pm;
    const std::string time = format_by_picture(t, "", "hh:mm:ss", false);
    return format_by_picture(t, "yyyy-M-dd ", "", false) +
           (clock.designator_first ? designator + " " + time : time + " " + designator);
}

void DisplayTimeWriter::append(std::string_view stored, std::string& out) {
    // Only ten plain digits on a 24-hour clock take the short way: there the
    // text is the day's date part and HH:mm:ss of the second in the day.
    bool plain = clock_.is_24_hour && stored.size() == 10;
    long long seconds = 0;
    for (size_t i = 0; plain && i < stored.size(); ++i) {
        // The value in seconds is used only when every character was a digit.
        plain = is_digit(stored[i]);
        seconds = seconds * 10 + (stored[i] - '0');
    }
    if (!plain) {
        out += display_time_text(stored, clock_);
        return;
    }
    const long long local = seconds + kServiceZoneSeconds;
    // day_ is a day number on the service's clock; -1 means that no date part is cached.
    const long long day = local / 86400;
    if (day != day_) {
        const std::string text = display_time_text(stored, clock_);
        out += text;
        day_ = -1;
        // The cached date part is the full text without its last eight characters, the HH:mm:ss:
        // 2025-12-09 18:20:12 keeps "2025-12-09 ". An empty text leaves the cache cleared.
        if (text.size() > 8) {
            date_part_ = text.substr(0, text.size() - 8);
            day_ = day;
        }
        return;
    }
    const auto in_day = static_cast<int>(local % 86400);
    // Within the cached day the time is built by hand: 65000 seconds into the day gives 18:03:20.
    const int parts[3] = {in_day / 3600, in_day / 60 % 60, in_day % 60};
    // Eight bytes with no terminator; append copies exactly eight.
    char time[8] = {};
    for (int i = 0; i < 3; ++i) {
        time[i * 3] = static_cast<char>('0' + parts[i] / 10);
        time[i * 3 + 1] = static_cast<char>('0' + parts[i] % 10);
        if (i < 2) {
            time[i * 3 + 2] = ':';
        }
    }
    out += date_part_;
    out.append(time, 8);
}

std::string format_by_picture(const DateTime& t, std::string_view date_picture,
                              std::string_view time_picture, bool force_24_hour) {
    if (!t.is_valid()) {
        return {};
    }
    std::string out;
    // The two expansions are joined with nothing between them, so any space has to be part of a
    // picture, as in "yyyy-M-dd ".
    if (utf8_char_count(date_picture) >= 3) {
        out += expand_picture(t, date_picture, force_24_hour);
    }
    if (utf8_char_count(time_picture) >= 3) {
        out += expand_picture(t, time_picture, force_24_hour);
    }
    return out;
}
