/*
 * Decides whether the environment's LC_TIME locale uses a 12-hour or a 24-hour clock by scanning
 * the conversion letters of its strftime time format. The process locale is not changed.
 * clock_style builds a private locale_t with newlocale, owned by a unique_ptr that frees it on
 * each return, and reads T_FMT. When that format uses %r it follows on to T_FMT_AMPM. It takes
 * AM_STR and PM_STR only when both pass is_designator.
 */
#include "timeentry/clock_format.h"

#include <langinfo.h>
#include <locale.h>

#include <memory>
#include <type_traits>

#include "core/utf8.h"

namespace {

// The deleter LocaleOwner uses, so the locale is freed on every return from clock_style, the early
// ones included.
struct LocaleFree {
    void operator()(locale_t locale) const { freelocale(locale); }
};
using LocaleOwner = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree>;

bool is_flag(char c) {
    return c == '_' || c == '-' || c == '0' || c == '^' || c == '#';
}

// The conversion letters of a strftime format, in order ("%-I:%M %p" gives
// "IMp").
std::string conversions(std::string_view format) {
    std::string letters;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        // Skips the '%', then any flags, a field width and an E or O modifier. "%%" records '%' as
        // its letter, and a '%' at the very end records nothing.
        ++i;
        while (i < format.size() && is_flag(format[i])) {
            ++i;
        }
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            ++i;
        }
        if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) {
            ++i;
        }
        if (i < format.size()) {
            letters += format[i];
        }
    }
    return letters;
}

bool is_designator(std::string_view text) {
    return !text.empty() && valid_utf8(text) == text;
}

}  // namespace

bool time_format_is_24_hour(std::string_view format) {
    return conversions(format).find_first_of("Ilr") == std::string::npos;
}

bool time_format_puts_designator_first(std::string_view format) {
    const std::string letters = conversions(format);
    const size_t designator = letters.find_first_of("pP");
    return designator != std::string::npos && designator < letters.find_first_of("Il");
}

bool clock_is_24_hour() {
    return clock_style().is_24_hour;
}

ClockStyle clock_style() {
    ClockStyle style;
    // The empty name takes LC_TIME from the environment, and the null base starts from a new
    // locale object.
    LocaleOwner locale(newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr)));
    if (!locale) {
        return style;
    }
    const char* format = nl_langinfo_l(T_FMT, locale.get());
    std::string time_format = format ? format : "";
    style.is_24_hour = time_format_is_24_hour(time_format);
    if (style.is_24_hour) {
        return style;
    }
    // %r is the whole 12-hour time in one letter, so the designator's position can only be found
    // in T_FMT_AMPM.
    if (conversions(time_format).find('r') != std::string::npos) {
        // %r stands for the locale's 12-hour format.
        const char* ampm_format = nl_langinfo_l(T_FMT_AMPM, locale.get());
        time_format = ampm_format ? ampm_format : "";
    }
    style.designator_first = time_format_puts_designator_first(time_format);
    const char* am = nl_langinfo_l(AM_STR, locale.get());
    const char* pm = nl_langinfo_l(PM_STR, locale.get());
    if (am && pm && is_designator(am) && is_designator(pm)) {
        style.am = am;
        style.pm = pm;
    }
    return style;
}
