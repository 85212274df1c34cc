/*
 * Tests read_money, which takes the decimal number at the start of a text as whole cents. plain()
 * tells whether the text was exactly an optional minus, at least one digit, and an optional point
 * with up to two decimals.
 */
#include "core/money_text.h"

#include <gtest/gtest.h>

namespace {

TEST(MoneyText, reads_the_forms_amounts_are_written_in) {
    struct Case {
        const char* text;
        bool number;
        int64_t cents;
        bool plain;
    };
    // Rounding looks at the digits past the second decimal: 0.005 gives 1 cent and 0.0049 gives 0.
    // The exponent is not read, so 1e3 is 100 cents. Full-width digits and a 17-digit amount count
    // as no number.
    const Case cases[] = {
        // Signs.
        {"12.50", true, 1250, true},
        {"-3.07", true, -307, true},
        {"+3.07", true, 307, false},
        {"-0.5", true, -50, true},
        // Missing decimals, a bare point.
        {"100", true, 10000, true},
        {"7.", true, 700, true},
        {".5", true, 50, false},
        // More than two decimals: rounded half away from zero.
        {"0.005", true, 1, false},
        {"0.0049", true, 0, false},
        {"-0.005", true, -1, false},
        {"1.999", true, 200, false},
        {"2.12500001", true, 213, false},
        // Blanks before it, anything after it.
        {" 7.5", true, 750, false},
        {"7.5 ", true, 750, false},
        {"12abc", true, 1200, false},
        {"1e3", true, 100, false},
        // No number at all.
        {"", false, 0, false},
        {"-", false, 0, false},
        {".", false, 0, false},
        {"abc", false, 0, false},
        {"１２", false, 0, false},
        {"12345678901234567", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<MoneyText> money = read_money(c.text);
        ASSERT_EQ(money.has_value(), c.number);
        if (money) {
            EXPECT_EQ(money->cents, c.cents);
            EXPECT_EQ(money->plain(), c.plain);
        }
    }
}

}  // namespace
